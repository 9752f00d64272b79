#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <initializer_list>
#include <charconv>
#include <sstream>
#include <string_view>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/ResourcePool.h"

namespace kn {
namespace {

constexpr const char* kDefaultVertex = R"(#version 300 es
layout(location = 0) in vec2 kn_Position;
layout(location = 1) in vec2 kn_UV;
layout(location = 2) in vec4 kn_Color;
uniform vec4 kn_View;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = kn_UV;
    v_color = kn_Color;
    gl_Position = vec4(kn_Position * kn_View.xy + kn_View.zw, 0.0, 1.0);
}
)";

// The default stage has no `discard`, so rasterisers keep their early depth/stencil tests; the
// clipping stage (alpha test) is used only while a mask shape is written.
// Both are highp, the sampler too (a fragment stage's samplers are lowp unless declared): a
// software rasteriser rounds lower-precision values to 16-bit floats and back at every step,
// which costs it about a third of a textured quad and gives nothing an 8-bit target keeps.
constexpr const char* kPlainFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
void main() {
    kn_FragColor = texture(kn_MainTex, v_uv) * v_color;
}
)";

constexpr const char* kDefaultFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D kn_MainTex;
uniform float kn_AlphaClip;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
void main() {
    vec4 c = texture(kn_MainTex, v_uv) * v_color;
    if (c.a <= kn_AlphaClip) discard;
    kn_FragColor = c;
}
)";

constexpr int kBatchVertices = 4096;
constexpr int kBatchIndices = kBatchVertices * 3;
constexpr int kMaxMaterialTextures = 7;
constexpr float kNoClip = -1.0f;
constexpr float kMaskClip = 0.5f / 255.0f;

struct Texture {
    GLuint name = 0;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every texel's alpha is 255 (known from the uploaded pixels)
    // The picture at a half and a quarter of its size (each texel the mean of 2 × 2 of the one
    // before), made when a quad of it is first drawn at a lower resolution (DrawReduced), which
    // reads them instead; remade after an update. Never for a render target's texture.
    RenderTargetId halves[2];
    bool halvesMade = false;
    bool ofTarget = false;
    // Every texel outside columns inkX0 … inkX1 - 1 and rows inkY0 … inkY1 - 1 has alpha 0
    // (known from the uploaded pixels; the whole picture otherwise, and empty when all are 0).
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
    // Ink by cells of inkCell × inkCell texels, for pictures with transparent texels: the
    // summed-area table ((inkCellsX + 1) × (inkCellsY + 1)) of the cells holding a texel of
    // alpha > 0. Empty when not known (opaque pictures, render targets, no pixels).
    int inkCell = 0, inkCellsX = 0, inkCellsY = 0;
    std::vector<uint16_t> inkSums;
    void SetInk(const uint8_t* rgba);
    // Whether a texel of alpha > 0 lies in cell columns c0 … c1, rows r0 … r1 (inclusive).
    bool InkInCells(int c0, int r0, int c1, int r1) const {
        const int stride = inkCellsX + 1;
        const int sum = inkSums[static_cast<size_t>((r1 + 1) * stride + c1 + 1)] -
                        inkSums[static_cast<size_t>(r0 * stride + c1 + 1)] -
                        inkSums[static_cast<size_t>((r1 + 1) * stride + c0)] + inkSums[static_cast<size_t>(r0 * stride + c0)];
        return sum > 0;
    }
};

// At most 16 × 16 cells a picture (fine enough to leave out the empty parts of a sprite,
// coarse enough that a quad needs few scissored draws), each at least 4 texels wide.
constexpr int kMaxInkCells = 16;
constexpr int kMinInkCell = 4;

bool AllOpaque(const uint8_t* rgba, size_t pixels) {
    uint8_t all = 0xFF;
    for (size_t i = 0; i < pixels; ++i) all &= rgba[i * 4 + 3];
    return all == 0xFF;
}

// An opaque picture is all ink; otherwise each row is searched from both ends.
void Texture::SetInk(const uint8_t* rgba) {
    inkX0 = 0, inkY0 = 0, inkX1 = width, inkY1 = height;
    inkCell = inkCellsX = inkCellsY = 0;
    inkSums.clear();  // keeps its capacity: pictures updated often allocate once
    if (!rgba || opaque) return;
    inkCell = std::max(kMinInkCell, (std::max(width, height) + kMaxInkCells - 1) / kMaxInkCells);
    inkCellsX = (width + inkCell - 1) / inkCell;
    inkCellsY = (height + inkCell - 1) / inkCell;
    const int stride = inkCellsX + 1;
    inkSums.assign(static_cast<size_t>(stride) * static_cast<size_t>(inkCellsY + 1), 0);
    // Cell (cx, cy) is marked at [cy + 1][cx + 1], then summed in place.
    auto mark = [&](int x, int y) { inkSums[static_cast<size_t>((y / inkCell + 1) * stride + x / inkCell + 1)] = 1; };
    int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4u;
        int first = 0;
        while (first < width && row[first * 4 + 3] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last * 4 + 3] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
        for (int x = first; x <= last; ++x)
            if (row[x * 4 + 3] != 0) mark(x, y);
    }
    if (x1 <= x0) x0 = x1 = y0 = y1 = 0;
    inkX0 = x0, inkY0 = y0, inkX1 = x1, inkY1 = y1;
    for (int cy = 1; cy <= inkCellsY; ++cy)
        for (int cx = 1; cx <= inkCellsX; ++cx) {
            const size_t i = static_cast<size_t>(cy * stride + cx);
            inkSums[i] = static_cast<uint16_t>(inkSums[i] + inkSums[i - 1] + inkSums[i - static_cast<size_t>(stride)] -
                                               inkSums[i - static_cast<size_t>(stride) - 1]);
        }
}
// Two framebuffers over the same colour texture: drawing goes to the one without the
// depth/stencil buffer (rasterisers take their fastest path with none bound), and switches to
// the other only while a mask shape needs the stencil.
struct RenderTarget {
    TextureId texture;
    GLuint framebuffer = 0;         // the colour texture alone
    GLuint stencilFramebuffer = 0;  // the colour texture and the depth/stencil buffer (0 without)
    GLuint depthStencil = 0;
    int width = 0;
    int height = 0;
};
void DeleteTargetBuffers(RenderTarget& t) {
    glDeleteFramebuffers(1, &t.framebuffer);
    if (t.stencilFramebuffer) glDeleteFramebuffers(1, &t.stencilFramebuffer);
    if (t.depthStencil) glDeleteRenderbuffers(1, &t.depthStencil);
}
// A linked GL program and the locations of the built-in uniforms.
struct Linked {
    GLuint name = 0;
    GLint view = -1;
    GLint mainTex = -1;
    GLint alphaClip = -1;
    GLint time = -1;       // kn_Time
    GLint texelSize = -1;  // kn_TexelSize
    GLint texelAspect = -1;  // kn_TexelAspect
};
// A copy of a program compiled for some of its draws: with the alpha test (mask shapes), and/or
// with its `kn_constant` uniforms as constants of one material's values.
struct Variant {
    bool clip = false;
    bool specialised = false;
    std::vector<float> values;  // of Program::constants, in order, when specialised
    Linked linked;
    bool failed = false;  // logged once; the draws use the program itself
    std::vector<std::pair<std::string, GLint>> locations;  // material parameters, found on first use
};
constexpr size_t kMaxSpecialisedVariants = 32;  // a transition program's shapes and directions, with room
struct Program : Linked {
    bool pointwise = false;  // ShaderDesc::pointwise
    bool readsAtUv = false;  // ShaderDesc::readsAtUv (or pointwise)
    bool pointSampled = false;  // ShaderDesc::pointSampled (or readsAtUv)
    bool keepsOpaque = false;   // ShaderDesc::keepsOpaque (or pointwise)
    // Kept for the variants: only programs that have any (an alpha test behind KN_ALPHA_CLIP,
    // `#pragma kn_constant` names) keep their sources.
    std::string label;
    std::string vertexSource, fragmentSource;
    bool clipMarked = false;
    bool mayDiscard = false;  // a `discard` outside the KN_ALPHA_CLIP part
    CoverageFunction coverage = nullptr;  // SetCoverage
    bool opaqueWhereFull = false;
    std::string reduceBy;  // ShaderDesc::reduceBy; empty: never drawn at a lower resolution
    float reduceSpan = 0.0f;
    std::vector<std::string> constants;
    std::vector<Variant> variants;
};
struct FloatParam {
    std::string name;
    float value = 0.0f;
    GLint location = -1;
};
struct TextureParam {
    std::string name;
    TextureId texture;
    GLint location = -1;
};
struct Material {
    ShaderId shader;
    std::vector<FloatParam> floats;
    std::vector<TextureParam> textures;
};

void DeleteProgram(Program& p) {
    glDeleteProgram(p.name);
    for (const Variant& v : p.variants)
        if (v.linked.name) glDeleteProgram(v.linked.name);
    p.variants.clear();
}

std::string Label(const char* label, const char* kind) {
    return label && *label ? std::string(kind) + " '" + label + "'" : std::string(kind);
}

GLint FilterOf(TextureFilter filter) { return filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR; }

GLuint Compile(GLenum stage, const char* source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::string Trimmed(std::string_view line) {
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const size_t b = line.find_last_not_of(" \t\r");
    return std::string(line.substr(a, b - a + 1));
}

// The lines of a source, split at '\n' (the last may lack one).
template <class Fn>
void ForEachLine(std::string_view source, Fn&& fn) {
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        fn(source.substr(start, end - start));
        start = end + 1;
    }
}

// The names of `#pragma kn_constant NAME...` lines.
std::vector<std::string> DeclaredConstants(std::string_view source) {
    std::vector<std::string> names;
    ForEachLine(source, [&](std::string_view line) {
        std::istringstream words{std::string(line)};
        std::string a, b, name;
        words >> a >> b;
        if (a != "#pragma" || b != "kn_constant") return;
        while (words >> name)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    });
    return names;
}

// The source has a `discard` that a variant without KN_ALPHA_CLIP keeps: one outside every
// `#ifdef KN_ALPHA_CLIP` part (its `#else` part counts as outside).
bool DiscardsWithoutClip(std::string_view source) {
    std::vector<bool> inClip;  // per open #if: inside the alpha test's part
    bool discards = false;
    ForEachLine(source, [&](std::string_view line) {
        const std::string t = Trimmed(line);
        if (t.rfind("#if", 0) == 0) {
            std::istringstream words{t};
            std::string directive, name;
            words >> directive >> name;
            inClip.push_back(directive == "#ifdef" && name == "KN_ALPHA_CLIP");
        } else if ((t.rfind("#else", 0) == 0 || t.rfind("#elif", 0) == 0) && !inClip.empty()) {
            inClip.back() = false;
        } else if (t.rfind("#endif", 0) == 0 && !inClip.empty()) {
            inClip.pop_back();
        } else if (t.find("discard") != std::string::npos &&
                   std::find(inClip.begin(), inClip.end(), true) == inClip.end()) {
            discards = true;
        }
    });
    return discards;
}

