#pragma once
// The GL context and the target that stands for "the screen". The renderer only talks to
// this interface, so a headless context (tests, offline rendering) and a window can both
// provide it. All calls on the thread that owns the context.
#include <cstdint>

namespace kn {

class GpuContext {
public:
    virtual ~GpuContext() = default;

    // Makes the context current on the calling thread; false when that failed (logged).
    virtual bool MakeCurrent() = 0;
    // GL framebuffer name of the default target (0 for a window's own framebuffer).
    virtual uint32_t DefaultFramebuffer() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // True when the default target keeps its top row first in memory (an offscreen
    // framebuffer drawn with our flipped projection); false for a window, whose row 0 is the
    // bottom of the screen.
    virtual bool TopRowFirst() const = 0;
    virtual bool HasStencil() const = 0;
    // A second framebuffer over the default target's colour alone (0: none). Passes draw into
    // it and move to DefaultFramebuffer() only while a mask needs the stencil: with no
    // depth/stencil bound, a rasteriser may drop what an opaque quad later covers.
    virtual uint32_t ColorOnlyFramebuffer() const { return 0; }
    // Shows the finished frame (swap for a window; nothing headless).
    virtual void Present() = 0;
};

}  // namespace kn
