/*
 * Provides an OpenGL ES 3 context with no window, drawing into renderbuffers of a chosen size.
 * Create() takes a counted reference on one process-wide EGL display, makes the context and, where
 * the platform needs one, a tiny surface, then makes it current and allocates the target. The
 * destructor undoes this in reverse, and the last reference to go terminates the display. GL calls
 * here act on the current context, so MakeCurrent() has to come before the target is allocated or
 * resized.
 */
#include "engine/render/HeadlessGpuContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <mutex>

#include "engine/log/Log.h"

namespace kn {
namespace {

// eglGetError() reports on the thread's latest EGL call and resets the error, so call this
// straight after the failure, before any other EGL call.
std::string EglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return buffer;
}

// EGL displays are per process and eglTerminate ends every context on them, so the display
// stays initialised while any headless context lives.
struct SharedDisplay {
    // Guards the fields below; held during opening and terminating too, so no thread can take a
    // display that is just being closed.
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string platform;
    // Successful acquires not yet released; the display is open while this is above 0.
    int users = 0;
};
SharedDisplay& Shared() {
    static SharedDisplay shared;
    return shared;
}

// Tries the surfaceless platform first, then the default display. After a successful fallback
// `reason` still holds the first failure, so callers must test the returned display, not the text.
EGLDisplay OpenDisplay(std::string& platform, std::string& reason) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Without a display this asks for the client extensions; it returns null where EGL cannot
    // answer, hence the null check below.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool hasSurfaceless =
        clientExtensions && std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") !=
                                std::string::npos;
    EGLint major = 0, minor = 0;
    // Both tests are needed: eglGetProcAddress may return a pointer even for a function that is
    // not supported.
    if (getPlatformDisplay && hasSurfaceless) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
            platform = "surfaceless";
            return display;
        }
        reason = EglErrorText("surfaceless display");
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
        platform = "default display";
        return display;
    }
    reason += (reason.empty() ? "" : "; ") + EglErrorText("default display");
    return EGL_NO_DISPLAY;
}

// The count rises only after the display has opened, so a failed call needs no release and the
// next one tries again. Later users get the stored display and platform name.
EGLDisplay AcquireDisplay(std::string& platform, std::string& reason) {
    SharedDisplay& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (shared.users == 0) {
        shared.display = OpenDisplay(shared.platform, reason);
        if (shared.display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    }
    ++shared.users;
    platform = shared.platform;
    return shared.display;
}

void ReleaseDisplay() {
    SharedDisplay& shared = Shared();
    std::lock_guard lock(shared.mutex);
    // With two users the first release leaves 1 and the display stays open; the second reaches 0
    // and terminates it.
    if (shared.users > 0 && --shared.users == 0) {
        eglTerminate(shared.display);
        shared.display = EGL_NO_DISPLAY;
    }
}

}  // namespace

// Acquires and releases at once: with no context alive this opens and closes the display,
// otherwise only the count moves. `reason` may be null and is written only on failure.
bool HeadlessGpuContext::DisplayAvailable(std::string* reason) {
    std::string platform, why;
    EGLDisplay display = AcquireDisplay(platform, why);
    if (display == EGL_NO_DISPLAY) {
        if (reason) *reason = why;
        return false;
    }
    ReleaseDisplay();
    return true;
}

std::unique_ptr<HeadlessGpuContext> HeadlessGpuContext::Create(const HeadlessContextDesc& desc) {
    std::unique_ptr<HeadlessGpuContext> self(new HeadlessGpuContext());
    std::string reason;
    EGLDisplay display = AcquireDisplay(self->platform_, reason);
    if (display == EGL_NO_DISPLAY) {
        Log::Error("render: no EGL display: " + reason);
        return nullptr;
    }
    // From here the destructor gives the display reference back, so each early return below cleans
    // up by dropping `self`.
    self->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        Log::Error("render: " + EglErrorText("eglBindAPI(OpenGL ES)"));
        return nullptr;
    }
    const bool surfaceless = self->platform_ == "surfaceless";
    // The surface type is a mask of required bits. Surfaceless passes 0 to require none, because
    // leaving the attribute out would ask for window support.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is checked as well.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
        Log::Error("render: no OpenGL ES 3 configuration on the " + self->platform_ + " (" +
                   EglErrorText("eglChooseConfig") + ")");
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
    self->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (self->context_ == EGL_NO_CONTEXT) {
        self->context_ = nullptr;
        Log::Error("render: " + EglErrorText("eglCreateContext(OpenGL ES 3)"));
        return nullptr;
    }
    if (!surfaceless) {
        // One pixel is enough: the surface only lets the context become current, and drawing goes
        // to the framebuffer objects.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        self->surface_ = eglCreatePbufferSurface(display, config, pbufferAttribs);
        if (self->surface_ == EGL_NO_SURFACE) {
            self->surface_ = nullptr;
            Log::Error("render: " + EglErrorText("eglCreatePbufferSurface"));
            return nullptr;
        }
    }
    if (!self->MakeCurrent()) return nullptr;
    // Each side falls back on its own: 0x500 becomes 720x500.
    if (!self->AllocateTarget(desc.width > 0 ? desc.width : 720, desc.height > 0 ? desc.height : 1280))
        return nullptr;
    return self;
}

// GL objects go first, while their context can still be made current. The context is then unbound,
// since EGL puts off destroying one that is current, and the display is released last.
HeadlessGpuContext::~HeadlessGpuContext() {
    if (!display_) return;
    if (context_ && MakeCurrent()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colorFramebuffer_) glDeleteFramebuffers(1, &colorFramebuffer_);
        if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
        if (depthStencilBuffer_) glDeleteRenderbuffers(1, &depthStencilBuffer_);
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    ReleaseDisplay();
}

bool HeadlessGpuContext::MakeCurrent() {
    EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    if (!eglMakeCurrent(display_, surface, surface, context_)) {
        Log::Error("render: " + EglErrorText("eglMakeCurrent"));
        return false;
    }
    return true;
}

// The context must already be current. A new size gets fresh storage, so the old picture is lost.
bool HeadlessGpuContext::Resize(int width, int height) {
    if (width == width_ && height == height_) return true;
    return AllocateTarget(width, height);
}

bool HeadlessGpuContext::AllocateTarget(int width, int height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        Log::Error("render: default target size " + std::to_string(width) + "x" +
                   std::to_string(height) + " is outside 1 … " + std::to_string(maxSize));
        return false;
    }
    // Names are made once and kept; a later call only gives the buffers new storage.
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    if (!colorBuffer_) glGenRenderbuffers(1, &colorBuffer_);
    if (!depthStencilBuffer_) glGenRenderbuffers(1, &depthStencilBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencilBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Shares the colour buffer with the main framebuffer, so both draw into the same picture.
    if (!colorFramebuffer_) glGenFramebuffers(1, &colorFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    const GLenum colorStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render: default target incomplete (status 0x" + std::to_string(status) + ")");
        return false;
    }
    if (colorStatus != GL_FRAMEBUFFER_COMPLETE) {
        // Not fatal: passes then draw with the depth/stencil bound, as they did.
        Log::Warning("render: colour-only default target incomplete (status 0x" + std::to_string(colorStatus) + ")");
        glDeleteFramebuffers(1, &colorFramebuffer_);
        // Zero also makes the next allocation try again.
        colorFramebuffer_ = 0;
    }
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace kn