bool DeclaresUniformFloat(std::string_view source, const std::string& name) {
    bool found = false;
    const std::string declaration = "uniform float " + name + ";";
    ForEachLine(source, [&](std::string_view line) { found = found || Trimmed(line) == declaration; });
    return found;
}

// A GLSL float literal that reads back as exactly `value` (finite).
std::string FloatLiteral(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    std::string literal(text, ec == std::errc() ? end : text);
    if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
    return literal;
}

// The fragment source of a variant: KN_ALPHA_CLIP defined after the `#version` line for the
// alpha test, and each constant's `uniform float NAME;` line turned into `const float NAME = V;`.
std::string VariantSource(std::string_view source, bool clip, const std::vector<std::string>& constants,
                          const std::vector<float>* values) {
    std::string out;
    out.reserve(source.size() + 128);
    bool defined = !clip;
    ForEachLine(source, [&](std::string_view line) {
        const std::string trimmed = Trimmed(line);
        bool replaced = false;
        if (values) {
            for (size_t i = 0; i < constants.size() && !replaced; ++i) {
                if (trimmed == "uniform float " + constants[i] + ";") {
                    out += "const float " + constants[i] + " = " + FloatLiteral((*values)[i]) + ";";
                    replaced = true;
                }
            }
        }
        if (!replaced) out += line;
        out += '\n';
        if (!defined && trimmed.rfind("#version", 0) == 0) {
            out += "#define KN_ALPHA_CLIP 1\n";
            defined = true;
        }
    });
    if (!defined) out = "#define KN_ALPHA_CLIP 1\n" + out;  // no #version line: GLSL ES 1.00
    return out;
}

}  // namespace

enum class MaskMode { Off, Writing, Content };

// The quad's bounding box misses the target (w × h pixels) entirely.
bool OutsideTarget(const QuadGeometry& g, int width, int height) {
    const auto [x0, y0, x1, y1] = g.Bounds();
    return x1 <= 0.0f || y1 <= 0.0f || x0 >= static_cast<float>(width) || y0 >= static_cast<float>(height);
}

// Texel centres of a tw × th texture land on pixel centres: an upright rectangle one texel a
// pixel, its corners on whole pixels and whole texels. Linear filtering then reads exactly one
// texel per pixel, and point sampling gives the same picture for less work.
bool TexelsOnPixels(const QuadGeometry& g, int tw, int th) {
    if (g.vertexCount != 4) return false;
    constexpr float kSlack = 1e-3f;
    const QuadVertex &a = g.vertices[0], &b = g.vertices[1], &d = g.vertices[3];
    auto near = [](float x, float y) { return std::fabs(x - y) <= kSlack; };
    auto whole = [&](float x) { return near(x, std::round(x)); };
    const float w = static_cast<float>(tw), h = static_cast<float>(th);
    // a→b along x with u only; a→d along y with v only; one texel a pixel.
    if (!near(b.y, a.y) || !near(d.x, a.x) || !near(b.v, a.v) || !near(d.u, a.u)) return false;
    if (!near(std::fabs((b.u - a.u) * w), std::fabs(b.x - a.x)) || !near(std::fabs((d.v - a.v) * h), std::fabs(d.y - a.y)))
        return false;
    return whole(a.x) && whole(a.y) && whole(a.u * w) && whole(a.v * h);
}

// A quad drawn texel for pixel (TexelsOnPixels) over whole texels of its picture, cut to the
// picture's ink: the pixels left out would take texels of alpha 0, which a program that keeps
// such texels transparent (ShaderDesc::readsAtUv) blends to nothing (colour × 0 + target × 1). The new
// corners sit on whole pixels and texels as the old ones did, so every pixel kept is covered
// and sampled as before. Left as it is when its texels are not whole or reach past the picture
// (clamped edge texels). False when no ink is left: nothing to draw.
bool TrimToInk(QuadGeometry& g, const Texture& t) {
    const QuadVertex a = g.vertices[0], b = g.vertices[1], d = g.vertices[3];
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    constexpr float kSlack = 1e-3f;
    float ends[4] = {a.u * w, b.u * w, a.v * h, d.v * h};  // texel columns and rows of the edges
    for (float& e : ends) {
        const float whole = std::round(e);
        if (std::fabs(e - whole) > kSlack) return true;
        e = whole;
    }
    const float ua = ends[0], ub = ends[1], va = ends[2], vd = ends[3];
    if (std::min(ua, ub) < 0.0f || std::max(ua, ub) > w || std::min(va, vd) < 0.0f || std::max(va, vd) > h) return true;
    const float u0 = std::max(std::min(ua, ub), static_cast<float>(t.inkX0));
    const float u1 = std::min(std::max(ua, ub), static_cast<float>(t.inkX1));
    const float v0 = std::max(std::min(va, vd), static_cast<float>(t.inkY0));
    const float v1 = std::min(std::max(va, vd), static_cast<float>(t.inkY1));
    if (u1 <= u0 || v1 <= v0) return false;
    if (u0 == std::min(ua, ub) && u1 == std::max(ua, ub) && v0 == std::min(va, vd) && v1 == std::max(va, vd))
        return true;
    const float ax = std::round(a.x), ay = std::round(a.y);
    const float sx = (b.x - a.x) * (ub - ua) < 0.0f ? -1.0f : 1.0f;  // pixels a texel along x
    const float sy = (d.y - a.y) * (vd - va) < 0.0f ? -1.0f : 1.0f;
    // Each corner keeps its side: a's column and row stay at a's end.
    const float na = ua <= ub ? u0 : u1, nb = ua <= ub ? u1 : u0;
    const float nva = va <= vd ? v0 : v1, nvd = va <= vd ? v1 : v0;
    auto at = [&](QuadVertex& v, float column, float row) {
        v.x = ax + (column - ua) * sx;
        v.y = ay + (row - va) * sy;
        v.u = column / w;
        v.v = row / h;
    };
    at(g.vertices[0], na, nva);
    at(g.vertices[1], nb, nva);
    at(g.vertices[2], nb, nvd);
    at(g.vertices[3], na, nvd);
    return true;
}

// A rectangle of target pixels (columns x … x + w - 1, rows y … y + h - 1 in the quads'
// coordinates: row y spans y … y + 1).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    // `r` cut to this rectangle; false when nothing of it is left.
    bool Clip(PixelRect& r) const {
        const int x0 = std::max(x, r.x), y0 = std::max(y, r.y);
        const int x1 = std::min(x + w, r.x + r.w), y1 = std::min(y + h, r.y + r.h);
        if (x1 <= x0 || y1 <= y0) return false;
        r = {x0, y0, x1 - x0, y1 - y0};
        return true;
    }
};
constexpr int kMaxInkScissors = 16;
constexpr long kMinInkScissorSaving = 128 * 128;  // pixels left out, at least
constexpr int kMaxInkBands = 40;  // pixel columns (rows) taking the same cells: 2 × 16 + slack

// Splits the pixel columns (rows) first … last - 1 of an upright quad into bands whose pixels
// all read texels of the same cells: pixel i's centre maps to texel coordinate
// origin + (i + 0.5) * perPixel; linear filtering reads the texels floor(t - 0.5) and the one
// after (clamped to the picture), taken here one texel wider on both sides so that rounding
// in the rasteriser's interpolation cannot reach a texel left out. False: too many bands.
struct CellBands {
    int count = 0;
    int start[kMaxInkBands + 1];  // band k: pixels start[k] … start[k + 1] - 1
    int cell0[kMaxInkBands], cell1[kMaxInkBands];
    bool Build(int first, int last, double origin, double perPixel, int texels, int cell) {
        count = 0;
        for (int i = first; i < last; ++i) {
            const double t = std::floor(origin + (static_cast<double>(i) + 0.5) * perPixel - 0.5);
            const int t0 = static_cast<int>(std::clamp(t - 1.0, 0.0, static_cast<double>(texels - 1)));
            const int t1 = static_cast<int>(std::clamp(t + 2.0, 0.0, static_cast<double>(texels - 1)));
            const int c0 = std::min(t0, t1) / cell, c1 = std::max(t0, t1) / cell;
            if (count > 0 && cell0[count - 1] == c0 && cell1[count - 1] == c1) continue;
            if (count == kMaxInkBands) return false;
            start[count] = i;
            cell0[count] = c0;
            cell1[count] = c1;
            ++count;
        }
        start[count] = last;
        return count > 0;
    }
};

