/*
 * Awake builds two tables keyed by filter, one with the shader parameter to drive and one with its
 * largest value. Each enabled frame looks up the current filter in both, scales the normalised
 * level to that maximum and writes the result to two images' materials.
 */
#include "system/audio/FrameImageEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/AudioMath.h"
#include "system/effects/FilterManager.h"

namespace kinora {
namespace {

// Each target is checked separately, so an image that is absent or has no material doesn't stop
// the other from being driven.
void WriteParameter(const kn::Ref<kn::UiImage>& target, const std::string& name, float value) {
    kn::UiImage* image = target.get();
    kn::UiRenderer* ui = kn::UiRenderer::Current();
    // Without a renderer (logic-only runs) there are no materials to write to.
    if (image == nullptr || !image->material || ui == nullptr) return;
    ui->renderer().SetFloat(image->material, name, value);
}

}  // namespace

void FrameImageEffect::Awake() {
    instance = this;
    image = gameObject()->GetComponent<kn::UiImage>();
    // Names must match the filter's shader parameters. Night and vintage drive the same name but
    // have different maxima below.
    filterEffectDictionary = {
        {FilterEffect::hsv, "_ColorHSV_Saturation_1"},  {FilterEffect::embos, "_EmbossFull_original_1"},
        {FilterEffect::beatzoom, "FishEyeUV_Size_1"},     {FilterEffect::night, "_ColorFilters_Fade_1"},
        {FilterEffect::offset, "_LerpUV_Fade_1"},         {FilterEffect::vintage, "_ColorFilters_Fade_1"},
    };
    // A filter needs an entry in both tables; with only one, Update skips it.
    filterEffectOffsetDictionary = {
        {FilterEffect::hsv, 2.0f},   {FilterEffect::embos, 1.5f},  {FilterEffect::beatzoom, 0.5f},
        {FilterEffect::night, 1.0f}, {FilterEffect::offset, 0.2f}, {FilterEffect::vintage, 0.5f},
    };
}

void FrameImageEffect::Update() {
    if (!isEnable) return;
    const float level = GetRMS();
    Report(level);
    const FilterManager* manager = FilterManager::instance.get();
    const FilterEffect filter = manager ? manager->currentFilter : FilterEffect::none;
    const auto parameter = filterEffectDictionary.find(filter);
    const auto maximum = filterEffectOffsetDictionary.find(filter);
    // The none filter is in neither table, so the level is still reported but CurrentSpeed and the
    // materials keep their last values.
    if (parameter == filterEffectDictionary.end() || maximum == filterEffectOffsetDictionary.end()) return;
    // For the offset filter, whose maximum is 0.2, a normalised level of 0.5 gives 0.1.
    CurrentSpeed = AudioMath::Lerp(0.0f, maximum->second, Normalise(level));
    WriteParameter(image, parameter->second, CurrentSpeed);
    WriteParameter(themeAnimImage, parameter->second, CurrentSpeed);
}

}  // namespace kinora
