/*
 * Connects the audio components to the template format: codecs turn vectors and gradients into
 * JSON and back, and the registration function ties each component's name to its authored fields.
 * Settings inherited from the two shared bases, AudioLevelMeter and AudioSyncer, are added by one
 * helper each, so components of a family expose the same keys. RegisterAudioComponentTypes is the
 * entry point and fills the registry it is given.
 */
#include "system/audio/AudioComponentTypes.h"

#include "system/audio/AudioColor.h"
#include "system/audio/AudioMove.h"
#include "system/audio/AudioRoate.h"
#include "system/audio/AudioScaleEffect.h"
#include "system/audio/AudioSpectrum.h"
#include "system/audio/AudioSyncColor.h"
#include "system/audio/AudioSyncFill.h"
#include "system/audio/AudioSyncScale.h"
#include "system/audio/FilledScaleEffect.h"
#include "system/audio/SoundPS.h"

namespace kn {

// Goes through ParticleVector's codec, so the accepted forms and the error messages are that
// codec's. `out` is left alone on failure.
bool FieldCodec<kinora::AudioVec3>::Read(const Json& value, kinora::AudioVec3& out, FieldReader& reader) {
    ParticleVector v;
    if (!FieldCodec<ParticleVector>::Read(value, v, reader)) return false;
    out = {v.x, v.y, v.z};
    return true;
}

Json FieldCodec<kinora::AudioVec3>::Write(const kinora::AudioVec3& value, FieldWriter& writer) {
    return FieldCodec<ParticleVector>::Write({value.x, value.y, value.z}, writer);
}

// Collects the keys in local lists and assigns `out` only at the end, so a bad key halfway leaves
// the old gradient whole. Both lists are optional: an absent one is passed on empty, and {} reads
// as a gradient built from no keys.
bool FieldCodec<kinora::Gradient>::Read(const Json& value, kinora::Gradient& out, FieldReader& reader) {
    if (!value.is_object()) return reader.Fail(std::string("expected a gradient record, found ") + JsonKindName(value));
    std::vector<kinora::Gradient::ColorKey> colors;
    std::vector<kinora::Gradient::AlphaKey> alphas;
    auto pairOk = [&](const Json& key) { return key.is_array() && key.size() == 2; };
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Unknown names are refused, so a misspelt "color" is reported instead of silently giving
        // a gradient without colours.
        if (it.key() != "colors" && it.key() != "alphas")
            return reader.Fail("unknown key '" + it.key() + "' of a gradient (colors, alphas)");
        if (!it->is_array()) return reader.Fail("a gradient's " + it.key() + " are a list of [value, time]");
        for (const Json& key : *it) {
            if (!pairOk(key)) return reader.Fail("a gradient key is [value, time]");
            float time = 0;
            // Time is the second element in both lists; only the first differs, a colour or a
            // number. [[1, 0], [0, 0.5]] under "alphas" gives alpha 1 at time 0 and alpha 0 at
            // time 0.5.
            if (!FieldCodec<float>::Read(key[1], time, reader)) return false;
            if (it.key() == "colors") {
                Color c;
                if (!FieldCodec<Color>::Read(key[0], c, reader)) return false;
                colors.push_back({c, time});
            } else {
                float a = 1;
                if (!FieldCodec<float>::Read(key[0], a, reader)) return false;
                alphas.push_back({a, time});
            }
        }
    }
    out = kinora::Gradient(std::move(colors), std::move(alphas));
    return true;
}

Json FieldCodec<kinora::Gradient>::Write(const kinora::Gradient& value, FieldWriter& writer) {
    Json out = Json::object();
    Json colors = Json::array();
    // Colour keys are written with alpha 1, whatever alpha the stored colour has: opacity travels
    // in the "alphas" list alone.
    for (const auto& k : value.colorKeys())
        colors.push_back(Json::array({FieldCodec<Color>::Write({k.color.r, k.color.g, k.color.b, 1.0f}, writer), JsonNumber(k.time)}));
    Json alphas = Json::array();
    for (const auto& k : value.alphaKeys()) alphas.push_back(Json::array({JsonNumber(k.alpha), JsonNumber(k.time)}));
    // Both lists are written even when empty, and under the only two names Read accepts.
    out["colors"] = std::move(colors);
    out["alphas"] = std::move(alphas);
    return out;
}

}  // namespace kn

