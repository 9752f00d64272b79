#pragma once
// Typed resource handles. 0 is "none"; otherwise the low 16 bits are a pool slot + 1 and the
// high 16 bits the slot's generation, so a handle to a destroyed resource never reaches a
// newer one in the same slot.
#include <cstdint>

namespace kn {

struct TextureId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(TextureId, TextureId) = default;
};
struct RenderTargetId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(RenderTargetId, RenderTargetId) = default;
};
struct ShaderId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(ShaderId, ShaderId) = default;
};
struct MaterialId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(MaterialId, MaterialId) = default;
};

// Invalid: none, destroyed or never made. Failed: creation failed, the reason was logged;
// the handle must still be destroyed (a no-op for the one made when all slots were taken).
enum class ResourceState { Invalid, Valid, Failed };

}  // namespace kn
