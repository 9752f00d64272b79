#include "engine/ui/ReorderList.h"

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kn {
namespace {

Canvas* LayerOf(GameObject* o) {
    Canvas* found = nullptr;
    for (; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;  // the root layer draws the tree
}

}  // namespace

void ReorderList::OnBeginDrag(PointerEventData& event) {
    dragged_ = nullptr;
    if (!interactable) return;
    GameObject* self = gameObject();
    GameObject* child = event.rawPointerPress.get();
    while (child && child->parent() != self) child = child->parent();
    if (!child || !event.input) return;
    auto* rect = child->GetComponent<RectTransform>();
    Canvas* layer = LayerOf(self);
    if (!rect || !layer) return;
    dragged_ = child;
    grabWorld_ = rect->WorldPosition();
    // From where the pointer went down: the drag begins only once it has moved a little.
    grabPointer_ = event.input->ScreenToLayerPixels(*layer, event.pressPosition);
    slots_.clear();
    before_.clear();
    for (const auto& c : self->children()) {
        auto* r = c->GetComponent<RectTransform>();
        slots_.push_back(r ? r->anchoredPosition : Vec2{});
        before_.emplace_back(c.get());
    }
    child->SetAsLastSibling();  // drawn over the others while it moves
}

void ReorderList::OnDrag(PointerEventData& event) {
    GameObject* child = dragged_.get();
    Canvas* layer = LayerOf(gameObject());
    if (!child || !layer || !event.input) return;
    const Vec2 p = event.input->ScreenToLayerPixels(*layer, event.position);
    if (auto* rect = child->GetComponent<RectTransform>())
        rect->SetWorldPosition({grabWorld_.x + p.x - grabPointer_.x, grabWorld_.y + p.y - grabPointer_.y});
}

void ReorderList::OnEndDrag(PointerEventData& event) {
    OnDrag(event);
    GameObject* self = gameObject();
    if (!dragged_.get()) return;
    dragged_ = nullptr;
    // The new order: by place along the axis, the children that were not dragged keeping theirs.
    // Only the shown children take part: a hidden one keeps its index and place, so a list that
    // shows its first few children still shows them first.
    std::vector<GameObject*> order;
    std::vector<size_t> places;  // indices (into before_ and slots_) of the shown children
    for (size_t i = 0; i < before_.size(); ++i)
        if (GameObject* o = before_[i].get(); o && o->parent() == self && o->activeSelf()) {
            order.push_back(o);
            places.push_back(i);
        }
    auto key = [this](GameObject* o) {
        auto* r = o->GetComponent<RectTransform>();
        const Vec2 w = r ? r->WorldPosition() : Vec2{};
        return axis == Axis::Horizontal ? w.x : -w.y;
    };
    std::stable_sort(order.begin(), order.end(), [&](GameObject* a, GameObject* b) { return key(a) < key(b); });
    bool changed = false;
    std::vector<GameObject*> final(before_.size(), nullptr);
    for (size_t i = 0; i < before_.size(); ++i) final[i] = before_[i].get();
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = places[k];
        if (before_[i].get() != order[k]) changed = true;
        final[i] = order[k];
        if (auto* r = order[k]->GetComponent<RectTransform>(); r && i < slots_.size()) r->anchoredPosition = slots_[i];
    }
    for (size_t i = 0; i < final.size(); ++i)
        if (final[i] && final[i]->parent() == self) final[i]->SetSiblingIndex(static_cast<int>(i));
    before_.clear();
    if (!changed) return;
    const std::vector<Binding> bindings = onReordered;
    for (const Binding& b : bindings) {
        Component* target = b.target.get();
        const std::function<void()>* handler = target ? target->FindControlHandler(b.handler) : nullptr;
        if (!handler) {
            Log::Error("reorder list: no control handler " + b.handler);
            continue;
        }
        std::function<void()> run = *handler;
        try {
            run();
        } catch (const std::exception& e) {
            Log::Error("reorder list: " + b.handler + " failed: " + e.what());
        }
    }
}

void ReorderList::OnCloned(const CloneMap& map) {
    for (Binding& b : onReordered) b.target = map.Remap(b.target);
}

}  // namespace kn
