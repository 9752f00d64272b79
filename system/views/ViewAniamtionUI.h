#pragma once
// The editing screen's controller. Single instance, reached through `instance`.
//
// Still to come with the editing screen: its views, buttons and handlers, the audio start, the
// save flow and OnUIMergeComplete. What is here is the current text set, which the host's
// image-selection result fills and image loading (ThemeImageChange::LoadImage) reads.
#include "engine/scene/Component.h"
#include "system/host/TextData.h"

namespace kinora {

class ViewAniamtionUI : public kn::ComponentBase<ViewAniamtionUI> {
public:
    std::string TypeName() const override { return "ViewAniamtionUI"; }

    static inline kn::Ref<ViewAniamtionUI> instance;  // set when the object is created

    TextData textData;  // the current text set; replaced by every theme load

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
