#pragma once
// An OpenGL ES 3 context on an SDL2 window, for the preview window. The default target is the
// window's own framebuffer (row 0 at the bottom, so read-backs are flipped). The caller owns
// the event loop (SDL_PollEvent) and calls Present() once a frame. SDL's video subsystem is
// started here and stopped when the last window context goes. Main thread only.
#include <memory>
#include <string>

#include "engine/render/GpuContext.h"

struct SDL_Window;

namespace kn {

struct WindowContextDesc {
    const char* title = nullptr;  // null: "Kinora"
    int width = 0;                // 0 → 360
    int height = 0;               // 0 → 640
    bool hidden = false;
    bool resizable = false;
    bool noVsync = false;         // default: present waits for the display's refresh
};

class WindowGpuContext final : public GpuContext {
public:
    // nullptr when no window or context could be made; the reason is logged at error level.
    static std::unique_ptr<WindowGpuContext> Create(const WindowContextDesc& desc = {});

    ~WindowGpuContext() override;
    WindowGpuContext(const WindowGpuContext&) = delete;
    WindowGpuContext& operator=(const WindowGpuContext&) = delete;

    bool MakeCurrent() override;
    uint32_t DefaultFramebuffer() const override { return 0; }
    // The drawable's size in pixels (may exceed the window's size on high-density screens).
    int Width() const override;
    int Height() const override;
    bool TopRowFirst() const override { return false; }
    bool HasStencil() const override { return stencilBits_ > 0; }
    void Present() override;

    SDL_Window* Window() const { return window_; }

private:
    WindowGpuContext() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    int stencilBits_ = 0;
};

}  // namespace kn
