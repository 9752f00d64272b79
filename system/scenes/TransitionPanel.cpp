/*
 * Makes the transition buttons in code: one tile called "none" and one for each animation clip in
 * the transition folder. All of them go under a single inactive object, and each is inactive
 * itself as well, so showing a tile takes both its own activation and an active parent.
 */
#include "system/scenes/TransitionPanel.h"

#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionFolder.h"

namespace kinora {
namespace {

constexpr float kTile = 120.0f;

// `name` serves as both the object's name and the visible label, so a clip's name appears on its
// button unchanged.
kn::GameObject* Tile(kn::Scene& scene, kn::GameObject* copy, const std::string& name) {
    kn::GameObject* o = scene.CreateObject(name, copy);
    o->AddComponent<kn::RectTransform>()->sizeDelta = {kTile, kTile};
    o->AddComponent<kn::UiImage>()->color = {0.12f, 0.12f, 0.15f, 0.9f};
    o->AddComponent<kn::Button>();

    kn::GameObject* border = scene.CreateObject("border", o);
    auto* borderRect = border->AddComponent<kn::RectTransform>();
    borderRect->StretchToParent();
    // 8 units larger in total, so a 4 unit edge shows on each side of the 120 unit tile.
    borderRect->sizeDelta = {8, 8};
    auto* frame = border->AddComponent<kn::UiImage>();
    frame->color = {1.0f, 0.85f, 0.3f, 0.9f};
    frame->raycastTarget = false;
    border->SetActive(false);
    // The border behind the tile: its edge shows around it.
    border->SetAsFirstSibling();

    kn::GameObject* label = scene.CreateObject("label", o);
    label->AddComponent<kn::RectTransform>()->StretchToParent();
    auto* text = label->AddComponent<kn::UiText>();
    text->text = name;
    text->fontName = "quicksand";
    text->fontSize = 20.0f;
    text->horizontalAlignment = kn::HorizontalAlign::Center;
    text->verticalAlignment = kn::VerticalAlign::Middle;
    text->raycastTarget = false;

    o->AddComponent<TransitionButton>()->border = border;
    o->SetActive(false);  // the panel shows the ones its catalogue lists
    return o;
}

}  // namespace

void BuildTransitionButtons(kn::Scene& scene, kn::GameObject* assetBundleRoot) {
    kn::GameObject* copy = scene.CreateObject(TransitionPanelNames::kTransitionUI, assetBundleRoot);
    copy->SetActive(false);
    // Added by hand ahead of the clips, so it exists even when the folder holds none.
    Tile(scene, copy, "none");
    for (const auto& clip : kn::AnimationClipSet::LoadFolder(TransitionFolder())->clips) Tile(scene, copy, clip->name);
}

}  // namespace kinora
