#pragma once
// A camera renders the camera-mode UI layers that name it into its own image, a texture of the
// rendering resolution, then runs its after-render hooks (which may read that image, e.g. to
// hand it to an encoder). The UI renderer owns the image and releases it when the camera goes.
// A copy (template instantiation) has the settings only: no image and no hooks of its own yet.
#include <functional>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Handles.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"

namespace kn {

class Camera : public ComponentBase<Camera> {
public:
    using AfterRender = std::function<void(Camera&)>;
    // Whether a hook will use this frame's image; asked in the render phase, just before the
    // camera would draw, so it sees the same state as the hook itself.
    using Wants = std::function<bool(const Camera&)>;

    Color backgroundColor = Color::Black();
    int depth = 0;  // lower depth renders first; the lowest is the main camera shown on screen

    // A hook without `wants` wants every frame's image. Where nothing shows the camera's image
    // (headless), the camera draws only in frames where some hook wants it (WantsImage()).
    int AddAfterRender(AfterRender hook, Wants wants = nullptr);
    void RemoveAfterRender(int id);
    void RunAfterRender();
    bool WantsImage() const;

    // Set by the UI renderer each frame.
    RuntimeState<RenderTargetId> target;
    RuntimeState<TextureId> targetTexture;
    RuntimeState<uint32_t> nativeHandle;  // the image's GL texture name, 0 while there is none

private:
    // A hook may add or remove hooks (itself too) while they run: removed ones are marked and
    // erased after the pass, added ones join after it. Running them copies nothing.
    struct Entry {
        int id;
        AfterRender hook;
        Wants wants;
        bool removed = false;
    };
    RuntimeState<std::vector<Entry>> hooks_;
    RuntimeState<std::vector<Entry>> added_;
    int nextHook_ = 1;
    RuntimeState<bool> running_;
};

}  // namespace kn
