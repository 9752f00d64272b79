#pragma once
// An OpenGL ES 3 context without a window, for tests, offline rendering and CI. Prefers
// Mesa's surfaceless platform (llvmpipe where there is no GPU) and falls back to the default
// EGL display with a 1×1 pbuffer. Its default target is an offscreen framebuffer (RGBA8 plus
// depth/stencil) of the asked size, resizable at run time.
#include <memory>
#include <string>

#include "engine/render/GpuContext.h"

namespace kn {

struct HeadlessContextDesc {
    int width = 0;   // default target size in pixels; 0 → 720
    int height = 0;  // 0 → 1280
};

class HeadlessGpuContext final : public GpuContext {
public:
    // nullptr when no context could be made; the reason is logged at error level.
    static std::unique_ptr<HeadlessGpuContext> Create(const HeadlessContextDesc& desc = {});
    // Whether any EGL display can be opened and initialised here (tests skip without one).
    static bool DisplayAvailable(std::string* reason = nullptr);

    ~HeadlessGpuContext() override;
    HeadlessGpuContext(const HeadlessGpuContext&) = delete;
    HeadlessGpuContext& operator=(const HeadlessGpuContext&) = delete;

    bool MakeCurrent() override;
    uint32_t DefaultFramebuffer() const override { return framebuffer_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool TopRowFirst() const override { return true; }
    bool HasStencil() const override { return true; }
    uint32_t ColorOnlyFramebuffer() const override { return colorFramebuffer_; }
    void Present() override {}

    // Reallocates the default target; its contents are undefined afterwards. False (logged)
    // for a size outside 1 … the GL limit.
    bool Resize(int width, int height);
    // "surfaceless" or "default display".
    const std::string& PlatformName() const { return platform_; }

private:
    HeadlessGpuContext() = default;
    bool AllocateTarget(int width, int height);

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface (pbuffer fallback only)
    std::string platform_;
    uint32_t framebuffer_ = 0;
    uint32_t colorFramebuffer_ = 0;  // the same colour buffer without the depth/stencil
    uint32_t colorBuffer_ = 0;
    uint32_t depthStencilBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace kn
