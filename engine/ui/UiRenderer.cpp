/*
 * Draws a frame of UI from the hook set up in the constructor. RenderFrame gathers the active
 * cameras and root canvases, sorts them, gives each camera an image, and then composes the screen.
 * Both kinds of pass end in DrawLayer, which sizes a canvas and walks its objects through
 * DrawTree, carrying the group alpha and mask depth downwards. The camera and canvas lists are
 * shared by these steps, so they must be filled and sorted before MainCamera or DrawCameraLayers
 * gives a meaningful answer for the frame.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kn {
namespace {
UiRenderer* gCurrent = nullptr;

// In place and keeping hierarchy order among equals; the lists are a handful long and
// std::stable_sort would allocate every frame.
template <class T, class Key>
void StableSortBy(std::vector<T*>& items, Key key) {
    // Insertion sort: the strict comparison stops at an equal key, so depths 1, 0, 1 become 0, 1,
    // 1 with the two 1s in their old order.
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0 && key(items[j]) < key(items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

// Any Canvas on an ancestor counts, even a disabled one, so disabling an outer canvas does not
// turn the canvases inside it into roots.
bool IsRootCanvas(const Canvas& c) {
    for (GameObject* o = c.gameObject()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}
}  // namespace

UiRenderer::UiRenderer(Engine& engine, Renderer& renderer)
    : engine_(engine), renderer_(renderer), shaders_(renderer), previous_(gCurrent) {
    // The previous renderer was saved in the initializer list, before this overwrites it, so that
    // the destructor can put it back.
    gCurrent = this;
    hookId_ = engine_.AddHook(FramePhase::Render, [this] { RenderFrame(); });
    cameras_.reserve(8);
    images_.reserve(8);
    canvases_.reserve(16);
    foundCameras_.reserve(8);
    foundCanvases_.reserve(16);
}

UiRenderer::~UiRenderer() {
    engine_.RemoveHook(hookId_);
    for (CameraImage& image : images_) renderer_.DestroyRenderTarget(image.target);
    if (gCurrent == this) gCurrent = previous_;
}

UiRenderer* UiRenderer::Current() { return gCurrent; }

int UiRenderer::screenWidth() const { return renderer_.Context().Width(); }
int UiRenderer::screenHeight() const { return renderer_.Context().Height(); }

void UiRenderer::SetRenderingResolution(int width, int height) {
    renderWidth_ = width;
    renderHeight_ = height;
}

// Width and height fall back separately: a set width of 720 with height 0 gives 720 by the
// screen's height.
int UiRenderer::renderingWidth() const {
    if (holds_ > 0) return heldWidth_;
    return renderWidth_ > 0 ? renderWidth_ : screenWidth();
}
int UiRenderer::renderingHeight() const {
    if (holds_ > 0) return heldHeight_;
    return renderHeight_ > 0 ? renderHeight_ : screenHeight();
}

void UiRenderer::HoldRenderingResolution() {
    // The size must be read before the count goes up; once holds_ is above 0, renderingWidth()
    // returns the held value itself. Nested holds keep the first size.
    if (holds_ == 0) {
        heldWidth_ = renderingWidth();
        heldHeight_ = renderingHeight();
    }
    ++holds_;
}

void UiRenderer::ReleaseRenderingResolution() {
    if (holds_ > 0) --holds_;
}

void UiRenderer::CollectCameras(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    o.ForEachComponent<Camera>([this](Camera& c) {
        if (c.isActiveAndEnabled()) foundCameras_.push_back(&c);
    });
    for (auto& child : o.children()) CollectCameras(*child);
}

void UiRenderer::CollectCanvases(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && IsRootCanvas(*c)) {
        foundCanvases_.push_back(c);
        // Canvases further down have this one as an ancestor, so they cannot be roots; DrawTree
        // reaches their objects as part of this layer.
        return;
    }
    for (auto& child : o.children()) CollectCanvases(*child);
}

void UiRenderer::CollectLists(Scene& scene) {
    const uint64_t serial = GameObject::StructureSerial();
    // Both must match: a different scene can be active while the serial stands still, and the same
    // scene can change its structure.
    if (foundIn_ != &scene || foundAt_ != serial) {
        foundCameras_.clear();
        foundCanvases_.clear();
        for (int i = 0; i < scene.rootCount(); ++i) {
            CollectCameras(*scene.GetRoot(i));
            CollectCanvases(*scene.GetRoot(i));
        }
        foundIn_ = &scene;
        foundAt_ = serial;
    }
    // Sorting works on copies, so the found lists stay in hierarchy order and ties are settled the
    // same way every frame. assign also reuses the room already reserved.
    cameras_.assign(foundCameras_.begin(), foundCameras_.end());
    canvases_.assign(foundCanvases_.begin(), foundCanvases_.end());
}

// Once RenderFrame has sorted the list, the front is the camera with the lowest depth, and the
// first in the hierarchy among equals.
Camera* UiRenderer::MainCamera() const { return cameras_.empty() ? nullptr : cameras_.front(); }

// The returned reference lasts until the next camera is added, since push_back may move the
// vector's elements.
UiRenderer::CameraImage& UiRenderer::ImageOf(Camera& camera) {
    for (CameraImage& image : images_)
        if (image.camera == &camera) return image;
    images_.push_back({Ref<Camera>(&camera), {}, 0, 0});
    return images_.back();
}

void UiRenderer::ReleaseImagesOfGoneCameras() {
    std::erase_if(images_, [this](CameraImage& image) {
        if (image.camera) return false;
        renderer_.DestroyRenderTarget(image.target);
        return true;
    });
}

// If a resize from 720 x 1280 to 1080 x 1920 fails, the failed size is noted, the old target stays
// valid and the result is still true. The next frame at 1080 x 1920 sees failedHere and skips the
// attempt.
bool UiRenderer::PrepareImage(Camera& cam, int rw, int rh) {
    CameraImage& image = ImageOf(cam);
    const bool failedHere = image.failedWidth == rw && image.failedHeight == rh;
    if (renderer_.State(image.target) == ResourceState::Valid) {
        Vec2 size = renderer_.TargetSize(image.target);
        if ((static_cast<int>(size.x) != rw || static_cast<int>(size.y) != rh) && !failedHere &&
            !renderer_.ResizeRenderTarget(image.target, rw, rh)) {
            image.failedWidth = rw;
            image.failedHeight = rh;
        }
    } else if (!failedHere) {
        renderer_.DestroyRenderTarget(image.target);
        image.target = renderer_.MakeRenderTarget({.width = rw, .height = rh, .label = "camera"});
        if (renderer_.State(image.target) != ResourceState::Valid) {
            image.failedWidth = rw;
            image.failedHeight = rh;
        }
    }
    const bool valid = renderer_.State(image.target) == ResourceState::Valid;
    // Written again every frame, so the camera's public handles follow a remade target and are
    // empty when there is none.
    cam.target = valid ? image.target : RenderTargetId{};
    cam.targetTexture = valid ? renderer_.TargetTexture(image.target) : TextureId{};
    cam.nativeHandle = renderer_.NativeHandle(cam.targetTexture);
    return valid;
}

void UiRenderer::RenderFrame() {
    ReleaseImagesOfGoneCameras();
    // Cleared before the scene check, so with no active scene MainCamera() returns null instead of
    // a camera from an earlier frame.
    cameras_.clear();
    canvases_.clear();
    Scene* scene = engine_.activeScene();
    if (!scene) return;
    CollectLists(*scene);
    // Depths and sorting orders are plain fields: sorted every frame.
    StableSortBy(cameras_, [](const Camera* c) { return c->depth; });
    StableSortBy(canvases_, [](const Canvas* c) { return c->sortingOrder; });

    renderer_.SetTime(static_cast<float>(engine_.time().time));
    const int rw = renderingWidth(), rh = renderingHeight();
    // The request is taken and reset before any hook runs, so one made by a hook during this frame
    // counts for the next.
    const bool requested = imagesRequested_;
    imagesRequested_ = false;
    Camera* main = MainCamera();
    // The main camera drawn straight onto the screen, this frame: see the header.
    bool mainOnScreen = false;
    for (Camera* cam : cameras_) {
        if (!PrepareImage(*cam, rw, rh)) {
            cam->RunAfterRender();  // hooks see no image (handle 0) and report it their way
            continue;
        }
        if (!screenShown_ && !requested && !cam->WantsImage()) continue;
        // Only the decision is made here; the drawing waits for the screen pass, which opens after
        // the other cameras have finished theirs.
        if (cam == main && mainCameraOnScreen_ && screenShown_ && !requested && rw == screenWidth() &&
            rh == screenHeight() && cam->backgroundColor.a >= 1.0f && !cam->WantsImage()) {
            // Its hooks take no image this frame (none wants it), so they run as they would
            // after the image was drawn.
            mainOnScreen = true;
            cam->RunAfterRender();
            continue;
        }

        ++cameraPasses_;
        renderer_.BeginPass({.target = cam->target, .clearColor = cam->backgroundColor});
        DrawCameraLayers(*cam, static_cast<float>(rw), static_cast<float>(rh));
        renderer_.EndPass();
        cam->RunAfterRender();
    }

    if (!screenShown_) return;
    const float sw = static_cast<float>(screenWidth()), sh = static_cast<float>(screenHeight());
    if (mainOnScreen) {
        renderer_.BeginPass({.clearColor = main->backgroundColor});
        DrawCameraLayers(*main, sw, sh);
    } else {
        renderer_.BeginPass({.clearColor = Color::Black()});
        if (main) {
            Quad q;
            q.size = {sw, sh};
            q.texture = main->targetTexture;
            renderer_.Draw(q);
        }
    }
    // The list is sorted by sortingOrder, so higher orders are drawn later and end up on top.
    for (Canvas* canvas : canvases_)
        if (canvas->renderMode == CanvasMode::Overlay) DrawLayer(*canvas, sw, sh);
    renderer_.EndPass();
    renderer_.Context().Present();
}

void UiRenderer::DrawCameraLayers(Camera& cam, float width, float height) {
    for (Canvas* canvas : canvases_) {
        if (canvas->renderMode != CanvasMode::Camera) continue;
        // A canvas naming a camera that is not in this frame's list is drawn by none; it does not
        // fall back to the main camera.
        Camera* named = canvas->worldCamera.get();
        if (named == &cam || (!named && &cam == MainCamera())) DrawLayer(*canvas, width, height);
    }
}

void UiRenderer::DrawLayer(Canvas& canvas, float width, float height) {
    // The size is set before the walk because the same canvas can meet a different target size
    // from one frame to the next, and its rectangles are read during the walk.
    canvas.SetTargetSize(width, height);
    DrawTree(*canvas.gameObject(), 1.0f, 0);
}

bool UiRenderer::DrawGraphic(GameObject& o, float alpha, bool asMask) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return false;
    bool drew = false;
    const Affine2D toWorld = rt->LocalToWorld();
    const Vec2 size = rt->Size();
    o.ForEachComponent<Graphic>([&](Graphic& g) {
        if (!g.isActiveAndEnabled()) return;
        Quad q;
        q.parent = toWorld;
        q.size = size;
        q.pivot = rt->pivot;
        // When drawing a mask shape, a graphic that reports nothing to show is still submitted,
        // and Draw's result decides whether the shape is empty.
        if (!g.BuildQuad(q) && !asMask) return;
        q.color.a *= alpha;
        // Draw stands first so that it runs for every graphic; with drew first, the || would skip
        // all graphics after the first one drawn.
        drew = renderer_.Draw(q) || drew;
    });
    return drew;
}

void UiRenderer::DrawParticles(GameObject& o, float alpha) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return;
    o.ForEachComponent<ParticleSystem>([&](ParticleSystem& system) {
        if (!system.isActiveAndEnabled()) return;
        const ParticleEmitter& emitter = system.emitter();
        // Particles live in the element's own space, in layer units, around its pivot.
        const Affine2D toWorld = rt->LocalToWorld();
        const TextureId picture{static_cast<uint32_t>(emitter.Main().picture.id)};
        for (const Particle& p : emitter.Particles()) {
            Quad q;
            q.parent = toWorld;
            q.position = {p.position.x, p.position.y};
            q.size = {p.size, p.size};
            q.pivot = {0.5f, 0.5f};
            // The group alpha multiplies the particle's own: 0.8 under a group at 0.5 is drawn at
            // 0.4.
            q.color = {p.color.r, p.color.g, p.color.b, p.color.a * alpha};
            q.texture = picture;
            renderer_.Draw(q);
        }
    });
}

void UiRenderer::DrawTree(GameObject& o, float alpha, int maskDepth) {
    if (!o.activeInHierarchy()) return;
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while an inner group with
    // ignoreParentGroups starts again at its own 0.5. The result also holds for the object's own
    // graphics and particles.
    if (auto* group = o.GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    auto* mask = o.GetComponent<Mask>();
    // One level of masking is applied. A mask inside another does not clip; its graphic is drawn
    // as an ordinary image, or left out if showMaskGraphic is off, and its children are clipped by
    // the outer mask alone.
    bool masking = mask && mask->isActiveAndEnabled() && maskDepth == 0;
    if (masking) {
        renderer_.BeginMask();
        // The shape is drawn at alpha 1, so a fading group does not change what the mask covers;
        // the visible copy below uses the real alpha.
        if (!DrawGraphic(o, 1.0f, true)) {
            // An empty shape (filled to 0, off the target, transparent): nothing under it can
            // show, so none of it is drawn.
            renderer_.EndMask();
            return;
        }
        renderer_.BeginMaskedContent();
        if (mask->showMaskGraphic) DrawGraphic(o, alpha, false);
    } else if (!(mask && mask->isActiveAndEnabled() && !mask->showMaskGraphic)) {
        DrawGraphic(o, alpha, false);
    }
    DrawParticles(o, alpha);
    for (size_t i = 0; i < o.children().size(); ++i)
        DrawTree(*o.children()[i], alpha, masking ? maskDepth + 1 : maskDepth);
    // Closed after the children, so they and this object's particles are clipped; the early return
    // above closes its own mask to keep the calls paired.
    if (masking) renderer_.EndMask();
}

bool UiRenderer::ReadCameraImage(const Camera& camera, Image& out) {
    // A camera without a target returns false before any read, leaving the output image as it was.
    return camera.target && renderer_.ReadPixels(camera.target, out);
}

}  // namespace kn
