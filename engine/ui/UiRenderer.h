#pragma once
// Draws the scene's UI each frame, as the engine's render phase:
//   1. every active camera, by depth, renders the camera-mode layers that name it (or, for the
//      main camera, that name no camera) into its image at the rendering resolution, then runs
//      its after-render hooks;
//   2. the screen shows the main camera's image, then the overlay layers on top.
// Materials see the frame's time (the engine's scaled clock) as kn_Time.
// Where no screen is shown (headless: SetScreenShown(false)) there is no screen pass, and a
// camera draws only in frames where one of its after-render hooks wants the image or an image
// was asked for with RequestCameraImages(); its hooks run only when it drew. Everything else in
// the frame (routines, per-frame hooks, audio analysis) runs as before.
// Within a layer, objects draw in hierarchy order: an object's images, then its particles
// (each a square of its size in the object's space, tinted by its colour), then its children.
// With SetMainCameraOnScreen(true), in a frame where the screen is shown and nobody takes the
// main camera's image (no hook wants it, none was asked for), the camera-mode layers of the
// main camera draw straight onto the screen instead of into its image and then onto the screen:
// the same pixels, one full-screen copy fewer. That needs the image to be the screen's size and
// the camera's background opaque; otherwise, and in frames that take the image, it is drawn as
// usual. The image then holds the last frame that drew it.
// The rendering resolution is the screen size unless set otherwise (a recording sets its own).
// Each camera's image is released in the first render after the camera is gone. An image that
// cannot be made (or resized) at a size is logged once: that size is not tried again until the
// rendering resolution changes, and meanwhile the camera keeps its last image, or draws none.
#include <cstdint>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/render/ShaderCache.h"
#include "engine/ui/Camera.h"

namespace kn {

class Engine;
class GameObject;
class Canvas;
class Scene;

class UiRenderer {
public:
    UiRenderer(Engine& engine, Renderer& renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // The UI renderer of the running engine, or null (headless logic tests run without one).
    static UiRenderer* Current();
    Renderer& renderer() { return renderer_; }
    // The scene's material programs, compiled once for as long as this renderer draws.
    ShaderCache& shaders() { return shaders_; }

    int screenWidth() const;
    int screenHeight() const;
    // 0 × 0 goes back to the screen size. Takes effect at the next frame's render.
    void SetRenderingResolution(int width, int height);
    int renderingWidth() const;
    int renderingHeight() const;
    // While held (a recording runs), the rendering resolution stays the one it was when the hold
    // began: SetRenderingResolution and, where the resolution follows the screen, a change of the
    // screen's size take effect at the first render after the last release, so every frame taken
    // meanwhile has the same size and layout. Holds nest; a release without a hold is ignored.
    void HoldRenderingResolution();
    void ReleaseRenderingResolution();
    bool renderingResolutionHeld() const { return holds_ > 0; }

    // Default true (a window, and tests that read the screen).
    void SetScreenShown(bool shown) { screenShown_ = shown; }
    bool screenShown() const { return screenShown_; }
    // Headless: every camera draws in the next frame's render (a snapshot that reads it).
    void RequestCameraImages() { imagesRequested_ = true; }
    // Default false. See the top of this file.
    void SetMainCameraOnScreen(bool direct) { mainCameraOnScreen_ = direct; }
    bool mainCameraOnScreen() const { return mainCameraOnScreen_; }
    // Camera passes drawn since the renderer was made (tests, benchmarks).
    int64_t cameraPassesDrawn() const { return cameraPasses_; }

    void RenderFrame();
    // The last image a camera rendered, read back (tests, snapshots).
    bool ReadCameraImage(const Camera& camera, Image& out);
    Camera* MainCamera() const;

private:
    void CollectCameras(GameObject& o);
    void CollectCanvases(GameObject& o);
    void DrawTree(GameObject& o, float alpha, int maskDepth);
    // True when at least one quad was drawn.
    bool DrawGraphic(GameObject& o, float alpha, bool asMask);
    void DrawParticles(GameObject& o, float alpha);
    void DrawLayer(Canvas& canvas, float width, float height);
    // The camera-mode layers that draw into `cam`'s image, at the image's size.
    void DrawCameraLayers(Camera& cam, float width, float height);

    Engine& engine_;
    Renderer& renderer_;
    ShaderCache shaders_;
    int hookId_ = 0;
    int renderWidth_ = 0, renderHeight_ = 0;
    int holds_ = 0;
    int heldWidth_ = 0, heldHeight_ = 0;  // the rendering resolution while held
    bool screenShown_ = true;
    bool imagesRequested_ = false;
    bool mainCameraOnScreen_ = false;
    int64_t cameraPasses_ = 0;
    // This frame's cameras and root layers, sorted; taken from the walk's last result while
    // the scene and GameObject::StructureSerial() are the ones it was made in (the walk visits
    // every object and looks at every component, a fair part of a frame on a large scene).
    std::vector<Camera*> cameras_;
    std::vector<Canvas*> canvases_;
    std::vector<Camera*> foundCameras_;  // the walk's result, in hierarchy order
    std::vector<Canvas*> foundCanvases_;
    const Scene* foundIn_ = nullptr;
    uint64_t foundAt_ = 0;
    // Walks the scene again unless the last walk still holds; leaves cameras_ and canvases_
    // in hierarchy order.
    void CollectLists(Scene& scene);
    struct CameraImage {
        Ref<Camera> camera;
        RenderTargetId target;
        int failedWidth = 0, failedHeight = 0;  // the last size that could not be made
    };
    CameraImage& ImageOf(Camera& camera);
    void ReleaseImagesOfGoneCameras();
    // Makes or resizes the camera's image for rw × rh; false when it has none to draw into.
    bool PrepareImage(Camera& camera, int rw, int rh);

    std::vector<CameraImage> images_;
    UiRenderer* previous_ = nullptr;
};

}  // namespace kn
