#pragma once
// How the panels read effect keys: an absent, empty or blank key means "none"; keys are
// lower-cased (ASCII letters; the catalogue's keys are ASCII) before buttons are looked up by
// exact name.
#include <string>
#include <string_view>

namespace kn {
class GameObject;
}

namespace kinora {

std::string LowerKey(std::string_view key);
// Blank → "none", then lower-cased.
std::string PanelKey(std::string_view effect);
// The first direct child named exactly `name` that is not being destroyed (a rebuild destroys
// old buttons in the frame it moves new ones in), or null.
kn::GameObject* FindLiveChild(const kn::GameObject* parent, std::string_view name);

}  // namespace kinora