// The scissor rectangles that cover every pixel of a blended, upright (not turned) quad that
// could take a texel of alpha > 0 from its picture, none twice: a program that keeps
// transparent texels transparent (ShaderDesc::readsAtUv) blends the pixels left out to
// nothing (colour × 0 + target × 1), so drawing the quad once inside each rectangle gives the
// same pixels, with the same vertices and so the same interpolation, and the rasteriser skips
// the empty parts (the transparent corners of a sprite, a frame's empty middle). 0 when not
// worth it (little left out, or it would take too many draws) or not known: draw it whole.
int InkScissors(const QuadGeometry& g, const Texture& t, int width, int height, PixelRect* out) {
    if (g.vertexCount != 4 || t.inkSums.empty()) return 0;
    const QuadVertex &a = g.vertices[0], &b = g.vertices[1], &d = g.vertices[3];
    constexpr float kSlack = 1e-3f;
    // a→b along x with u only, a→d along y with v only.
    if (std::fabs(b.y - a.y) > kSlack || std::fabs(d.x - a.x) > kSlack || b.v != a.v || d.u != a.u) return 0;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(d.y) - a.y;
    if (std::fabs(dx) < 1.0 || std::fabs(dy) < 1.0) return 0;
    const int i0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x))));
    const int i1 = std::min(width, static_cast<int>(std::ceil(std::max(a.x, b.x))));
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, d.y))));
    const int j1 = std::min(height, static_cast<int>(std::ceil(std::max(a.y, d.y))));
    if (i1 <= i0 || j1 <= j0 || static_cast<long>(i1 - i0) * (j1 - j0) < kMinInkScissorSaving) return 0;
    // Texel coordinates along each axis: origin + pixel coordinate × per pixel.
    const double w = t.width, h = t.height;
    const double perX = (static_cast<double>(b.u) - a.u) * w / dx, perY = (static_cast<double>(d.v) - a.v) * h / dy;
    CellBands columns, rows;
    if (!columns.Build(i0, i1, a.u * w - a.x * perX, perX, t.width, t.inkCell) ||
        !rows.Build(j0, j1, a.v * h - a.y * perY, perY, t.height, t.inkCell))
        return 0;
    // Per band of rows, the runs of column bands with ink (or, when that takes too many
    // rectangles, one span from the first to the last); equal neighbours merged.
    struct Run {
        int c0, c1;  // column bands, inclusive
    };
    PixelRect rects[kMaxInkScissors];
    int count = 0;
    long kept = 0;
    auto cover = [&](bool spans) -> bool {
        Run runs[kMaxInkBands], open[kMaxInkBands];
        int openCount = 0, openFrom = 0;
        count = 0;
        kept = 0;
        for (int rb = 0; rb <= rows.count; ++rb) {
            int runCount = 0;
            if (rb < rows.count)
                for (int cb = 0; cb < columns.count; ++cb) {
                    if (!t.InkInCells(columns.cell0[cb], rows.cell0[rb], columns.cell1[cb], rows.cell1[rb])) continue;
                    if (runCount > 0 && (spans || runs[runCount - 1].c1 == cb - 1)) runs[runCount - 1].c1 = cb;
                    else runs[runCount++] = {cb, cb};
                }
            bool same = runCount == openCount;
            for (int k = 0; same && k < runCount; ++k) same = runs[k].c0 == open[k].c0 && runs[k].c1 == open[k].c1;
            if (same && rb < rows.count) continue;
            for (int k = 0; k < openCount; ++k) {
                if (count == kMaxInkScissors) return false;
                PixelRect& r = rects[count++];
                r.x = columns.start[open[k].c0];
                r.w = columns.start[open[k].c1 + 1] - r.x;
                r.y = rows.start[openFrom];
                r.h = rows.start[rb] - r.y;
                kept += static_cast<long>(r.w) * r.h;
            }
            std::copy(runs, runs + runCount, open);
            openCount = runCount;
            openFrom = rb;
        }
        return true;
    };
    if (!cover(false) && !cover(true)) return 0;
    const long whole = static_cast<long>(i1 - i0) * (j1 - j0);
    if (count == 0) {
        out[0] = {};  // no ink at all: nothing to draw
        return -1;
    }
    // Each rectangle is a draw of its own: worth it only where many pixels are left out.
    if (kept * 4 > whole * 3 || whole - kept < kMinInkScissorSaving) return 0;
    std::copy(rects, rects + count, out);
    return count;
}

// The pixels an upright rectangle covers, clipped to the target (w × h): those whose centres
// lie inside it. False when the quad is not an upright rectangle, or an edge lies so near a
// row or column of pixel centres that the rasteriser's own rounding and tie rule decide.
bool UprightRectPixels(const QuadGeometry& g, int width, int height, PixelRect& out) {
    if (g.vertexCount != 4) return false;
    const QuadVertex &a = g.vertices[0], &b = g.vertices[1], &c = g.vertices[2], &d = g.vertices[3];
    // a→b and d→c along x, a→d and b→c along y (or the other way round).
    const bool alongX = a.y == b.y && d.y == c.y && a.x == d.x && b.x == c.x;
    const bool alongY = a.x == b.x && d.x == c.x && a.y == d.y && b.y == c.y;
    if (!alongX && !alongY) return false;
    const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    constexpr double kNearCentre = 1.0 / 64.0;  // well above the rasteriser's 1/256 snapping
    auto firstCentreAbove = [&](float edge, int& pixel) {
        const double e = static_cast<double>(edge) - 0.5;
        if (std::fabs(e - std::round(e)) < kNearCentre) return false;
        pixel = static_cast<int>(std::ceil(e));  // the first pixel whose centre is above the edge
        return true;
    };
    int i0, i1, j0, j1;
    if (!firstCentreAbove(x0, i0) || !firstCentreAbove(x1, i1) || !firstCentreAbove(y0, j0) ||
        !firstCentreAbove(y1, j1))
        return false;
    i0 = std::clamp(i0, 0, width), i1 = std::clamp(i1, 0, width);
    j0 = std::clamp(j0, 0, height), j1 = std::clamp(j1, 0, height);
    out = {i0, j0, std::max(0, i1 - i0), std::max(0, j1 - j0)};
    return true;
}

// An axis-aligned rectangle over the whole target (w × h pixels).
bool CoversTarget(const QuadGeometry& g, int width, int height) {
    if (g.vertexCount != 4) return false;
    const auto [x0, y0, x1, y1] = g.Bounds();
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& v = g.vertices[i];
        if ((v.x != x0 && v.x != x1) || (v.y != y0 && v.y != y1)) return false;  // turned or skewed
    }
    return x0 <= 0.0f && y0 <= 0.0f && x1 >= static_cast<float>(width) && y1 >= static_cast<float>(height);
}

// A part of a quad whose program's coverage is known (CoverageFunction): a scissor rectangle,
// and whether the coverage is full in all of it.
struct CoveredPart {
    PixelRect rect;
    bool full = false;
};
constexpr int kMaxCoveredParts = 64;
constexpr int kCoverageBandCells = 4;  // a band of parts: 64 framebuffer rows, a software rasteriser's tile

struct Renderer::Impl {
    ResourcePool<Texture> textures;
    ResourcePool<RenderTarget> targets;
    ResourcePool<Program> programs;
    ResourcePool<Material> materials;

    Program defaultProgram;  // with the alpha test: mask shapes
    Program plainProgram;    // without: everything else drawn with the default program
    GLuint whiteTexture = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLuint scratchFramebuffer = 0;
    GLint maxTextureSize = 0;
    bool valid = false;

