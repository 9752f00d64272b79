#include "system/audio/FrameImageEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/AudioMath.h"

namespace kinora {
namespace {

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
    filterEffectDictionary = {
        {"hsv", "_ColorHSV_Saturation_1"}, {"embos", "_EmbossFull_original_1"}, {"beatzoom", "FishEyeUV_Size_1"},
        {"night", "_ColorFilters_Fade_1"}, {"offset", "_LerpUV_Fade_1"},       {"vintage", "_ColorFilters_Fade_1"},
    };
    filterEffectOffsetDictionary = {
        {"hsv", 2.0f}, {"embos", 1.5f}, {"beatzoom", 0.5f}, {"night", 1.0f}, {"offset", 0.2f}, {"vintage", 0.5f},
    };
}

void FrameImageEffect::Update() {
    if (!isEnable) return;
    const float level = GetRMS();
    Report(level);
    const std::string filter = currentFilterName ? currentFilterName() : std::string("none");
    const auto parameter = filterEffectDictionary.find(filter);
    const auto maximum = filterEffectOffsetDictionary.find(filter);
    if (parameter == filterEffectDictionary.end() || maximum == filterEffectOffsetDictionary.end()) return;
    CurrentSpeed = AudioMath::Lerp(0.0f, maximum->second, Normalise(level));
    WriteParameter(image, parameter->second, CurrentSpeed);
    WriteParameter(themeAnimImage, parameter->second, CurrentSpeed);
}

}  // namespace kinora
