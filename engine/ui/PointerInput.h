#pragma once
// Pointer input (touches, the mouse) for the UI layers.
//
// The host reports each pointer's press, moves and release in screen pixels, origin at the
// screen's bottom-left corner, y up (the layers' own orientation). Every event is hit-tested
// against the UI layers, top-most first: overlay layers above camera-mode layers (the camera
// image fills the screen, so a camera layer's pixel is the screen pixel scaled to the rendering
// resolution), higher sorting orders above lower ones, and within a layer later objects in the
// hierarchy above earlier ones, children above their parent. An object can be hit where one of
// its active graphics with `raycastTarget` covers the point, inside every Mask above it, and
// when no CanvasGroup above it has `blocksRaycasts` off.
//
// The event goes to the nearest component, on the hit object or an ancestor, that implements
// the handler interface of the event (the interfaces below, mixed into a component):
//   press:   IPointerDownHandler.OnPointerDown; the object that took it (or, when none did, the
//            nearest click handler) becomes the event's `pointerPress`
//   move:    IPointerMoveHandler.OnPointerMove on the object under the pointer
//   release: IPointerUpHandler.OnPointerUp on `pointerPress`; then, when the release is over the
//            same click handler that took the press and the press is still eligible for a
//            click, IPointerClickHandler.OnPointerClick
//   drag:    the nearest IDragHandler above the pressed object becomes `pointerDrag` at the
//            press; once the pointer has moved more than kDragThreshold pixels from where it
//            went down, IBeginDragHandler.OnBeginDrag runs (and the press can no longer become
//            a click), then IDragHandler.OnDrag on every move, and at the release, after the up
//            and click handlers, IEndDragHandler.OnEndDrag. All three go to `pointerDrag`, wherever
//            the pointer is.
// The per-pointer PointerEventData is kept from press to release for such gestures.
//
// Main thread, between frames (as the host delivers touches); handlers run at once.
#include <functional>
#include <map>

#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace kn {

class Engine;
class RectTransform;

class PointerInput;

struct PointerEventData {
    PointerInput* input = nullptr;  // the input that reports it (for ScreenToLocal)
    int pointerId = 0;
    Vec2 position;       // screen pixels, now
    Vec2 delta;          // screen pixels since the previous event of this pointer
    Vec2 pressPosition;  // screen pixels, where the pointer went down
    bool pressed = false;          // between press and release
    bool eligibleForClick = false; // a gesture that takes the pointer over clears it
    // Kept from press to release, which may be frames apart: references read empty once their
    // object is destroyed.
    Ref<GameObject> pointerEnter;     // the object hit by this event, or none
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerPress;     // the object whose handler took the press
    Ref<Canvas> pressCanvas;          // the layer the press hit
    Ref<GameObject> pointerDrag;      // the object whose drag handler the press found, or none
    bool dragging = false;            // between OnBeginDrag and OnEndDrag
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
class IPointerMoveHandler {
public:
    virtual ~IPointerMoveHandler() = default;
    virtual void OnPointerMove(PointerEventData& event) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

// The result of a hit test.
struct PointerHit {
    GameObject* object = nullptr;  // the top-most object hit, or null
    Canvas* canvas = nullptr;      // its layer
    explicit operator bool() const { return object != nullptr; }
};

class PointerInput {
public:
    // Screen pixels a pointer must move from its press before a drag begins.
    static constexpr float kDragThreshold = 10.0f;

    explicit PointerInput(Engine& engine) : engine_(engine) {}
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    void Press(Vec2 screen, int pointerId = 0);
    void Move(Vec2 screen, int pointerId = 0);
    void Release(Vec2 screen, int pointerId = 0);
    // Press and release at the same point: a tap.
    void Tap(Vec2 screen, int pointerId = 0);

    PointerHit Raycast(Vec2 screen) const;
    // The pointer's state from press to release, or null when it is not down.
    PointerEventData* Pointer(int pointerId);

    // The screen point in the local space of `rect` (units of its layer, relative to its pivot,
    // as RectTransform::rect()); false when `rect` is in no layer that is on the screen.
    bool ScreenToLocal(const RectTransform& rect, Vec2 screen, Vec2& local) const;
    // Screen pixels → the pixels `canvas` draws in (its target).
    Vec2 ScreenToLayerPixels(const Canvas& canvas, Vec2 screen) const;

    // The nearest active and enabled component of type T on `object` or an ancestor, or null:
    // where an event for `object` goes.
    template <class T>
    static T* FindHandler(GameObject* object) {
        for (GameObject* o = object; o; o = o->parent()) {
            T* found = nullptr;
            o->ForEachComponent<Component>([&](Component& c) {
                if (found || !c.isActiveAndEnabled()) return;
                found = dynamic_cast<T*>(&c);
            });
            if (found) return found;
        }
        return nullptr;
    }
    template <class T>
    static GameObject* FindHandlerObject(GameObject* object) {
        T* handler = FindHandler<T>(object);
        return handler ? dynamic_cast<Component*>(handler)->gameObject() : nullptr;
    }

private:
    Engine& engine_;
    std::map<int, PointerEventData> pointers_;
};

}  // namespace kn