namespace kinora {

namespace {

// A meter's buffer is made from qSamples: a template is outside input, so it is bounded.
constexpr int kMaxMeterSamples = 16384;

// Templated on the concrete component because the builder is typed by it, while the members named
// here belong to the AudioLevelMeter base.
template <class C>
void MeterFields(kn::ComponentTypeBuilder<C>& type) {
    type.Field("MinRMS", &AudioLevelMeter::MinRMS)
        .Field("MaxRMS", &AudioLevelMeter::MaxRMS)
        .Field("DebugRMS", &AudioLevelMeter::DebugRMS)
        .template Property<int>(
            "qSamples", [](const C& c) { return c.qSamples; },
            [](C& c, int n) -> std::string {
                // Returned text is the refusal reason and an empty string means accepted. The
                // check comes before the assignment, so 0 or 16385 leaves the previous qSamples in
                // place.
                if (n < 1 || n > kMaxMeterSamples) return "qSamples must be 1 to " + std::to_string(kMaxMeterSamples);
                c.qSamples = n;
                return {};
            });
}

// The AudioSyncer counterpart of MeterFields, for components that react to beats.
template <class C>
void SyncerFields(kn::ComponentTypeBuilder<C>& type) {
    type.Field("bias", &AudioSyncer::bias)
        .Field("timeStep", &AudioSyncer::timeStep)
        .Field("timeToBeat", &AudioSyncer::timeToBeat)
        .Field("restSmoothTime", &AudioSyncer::restSmoothTime);
}

}  // namespace

// The quoted names are the keys stored in templates, so they must keep their spelling,
// "AudioRoate" and "resetVaule" included, or existing templates stop matching. Each component gets
// its base's fields first, then its own.
void RegisterAudioComponentTypes(kn::ComponentRegistry& registry) {
    auto soundPs = registry.Register<SoundPS>("SoundPS");
    MeterFields(soundPs);
    soundPs.Field("particleSource", &SoundPS::particleSource);

    auto color = registry.Register<AudioColor>("AudioColor");
    MeterFields(color);
    color.Field("gradient1", &AudioColor::gradient1);

    auto roate = registry.Register<AudioRoate>("AudioRoate");
    MeterFields(roate);
    roate.Field("speed", &AudioRoate::speed);

    auto scale = registry.Register<AudioScaleEffect>("AudioScaleEffect");
    MeterFields(scale);
    scale.Field("startScale", &AudioScaleEffect::startScale)
        .Field("Axis", &AudioScaleEffect::Axis)
        .Field("initFill", &AudioScaleEffect::initFill);

    auto filled = registry.Register<FilledScaleEffect>("FilledScaleEffect");
    MeterFields(filled);
    // Stored by word rather than number, so the enumerators' values can change without altering
    // templates.
    filled.Enum("ChannelType", &FilledScaleEffect::ChannelType,
                {{"left", ChannelType::left}, {"right", ChannelType::right}, {"both", ChannelType::both}});

    // Registered by name alone: no field of it is exposed to templates.
    registry.Register<AudioSpectrum>("AudioSpectrum");

    auto syncScale = registry.Register<AudioSyncScale>("AudioSyncScale");
    SyncerFields(syncScale);
    syncScale.Field("beatScale", &AudioSyncScale::beatScale).Field("restScale", &AudioSyncScale::restScale);

    auto syncFill = registry.Register<AudioSyncFill>("AudioSyncFill");
    SyncerFields(syncFill);
    syncFill.Field("beatValue", &AudioSyncFill::beatValue).Field("resetVaule", &AudioSyncFill::resetVaule);

    auto syncColor = registry.Register<AudioSyncColor>("AudioSyncColor");
    SyncerFields(syncColor);
    syncColor.Field("beatColors", &AudioSyncColor::beatColors).Field("restColor", &AudioSyncColor::restColor);

    auto move = registry.Register<AudioMove>("AudioMove");
    SyncerFields(move);
    move.Field("resetY", &AudioMove::resetY).Field("beatY", &AudioMove::beatY);
}

}  // namespace kinora
