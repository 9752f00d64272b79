#pragma once
// A photo-like picture made in code, for judging colour filters: a dusk sky with a sun, two
// mountain ranges, a lake that mirrors them, a meadow with flowers, a red-roofed cabin and a
// row of saturated colour swatches. It has soft gradients, hard edges, fine detail, every hue
// and no pure black or pure white, so inverted, dithered, distorted and recoloured versions all
// differ visibly from it. The same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Image.h"

namespace kn::test {

inline Image ReferencePicture(int width = 720, int height = 1280) {
    Image image = Image::Blank(width, height);
    auto hash = [](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
    };
    auto ridge = [](float x, float a, float b, float c) {
        return a * std::sin(x * 7.0f + c) + b * std::sin(x * 17.0f + c * 2.0f) + 0.5f * b * std::sin(x * 41.0f);
    };
    auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
    const float horizon = 0.56f;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
            const float y = (static_cast<float>(py) + 0.5f) / static_cast<float>(height);  // 0 at the top
            float r, g, b;
            // Mirror the landscape in the lake below the horizon.
            const bool lake = y > horizon && y < 0.72f;
            const float sy = lake ? 2.0f * horizon - y + 0.004f * std::sin(y * 900.0f) : y;
            // Sky: deep blue at the top to peach at the horizon, a sun with a glow.
            const float t = std::clamp(sy / horizon, 0.0f, 1.0f);
            r = mix(0.10f, 0.98f, t * t);
            g = mix(0.16f, 0.62f, t * t);
            b = mix(0.42f, 0.45f, t);
            const float sun = std::hypot((x - 0.68f) * static_cast<float>(width) / static_cast<float>(height),
                                         sy - 0.40f);
            const float glow = std::exp(-sun * 18.0f) * 0.6f;
            r += glow;
            g += glow * 0.8f;
            b += glow * 0.4f;
            if (sun < 0.035f) r = 0.99f, g = 0.93f, b = 0.70f;
            // Far range: hazy violet; near range: dark blue-green with lighter slopes.
            const float far = 0.43f + ridge(x, 0.025f, 0.01f, 1.0f);
            const float near = 0.49f + ridge(x + 0.3f, 0.03f, 0.012f, 4.0f);
            if (sy > far) r = 0.45f, g = 0.38f, b = 0.58f;
            if (sy > near) {
                const float slope = 0.5f + 0.5f * std::sin(x * 60.0f + sy * 30.0f);
                r = 0.12f + 0.06f * slope, g = 0.26f + 0.08f * slope, b = 0.30f + 0.05f * slope;
            }
            if (lake) {
                r = r * 0.75f + 0.02f, g = g * 0.8f + 0.05f, b = b * 0.85f + 0.10f;
            } else if (y >= 0.72f) {
                // Meadow with blades of grass and flowers.
                const float grass = hash(px / 2, py / 6);
                r = 0.20f + 0.15f * grass, g = 0.48f + 0.25f * grass * (1.0f - (y - 0.72f)), b = 0.12f;
                if (hash(px / 9, py / 9) > 0.965f) {
                    const float hue = hash(px / 9 + 7, py / 9 + 3);
                    r = hue < 0.33f ? 0.95f : 0.92f, g = hue < 0.33f ? 0.25f : hue < 0.66f ? 0.85f : 0.45f,
                    b = hue < 0.66f ? 0.20f : 0.90f;
                }
            }
            // A cabin on the shore: red roof, wooden wall, a lit window.
            if (x > 0.14f && x < 0.38f && y > 0.66f && y < 0.74f) r = 0.55f, g = 0.35f, b = 0.18f;
            if (y > 0.61f && y <= 0.66f && std::abs(x - 0.26f) < (y - 0.61f) * 2.8f + 0.01f) r = 0.78f, g = 0.12f, b = 0.10f;
            if (x > 0.22f && x < 0.29f && y > 0.685f && y < 0.715f) r = 0.98f, g = 0.85f, b = 0.40f;
            // Colour swatches along the bottom: the hue circle and a grey ramp.
            if (y > 0.90f && y < 0.95f) {
                const float h = x * 6.0f;
                r = std::clamp(std::abs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
                g = std::clamp(2.0f - std::abs(h - 2.0f), 0.0f, 1.0f);
                b = std::clamp(2.0f - std::abs(h - 4.0f), 0.0f, 1.0f);
            } else if (y >= 0.95f && y < 0.975f) {
                r = g = b = std::floor(x * 8.0f) / 8.0f;
            }
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.03f, 0.97f) * 255.0f)); };
            image.SetPixel(px, py, {byte(r), byte(g), byte(b), 255});
        }
    }
    return image;
}

}  // namespace kn::test
