#pragma once
// The renderer: GPU resources behind typed handles and a batched 2D quad drawer, on OpenGL
// ES 3. Resources are made from description structs whose zero values mean "default"; a
// creation that fails still yields a handle in the Failed state, with the reason logged, so
// callers never test for null and drawing with it draws nothing.
//
// Texture convention: row 0 of every texture's memory is the top row of the picture, both
// for uploaded pixels and for render targets (offscreen passes use a projection flipped in y
// for that), so a render target's texture reads back and samples like any picture.
//
// Thread: everything on the thread whose GL context is current.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Color.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Handles.h"
#include "engine/render/Image.h"
#include "engine/render/Quad.h"

namespace kn {

enum class TextureFilter { Default, Linear, Nearest };  // Default: Linear

struct TextureDesc {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;  // RGBA8, top row first; null: transparent black
    TextureFilter filter = TextureFilter::Default;
    const char* label = nullptr;  // for log lines
};

struct RenderTargetDesc {
    int width = 0;
    int height = 0;
    bool noDepthStencil = false;  // default: a depth/stencil buffer, so masks work
    TextureFilter filter = TextureFilter::Default;
    const char* label = nullptr;
};

// GLSL ES 3.00 sources. Vertex inputs: kn_Position (vec2, target pixels, location 0),
// kn_UV (vec2, location 1), kn_Color (vec4, location 2); uniform vec4 kn_View maps pixels to
// clip space (clip = position * kn_View.xy + kn_View.zw). The default vertex stage passes
// `out vec2 v_uv; out vec4 v_color;`. Fragment stages may use `uniform sampler2D kn_MainTex`
// (the quad's texture, white when it has none) and `uniform float kn_AlphaClip` (discard at or
// below it; set while drawing masks), and their own float uniforms set through materials.
// More built-ins, set when a program declares them: `uniform float kn_Time` (seconds,
// what SetTime was last given: the engine's frame clock, so offline renders animate the same
// on every run) and `uniform vec4 kn_TexelSize` (1/width, 1/height, width, height of the
// quad's texture; 1 × 1 for a plain colour quad), for programs that sample neighbours, and
// `uniform float kn_TexelAspect` (its height over its width, as h / w in 32-bit floats): a value
// that depends on uniforms alone is still worked out for every pixel by software rasterisers,
// and a division is among the dearest operations there.
// Variants, made on first use and kept with the program:
// - A stage whose alpha test sits inside `#ifdef KN_ALPHA_CLIP` is compiled without it, and
//   with KN_ALPHA_CLIP defined for drawing mask shapes only: a stage that cannot discard is
//   cheaper to rasterise (software rasterisers take an opaque quad's fast path).
// - `#pragma kn_constant NAME...` names `uniform float NAME;` lines whose values choose among
//   code paths (a shape, a direction): each draw uses a copy compiled with NAME as a constant
//   of its material's value, so the compiler drops the paths not taken (rasterisers without
//   branching would run them all). Up to 32 value sets a program; past that the uniforms serve.
struct ShaderDesc {
    const char* vertexSource = nullptr;    // null: the default quad vertex stage
    const char* fragmentSource = nullptr;  // null: texture × tint
    const char* label = nullptr;
    // The fragment stage reads kn_MainTex only at v_uv, and its alpha is that texel's alpha
    // times the tint's (as the default program's). Then a quad whose texels land one to one on
    // pixels is point-sampled (the same pixels, a cheaper fetch), and one over an opaque
    // picture with an opaque tint is drawn without blending. False: nothing is assumed.
    bool pointwise = false;
    // The fragment stage reads kn_MainTex only at v_uv, and where that texel's alpha is 0 its
    // own is 0 (otherwise it may make its own alpha: a coverage, a fade). A quad drawn texel for
    // pixel is point-sampled, and a blended one is drawn only over its picture's ink (the box
    // outside which every texel is transparent); a big blended upright one drawn scaled, only
    // inside scissor rectangles around the cells of its picture that hold ink (the same
    // pixels: those left out would blend to nothing). Implied by `pointwise`.
    bool readsAtUv = false;
    // The fragment stage reads beside v_uv too, and its picture may be point-sampled when a quad
    // lands texel for pixel: its taps fall on whole texels (the same pixels then), or a blur
    // averages enough of them that the cheaper fetch does not show. Nothing else is assumed
    // (its alpha is its own; no ink trim). Implied by `readsAtUv`.
    bool pointSampled = false;
    // Over an opaque picture with an opaque tint, its alpha is opaque: it is the tint's times a
    // mean of texel alphas with weights summing to one (as a blur's or a distortion's is). Such
    // quads draw without blending, as pointwise ones do. Implied by `pointwise`.
    bool keepsOpaque = false;
    // Its picture changes so slowly across the target (a wide blur) that it may be drawn at a
    // lower resolution and magnified: a quad of it (no fill) is drawn into a target of 1/k of
    // the pass target's width and height, unblended, then that target is drawn over the quad's
    // pixels, tinted and blended as the quad would have been. k is the material float named here
    // divided by `reduceSpan`, rounded down and held to 1 … 4 (1: drawn as usual). Only for
    // programs whose colour depends on the pixel through v_uv alone (no gl_FragCoord) and is the
    // tint times their own (as a filter's or a transition's Finish makes it). Null: never.
    const char* reduceBy = nullptr;
    float reduceSpan = 0.0f;
};

// Where a program's coverage is known on the CPU. Some programs multiply their picture's alpha
// by a coverage that depends only on where the pixel lies in the target and on the material's
// floats (a shape that grows with a `progress`). A function that mirrors it tells, cell by cell
// of the target, where that coverage is 0 for every pixel (the quad would blend to what is under
// it there: it is not drawn there) and where it is exactly 1 (the program's alpha is then as
// without it: over an opaque picture, and when the rest of the program keeps it opaque, drawn
// without blending, so that a rasteriser may drop what was drawn under it). Elsewhere, or when
// it does not know, the quad is drawn as usual. The same vertices and a scissor rectangle a
// part: the pixels drawn are exactly those of the whole quad.
enum class Coverage : uint8_t { Partial, None, Full };

struct CoverageGrid {
    int width = 0, height = 0;  // the target, pixels
    int columns = 0, rows = 0;  // cells of kCell × kCell pixels (the last ones cut to the target)
    // Cells c0 … c1 - 1, r0 … r1 - 1 are asked for (those under the quad); others are not read.
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    bool flipped = false;         // cell rows run down the picture (top-row-first targets)
    Coverage* cells = nullptr;    // columns × rows, row by row; the function writes the asked ones
    static constexpr int kCell = 16;
    // The pixels of a cell in the quads' coordinates (y up, origin at the bottom-left corner of
    // the target), cut to the target: x0 … x1, y0 … y1 are the edges of its pixels (their
    // centres lie half a pixel inside).
    void Bounds(int column, int row, float& x0, float& y0, float& x1, float& y1) const;
    Coverage& At(int column, int row) {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
    }
};

class Renderer;
// Fills the asked cells of `grid` for a quad of `material` (its floats as they are now); false
// when the coverage is not known for these floats (the quad is then drawn whole).
using CoverageFunction = bool (*)(const Renderer& renderer, MaterialId material, CoverageGrid& grid);

struct MaterialDesc {
    ShaderId shader;  // none: the default program
    const char* label = nullptr;
};

struct PassDesc {
    RenderTargetId target;  // none: the context's default target
    // Default: clear colour, depth and stencil first. The clear is left out when the pass's
    // first quad is opaque over the whole target (every pixel replaced, none kept back).
    bool keepContents = false;
    Color clearColor = Color::Clear();
};

class Renderer {
public:
    // The context must be current. Check Valid(): false when the built-in program or buffers
    // could not be made (logged).
    explicit Renderer(GpuContext& context);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Valid() const;
    GpuContext& Context() { return context_; }

