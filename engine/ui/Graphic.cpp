#include "engine/ui/Graphic.h"

#include <algorithm>

namespace kn {

// Fills in a quad whose size, position and pivot the caller has already set, since the aspect
// steps below read them.
bool UiImage::BuildQuad(Quad& quad) const {
    quad.color = color;
    quad.material = material;
    quad.texture = sprite.texture;
    quad.uv = sprite.uv;
    if (type == ImageType::Filled) {
        quad.fill = fillMethod;
        quad.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
        quad.fillOrigin = fillOrigin;
        quad.fillClockwise = fillClockwise;
    }
    if (preserveAspect && sprite && sprite.size.x > 0 && sprite.size.y > 0 && quad.size.x > 0 && quad.size.y > 0) {
        // The smaller ratio makes both sides fit: a 200×100 picture in a 100×100 rectangle gets
        // 0.5 and shows at 100×50. With pivot y at 0 the quad then moves up by 25, which centres
        // it.
        float fit = std::min(quad.size.x / sprite.size.x, quad.size.y / sprite.size.y);
        Vec2 shown{sprite.size.x * fit, sprite.size.y * fit};
        // Keep the pivot where it is: shift by the difference the pivot sees.
        quad.position.x += (quad.size.x - shown.x) * (0.5f - quad.pivot.x);
        quad.position.y += (quad.size.y - shown.y) * (0.5f - quad.pivot.y);
        quad.size = shown;
    }
    // When both flags are set, preserveAspect wins and nothing is cut off.
    if (cropToFill && !preserveAspect && sprite && sprite.size.x > 0 && sprite.size.y > 0 && quad.size.x > 0 &&
        quad.size.y > 0) {
        const float rectAspect = quad.size.x / quad.size.y;
        const float pictureAspect = sprite.size.x / sprite.size.y;
        if (pictureAspect > rectAspect) {
            const float keep = rectAspect / pictureAspect;  // of the width
            // The offset needs the full width, so it comes before the width is reduced. A picture
            // of aspect 2 in a square keeps 0.5 of its width, starting a quarter of the way in.
            quad.uv.u += quad.uv.w * (1.0f - keep) * 0.5f;
            quad.uv.w *= keep;
        } else if (pictureAspect < rectAspect) {
            const float keep = pictureAspect / rectAspect;  // of the height
            quad.uv.v += quad.uv.h * (1.0f - keep) * 0.5f;
            quad.uv.h *= keep;
        }
    }
    // With a material the quad is drawn even at zero alpha.
    return color.a > 0.0f || material;
}

bool RawImage::BuildQuad(Quad& quad) const {
    quad.color = color;
    quad.material = material;
    quad.texture = texture;
    quad.uv = uvRect;
    return color.a > 0.0f || material;
}

}  // namespace kn
