/*
 * Finds the UI element under a screen point and turns presses, moves and releases into handler
 * calls. Raycast orders the root canvases as they are drawn and searches them from the topmost
 * down with HitTree. Press records the objects it found in the pointer's event data, Move uses
 * that record to start and continue a drag, and Release uses it to decide on a click before
 * clearing it. Each pointer id has its own record in pointers_.
 */
#include "engine/ui/PointerInput.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace kn {
namespace {

// A Canvas further up counts even when it is disabled.
bool IsRootCanvas(const Canvas& c) {
    for (GameObject* o = c.gameObject()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

// Stops at a root canvas, because HitTree searches everything below it.
void CollectCanvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && IsRootCanvas(*c)) {
        out.push_back(c);
        return;
    }
    for (const auto& child : o.children()) CollectCanvases(*child, out);
}

void CollectCameras(GameObject& o, std::vector<Camera*>& out) {
    if (!o.activeInHierarchy()) return;
    o.ForEachComponent<Camera>([&](Camera& c) {
        if (c.isActiveAndEnabled()) out.push_back(&c);
    });
    for (const auto& child : o.children()) CollectCameras(*child, out);
}

// The point is taken back into the element's own space, so rotation and scale are accounted for.
// All four edges count as inside.
bool Contains(const RectTransform& rt, Vec2 layerPixel) {
    const Vec2 local = Inverse(rt.LocalToWorld()).Apply(layerPixel);
    const LayoutRect r = rt.rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

bool HasRaycastGraphic(const GameObject& o) {
    bool found = false;
    o.ForEachComponent<Graphic>([&](const Graphic& g) {
        if (g.raycastTarget && g.isActiveAndEnabled()) found = true;
    });
    return found;
}

// Children first, the last child first: the reverse of the drawing order.
GameObject* HitTree(GameObject& o, Vec2 layerPixel, bool blocked) {
    if (!o.activeInHierarchy()) return nullptr;
    // `blocked` means that objects here cannot be hit. It passes down the tree until a group with
    // ignoreParentGroups starts afresh from its own flag, so such a group can take touches inside
    // one that does not.
    if (auto* group = o.GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled())
        blocked = group->ignoreParentGroups ? !group->blocksRaycasts : (blocked || !group->blocksRaycasts);
    auto* rt = o.GetComponent<RectTransform>();
    // A point outside the mask rules out the whole subtree, the masked object included.
    if (auto* mask = o.GetComponent<Mask>(); mask && mask->isActiveAndEnabled() && rt && !Contains(*rt, layerPixel))
        return nullptr;
    // The object's own rectangle is not tested first, so a child that sticks out of an unmasked
    // parent can still be hit.
    for (int i = o.childCount() - 1; i >= 0; --i)
        if (GameObject* hit = HitTree(*o.GetChild(i), layerPixel, blocked)) return hit;
    if (!blocked && rt && HasRaycastGraphic(o) && Contains(*rt, layerPixel)) return &o;
    return nullptr;
}

// The handler of type T among the components of `object` itself.
template <class T>
T* HandlerOn(GameObject* object) {
    if (!object) return nullptr;
    T* found = nullptr;
    object->ForEachComponent<Component>([&](Component& c) {
        // The first enabled component that implements T wins, in component order.
        if (!found && c.isActiveAndEnabled()) found = dynamic_cast<T*>(&c);
    });
    return found;
}

}  // namespace

Vec2 PointerInput::ScreenToLayerPixels(const Canvas& canvas, Vec2 screen) const {
    if (canvas.renderMode == CanvasMode::Overlay) return screen;
    // The main camera's image is stretched over the whole screen.
    const UiRenderer* ui = UiRenderer::Current();
    if (!ui || ui->screenWidth() <= 0 || ui->screenHeight() <= 0) return screen;
    // On a screen 1440 wide with a rendering width of 720, x = 100 becomes 50.
    return {screen.x * static_cast<float>(ui->renderingWidth()) / static_cast<float>(ui->screenWidth()),
            screen.y * static_cast<float>(ui->renderingHeight()) / static_cast<float>(ui->screenHeight())};
}

PointerHit PointerInput::Raycast(Vec2 screen) const {
    Scene* scene = engine_.activeScene();
    if (!scene) return {};
    std::vector<Canvas*> canvases;
    std::vector<Camera*> cameras;
    for (int i = 0; i < scene->rootCount(); ++i) {
        CollectCanvases(*scene->GetRoot(i), canvases);
        CollectCameras(*scene->GetRoot(i), cameras);
    }
    // A stable sort leaves cameras of equal depth in scene order, so the first of them is the main
    // one.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const Camera* main = cameras.empty() ? nullptr : cameras.front();
    // Drawing order: camera layers (the camera image), then overlays; by sorting order, then
    // scene order. Hits are taken from the end.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        const bool ao = a->renderMode == CanvasMode::Overlay, bo = b->renderMode == CanvasMode::Overlay;
        // Camera layers sort before overlays whatever their sorting order.
        if (ao != bo) return !ao;
        return a->sortingOrder < b->sortingOrder;
    });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->renderMode == CanvasMode::Camera) {
            const Camera* named = canvas->worldCamera.get();
            // A layer that names no camera is still searched.
            if (named && named != main) continue;  // drawn into an image that is not on the screen
        }
        if (GameObject* hit = HitTree(*canvas->gameObject(), ScreenToLayerPixels(*canvas, screen), false))
            return {hit, canvas};
    }
    return {};
}