    // Textures (RGBA8).
    TextureId MakeTexture(const TextureDesc& desc);
    TextureId MakeTextureFrom(const Image& image, TextureFilter filter = TextureFilter::Default);
    // Replaces the pixels; a different size reallocates under the same GL name.
    bool UpdateTexture(TextureId texture, int width, int height, const uint8_t* pixels);
    void DestroyTexture(TextureId texture);
    ResourceState State(TextureId texture) const;
    Vec2 TextureSize(TextureId texture) const;  // (0, 0) unless valid
    // The GL texture name, what the host's encoder is handed; 0 unless valid.
    uint32_t NativeHandle(TextureId texture) const;

    // Render targets: a colour texture plus an optional depth/stencil renderbuffer. The
    // depth/stencil buffer is bound only from a mask's first stencil write to its end: drawing
    // without one bound is cheaper on software rasterisers.
    RenderTargetId MakeRenderTarget(const RenderTargetDesc& desc);
    // Reallocates both buffers at the new size, keeping the texture's GL name (the native
    // handle stays the same). Contents are undefined afterwards.
    bool ResizeRenderTarget(RenderTargetId target, int width, int height);
    void DestroyRenderTarget(RenderTargetId target);
    ResourceState State(RenderTargetId target) const;
    TextureId TargetTexture(RenderTargetId target) const;
    Vec2 TargetSize(RenderTargetId target) const;

