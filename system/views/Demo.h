#pragma once
// A text-fitting demo: done() puts the input field's text into the text and, one frame later
// (when the text has been laid out), makes the rectangle 500 units wider than the text's
// rectangle, keeping its height.
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"

namespace kinora {

class Demo : public kn::ComponentBase<Demo> {
public:
    std::string TypeName() const override { return "Demo"; }

    kn::Ref<kn::RectTransform> rect;
    kn::Ref<kn::UiText> text;
    kn::Ref<kn::InputField> inputField;

    void done();

protected:
    void Awake() override { RegisterControlHandler("done", [this] { done(); }); }
    void OnCloned(const kn::CloneMap& map) override {
        rect = map.Remap(rect);
        text = map.Remap(text);
        inputField = map.Remap(inputField);
    }

private:
    kn::Routine Resize();
};

}  // namespace kinora