bool PointerInput::ScreenToLocal(const RectTransform& rect, Vec2 screen, Vec2& local) const {
    const Canvas* root = nullptr;
    // The walk goes on to the top, so the outermost canvas is the one that remains.
    for (GameObject* o = rect.gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    if (!root) return false;
    // The point may lie outside the rectangle; only a missing canvas returns false.
    local = Inverse(rect.LocalToWorld()).Apply(ScreenToLayerPixels(*root, screen));
    return true;
}

// Gives null for a pointer that has only hovered or was already released, though its record may
// exist.
PointerEventData* PointerInput::Pointer(int pointerId) {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressed ? &it->second : nullptr;
}

void PointerInput::Press(Vec2 screen, int pointerId) {
    // A press without the release of the last one (a lost event) ends the last one first.
    if (Pointer(pointerId)) Release(pointers_[pointerId].position, pointerId);
    PointerEventData& e = pointers_[pointerId];
    // Starts from an empty record, so no drag or target of an earlier press carries over.
    e = PointerEventData{};
    e.input = this;
    e.pointerId = pointerId;
    e.position = e.pressPosition = screen;
    e.pressed = true;
    e.eligibleForClick = true;
    const PointerHit hit = Raycast(screen);
    e.pointerEnter = hit.object;
    e.rawPointerPress = hit.object;
    e.pressCanvas = hit.canvas;
    if (!hit) return;
    // Looked up apart from the press target, so one object can take the drag while another takes
    // the press.
    e.pointerDrag = FindHandlerObject<IDragHandler>(hit.object);
    if (auto* down = FindHandler<IPointerDownHandler>(hit.object)) {
        // Set before the call, so the handler already sees itself as the pressed object.
        e.pointerPress = dynamic_cast<Component*>(down)->gameObject();
        down->OnPointerDown(e);
    } else {
        // With no handler for the press itself, the click handler's object is remembered, so that
        // Release can match it.
        e.pointerPress = FindHandlerObject<IPointerClickHandler>(hit.object);
    }
}

void PointerInput::Move(Vec2 screen, int pointerId) {
    // Creates the record if there is none, which lets a pointer hover without a press.
    PointerEventData& e = pointers_[pointerId];
    e.input = this;
    e.pointerId = pointerId;
    // Must be worked out before the position is overwritten.
    e.delta = {screen.x - e.position.x, screen.y - e.position.y};
    e.position = screen;
    const PointerHit hit = Raycast(screen);
    e.pointerEnter = hit.object;
    if (auto* move = FindHandler<IPointerMoveHandler>(hit.object)) move->OnPointerMove(e);
    if (!e.pressed || !e.pointerDrag) return;
    if (!e.dragging) {
        const float dx = screen.x - e.pressPosition.x, dy = screen.y - e.pressPosition.y;
        // Compares squares, which needs no square root. A distance of exactly the threshold is not
        // yet a drag.
        if (dx * dx + dy * dy <= kDragThreshold * kDragThreshold) return;
        e.dragging = true;
        // Once a drag has begun, this press no longer ends in a click, even if the pointer returns
        // to its start.
        e.eligibleForClick = false;
        if (auto* begin = HandlerOn<IBeginDragHandler>(e.pointerDrag.get())) begin->OnBeginDrag(e);
    }
    // The move that begins a drag also delivers its first OnDrag.
    if (auto* drag = HandlerOn<IDragHandler>(e.pointerDrag.get())) drag->OnDrag(e);
}

void PointerInput::Release(Vec2 screen, int pointerId) {
    PointerEventData* found = Pointer(pointerId);
    // A release without a press is ignored, so a repeated one has no effect.
    if (!found) return;
    PointerEventData& e = *found;
    e.delta = {screen.x - e.position.x, screen.y - e.position.y};
    e.position = screen;
    const PointerHit hit = Raycast(screen);
    e.pointerEnter = hit.object;
    GameObject* press = e.pointerPress.get();
    if (auto* up = HandlerOn<IPointerUpHandler>(press)) up->OnPointerUp(e);
    GameObject* clickObject = FindHandlerObject<IPointerClickHandler>(hit.object);
    // A click needs the object found under the release to be the one pressed, so sliding from one
    // button to another clicks neither. The record is read again here because the OnPointerUp
    // handler may have changed it.
    if (e.pressed && e.eligibleForClick && clickObject && clickObject == e.pointerPress.get())
        if (auto* click = HandlerOn<IPointerClickHandler>(clickObject)) click->OnPointerClick(e);
    if (e.dragging) {
        // Cleared before OnEndDrag, so the handler sees the drag as over while pointerDrag is
        // still set.
        e.dragging = false;
        if (auto* end = HandlerOn<IEndDragHandler>(e.pointerDrag.get())) end->OnEndDrag(e);
    }
    // The press is cleared only after the handlers have run, since they read these fields. The
    // position stays for the next move's delta.
    e.pressed = false;
    e.eligibleForClick = false;
    e.pointerDrag = nullptr;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pressCanvas = nullptr;
}

// Both halves use the same point, so no drag can begin between them.
void PointerInput::Tap(Vec2 screen, int pointerId) {
    Press(screen, pointerId);
    Release(screen, pointerId);
}

}  // namespace kn
