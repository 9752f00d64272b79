#include "engine/media/image/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kn {
namespace {

// The source pixels (first, count) and their weights for each output pixel along one axis.
struct Taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] weights for output i, in order
    std::vector<size_t> start;   // index of output i's first weight
};

Taps MakeTaps(int sourceStart, int sourceLength, int outputLength) {
    Taps t;
    t.first.resize(static_cast<size_t>(outputLength));
    t.count.resize(static_cast<size_t>(outputLength));
    t.start.resize(static_cast<size_t>(outputLength));
    const double scale = static_cast<double>(sourceLength) / outputLength;
    for (int i = 0; i < outputLength; ++i) {
        t.start[static_cast<size_t>(i)] = t.weights.size();
        if (scale >= 1.0) {
            // Area: the source interval [i * scale, (i + 1) * scale) with partial end pixels.
            const double a = i * scale, b = (i + 1) * scale;
            const int s0 = static_cast<int>(std::floor(a));
            const int s1 = std::min(sourceLength, static_cast<int>(std::ceil(b)));
            for (int s = s0; s < s1; ++s)
                t.weights.push_back(static_cast<float>((std::min(b, s + 1.0) - std::max(a, static_cast<double>(s))) / scale));
            t.first[static_cast<size_t>(i)] = sourceStart + s0;
            t.count[static_cast<size_t>(i)] = s1 - s0;
        } else {
            // Linear between the two nearest pixel centres, edges held.
            const double centre = (i + 0.5) * scale - 0.5;
            int s0 = static_cast<int>(std::floor(centre));
            double f = centre - s0;
            if (s0 < 0) {
                s0 = 0;
                f = 0.0;
            }
            if (s0 >= sourceLength - 1) {
                s0 = sourceLength - 1;
                f = 0.0;
            }
            t.first[static_cast<size_t>(i)] = sourceStart + s0;
            if (f > 0.0) {
                t.count[static_cast<size_t>(i)] = 2;
                t.weights.push_back(static_cast<float>(1.0 - f));
                t.weights.push_back(static_cast<float>(f));
            } else {
                t.count[static_cast<size_t>(i)] = 1;
                t.weights.push_back(1.0f);
            }
        }
    }
    return t;
}

// std::clamp(std::lround(v), 0, 255) without the library call (which costs as much as the rest of
// the resampling): halves round away from zero, exactly as lround does. v + 0.5 is exact in
// double, and truncation is the floor for the positive values left.
inline uint8_t RoundToByte(float v) {
    if (!(v > 0.0f)) return 0;  // lround gives 0 or less: 0 (NaN too)
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
}

}  // namespace

ResampleRect ImageResample::CoverPart(int width, int height, int targetWidth, int targetHeight) {
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return {0, 0, width, height};
    const double pictureAspect = static_cast<double>(width) / height;
    const double targetAspect = static_cast<double>(targetWidth) / targetHeight;
    if (pictureAspect > targetAspect) {
        const int w = std::clamp(static_cast<int>(std::lround(height * targetAspect)), 1, width);
        return {(width - w) / 2, 0, w, height};
    }
    const int h = std::clamp(static_cast<int>(std::lround(width / targetAspect)), 1, height);
    return {0, (height - h) / 2, width, h};
}

Image ImageResample::Scale(const Image& source, int width, int height, ResampleRect part) {
    if (source.Empty() || width < 1 || height < 1) return {};
    if (part.width <= 0 || part.height <= 0) part = {0, 0, source.width, source.height};
    part.x = std::clamp(part.x, 0, source.width - 1);
    part.y = std::clamp(part.y, 0, source.height - 1);
    part.width = std::clamp(part.width, 1, source.width - part.x);
    part.height = std::clamp(part.height, 1, source.height - part.y);

    const Taps across = MakeTaps(part.x, part.width, width);
    const Taps down = MakeTaps(part.y, part.height, height);
    Image out = Image::Blank(width, height);
    // One output row at a time: the source rows it covers are summed into `row` (premultiplied),
    // then the row is resampled across. Memory: one source row of floats.
    std::vector<float> row(static_cast<size_t>(part.width) * 4u);
    for (int oy = 0; oy < height; ++oy) {
        std::fill(row.begin(), row.end(), 0.0f);
        const size_t w0 = down.start[static_cast<size_t>(oy)];
        for (int k = 0; k < down.count[static_cast<size_t>(oy)]; ++k) {
            const float wy = down.weights[w0 + static_cast<size_t>(k)];
            const uint8_t* p = source.pixels.data() + source.Offset(part.x, down.first[static_cast<size_t>(oy)] + k);
            float* r = row.data();
            for (int x = 0; x < part.width; ++x, p += 4, r += 4) {
                const float a = p[3] * wy;
                r[0] += p[0] * a;
                r[1] += p[1] * a;
                r[2] += p[2] * a;
                r[3] += a;
            }
        }
        uint8_t* o = out.pixels.data() + out.Offset(0, oy);
        for (int ox = 0; ox < width; ++ox, o += 4) {
            float c[4] = {};
            const size_t x0 = across.start[static_cast<size_t>(ox)];
            const int first = across.first[static_cast<size_t>(ox)] - part.x;
            for (int k = 0; k < across.count[static_cast<size_t>(ox)]; ++k) {
                const float wx = across.weights[x0 + static_cast<size_t>(k)];
                const float* r = row.data() + static_cast<size_t>(first + k) * 4u;
                for (int ch = 0; ch < 4; ++ch) c[ch] += r[ch] * wx;
            }
            if (c[3] <= 0.0f) continue;  // transparent black
            for (int ch = 0; ch < 3; ++ch) o[ch] = RoundToByte(c[ch] / c[3]);
            o[3] = RoundToByte(c[3]);
        }
    }
    return out;
}

}  // namespace kn
