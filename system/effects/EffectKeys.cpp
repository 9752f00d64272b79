/*
 * Normalises effect keys and finds the scene object that carries a given name.
 */
#include "system/effects/EffectKeys.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kinora {

std::string LowerKey(std::string_view key) {
    std::string out(key);
    // Bytes outside A to Z pass through unchanged, so the result does not depend on the locale.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string PanelKey(std::string_view effect) {
    bool blank = true;
    // Blanks are only tested for, not trimmed: " Wave " becomes " wave ", which does not match a
    // child named "wave".
    for (char c : effect)
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) blank = false;
    return blank ? std::string("none") : LowerKey(effect);
}

kn::GameObject* FindLiveChild(const kn::GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        kn::GameObject* child = parent->GetChild(i);
        if (!child->IsDestroying() && child->name() == name) return child;
    }
    return nullptr;
}

}  // namespace kinora
