#pragma once
// An authored colour gradient: colour keys and alpha keys at times 0 … 1, blended linearly
// between neighbouring keys and held before the first and after the last. With no keys of a
// kind, that part is white / opaque.
#include <vector>

#include "engine/render/Color.h"

namespace kinora {

class Gradient {
public:
    struct ColorKey {
        kn::Color color;  // alpha ignored: the alpha keys give it
        float time = 0.0f;
    };
    struct AlphaKey {
        float alpha = 1.0f;
        float time = 0.0f;
    };

    Gradient() = default;
    Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);

    const std::vector<ColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<AlphaKey>& alphaKeys() const { return alphaKeys_; }

    kn::Color Evaluate(float time) const;

private:
    std::vector<ColorKey> colorKeys_;  // sorted by time
    std::vector<AlphaKey> alphaKeys_;  // sorted by time
};

}  // namespace kinora
