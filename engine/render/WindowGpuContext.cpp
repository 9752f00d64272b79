/*
 * Opens an SDL window with an OpenGL ES 3 context and tears both down again. Create fills the
 * object step by step, and a failure part way returns null and leaves the destructor to undo just
 * the steps that were reached. A count shared by all objects decides when SDL's video subsystem
 * starts and stops.
 */
#include "engine/render/WindowGpuContext.h"

#include <SDL2/SDL.h>

#include "engine/log/Log.h"

namespace kn {
namespace {
int gVideoUsers = 0;
}  // namespace

std::unique_ptr<WindowGpuContext> WindowGpuContext::Create(const WindowContextDesc& desc) {
    if (gVideoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("render: SDL video could not start: ") + SDL_GetError());
        return nullptr;
    }
    // Raised before the object exists, so that the destructor's decrement is matched on each
    // return below, failed ones included.
    ++gVideoUsers;
    std::unique_ptr<WindowGpuContext> self(new WindowGpuContext());
    // SDL reads these attributes when it makes the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    self->window_ = SDL_CreateWindow(desc.title ? desc.title : "Kinora", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, desc.width > 0 ? desc.width : 360,
                                     desc.height > 0 ? desc.height : 640, flags);
    if (!self->window_) {
        Log::Error(std::string("render: window could not be made: ") + SDL_GetError());
        return nullptr;
    }
    self->context_ = SDL_GL_CreateContext(self->window_);
    if (!self->context_) {
        Log::Error(std::string("render: OpenGL ES 3 context on the window failed: ") + SDL_GetError());
        return nullptr;
    }
    if (!self->MakeCurrent()) return nullptr;
    // The swap interval applies to the current context, hence after MakeCurrent.
    SDL_GL_SetSwapInterval(desc.noVsync ? 0 : 1);
    // Reads back what the context really got, which may differ from the 8 bits asked for;
    // HasStencil answers from this.
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &self->stencilBits_);
    return self;
}

// The context goes before its window, and the video subsystem last, once the count is back at 0.
WindowGpuContext::~WindowGpuContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (gVideoUsers > 0 && --gVideoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowGpuContext::MakeCurrent() {
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        Log::Error(std::string("render: making the window's context current failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

// Asked afresh on each call, so a resize shows at once. A 360 wide window on a display of scale 2
// gives 720.
int WindowGpuContext::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int WindowGpuContext::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void WindowGpuContext::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace kn