    // Pass and batch state.
    bool inPass = false;
    GLuint passFramebuffer = 0;  // bound now: one of the two below
    GLuint passColorFramebuffer = 0;
    GLuint passStencilFramebuffer = 0;  // the same target with its stencil; 0 when the one above has it
    float view[4] = {};
    bool passHasStencil = false;
    // The pass's clear, held back until something needs the target: a first quad that replaces
    // every pixel makes it needless.
    bool clearPending = false;
    Color clearColor;
    MaskMode mask = MaskMode::Off;
    // While a mask is written: the stencil is in use (some shape drawn into it), and a shape
    // drawn covers the whole target (then the content needs no stencil test at all).
    bool maskStencil = false;
    bool maskCoversAll = false;
    // A mask whose one shape is an upright rectangle that passes the alpha test everywhere
    // clips its content with the scissor instead of the stencil: the same pixels (those whose
    // centres the rectangle covers), without the stencil's clear, its framebuffer or its test.
    // While written, the shape is held back (maskRectQuad) in case a second one follows; in
    // the content, maskScissor is on and maskRect is the scissor (the quads' coordinates).
    bool maskRectPending = false;
    bool maskScissor = false;
    Quad maskRectQuad;
    PixelRect maskRect;
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices;
    GLuint batchTexture = 0;
    MaterialId batchMaterial;
    bool batchBlend = true;  // the batch is drawn with blending
    bool batchNearest = false;  // the batch's main texture is point-sampled
    GLuint nearestSampler = 0;
    bool blendOn = true;     // GL's blend state now
    int passWidth = 0, passHeight = 0;
    bool passTopRowFirst = false;  // the pass's y runs down its framebuffer (see BeginPass)
    float batchTexelSize[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float batchTexelAspect = 1.0f;
    float time = 0.0f;
    std::vector<float> scratchValues;  // VariantFor's key, reused
    int linkCount = 0;  // programs linked: built-ins, MakeShader's and variants, failed ones too
    int drawCalls = 0;
    int coveredQuads = 0;
    std::vector<Coverage> coverageCells;  // CoveredParts' grid, reused
    // PrepareMaterial's warm-up draws: a tiny target without depth/stencil and an opaque
    // picture whose sides are not powers of two (as photos and the camera image), made on first use.
    RenderTargetId warmTarget;
    TextureId warmPicture;
    // The lower-resolution targets of quads drawn reduced (ShaderDesc::reduceBy), made on first
    // use, used in turn: a frame's second such quad need not wait for the first one's read.
    RenderTargetId reducedTargets[2];
    int reducedNext = 0;
    // The pictures holding halves (Texture::halves), in the order they got them: only the last
    // few keep them (a transition's two pictures and the next pair), so that a long slideshow
    // of such transitions does not keep a half and a quarter of every picture.
    static constexpr int kHalvedPictures = 4;
    TextureId halvedPictures[kHalvedPictures];
    int halvedNext = 0;

    bool Link(const char* vertex, const char* fragment, Linked& out, std::string& error) {
        ++linkCount;
        GLuint vs = Compile(GL_VERTEX_SHADER, vertex ? vertex : kDefaultVertex, error);
        if (!vs) return false;
        GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment ? fragment : kDefaultFragment, error);
        if (!fs) {
            glDeleteShader(vs);
            return false;
        }
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "kn_Position");
        glBindAttribLocation(program, 1, "kn_UV");
        glBindAttribLocation(program, 2, "kn_Color");
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            error = std::string("link: ") + log;
            glDeleteProgram(program);
            return false;
        }
        out.name = program;
        out.view = glGetUniformLocation(program, "kn_View");
        out.mainTex = glGetUniformLocation(program, "kn_MainTex");
        out.alphaClip = glGetUniformLocation(program, "kn_AlphaClip");
        out.time = glGetUniformLocation(program, "kn_Time");
        out.texelSize = glGetUniformLocation(program, "kn_TexelSize");
        out.texelAspect = glGetUniformLocation(program, "kn_TexelAspect");
        return true;
    }

    // The program a batch of this material draws with: the program itself, or one of its
    // variants (made here on first use). Null: the program itself.
    Variant* VariantFor(Program& program, const Material& material, bool writingMask) {
        const bool clip = writingMask && program.clipMarked;
        if (!clip && program.constants.empty()) return nullptr;
        bool specialised = !program.constants.empty();
        scratchValues.clear();
        for (const std::string& name : program.constants) {
            float value = 0.0f;  // what an unset uniform reads
            for (const FloatParam& p : material.floats)
                if (p.name == name) value = p.value;
            if (!std::isfinite(value)) specialised = false;
            scratchValues.push_back(value);
        }
        if (!clip && !specialised) return nullptr;  // the program itself takes its uniforms
        size_t specialisedCount = 0;
        for (Variant& v : program.variants) {
            specialisedCount += v.specialised ? 1 : 0;
            if (v.clip == clip && v.specialised == specialised && (!specialised || v.values == scratchValues))
                return v.failed ? nullptr : &v;
        }
        if (specialised && specialisedCount >= kMaxSpecialisedVariants) {
            // Many values (an animated constant?): the uniforms serve them all.
            if (!clip) return nullptr;
            for (Variant& v : program.variants)
                if (v.clip && !v.specialised) return v.failed ? nullptr : &v;
            specialised = false;
        }
        Variant v;
        v.clip = clip;
        v.specialised = specialised;
        if (specialised) v.values = scratchValues;
        const std::string source = VariantSource(program.fragmentSource, clip, program.constants,
                                                 specialised ? &v.values : nullptr);
        std::string error;
        if (!Link(program.vertexSource.empty() ? nullptr : program.vertexSource.c_str(), source.c_str(), v.linked,
                  error)) {
            Log::Error("render: " + Label(program.label.c_str(), "shader") + " variant failed: " + error);
            v.failed = true;
        }
        program.variants.push_back(std::move(v));
        return program.variants.back().failed ? nullptr : &program.variants.back();
    }

    // The location of a material parameter in a variant, looked up once.
    static GLint LocationIn(Variant& v, const std::string& name) {
        for (const auto& [n, location] : v.locations)
            if (n == name) return location;
        const GLint location = glGetUniformLocation(v.linked.name, name.c_str());
        v.locations.emplace_back(name, location);
        return location;
    }

    const Program& ProgramOf(MaterialId id) {
        if (const Material* m = materials.GetValid(id.id))
            if (const Program* p = programs.GetValid(m->shader.id)) return *p;
        return mask == MaskMode::Writing || !plainProgram.name ? defaultProgram : plainProgram;
    }

    // The stencil set up for writing a mask shape; done at the first shape that needs it.
    void StartMaskStencil() {
        if (maskStencil) return;
        Flush();
        maskStencil = true;
        if (passStencilFramebuffer) BindPassFramebuffer(passStencilFramebuffer);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }

    // The scissor to a rectangle in the quads' coordinates (rows counted from the pass's bottom).
    void SetScissor(const PixelRect& s) const {
        glScissor(s.x, passTopRowFirst ? passHeight - s.y - s.h : s.y, s.w, s.h);
    }

    void BindPassFramebuffer(GLuint framebuffer) {
        if (framebuffer == passFramebuffer) return;
        passFramebuffer = framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }

    void ResolveClear() {
        if (!clearPending) return;
        clearPending = false;
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        glClearStencil(0);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void Flush() {
        ResolveClear();
        if (indices.empty()) return;
        if (batchBlend != blendOn) {
            if (batchBlend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blendOn = batchBlend;
        }
        const Material* batchM = materials.GetValid(batchMaterial.id);
        Program* own = batchM ? programs.GetValid(batchM->shader.id) : nullptr;
        Variant* variant = own ? VariantFor(*own, *batchM, mask == MaskMode::Writing) : nullptr;
        const Linked& program = variant ? variant->linked : static_cast<const Linked&>(ProgramOf(batchMaterial));
        glUseProgram(program.name);
        if (program.view >= 0) glUniform4fv(program.view, 1, view);
        if (program.alphaClip >= 0) glUniform1f(program.alphaClip, mask == MaskMode::Writing ? kMaskClip : kNoClip);
        if (program.mainTex >= 0) glUniform1i(program.mainTex, 0);
        if (program.time >= 0) glUniform1f(program.time, time);
        if (program.texelSize >= 0) glUniform4fv(program.texelSize, 1, batchTexelSize);
        if (program.texelAspect >= 0) glUniform1f(program.texelAspect, batchTexelAspect);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batchTexture);
        glBindSampler(0, batchNearest ? nearestSampler : 0);
        if (const Material* m = batchM) {
            for (const FloatParam& p : m->floats) {
                const GLint location = variant ? LocationIn(*variant, p.name) : p.location;
                if (location >= 0) glUniform1f(location, p.value);
            }
            int unit = 1;
            for (const TextureParam& t : m->textures) {
                const Texture* tex = textures.GetValid(t.texture.id);
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, tex ? tex->name : whiteTexture);
                const GLint location = variant ? LocationIn(*variant, t.name) : t.location;
                if (location >= 0) glUniform1i(location, unit);
                ++unit;
            }
            glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                        vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                        indices.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls;
        glBindVertexArray(0);
        if (batchNearest) glBindSampler(0, 0);  // others sample unit 0 by the texture's own filter
        vertices.clear();
        indices.clear();
    }

    // The parts of a quad of a program whose coverage is known, for the pass's target: per band
    // of framebuffer rows (a rasteriser's tile row), the runs of cells where the coverage is
    // full, and those in between; cells where it is 0 are left out; equal neighbouring bands
    // merged. -1: draw the quad whole (not known, nothing to gain, or too many parts); 0: the
    // quad shows nowhere.
    int CoveredParts(const Renderer& self, const Program& program, MaterialId material, const QuadGeometry& g,
                     CoveredPart* out) {
        const auto [x0, y0, x1, y1] = g.Bounds();
        const int w = passWidth, h = passHeight;
        const int i0 = std::max(0, static_cast<int>(std::floor(x0))), i1 = std::min(w, static_cast<int>(std::ceil(x1)));
        const int j0 = std::max(0, static_cast<int>(std::floor(y0))), j1 = std::min(h, static_cast<int>(std::ceil(y1)));
        if (i1 <= i0 || j1 <= j0) return -1;
        // Framebuffer rows fb0 … fb1 - 1 under the quad (row 0 is the top of the picture on
        // top-row-first targets).
        const int fb0 = passTopRowFirst ? h - j1 : j0, fb1 = passTopRowFirst ? h - j0 : j1;
        constexpr int cell = CoverageGrid::kCell;
        CoverageGrid grid;
        grid.width = w;
        grid.height = h;
        grid.columns = (w + cell - 1) / cell;
        grid.rows = (h + cell - 1) / cell;
        grid.c0 = i0 / cell;
        grid.c1 = (i1 + cell - 1) / cell;
        grid.r0 = fb0 / cell;
        grid.r1 = (fb1 + cell - 1) / cell;
        grid.flipped = passTopRowFirst;
        const size_t cells = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
        if (coverageCells.size() < cells) coverageCells.resize(cells);
        grid.cells = coverageCells.data();
        if (!program.coverage(self, material, grid)) return -1;
        struct Run {
            Coverage kind;
            int a, b;  // pixel columns a … b - 1
        };
        Run runs[kMaxCoveredParts], previous[kMaxCoveredParts];
        int previousCount = -1, previousFirst = 0;  // runs of the band before, and its first part
        int count = 0;
        bool gain = false;
        for (int band = grid.r0 - grid.r0 % kCoverageBandCells; band < grid.r1; band += kCoverageBandCells) {
            const int ra = std::max(band, grid.r0), rz = std::min(band + kCoverageBandCells, grid.r1);
            int runCount = 0;
            for (int c = grid.c0; c < grid.c1; ++c) {
                Coverage kind = grid.At(c, ra);
                for (int row = ra + 1; row < rz && kind != Coverage::Partial; ++row)
                    if (grid.At(c, row) != kind) kind = Coverage::Partial;
                const int a = std::max(c * cell, i0), b = std::min((c + 1) * cell, i1);
                if (runCount > 0 && runs[runCount - 1].kind == kind) {
                    runs[runCount - 1].b = b;
                } else {
                    if (runCount == kMaxCoveredParts) return -1;
                    runs[runCount++] = {kind, a, b};
                }
                gain = gain || kind != Coverage::Partial;
            }
            const int rowA = std::max(ra * cell, fb0), rowZ = std::min(rz * cell, fb1);
            bool same = runCount == previousCount;
            for (int k = 0; same && k < runCount; ++k)
                same = runs[k].kind == previous[k].kind && runs[k].a == previous[k].a && runs[k].b == previous[k].b;
            if (same) {
                // The parts of the band before grow down (in framebuffer rows) over this one.
                for (int k = previousFirst; k < count; ++k) {
                    PixelRect& r = out[k].rect;
                    r.h += rowZ - rowA;
                    if (passTopRowFirst) r.y -= rowZ - rowA;
                }
                continue;
            }
            previousFirst = count;
            for (int k = 0; k < runCount; ++k) {
                if (runs[k].kind == Coverage::None) continue;
                if (count == kMaxCoveredParts) return -1;
                CoveredPart& part = out[count++];
                part.full = runs[k].kind == Coverage::Full;
                part.rect.x = runs[k].a;
                part.rect.w = runs[k].b - runs[k].a;
                part.rect.y = passTopRowFirst ? h - rowZ : rowA;
                part.rect.h = rowZ - rowA;
            }
            std::copy(runs, runs + runCount, previous);
            previousCount = runCount;
        }
        return gain ? count : -1;
    }

    // Starts a batch of quads of one texture (texelWidth x texelHeight), material and state:
    // what its draw call sets for the built-ins (kn_TexelSize, kn_TexelAspect).
    void StartBatch(GLuint texture, MaterialId material, bool blend, bool nearest, int texelWidth, int texelHeight) {
        batchTexture = texture;
        batchMaterial = material;
        batchBlend = blend;
        batchNearest = nearest;
        batchTexelSize[0] = 1.0f / static_cast<float>(texelWidth);
        batchTexelSize[1] = 1.0f / static_cast<float>(texelHeight);
        batchTexelSize[2] = static_cast<float>(texelWidth);
        batchTexelSize[3] = static_cast<float>(texelHeight);
        batchTexelAspect = batchTexelSize[3] / batchTexelSize[2];
    }

    // The picture with its halves made and up to date (Texture::halves), or null when it has
    // none (a render target's texture, too small, no target could be had). Outside the pass:
    // binds other framebuffers and leaves `view` for the caller to set.
    const Texture* Halves(Renderer& self, TextureId pictureId) {
        const Texture* picture = textures.GetValid(pictureId.id);
        if (!picture || picture->ofTarget || picture->width < 4 || picture->height < 4) return nullptr;
        if (picture->halvesMade) return picture;
        if (!picture->halves[0]) {
            // A picture of its own in the ring of those that keep halves; the oldest gives its up.
            const TextureId oldest = halvedPictures[halvedNext];
            halvedPictures[halvedNext] = pictureId;
            halvedNext = (halvedNext + 1) % kHalvedPictures;
            if (Texture* old = oldest == pictureId ? nullptr : textures.GetValid(oldest.id)) {
                const RenderTargetId gone[2] = {old->halves[0], old->halves[1]};
                old->halves[0] = old->halves[1] = {};
                old->halvesMade = false;
                for (const RenderTargetId half : gone) self.DestroyRenderTarget(half);
            }
            picture = textures.GetValid(pictureId.id);
        }
        RenderTargetId halves[2] = {picture->halves[0], picture->halves[1]};
        const int width = picture->width, height = picture->height;
        for (int i = 0; i < 2; ++i) {
            const int w = std::max(1, width >> (i + 1)), h = std::max(1, height >> (i + 1));
            if (!halves[i]) halves[i] = self.MakeRenderTarget({.width = w, .height = h, .noDepthStencil = true, .label = "halved"});
            else if (self.State(halves[i]) == ResourceState::Valid) self.ResizeRenderTarget(halves[i], w, h);
        }
        Texture* updated = textures.GetValid(pictureId.id);  // the pool may have moved it
        updated->halves[0] = halves[0];
        updated->halves[1] = halves[1];
        GLuint from = updated->name;
        int fromWidth = width, fromHeight = height;
        for (const RenderTargetId half : halves) {
            const RenderTarget* t = targets.GetValid(half.id);
            const Texture* tt = t ? textures.GetValid(t->texture.id) : nullptr;
            if (!tt) return nullptr;
            // The whole picture over the whole half, unblended: each pixel's centre falls between
            // four texels, so linear filtering gives their mean.
            glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
            glViewport(0, 0, t->width, t->height);
            view[0] = 2.0f / static_cast<float>(t->width);
            view[1] = -2.0f / static_cast<float>(t->height);
            view[2] = -1.0f;
            view[3] = 1.0f;
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
                vertices.push_back({c[0] * static_cast<float>(t->width), c[1] * static_cast<float>(t->height), c[0],
                                    1.0f - c[1], 1.0f, 1.0f, 1.0f, 1.0f});
            for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(i));
            StartBatch(from, {}, false, false, fromWidth, fromHeight);
            Flush();
            from = tt->name;
            fromWidth = t->width;
            fromHeight = t->height;
        }
        updated->halvesMade = true;
        return updated;
    }

    // The lower-resolution factor of a quad of `program`'s material (ShaderDesc::reduceBy): 1
    // when it is drawn as usual.
    int ReduceFactor(const Program& program, MaterialId material) const {
        if (program.reduceBy.empty() || !(program.reduceSpan > 0.0f)) return 1;
        const Material* m = materials.GetValid(material.id);
        if (!m) return 1;
        float value = 0.0f;
        for (const FloatParam& p : m->floats)
            if (p.name == program.reduceBy) value = p.value;
        const float k = std::floor(value / program.reduceSpan);
        return std::isfinite(k) ? static_cast<int>(std::clamp(k, 1.0f, 4.0f)) : 1;
    }

    // A quad (4 vertices, an affine picture) of a program that may be drawn at 1/k of the pass
    // target's resolution (ShaderDesc::reduceBy): its program drawn unblended, untinted, into a
    // target of that size over the quad's box and a margin (the picture continued past its
    // edges, so that magnifying reads no texel it did not draw), then that target magnified over
    // the quad's own pixels, tinted and blended as the quad would have been. False when no
    // target could be had: draw it as usual.
    bool DrawReduced(Renderer& self, const QuadGeometry& g, TextureId pictureId, GLuint texture, int textureWidth,
                     int textureHeight, MaterialId material, bool blend, int k) {
        const int w = passWidth, h = passHeight;
        const int sw = (w + k - 1) / k, sh = (h + k - 1) / k;
        // Target pixels to the picture's coordinates: the affine map through three corners.
        const QuadVertex &a = g.vertices[0], &b = g.vertices[1], &d = g.vertices[3];
        const double ex = b.x - a.x, ey = b.y - a.y, fx = d.x - a.x, fy = d.y - a.y;
        const double det = ex * fy - ey * fx;
        if (!(std::fabs(det) > 1e-9)) return false;
        auto at = [&](double x, double y, QuadVertex& v) {
            const double px = x - a.x, py = y - a.y;
            const double s = (px * fy - py * fx) / det, t = (ex * py - ey * px) / det;
            v.u = static_cast<float>(a.u + s * (b.u - a.u) + t * (d.u - a.u));
            v.v = static_cast<float>(a.v + s * (b.v - a.v) + t * (d.v - a.v));
            v.r = v.g = v.b = v.a = 1.0f;
        };
        // The quad's box and two small pixels round it, in whole small pixels.
        const auto [bx0, by0, bx1, by1] = g.Bounds();
        const double toSmallX = static_cast<double>(sw) / w, toSmallY = static_cast<double>(sh) / h;
        const int x0 = std::max(0, static_cast<int>(std::floor(bx0 * toSmallX)) - 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(by0 * toSmallY)) - 2);
        const int x1 = std::min(sw, static_cast<int>(std::ceil(bx1 * toSmallX)) + 2);
        const int y1 = std::min(sh, static_cast<int>(std::ceil(by1 * toSmallY)) + 2);
        if (x1 <= x0 || y1 <= y0) return false;
        Flush();  // what is batched goes into the pass target first
        if (maskScissor) glDisable(GL_SCISSOR_TEST);
        const float passView[4] = {view[0], view[1], view[2], view[3]};
        auto backToThePass = [&] {
            std::copy(passView, passView + 4, view);
            glBindFramebuffer(GL_FRAMEBUFFER, passFramebuffer);
            glViewport(0, 0, w, h);
            if (maskScissor) glEnable(GL_SCISSOR_TEST);
        };
        // The program reads the picture at about the small target's scale (its half at k = 2, its
        // quarter at 3 and 4) as if that were the whole picture: magnified, the small picture
        // then shows no grain of detail that only every k-th pixel took.
        if (const Texture* halved = Halves(self, pictureId)) {
            const RenderTarget* half = targets.GetValid(halved->halves[k == 2 ? 0 : 1].id);
            if (const Texture* ht = half ? textures.GetValid(half->texture.id) : nullptr) {
                texture = ht->name;
                textureWidth = ht->width;
                textureHeight = ht->height;
            }
        }
        RenderTargetId& target = reducedTargets[reducedNext];
        if (!target) target = self.MakeRenderTarget({.width = sw, .height = sh, .noDepthStencil = true, .label = "reduced"});
        const RenderTarget* small = targets.GetValid(target.id);
        if (small && (small->width != sw || small->height != sh)) {
            if (!self.ResizeRenderTarget(target, sw, sh)) small = nullptr;
        }
        const Texture* smallTexture = small ? textures.GetValid(small->texture.id) : nullptr;
        if (!smallTexture) {
            backToThePass();
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, small->framebuffer);
        glViewport(0, 0, sw, sh);
        view[0] = 2.0f / static_cast<float>(sw);
        view[1] = -2.0f / static_cast<float>(sh);  // a target: its first row is the picture's top
        view[2] = -1.0f;
        view[3] = 1.0f;
        const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners) {
            QuadVertex v;
            v.x = static_cast<float>(c[0]);
            v.y = static_cast<float>(c[1]);
            at(c[0] / toSmallX, c[1] / toSmallY, v);
            vertices.push_back(v);
        }
        for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(i));
        StartBatch(texture, material, false, false, textureWidth, textureHeight);
        Flush();
        backToThePass();
        // The small picture over the quad's own pixels: its texture coordinates from where each
        // vertex lies in the target, its tint as it was.
        StartBatch(smallTexture->name, {}, blend, false, sw, sh);
        for (int i = 0; i < g.vertexCount; ++i) {
            QuadVertex v = g.vertices[i];
            v.u = v.x / static_cast<float>(w);
            v.v = 1.0f - v.y / static_cast<float>(h);
            vertices.push_back(v);
        }
        for (int i = 0; i < g.indexCount; ++i) indices.push_back(g.indices[i]);
        reducedNext = (reducedNext + 1) % 2;
        return true;
    }

    // A texture's pixels through the scratch framebuffer.
    bool ReadTexture(const Texture& t, Image& out) {
        Flush();
        glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
        const bool ok = ReadFramebuffer(scratchFramebuffer, t.width, t.height, true, out);
        glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, inPass ? passFramebuffer : 0);
        return ok;
    }

    bool ReadFramebuffer(GLuint framebuffer, int width, int height, bool topRowFirst, Image& out) {
        Flush();
        // Reuses the caller's buffer: reading every frame into the same picture allocates once.
        out.width = width;
        out.height = height;
        out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, inPass ? passFramebuffer : 0);
        if (!topRowFirst) {
            const size_t row = static_cast<size_t>(width) * 4u;
            std::vector<uint8_t> swap(row);
            for (int y = 0; y < height / 2; ++y) {
                uint8_t* a = out.pixels.data() + static_cast<size_t>(y) * row;
                uint8_t* b = out.pixels.data() + static_cast<size_t>(height - 1 - y) * row;
                std::memcpy(swap.data(), a, row);
                std::memcpy(a, b, row);
                std::memcpy(b, swap.data(), row);
            }
        }
        return true;
    }
};

