#pragma once
// Slots for one kind of GPU resource, addressed by handle ids (slot + 1 in the low 16 bits,
// the slot's generation in the high 16). Internal to the renderer.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/Handles.h"

namespace kn {

template <class T>
class ResourcePool {
public:
    // What a creation yields once every slot is taken: reads as Failed, draws nothing, needs no
    // destroy. Slot index 0xFFFF is never handed out, so this id never names a real slot.
    static constexpr uint32_t kFullId = 0xFFFFu;
    static constexpr size_t kCapacity = 0xFFFEu;

    bool Full() const { return free_.empty() && slots_.size() >= kCapacity; }

    struct Slot {
        T value{};
        uint16_t generation = 1;
        ResourceState state = ResourceState::Invalid;
    };

    uint32_t Add(ResourceState state, T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kCapacity) return kFullId;
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value = std::move(value);
        slot.state = state;
        return (static_cast<uint32_t>(slot.generation) << 16) | (index + 1);
    }

    // Any live slot (valid or failed) for this id, else null.
    Slot* Find(uint32_t id) {
        const uint32_t index = (id & 0xFFFFu);
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        if (slot.state == ResourceState::Invalid || slot.generation != (id >> 16)) return nullptr;
        return &slot;
    }
    const Slot* Find(uint32_t id) const { return const_cast<ResourcePool*>(this)->Find(id); }

    T* GetValid(uint32_t id) {
        Slot* slot = Find(id);
        return slot && slot->state == ResourceState::Valid ? &slot->value : nullptr;
    }
    const T* GetValid(uint32_t id) const { return const_cast<ResourcePool*>(this)->GetValid(id); }

    ResourceState State(uint32_t id) const {
        if (id == kFullId) return ResourceState::Failed;
        const Slot* slot = Find(id);
        return slot ? slot->state : ResourceState::Invalid;
    }

    void Remove(uint32_t id) {
        Slot* slot = Find(id);
        if (!slot) return;
        slot->value = T{};
        slot->state = ResourceState::Invalid;
        slot->generation = static_cast<uint16_t>(slot->generation == 0xFFFFu ? 1 : slot->generation + 1);
        free_.push_back((id & 0xFFFFu) - 1);
    }

    template <class F>
    void ForEachValid(F&& f) {
        for (Slot& slot : slots_)
            if (slot.state == ResourceState::Valid) f(slot.value);
    }
    template <class F>
    void ForEachValid(F&& f) const {
        for (const Slot& slot : slots_)
            if (slot.state == ResourceState::Valid) f(slot.value);
    }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace kn
