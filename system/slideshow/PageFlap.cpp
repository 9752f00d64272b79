#include "system/slideshow/PageFlap.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"

namespace kinora {

bool PageFlap::Strip(float progress, kn::Vec2 target, kn::Quad& quad) {
    const float t = std::clamp(progress, 0.0f, 1.0f);
    if (!(t > 0.0f) || target.x <= 0.0f || target.y <= 0.0f) return false;
    // Screen space in units of the target's width, y up, as the program's p.
    const float h = target.y / target.x;
    const float length = std::sqrt(1.0f + 0.8f * 0.8f);
    const kn::Vec2 dir{-1.0f / length, 0.8f / length};   // away from the corner, across the fold
    const kn::Vec2 along{dir.y, -dir.x};                  // along the fold (along × dir = +1)
    const kn::Vec2 corner{1.0f, 0.0f};
    auto e = [&](float x, float y) { return (x - corner.x) * dir.x + (y - corner.y) * dir.y; };
    auto c = [&](float x, float y) { return (x - corner.x) * along.x + (y - corner.y) * along.y; };
    const float reach = std::max({e(0.0f, 0.0f), e(0.0f, h), e(1.0f, h)});
    const float dist = t * 2.0f * reach * 1.02f;
    // A point of the flap lies between the fold (dist / 2) and where the corner landed (dist);
    // its shadow reaches 0.05 further. Beyond the far corners nothing is on screen.
    const float margin = 2.0f / target.x;  // two pixels: the program's and this float maths differ
    const float e0 = dist * 0.5f - margin;
    const float e1 = std::min(dist + 0.05f, reach) + margin;
    if (e0 >= e1 - 2.0f * margin) return false;
    const float c0 = std::min({c(0.0f, 0.0f), c(1.0f, 0.0f), c(0.0f, h), c(1.0f, h)}) - margin;
    const float c1 = std::max({c(0.0f, 0.0f), c(1.0f, 0.0f), c(0.0f, h), c(1.0f, h)}) + margin;
    const float w = target.x;
    const kn::Vec2 origin{(corner.x + c0 * along.x + e0 * dir.x) * w, (corner.y + c0 * along.y + e0 * dir.y) * w};
    quad.parent = kn::Affine2D{along.x, along.y, dir.x, dir.y, origin.x, origin.y};
    quad.position = {0.0f, 0.0f};
    quad.pivot = {0.0f, 0.0f};
    quad.rotation = 0.0f;
    quad.scale = {1.0f, 1.0f};
    quad.size = {(c1 - c0) * w, (e1 - e0) * w};
    return true;
}

bool PageFlap::BuildQuad(kn::Quad& quad) const {
    quad.color = color;
    quad.material = material;
    kn::UiRenderer* ui = kn::UiRenderer::Current();
    if (!material || !ui) return true;
    const kn::Renderer& renderer = ui->renderer();
    const kn::Vec2 target = renderer.PassSize();
    if (target.x <= 0.0f || !renderer.HasFloat(material, "progress")) return true;
    return Strip(renderer.GetFloat(material, "progress"), target, quad);
}

}  // namespace kinora
