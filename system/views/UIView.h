#pragma once
// A view: a full-screen UI layer shown and hidden as a whole, with the camera that renders it
// and the group settings (opacity, touch blocking, interactivity) of its controls. Concrete
// views derive from kn::ComponentBase<TheView, UIView> and override the virtual operations.
//
//   Show            layer on, camera on, opacity 1, EnableUI
//   FadeEffectShow  layer on, camera on, opacity 0, a 0.3 s fade to 1 (its start is taken at its
//                   first advance: a Show right after it leaves the view opaque at once), EnableUI
//   FadeEffectHide  layer off, camera off, opacity 1, a 0.3 s fade to 0, DisbaleUI
//   Hide            layer off, camera off, opacity 0, DisbaleUI; never touches the view stack
//   DisbaleUI       touches pass through, controls not interactive
//   EnableUI        the view blocks touches, controls interactive
// Missing parts (a view without its own camera) are skipped.
#include "engine/scene/Component.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace kinora {

class UIView : public kn::Component {
public:
    kn::Ref<kn::Canvas> canvas;
    kn::Ref<kn::Camera> canvasCamera;
    kn::Ref<kn::CanvasGroup> canvasGroup;

    virtual void Show();
    virtual void FadeEffectShow();
    virtual void FadeEffectHide();
    virtual void Hide();
    virtual void DisbaleUI();
    virtual void EnableUI();

    // Shown: the layer is on.
    bool IsShown() const;

protected:
    void Awake() override { Init(); }
    // The initialisation operation: every view stores its single instance here.
    virtual void Init() {}
    void OnCloned(const kn::CloneMap& map) override;

private:
    void SetLayer(bool on);
};

}  // namespace kinora
