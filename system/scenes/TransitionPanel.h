#pragma once
// The transition buttons, made in code from the transition clips (no package carries them):
// a hidden copy named kTransitionUI under the scene's asset bundle root, as the other kinds'
// package copies are, holding one TransitionButton per transition — "none" first, then the
// clips by name — each a tile with its name and a border, hidden until the panel lists it. The
// transition panel moves them in
// when it is first opened; before that, applying a transition by name finds its button here.
#include "engine/scene/Scene.h"

namespace kinora {

struct TransitionPanelNames {
    static constexpr const char* kTransitionUI = "TransitionUI";
};

void BuildTransitionButtons(kn::Scene& scene, kn::GameObject* assetBundleRoot);

}  // namespace kinora
