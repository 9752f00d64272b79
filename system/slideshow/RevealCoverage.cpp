#include "system/slideshow/RevealCoverage.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ShaderCache.h"

namespace kinora {
namespace {

struct P {
    double x, y;
};
double Length(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
P Sub(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P Scaled(P a, double s) { return {a.x * s, a.y * s}; }

// The program's shapes: signed distances (negative inside) in screen widths. Each one changes
// by at most its Lipschitz bound (Shape::slope) per screen width moved, which is what lets a
// whole cell be judged from its centre.
double Heart(P p, double r) {
    if (r <= 0.0) return 1.0;  // nothing yet (as the program: no shape of size 0)
    p = Scaled(p, 1.0 / std::max(r, 1e-4));
    p.y += 0.55;
    p.x = std::fabs(p.x);
    double d;
    if (p.x + p.y > 1.0) {
        d = Length(Sub(p, {0.25, 0.75})) - std::sqrt(2.0) / 4.0;
    } else {
        const P a = Sub(p, {0.0, 1.0});
        const P b = Sub(p, Scaled({1.0, 1.0}, 0.5 * std::max(p.x + p.y, 0.0)));
        const double sign = p.x - p.y > 0.0 ? 1.0 : (p.x - p.y < 0.0 ? -1.0 : 0.0);
        d = std::sqrt(std::min(Dot(a, a), Dot(b, b))) * sign;
    }
    return d * r;
}
double Hexagon(P p, double r) {
    const double kx = -0.866025404, ky = 0.5, kz = 0.577350269;
    p = {std::fabs(p.x), std::fabs(p.y)};
    const double fold = 2.0 * std::min(kx * p.x + ky * p.y, 0.0);
    p = {p.x - fold * kx, p.y - fold * ky};
    p = {p.x - std::clamp(p.x, -kz * r, kz * r), p.y - r};
    return Length(p) * (p.y > 0.0 ? 1.0 : (p.y < 0.0 ? -1.0 : 0.0));
}
double Star(P p, double r) {
    // Five points, inner radius 0.45 of the outer: p taken onto the arm it has the largest
    // component along (along it, across it), then its distance to the arm's edge.
    if (r <= 0.0) return 1.0;  // nothing yet (as the program: no star of size 0)
    const double seg = 2.0 * 3.14159265 / 5.0;
    const P arm1{0.951056516, 0.309016994}, arm2{0.587785252, -0.809016994};
    const P m{std::fabs(p.x), p.y};
    P q{m.y, m.x};
    const double along1 = Dot(m, arm1), along2 = Dot(m, arm2);
    if (along1 > q.x) q = {along1, std::fabs(Dot(m, {arm1.y, -arm1.x}))};
    if (along2 > q.x) q = {along2, std::fabs(Dot(m, {arm2.y, -arm2.x}))};
    const P tip{r, 0.0};
    const P valley = Scaled({std::cos(seg / 2.0), std::sin(seg / 2.0)}, 0.45 * r);
    const P e = Sub(valley, tip), w = Sub(q, tip);
    const double ee = Dot(e, e);
    if (!(ee > 0.0)) return std::nan("");  // too small for the program's floats: drawn whole
    const P b = Sub(w, Scaled(e, std::clamp(Dot(w, e) / ee, 0.0, 1.0)));
    const double cross = e.x * w.y - e.y * w.x;
    const double sign = cross > 0.0 ? 1.0 : (cross < 0.0 ? -1.0 : 0.0);
    return Length(b) * -sign;
}
double Box(P d) { return Length({std::max(d.x, 0.0), std::max(d.y, 0.0)}) + std::min(std::max(d.x, d.y), 0.0); }
double Cross(P p, double r) {
    p = {std::fabs(p.x), std::fabs(p.y)};
    const double arm = r * 0.38;
    return std::min(Box(Sub(p, {r, arm})), Box(Sub(p, {arm, r})));
}

// The argument the program hands to Inside() for shape `k` at progress t (0 … 1), at a point c
// from the screen's centre in screen widths; h is the screen's height over its width.
struct Shape {
    int k = -1;
    double t = 0.0, h = 1.0, softness = 0.0;
    double far = 0.0;              // centre to corner
    double dirX = 1.0, dirY = 0.0, extent = 0.5;  // the straight sweep's direction
    double slope = 1.0;            // Lipschitz bound of Edge()

    bool Known() const {
        return k == 0 || k == 1 || k == 2 || k == 3 || k == 4 || k == 5 || k == 6 || k == 8 || k == 9 || k == 10 ||
               k == 11 || k == 12 || k == 14 || k == 15;
    }
    // Along the sweep's direction: 0 at the first corner reached, 1 at the last.
    double Sweep(P c) const { return (c.x * dirX + c.y * dirY + extent) / (2.0 * extent); }
    double Edge(P c) const {
        switch (k) {
        case 0: return Sweep(c) - (t * (1.0 + 2.0 * softness) - softness);
        case 14: {  // the sweep with a wavy edge
            const double wave = 0.025 * std::sin((-dirY * c.x + dirX * c.y) * 28.0 + t * 6.0);
            return Sweep(c) + wave - (t * (1.0 + 2.0 * softness) - softness);
        }
        case 1: return Length(c) - t * (far + softness);
        case 2: return (std::max(std::fabs(c.x) / 0.5, std::fabs(c.y) / (0.5 * h)) - t * (1.0 + softness * 2.0)) * 0.5;
        case 3: return std::fabs(c.x) - t * (0.5 + softness);
        case 4: return std::fabs(c.y) - t * (0.5 * h + softness);
        case 8: return Heart(c, t * far * 2.3);
        case 9: return Star(c, t * far * 2.35);
        case 10: return std::fabs(c.x) + std::fabs(c.y) - t * (0.5 + 0.5 * h + softness);
        case 11: return Hexagon(c, t * far * 0.97);
        case 12: return Cross(c, t * far * 1.35);
        case 15: {  // the page folded back from the bottom-right corner: a hard edge, no Inside()
            const double len = std::sqrt(1.0 + 0.64), dx = -1.0 / len, dy = 0.8 / len;
            const double reach = std::max({-dx, -dx + h * dy, h * dy});
            const P p{c.x + 0.5, c.y + 0.5 * h};  // from the bottom-left corner, in screen widths
            return (p.x - 1.0) * dx + p.y * dy - t * 2.0 * reach * 1.02 * 0.5;
        }
        default: return 0.0;
        }
    }
};

// Blinds (5: every band opens at once) and slices (6: one after another): `count` bands across
// the sweep, each revealed from its start by Inside((across - opened) / count), `across` the
// place inside the band (0 … 1). A cell inside one band is judged from its range of `across`;
// one that a band's edge crosses is partly shown.
// Judges every cell of the grid: `judge(centre, reach)` answers the coverage of the shape that
// grows (before `inverted` turns it inside out), from the cell's pixel centres' middle (from the
// screen's centre, in screen widths) and how far the shape's edge distance can change across
// the cell (its Lipschitz bound times the half-diagonal between its outer pixel centres).
template <typename Judge>
void JudgeCells(const Shape& s, bool inverted, kn::CoverageGrid& grid, Judge judge) {
    const double w = grid.width;
    for (int row = grid.r0; row < grid.r1; ++row)
        for (int column = grid.c0; column < grid.c1; ++column) {
            float x0, y0, x1, y1;
            grid.Bounds(column, row, x0, y0, x1, y1);
            const P centre{((x0 + x1) * 0.5 - w * 0.5) / w, ((y0 + y1) * 0.5 - grid.height * 0.5) / w};
            const double reach = s.slope * Length({(x1 - x0 - 1.0) * 0.5 / w, (y1 - y0 - 1.0) * 0.5 / w});
            kn::Coverage c = judge(centre, reach);
            if (inverted && c != kn::Coverage::Partial) c = c == kn::Coverage::None ? kn::Coverage::Full : kn::Coverage::None;
            grid.At(column, row) = c;
        }
}

void BandCells(const Shape& s, double count, double half, bool inverted, kn::CoverageGrid& grid) {
    // In bands: a pixel's worth of slack for where the program's floor() falls.
    const double slack = s.slope / grid.width;
    JudgeCells(s, inverted, grid, [&](P centre, double reach) {
        const double d = s.Sweep(centre);
        const double lo = (d - reach - slack) * count, hi = (d + reach + slack) * count;
        if (s.t <= 0.0) return kn::Coverage::None;  // nothing opened yet, whatever the count
        if (!(count > 0.0) || std::floor(lo) != std::floor(hi)) return kn::Coverage::Partial;
        const double band = std::floor(lo);
        double opened = s.t;
        if (s.k == 6) opened = std::clamp((s.t - band / count * 0.6) / 0.4, 0.0, 1.0);
        if (s.k == 6 && opened <= 0.0) return kn::Coverage::None;
        const double a = (lo + slack * count - band - opened * 1.0001) / count;  // least across, as Inside() takes it
        const double b = (hi - slack * count - band - opened * 1.0001) / count;
        if (a >= half) return kn::Coverage::None;
        if (b <= -half) return kn::Coverage::Full;
        return kn::Coverage::Partial;
    });
}

}  // namespace

bool RevealCoverage::Cells(const kn::Renderer& renderer, kn::MaterialId material, kn::CoverageGrid& grid) {
    auto value = [&](const char* name) { return static_cast<double>(renderer.GetFloat(material, name, 0.0f)); };
    const double shape = value("shape"), invert = value("invert"), angle = value("angle");
    const double softness = value("softness"), progress = value("progress");
    if (!std::isfinite(shape) || !std::isfinite(invert) || !std::isfinite(angle) || !std::isfinite(softness) ||
        !std::isfinite(progress) || grid.width < 1 || grid.height < 1)
        return false;
    Shape s;
    s.k = static_cast<int>(shape + 0.5);
    if (!s.Known()) return false;
    const bool inverted = invert > 0.5;
    const double t = std::clamp(progress, 0.0, 1.0);
    s.t = inverted ? 1.0 - t : t;
    const double w = grid.width;
    s.h = static_cast<double>(grid.height) / w;
    s.softness = softness;
    s.far = Length({0.5, 0.5 * s.h});
    const double a = angle * 3.14159265 / 180.0;
    s.dirX = std::cos(a);
    s.dirY = std::sin(a);
    s.extent = std::fabs(s.dirX) * 0.5 + std::fabs(s.dirY) * s.h * 0.5;
    if (s.k == 0 || s.k == 5 || s.k == 6) s.slope = 1.0 / (2.0 * s.extent);
    if (s.k == 14) s.slope = 1.0 / (2.0 * s.extent) + 0.025 * 28.0;
    if (s.k == 2) s.slope = std::max(1.0, 1.0 / s.h);
    if (s.k == 10) s.slope = std::sqrt(2.0);
    // Inside() is exactly 0 from half the edge's width out, exactly 1 from half its width in; a
    // pixel and a half more on both sides for the program's float maths.
    const double half = (s.k == 15 ? 0.0 : std::max(softness, 0.0015) * 0.5) + 1.5 * s.slope / w;
    if (s.k == 5 || s.k == 6) {
        BandCells(s, value("count"), half, inverted, grid);
        return true;
    }
    JudgeCells(s, inverted, grid, [&](P centre, double reach) {
        const double edge = s.Edge(centre);
        if (edge - reach >= half) return kn::Coverage::None;
        if (edge + reach <= -half) return kn::Coverage::Full;
        return kn::Coverage::Partial;
    });
    return true;
}

void RevealCoverage::Define(kn::ShaderCache& shaders) { shaders.DefineCoverage(kName, &RevealCoverage::Cells); }

}  // namespace kinora
