#pragma once
// Scaling of RGBA8 pictures on the CPU, for pictures decoded larger than they are shown. Every
// output pixel averages the source pixels it covers (area filter) when shrinking and
// interpolates linearly when growing; colours are weighted by alpha, so transparent pixels
// leave no dark fringe. Pure CPU work: any thread.
#include "engine/render/Image.h"

namespace kn {

struct ResampleRect {  // a part of the source, in pixels
    int x = 0, y = 0, width = 0, height = 0;
};

class ImageResample {
public:
    // `part` of `source` (clamped to it; empty: the whole picture) scaled to width × height.
    // An empty picture for an empty source or a size below 1.
    static Image Scale(const Image& source, int width, int height, ResampleRect part = {});
    // The centred part of a width × height picture that has the shape of targetWidth ×
    // targetHeight: what a slot that fills itself at the picture's proportions shows of it.
    static ResampleRect CoverPart(int width, int height, int targetWidth, int targetHeight);
};

}  // namespace kn