    // Read-back, RGBA8 top row first. False (logged) when the resource is not valid. Any pass
    // in progress is flushed first.
    bool ReadPixels(TextureId texture, Image& out);
    bool ReadPixels(RenderTargetId target, Image& out);
    bool ReadDefaultTarget(Image& out);
    // Read-back of one of this renderer's textures named by its GL name (the native handle a
    // host is given); false when no valid texture has that name.
    bool ReadNativeTexture(uint32_t glName, Image& out);
    // The size of the valid texture with that GL name; (0, 0) when there is none.
    Vec2 NativeTextureSize(uint32_t glName) const;

    // Programs and materials. A material holds named float parameters (and named extra
    // textures) shared by every quad that uses it; a name its program does not declare is
    // kept and ignored.
    ShaderId MakeShader(const ShaderDesc& desc);
    void DestroyShader(ShaderId shader);
    ResourceState State(ShaderId shader) const;
    MaterialId MakeMaterial(const MaterialDesc& desc);
    void DestroyMaterial(MaterialId material);
    ResourceState State(MaterialId material) const;
    void SetFloat(MaterialId material, std::string_view name, float value);
    float GetFloat(MaterialId material, std::string_view name, float fallback = 0.0f) const;
    bool HasFloat(MaterialId material, std::string_view name) const;
    // Sets on `to` every float `from` holds (both valid), as SetFloat would one by one.
    void CopyFloats(MaterialId from, MaterialId to);
    // Binds to texture unit 1, 2, … in the order names are first set (at most 7).
    void SetTexture(MaterialId material, std::string_view name, TextureId texture);
    // Makes now the program variant a quad of this material would be drawn with, for its
    // floats as they are now (and, `forMask`, as a mask shape), so that the first frame that
    // draws it compiles nothing: meant for a loading step, before the frames that use the
    // material. Outside a pass (and not for a mask) it also draws a few quads of it into a tiny
    // target of its own, opaque and blended, texel for pixel and scaled, so that a driver that
    // makes code per draw state has made it too. What later frames draw is unchanged by it.
    // False when the material is not valid.
    bool PrepareMaterial(MaterialId material, bool forMask = false);
    // Gives a program the function that knows its coverage (see CoverageFunction); none takes
    // it away. `opaqueWhereFull`: where the coverage is full, the program's alpha over an opaque
    // picture with an opaque tint is opaque (what it draws there without the coverage keeps it).
    void SetCoverage(ShaderId shader, CoverageFunction function, bool opaqueWhereFull);
    // Draw calls issued to the driver so far (every batch and every scissored part), and quads
    // drawn in parts or left out by their program's known coverage. For tests and benches.
    int DrawCalls() const;
    int CoveredQuads() const;
    // Programs linked so far: the built-in ones, MakeShader's and every variant (failed ones
    // too). For tests and benches that check a frame compiled nothing.
    int ProgramsLinked() const;
    // The value of kn_Time for quads drawn from now on (seconds, 0 until set).
    void SetTime(float seconds);
    float GetTime() const;

    // Passes. Between BeginPass and EndPass, quads are batched and drawn in order with alpha
    // blending. Exactly one pass at a time.
    void BeginPass(const PassDesc& desc = {});
    // False when the quad cannot change a pixel and was left out: no geometry (zero size, fill
    // 0), outside the target, fully transparent without a material, or a texture that is not
    // valid. Opaque quads (opaque texture or none, alpha 1, no material) draw without blending,
    // the same pixels for less work.
    bool Draw(const Quad& quad);
    void EndPass();
    // The open pass's target in pixels (0 × 0 outside a pass): what quad coordinates span.
    Vec2 PassSize() const;

    // Masks (one level): quads drawn after BeginMask write only the stencil (their transparent
    // texels excluded); after BeginMaskedContent quads show only inside that shape; EndMask
    // clears the mask.
    void BeginMask();
    void BeginMaskedContent();
    void EndMask();

private:
    struct Impl;
    GpuContext& context_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kn
