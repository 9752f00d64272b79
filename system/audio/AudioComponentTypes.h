#pragma once
// The audio-driven components as effect templates carry them: their authored settings only.
// The music player, the images they drive and the values they measure are found or made when
// a copy starts, so templates never hold them.
#include "engine/prefab/ComponentRegistry.h"
#include "system/audio/AudioMath.h"
#include "system/audio/Gradient.h"

namespace kn {

// [x, y] or [x, y, z].
template <>
struct FieldCodec<kinora::AudioVec3> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static bool Read(const Json& value, kinora::AudioVec3& out, FieldReader& reader);
    static Json Write(const kinora::AudioVec3& value, FieldWriter& writer);
};

// {"colors": [["#FF0000", 0], ["#0000FF", 1]], "alphas": [[1, 0]]}: keys as [value, time].
template <>
struct FieldCodec<kinora::Gradient> {
    static constexpr FieldKind kind = FieldKind::Record;
    static bool Read(const Json& value, kinora::Gradient& out, FieldReader& reader);
    static Json Write(const kinora::Gradient& value, FieldWriter& writer);
};

}  // namespace kn

namespace kinora {

void RegisterAudioComponentTypes(kn::ComponentRegistry& registry);

}  // namespace kinora
