/*
 * Switches a view's canvas and camera together and keeps its canvas group's opacity and input
 * settings in step. The show and hide operations use SetLayer for the first pair and EnableUI or
 * DisbaleUI for the input settings; as those two are virtual, overriding one in a derived view
 * also changes the operations that call it.
 */
#include "system/views/UIView.h"

#include "engine/tween/Tweens.h"

namespace kinora {

namespace {
constexpr double kFadeSeconds = 0.3;
}

void UIView::SetLayer(bool on) {
    if (kn::Canvas* c = canvas.get()) c->SetEnabled(on);
    if (kn::Camera* cam = canvasCamera.get()) cam->SetEnabled(on);
}

// A view without a canvas counts as not shown, even if its camera is on.
bool UIView::IsShown() const {
    const kn::Canvas* c = canvas.get();
    return c && c->enabled();
}

void UIView::Show() {
    SetLayer(true);
    if (kn::CanvasGroup* g = canvasGroup.get()) g->alpha = 1.0f;
    EnableUI();
}

void UIView::FadeEffectShow() {
    SetLayer(true);
    if (kn::CanvasGroup* g = canvasGroup.get()) {
        g->alpha = 0.0f;
        kn::Tweens::Fade(*g, 1.0f, kFadeSeconds);
    }
    EnableUI();
}

void UIView::FadeEffectHide() {
    SetLayer(false);
    if (kn::CanvasGroup* g = canvasGroup.get()) {
        g->alpha = 1.0f;
        kn::Tweens::Fade(*g, 0.0f, kFadeSeconds);
    }
    DisbaleUI();
}

void UIView::Hide() {
    SetLayer(false);
    if (kn::CanvasGroup* g = canvasGroup.get()) g->alpha = 0.0f;
    DisbaleUI();
}

void UIView::DisbaleUI() {
    if (kn::CanvasGroup* g = canvasGroup.get()) {
        g->blocksRaycasts = false;
        g->interactable = false;
    }
}

void UIView::EnableUI() {
    if (kn::CanvasGroup* g = canvasGroup.get()) {
        g->blocksRaycasts = true;
        g->interactable = true;
    }
}

// A derived view that overrides this must call this version too, or these references stay
// unmapped.
void UIView::OnCloned(const kn::CloneMap& map) {
    canvas = map.Remap(canvas);
    canvasCamera = map.Remap(canvasCamera);
    canvasGroup = map.Remap(canvasGroup);
}

}  // namespace kinora
