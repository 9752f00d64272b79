/*
 * Holds a colour as four floats that can be built and compared in constant expressions; a
 * default-made one equals Clear(), not opaque black.
 */
#pragma once
// Straight (not premultiplied) RGBA colour, each component 0 … 1.
#include <cstdint>

namespace kn {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // From 8-bit components, 255 = 1.0.
    static constexpr Color FromBytes(uint8_t r8, uint8_t g8, uint8_t b8, uint8_t a8 = 255) {
        // 51 gives 51 / 255 = 0.2.
        return {static_cast<float>(r8) / 255.0f, static_cast<float>(g8) / 255.0f,
                static_cast<float>(b8) / 255.0f, static_cast<float>(a8) / 255.0f};
    }

    // Compares the floats exactly, with no tolerance.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace kn