Renderer::Renderer(GpuContext& context) : context_(context), impl_(std::make_unique<Impl>()) {
    Impl& r = *impl_;
    std::string error;
    if (!r.Link(nullptr, nullptr, r.defaultProgram, error)) {
        Log::Error("render: default program failed: " + error);
        return;
    }
    if (!r.Link(nullptr, kPlainFragment, r.plainProgram, error)) {
        // Everything still draws, through the alpha-testing program.
        Log::Error("render: plain program failed: " + error);
        r.plainProgram = {};
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &r.maxTextureSize);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &r.vertexArray);
    glGenBuffers(1, &r.vertexBuffer);
    glGenBuffers(1, &r.indexBuffer);
    glBindVertexArray(r.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, r.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, kBatchVertices * static_cast<GLsizeiptr>(sizeof(QuadVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kBatchIndices * static_cast<GLsizeiptr>(sizeof(uint16_t)), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
    glBindVertexArray(0);
    glGenFramebuffers(1, &r.scratchFramebuffer);
    glGenSamplers(1, &r.nearestSampler);
    glSamplerParameteri(r.nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(r.nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(r.nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r.nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    r.vertices.reserve(kBatchVertices);
    r.indices.reserve(kBatchIndices);
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        Log::Error("render: setting up the quad drawer failed (GL error " + std::to_string(status) + ")");
        return;
    }
    r.valid = true;
}

Renderer::~Renderer() {
    Impl& r = *impl_;
    if (!context_.MakeCurrent()) return;
    r.textures.ForEachValid([](Texture& t) { glDeleteTextures(1, &t.name); });
    r.targets.ForEachValid([](RenderTarget& t) { DeleteTargetBuffers(t); });
    r.programs.ForEachValid([](Program& p) { DeleteProgram(p); });
    if (r.defaultProgram.name) glDeleteProgram(r.defaultProgram.name);
    if (r.plainProgram.name) glDeleteProgram(r.plainProgram.name);
    if (r.whiteTexture) glDeleteTextures(1, &r.whiteTexture);
    if (r.vertexArray) glDeleteVertexArrays(1, &r.vertexArray);
    if (r.vertexBuffer) glDeleteBuffers(1, &r.vertexBuffer);
    if (r.indexBuffer) glDeleteBuffers(1, &r.indexBuffer);
    if (r.scratchFramebuffer) glDeleteFramebuffers(1, &r.scratchFramebuffer);
    if (r.nearestSampler) glDeleteSamplers(1, &r.nearestSampler);
}

bool Renderer::Valid() const { return impl_->valid; }

// ---- textures ----

namespace {
// Checked before any GL name is made, so a full pool leaks none.
template <class Pool>
bool PoolFull(const Pool& pool, const std::string& what, const char* kind) {
    if (!pool.Full()) return false;
    Log::Error("render: " + what + " not made: all " + std::to_string(Pool::kCapacity) + " " + kind +
               " slots are in use (resources are made and never destroyed?)");
    return true;
}
}  // namespace

TextureId Renderer::MakeTexture(const TextureDesc& desc) {
    Impl& r = *impl_;
    const std::string what = Label(desc.label, "texture");
    if (PoolFull(r.textures, what, "texture")) return {ResourcePool<Texture>::kFullId};
    if (desc.width < 1 || desc.height < 1 || desc.width > r.maxTextureSize || desc.height > r.maxTextureSize) {
        Log::Error("render: " + what + " size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                   " is outside 1 … " + std::to_string(r.maxTextureSize));
        return {r.textures.Add(ResourceState::Failed, {})};
    }
    Texture t;
    t.width = desc.width;
    t.height = desc.height;
    t.opaque = desc.pixels && AllOpaque(desc.pixels, static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height));
    t.SetInk(desc.pixels);
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> zeros;
    const uint8_t* pixels = desc.pixels;
    if (!pixels) {
        zeros.assign(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * 4u, 0);
        pixels = zeros.data();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterOf(desc.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterOf(desc.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &t.name);
        Log::Error("render: " + what + " upload failed (GL error " + std::to_string(error) + ")");
        return {r.textures.Add(ResourceState::Failed, {})};
    }
    return {r.textures.Add(ResourceState::Valid, t)};
}

TextureId Renderer::MakeTextureFrom(const Image& image, TextureFilter filter) {
    TextureDesc desc;
    desc.width = image.width;
    desc.height = image.height;
    desc.pixels = image.pixels.size() >= static_cast<size_t>(std::max(image.width, 0)) *
                                             static_cast<size_t>(std::max(image.height, 0)) * 4u
                      ? image.pixels.data()
                      : nullptr;
    desc.filter = filter;
    return MakeTexture(desc);
}

bool Renderer::UpdateTexture(TextureId texture, int width, int height, const uint8_t* pixels) {
    Impl& r = *impl_;
    Texture* t = r.textures.GetValid(texture.id);
    if (!t || !pixels) {
        Log::Error("render: update of a texture that is not valid, or without pixels");
        return false;
    }
    if (width < 1 || height < 1 || width > r.maxTextureSize || height > r.maxTextureSize) {
        Log::Error("render: texture update size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1 … " + std::to_string(r.maxTextureSize));
        return false;
    }
    if (t->name == r.batchTexture) r.Flush();
    t->opaque = AllOpaque(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    t->halvesMade = false;  // they hold the old pixels (remade when next needed)
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (width == t->width && height == t->height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        t->width = width;
        t->height = height;
    }
    t->SetInk(pixels);
    return true;
}

void Renderer::DestroyTexture(TextureId texture) {
    Impl& r = *impl_;
    RenderTargetId halves[2];
    if (Texture* t = r.textures.GetValid(texture.id)) {
        if (t->name == r.batchTexture) r.Flush();
        glDeleteTextures(1, &t->name);
        halves[0] = t->halves[0];
        halves[1] = t->halves[1];
    }
    r.textures.Remove(texture.id);
    for (const RenderTargetId half : halves) DestroyRenderTarget(half);
}

ResourceState Renderer::State(TextureId texture) const { return impl_->textures.State(texture.id); }

Vec2 Renderer::TextureSize(TextureId texture) const {
    const Texture* t = impl_->textures.GetValid(texture.id);
    return t ? Vec2{static_cast<float>(t->width), static_cast<float>(t->height)} : Vec2{};
}

uint32_t Renderer::NativeHandle(TextureId texture) const {
    const Texture* t = impl_->textures.GetValid(texture.id);
    return t ? t->name : 0u;
}

// ---- render targets ----

namespace {
bool AllocateTargetStorage(GLuint texture, RenderTarget& t, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (t.depthStencil) {
        glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, t.stencilFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    t.width = width;
    t.height = height;
    return complete;
}
}  // namespace

RenderTargetId Renderer::MakeRenderTarget(const RenderTargetDesc& desc) {
    Impl& r = *impl_;
    const std::string what = Label(desc.label, "render target");
    if (PoolFull(r.targets, what, "render target")) return {ResourcePool<RenderTarget>::kFullId};
    if (desc.width < 1 || desc.height < 1 || desc.width > r.maxTextureSize || desc.height > r.maxTextureSize) {
        Log::Error("render: " + what + " size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                   " is outside 1 … " + std::to_string(r.maxTextureSize));
        return {r.targets.Add(ResourceState::Failed, {})};
    }
    TextureDesc textureDesc;
    textureDesc.width = desc.width;
    textureDesc.height = desc.height;
    textureDesc.filter = desc.filter;
    textureDesc.label = desc.label;
    RenderTarget t;
    t.texture = MakeTexture(textureDesc);
    Texture* texture = r.textures.GetValid(t.texture.id);
    if (texture) texture->ofTarget = true;
    if (!texture) {  // logged by MakeTexture; its failed slot is not kept
        DestroyTexture(t.texture);
        return {r.targets.Add(ResourceState::Failed, {})};
    }
    glGenFramebuffers(1, &t.framebuffer);
    if (!desc.noDepthStencil) {
        glGenFramebuffers(1, &t.stencilFramebuffer);
        glGenRenderbuffers(1, &t.depthStencil);
    }
    const bool complete = AllocateTargetStorage(texture->name, t, desc.width, desc.height);
    glBindFramebuffer(GL_FRAMEBUFFER, r.inPass ? r.passFramebuffer : 0);
    if (!complete) {
        Log::Error("render: " + what + " framebuffer is incomplete");
        DeleteTargetBuffers(t);
        DestroyTexture(t.texture);
        return {r.targets.Add(ResourceState::Failed, {})};
    }
    return {r.targets.Add(ResourceState::Valid, t)};
}

bool Renderer::ResizeRenderTarget(RenderTargetId target, int width, int height) {
    Impl& r = *impl_;
    RenderTarget* t = r.targets.GetValid(target.id);
    Texture* texture = t ? r.textures.GetValid(t->texture.id) : nullptr;
    if (!texture) {
        Log::Error("render: resize of a render target that is not valid");
        return false;
    }
    if (width < 1 || height < 1 || width > r.maxTextureSize || height > r.maxTextureSize) {
        Log::Error("render: render target size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1 … " + std::to_string(r.maxTextureSize));
        return false;
    }
    if (width == t->width && height == t->height) return true;
    if (r.inPass && r.passColorFramebuffer == t->framebuffer) {
        Log::Error("render: a render target cannot be resized while its pass is open");
        return false;
    }
    const bool complete = AllocateTargetStorage(texture->name, *t, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, r.inPass ? r.passFramebuffer : 0);
    texture->width = width;
    texture->height = height;
    if (!complete) Log::Error("render: render target incomplete after resize");
    return complete;
}

void Renderer::DestroyRenderTarget(RenderTargetId target) {
    Impl& r = *impl_;
    if (RenderTarget* t = r.targets.GetValid(target.id)) {
        DeleteTargetBuffers(*t);
        DestroyTexture(t->texture);
    }
    r.targets.Remove(target.id);
}

ResourceState Renderer::State(RenderTargetId target) const { return impl_->targets.State(target.id); }

TextureId Renderer::TargetTexture(RenderTargetId target) const {
    const RenderTarget* t = impl_->targets.GetValid(target.id);
    return t ? t->texture : TextureId{};
}

Vec2 Renderer::TargetSize(RenderTargetId target) const {
    const RenderTarget* t = impl_->targets.GetValid(target.id);
    return t ? Vec2{static_cast<float>(t->width), static_cast<float>(t->height)} : Vec2{};
}

// ---- read-back ----

bool Renderer::ReadPixels(TextureId texture, Image& out) {
    Impl& r = *impl_;
    const Texture* t = r.textures.GetValid(texture.id);
    if (!t) {
        Log::Error("render: read-back of a texture that is not valid");
        return false;
    }
    return r.ReadTexture(*t, out);
}

bool Renderer::ReadNativeTexture(uint32_t glName, Image& out) {
    Impl& r = *impl_;
    const Texture* found = nullptr;
    r.textures.ForEachValid([&](Texture& t) {
        if (t.name == glName && glName != 0) found = &t;
    });
    if (!found) {
        Log::Error("render: no texture has the GL name " + std::to_string(glName));
        return false;
    }
    return r.ReadTexture(*found, out);
}

Vec2 Renderer::NativeTextureSize(uint32_t glName) const {
    Vec2 size;
    impl_->textures.ForEachValid([&](const Texture& t) {
        if (t.name == glName && glName != 0) size = {static_cast<float>(t.width), static_cast<float>(t.height)};
    });
    return size;
}

bool Renderer::ReadPixels(RenderTargetId target, Image& out) {
    const RenderTarget* t = impl_->targets.GetValid(target.id);
    if (!t) {
        Log::Error("render: read-back of a render target that is not valid");
        return false;
    }
    return impl_->ReadFramebuffer(t->framebuffer, t->width, t->height, true, out);
}

bool Renderer::ReadDefaultTarget(Image& out) {
    return impl_->ReadFramebuffer(context_.DefaultFramebuffer(), context_.Width(), context_.Height(),
                                  context_.TopRowFirst(), out);
}

// ---- programs and materials ----

ShaderId Renderer::MakeShader(const ShaderDesc& desc) {
    Impl& r = *impl_;
    if (PoolFull(r.programs, Label(desc.label, "shader"), "shader")) return {ResourcePool<Program>::kFullId};
    Program program;
    std::string error;
    if (!r.Link(desc.vertexSource, desc.fragmentSource, program, error)) {
        Log::Error("render: " + Label(desc.label, "shader") + " failed: " + error);
        return {r.programs.Add(ResourceState::Failed, {})};
    }
    program.pointwise = desc.pointwise && desc.vertexSource == nullptr;
    program.readsAtUv = (desc.pointwise || desc.readsAtUv) && desc.vertexSource == nullptr;
    program.pointSampled = (program.readsAtUv || desc.pointSampled) && desc.vertexSource == nullptr;
    program.keepsOpaque = (desc.pointwise || desc.keepsOpaque) && desc.vertexSource == nullptr;
    if (desc.reduceBy && *desc.reduceBy && desc.vertexSource == nullptr) {
        program.reduceBy = desc.reduceBy;
        program.reduceSpan = desc.reduceSpan;
    }
    const std::string_view fragment = desc.fragmentSource ? desc.fragmentSource : std::string_view();
    program.clipMarked = fragment.find("KN_ALPHA_CLIP") != std::string_view::npos;
    program.mayDiscard = DiscardsWithoutClip(fragment);
    for (std::string& name : DeclaredConstants(fragment)) {
        if (DeclaresUniformFloat(fragment, name)) program.constants.push_back(std::move(name));
        else Log::Error("render: " + Label(desc.label, "shader") + " declares the constant '" + name +
                        "' without a line `uniform float " + name + ";`; it stays a uniform");
    }
    if (program.clipMarked || !program.constants.empty()) {
        program.label = desc.label ? desc.label : "";
        program.vertexSource = desc.vertexSource ? desc.vertexSource : "";
        program.fragmentSource = std::string(fragment);
    }
    return {r.programs.Add(ResourceState::Valid, std::move(program))};
}

void Renderer::DestroyShader(ShaderId shader) {
    Impl& r = *impl_;
    if (Program* p = r.programs.GetValid(shader.id)) {
        r.Flush();
        DeleteProgram(*p);
    }
    r.programs.Remove(shader.id);
}

ResourceState Renderer::State(ShaderId shader) const { return impl_->programs.State(shader.id); }

MaterialId Renderer::MakeMaterial(const MaterialDesc& desc) {
    Impl& r = *impl_;
    if (PoolFull(r.materials, Label(desc.label, "material"), "material"))
        return {ResourcePool<Material>::kFullId};
    if (desc.shader && r.programs.State(desc.shader.id) != ResourceState::Valid) {
        Log::Error("render: " + Label(desc.label, "material") + " uses a shader that is not valid");
        return {r.materials.Add(ResourceState::Failed, {})};
    }
    Material m;
    m.shader = desc.shader;
    return {r.materials.Add(ResourceState::Valid, std::move(m))};
}

void Renderer::DestroyMaterial(MaterialId material) {
    Impl& r = *impl_;
    if (r.batchMaterial == material) r.Flush();
    r.materials.Remove(material.id);
}

ResourceState Renderer::State(MaterialId material) const { return impl_->materials.State(material.id); }

void Renderer::SetFloat(MaterialId material, std::string_view name, float value) {
    Impl& r = *impl_;
    Material* m = r.materials.GetValid(material.id);
    if (!m) return;
    for (FloatParam& p : m->floats) {
        if (p.name == name) {
            if (p.value != value && r.batchMaterial == material) r.Flush();
            p.value = value;
            return;
        }
    }
    if (r.batchMaterial == material) r.Flush();
    FloatParam p;
    p.name = std::string(name);
    p.value = value;
    p.location = glGetUniformLocation(r.ProgramOf(material).name, p.name.c_str());
    m->floats.push_back(std::move(p));
}

float Renderer::GetFloat(MaterialId material, std::string_view name, float fallback) const {
    if (const Material* m = impl_->materials.GetValid(material.id))
        for (const FloatParam& p : m->floats)
            if (p.name == name) return p.value;
    return fallback;
}

bool Renderer::HasFloat(MaterialId material, std::string_view name) const {
    if (const Material* m = impl_->materials.GetValid(material.id))
        for (const FloatParam& p : m->floats)
            if (p.name == name) return true;
    return false;
}

void Renderer::CopyFloats(MaterialId from, MaterialId to) {
    if (from == to) return;
    const Material* m = impl_->materials.GetValid(from.id);
    if (!m || !impl_->materials.GetValid(to.id)) return;
    // By index: SetFloat may grow `to`'s list, never `from`'s (they differ).
    for (size_t i = 0; i < m->floats.size(); ++i) SetFloat(to, m->floats[i].name, m->floats[i].value);
}

void Renderer::SetTexture(MaterialId material, std::string_view name, TextureId texture) {
    Impl& r = *impl_;
    Material* m = r.materials.GetValid(material.id);
    if (!m) return;
    if (r.batchMaterial == material) r.Flush();
    for (TextureParam& t : m->textures) {
        if (t.name == name) {
            t.texture = texture;
            return;
        }
    }
    if (static_cast<int>(m->textures.size()) >= kMaxMaterialTextures) {
        Log::Error("render: a material takes at most 7 extra textures; '" + std::string(name) + "' ignored");
        return;
    }
    TextureParam t;
    t.name = std::string(name);
    t.texture = texture;
    t.location = glGetUniformLocation(r.ProgramOf(material).name, t.name.c_str());
    m->textures.push_back(std::move(t));
}

bool Renderer::PrepareMaterial(MaterialId material, bool forMask) {
    Impl& r = *impl_;
    const Material* m = r.materials.GetValid(material.id);
    if (!m) return false;
    Program* program = r.programs.GetValid(m->shader.id);
    if (!program) return true;  // the built-in programs exist from the start
    r.VariantFor(*program, *m, forMask);  // a failed variant is logged there; draws use the program
    if (forMask || r.inPass) return true;
    // A software rasteriser makes its own code for a program at the first draw, for the state
    // it is drawn in: draw it once, in the states its quads are usually drawn in (texel for
    // pixel and scaled, each opaque and blended), into a target nobody sees.
    if (!r.warmTarget) {
        r.warmTarget = MakeRenderTarget({.width = 4, .height = 4, .noDepthStencil = true, .label = "warm-up"});
        const std::vector<uint8_t> white(3 * 3 * 4, 255);
        r.warmPicture = MakeTexture({.width = 3, .height = 3, .pixels = white.data(), .label = "warm-up"});
    }
    if (State(r.warmTarget) != ResourceState::Valid || State(r.warmPicture) != ResourceState::Valid) return true;
    // Texel for pixel and scaled, at each alpha: one draw a state.
    auto drawEach = [&](std::initializer_list<float> alphas) {
        for (const float side : {3.0f, 4.0f})
            for (const float alpha : alphas) {
                Quad quad;
                quad.size = {side, side};
                quad.texture = r.warmPicture;
                quad.material = material;
                quad.color = Color{1.0f, 1.0f, 1.0f, alpha};
                Draw(quad);
                r.Flush();
            }
    };
    BeginPass({.target = r.warmTarget, .keepContents = true});
    // Drawn whole here, at any factor its floats give (the reduced path's states follow).
    const std::string reduceBy = std::move(program->reduceBy);
    program->reduceBy.clear();
    drawEach({1.0f, 0.5f});
    // A program drawn at a lower resolution is drawn unblended into the smaller target: that
    // state too.
    if (!reduceBy.empty() && !program->keepsOpaque) {
        program->keepsOpaque = true;
        drawEach({1.0f});
        program->keepsOpaque = false;
    }
    // A program of known coverage draws its full parts without blending: that state too (drawn
    // whole here, whatever its coverage on this tiny target says).
    if (program->coverage && program->opaqueWhereFull) {
        const CoverageFunction coverage = program->coverage;
        const bool keepsOpaque = program->keepsOpaque;
        program->coverage = nullptr;
        program->keepsOpaque = true;
        drawEach({1.0f});
        program->coverage = coverage;
        program->keepsOpaque = keepsOpaque;
    }
    EndPass();
    program->reduceBy = reduceBy;
    return true;
}

int Renderer::ProgramsLinked() const { return impl_->linkCount; }

int Renderer::DrawCalls() const { return impl_->drawCalls; }

int Renderer::CoveredQuads() const { return impl_->coveredQuads; }

void Renderer::SetCoverage(ShaderId shader, CoverageFunction function, bool opaqueWhereFull) {
    if (Program* p = impl_->programs.GetValid(shader.id)) {
        p->coverage = function;
        p->opaqueWhereFull = opaqueWhereFull;
    }
}

void CoverageGrid::Bounds(int column, int row, float& x0, float& y0, float& x1, float& y1) const {
    x0 = static_cast<float>(column * kCell);
    x1 = static_cast<float>(std::min((column + 1) * kCell, width));
    const int a = row * kCell, b = std::min((row + 1) * kCell, height);  // framebuffer rows
    y0 = static_cast<float>(flipped ? height - b : a);
    y1 = static_cast<float>(flipped ? height - a : b);
}

void Renderer::SetTime(float seconds) {
    Impl& r = *impl_;
    if (r.time == seconds) return;
    r.Flush();  // quads already batched keep the time they were drawn at
    r.time = seconds;
}

float Renderer::GetTime() const { return impl_->time; }

// ---- passes ----

void Renderer::BeginPass(const PassDesc& desc) {
    Impl& r = *impl_;
    if (r.inPass) {
        Log::Error("render: BeginPass while a pass is open; ending the open pass first");
        EndPass();
    }
    GLuint framebuffer = context_.DefaultFramebuffer();
    int width = context_.Width(), height = context_.Height();
    bool topRowFirst = context_.TopRowFirst();
    r.passHasStencil = context_.HasStencil();
    r.passStencilFramebuffer = 0;
    if (const GLuint colorOnly = context_.ColorOnlyFramebuffer(); colorOnly && r.passHasStencil) {
        r.passStencilFramebuffer = framebuffer;
        framebuffer = colorOnly;
    }
    if (desc.target) {
        const RenderTarget* t = r.targets.GetValid(desc.target.id);
        if (!t) {
            Log::Error("render: pass into a render target that is not valid; drawing to the default target");
        } else {
            framebuffer = t->framebuffer;
            width = t->width;
            height = t->height;
            topRowFirst = true;
            r.passHasStencil = t->depthStencil != 0;
            r.passStencilFramebuffer = t->stencilFramebuffer;
        }
    }
    r.inPass = true;
    r.passFramebuffer = r.passColorFramebuffer = framebuffer;
    r.passWidth = width;
    r.passHeight = height;
    r.passTopRowFirst = topRowFirst;
    r.mask = MaskMode::Off;
    r.view[0] = 2.0f / static_cast<float>(width);
    r.view[1] = (topRowFirst ? -2.0f : 2.0f) / static_cast<float>(height);
    r.view[2] = -1.0f;
    r.view[3] = topRowFirst ? 1.0f : -1.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    r.blendOn = r.batchBlend = true;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    r.clearPending = !desc.keepContents;
    r.clearColor = desc.clearColor;
    r.batchTexture = 0;
    r.batchMaterial = {};
}

bool Renderer::Draw(const Quad& quad) {
    Impl& r = *impl_;
    if (!r.inPass) {
        Log::Error("render: Draw outside a pass is ignored");
        return false;
    }
    // Culled: what cannot change a pixel. A material's program may ignore the tint, so a
    // transparent quad with a material is drawn unless its program says otherwise (below).
    if (quad.color.a <= 0.0f && !quad.material) return false;
    QuadGeometry geometry;
    if (!geometry.Build(quad)) return false;
    if (OutsideTarget(geometry, r.passWidth, r.passHeight)) return false;
    GLuint texture = r.whiteTexture;
    int textureWidth = 1, textureHeight = 1;
    bool opaqueTexture = true;
    const Texture* t = nullptr;
    if (quad.texture) {
        t = r.textures.GetValid(quad.texture.id);
        if (!t) return false;  // a failed or destroyed picture draws nothing
        texture = t->name;
        textureWidth = t->width;
        textureHeight = t->height;
        opaqueTexture = t->opaque;
    }
    if (quad.material && r.materials.State(quad.material.id) != ResourceState::Valid) return false;
    bool keepsOpaque = true, readsAtUv = true, pointSampled = true;
    const Program* own = nullptr;
    if (const Material* m = quad.material ? r.materials.GetValid(quad.material.id) : nullptr)
        if ((own = r.programs.GetValid(m->shader.id))) {
            keepsOpaque = own->keepsOpaque;
            readsAtUv = own->readsAtUv;
            pointSampled = own->pointSampled;
        }
    // A transparent quad whose program's alpha is the tint's times its own (pointwise, kept
    // opaque, or of a known coverage) changes no pixel either.
    if (quad.color.a <= 0.0f && own && (own->keepsOpaque || own->coverage)) return false;
    // A program that may be drawn at a lower resolution, at a factor above 1 now.
    if (own && !own->reduceBy.empty() && r.mask != MaskMode::Writing && quad.fill == FillMethod::None &&
        geometry.vertexCount == 4) {
        const int k = r.ReduceFactor(*own, quad.material);
        const bool blend = !own->keepsOpaque || !opaqueTexture || quad.color.a < 1.0f;
        if (k > 1) {
            if (r.DrawReduced(*this, geometry, quad.texture, texture, textureWidth, textureHeight, quad.material, blend, k))
                return true;
        }
    }
    if (r.mask == MaskMode::Writing) {
        // A shape that passes the alpha test everywhere over the whole target lets everything
        // through: no stencil is written for it, and the content is drawn without the test
        // (a full-screen pass of the rasteriser spared).
        if (!quad.material && opaqueTexture && quad.color.a > kMaskClip &&
            CoversTarget(geometry, r.passWidth, r.passHeight)) {
            r.maskCoversAll = true;
            return true;
        }
        if (r.maskCoversAll) return true;  // nothing to add to a shape that is everything
        if (!r.maskStencil && !quad.material && opaqueTexture && quad.color.a > kMaskClip) {
            PixelRect rect;
            if (!r.maskRectPending && UprightRectPixels(geometry, r.passWidth, r.passHeight, rect)) {
                r.maskRectPending = true;
                r.maskRect = rect;
                r.maskRectQuad = quad;
                return true;
            }
        }
        if (r.maskRectPending) {
            // A second shape: both go into the stencil after all.
            r.maskRectPending = false;
            r.StartMaskStencil();
            Draw(r.maskRectQuad);
        }
        r.StartMaskStencil();
    }
    // A program that keeps the picture's alpha (the built-in ones, pointwise materials) or at
    // least its opacity draws an opaque quad like an opaque picture: it replaces what is under
    // it, the same pixels with blending off, which spares the rasteriser reading the target.
    // Drawn texel for pixel, a picture that its program reads only at v_uv (pointwise or not),
    // or allows point sampling, is point-sampled.
    const bool blend = !keepsOpaque || !opaqueTexture || quad.color.a < 1.0f || r.mask == MaskMode::Writing;
    if (r.clearPending) {
        // An opaque first quad over the whole target writes every pixel: the clear would be
        // drawn over at once. Not when its program may leave pixels out.
        if (!blend && r.mask == MaskMode::Off && !(own && (own->mayDiscard || own->coverage)) &&
            CoversTarget(geometry, r.passWidth, r.passHeight))
            r.clearPending = false;
        else
            r.ResolveClear();
    }
    const bool nearest = pointSampled && quad.texture && TexelsOnPixels(geometry, textureWidth, textureHeight);
    // Mostly transparent pictures (text, sprites) blended texel for pixel: only their ink.
    if (nearest && readsAtUv && blend && r.mask != MaskMode::Writing && !TrimToInk(geometry, *t)) return false;
    // A program whose coverage is known: only where it shows, and without blending where it is
    // full over an opaque picture.
    CoveredPart covered[kMaxCoveredParts];
    const int coveredCount = own && own->coverage && r.mask != MaskMode::Writing
                                 ? r.CoveredParts(*this, *own, quad.material, geometry, covered)
                                 : -1;
    if (coveredCount >= 0) ++r.coveredQuads;
    if (coveredCount == 0) return false;
    // Mostly transparent pictures drawn scaled: only inside the rectangles around their ink.
    PixelRect scissors[kMaxInkScissors];
    const int scissorCount = coveredCount < 0 && !nearest && blend && readsAtUv && t && r.mask != MaskMode::Writing
                                 ? InkScissors(geometry, *t, r.passWidth, r.passHeight, scissors)
                                 : 0;
    if (scissorCount < 0) return false;
    if (texture != r.batchTexture || !(quad.material == r.batchMaterial) || blend != r.batchBlend ||
        nearest != r.batchNearest ||
        r.vertices.size() + QuadGeometry::kMaxVertices > static_cast<size_t>(kBatchVertices) ||
        r.indices.size() + QuadGeometry::kMaxIndices > static_cast<size_t>(kBatchIndices)) {
        r.Flush();
        r.StartBatch(texture, quad.material, blend, nearest, textureWidth, textureHeight);
    }
    auto append = [&] {
        const auto base = static_cast<uint16_t>(r.vertices.size());
        r.vertices.insert(r.vertices.end(), geometry.vertices, geometry.vertices + geometry.vertexCount);
        for (int i = 0; i < geometry.indexCount; ++i)
            r.indices.push_back(static_cast<uint16_t>(base + geometry.indices[i]));
    };
    if (coveredCount <= 0 && scissorCount == 0) {
        append();
        return true;
    }
    // The same quad once inside each rectangle (they do not overlap), a draw each; inside a
    // rectangle mask, inside both. A covered part that is full may go without blending.
    const bool fullBlend = blend && (!own || !own->opaqueWhereFull || !opaqueTexture || quad.color.a < 1.0f);
    const int parts = coveredCount > 0 ? coveredCount : scissorCount;
    r.Flush();
    glEnable(GL_SCISSOR_TEST);
    for (int k = 0; k < parts; ++k) {
        PixelRect s = coveredCount > 0 ? covered[k].rect : scissors[k];
        if (r.maskScissor && !r.maskRect.Clip(s)) continue;
        r.batchBlend = coveredCount > 0 && covered[k].full ? fullBlend : blend;
        r.SetScissor(s);
        append();
        r.Flush();
    }
    if (r.maskScissor) r.SetScissor(r.maskRect);
    else glDisable(GL_SCISSOR_TEST);
    r.batchBlend = blend;
    return true;
}

Vec2 Renderer::PassSize() const {
    const Impl& r = *impl_;
    if (!r.inPass) return {};
    return {static_cast<float>(r.passWidth), static_cast<float>(r.passHeight)};
}

void Renderer::EndPass() {
    Impl& r = *impl_;
    if (!r.inPass) return;
    r.Flush();
    if (r.mask != MaskMode::Off) EndMask();
    glUseProgram(0);
    r.inPass = false;
}

void Renderer::BeginMask() {
    Impl& r = *impl_;
    if (!r.inPass) {
        Log::Error("render: BeginMask outside a pass is ignored");
        return;
    }
    if (!r.passHasStencil) {
        Log::Error("render: this pass's target has no stencil buffer; the mask is ignored");
        return;
    }
    if (r.mask != MaskMode::Off) EndMask();
    r.Flush();
    r.mask = MaskMode::Writing;
    r.maskStencil = false;
    r.maskCoversAll = false;
    r.maskRectPending = false;
    r.maskScissor = false;
}

void Renderer::BeginMaskedContent() {
    Impl& r = *impl_;
    if (r.mask != MaskMode::Writing) {
        if (r.inPass && r.passHasStencil) Log::Error("render: BeginMaskedContent without BeginMask is ignored");
        return;
    }
    if (r.maskRectPending && !r.maskCoversAll) {
        r.Flush();
        r.maskRectPending = false;
        r.maskScissor = true;
        r.mask = MaskMode::Content;
        glEnable(GL_SCISSOR_TEST);
        r.SetScissor(r.maskRect);
        return;
    }
    r.maskRectPending = false;
    // No shape at all: an empty stencil, so that nothing shows.
    if (!r.maskCoversAll) r.StartMaskStencil();
    r.Flush();
    r.mask = MaskMode::Content;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (r.maskCoversAll) {
        if (r.maskStencil) glDisable(GL_STENCIL_TEST);
        r.BindPassFramebuffer(r.passColorFramebuffer);
        return;
    }
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0x00);
}

void Renderer::EndMask() {
    Impl& r = *impl_;
    if (r.mask == MaskMode::Off) return;
    r.Flush();
    r.mask = MaskMode::Off;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    if (r.maskScissor) glDisable(GL_SCISSOR_TEST);
    r.BindPassFramebuffer(r.passColorFramebuffer);
    r.maskStencil = false;
    r.maskCoversAll = false;
    r.maskRectPending = false;
    r.maskScissor = false;
}

}  // namespace kn
