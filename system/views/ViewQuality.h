#pragma once
// The quality choice before a save: three marks, the capture size of the choice (high, 1080 x
// 1920, whenever it opens) and the text of a choice sent to the host. A popup view.
#include "system/views/UIView.h"

namespace kinora {

class ViewQuality : public kn::ComponentBase<ViewQuality, UIView> {
public:
    std::string TypeName() const override { return "ViewQuality"; }
    static inline kn::Ref<ViewQuality> instance;

    kn::Ref<kn::GameObject> lowborder, midborder, highborder, saveButton;

    void Show() override;
    void HideAllBorder();
    void SetLow();
    void SetMid();
    void SetHigh();
    void OnNoButton();
    void SaveVideo();  // the confirm button

protected:
    void Init() override;
    void OnCloned(const kn::CloneMap& map) override;

private:
    void Choose(const kn::Ref<kn::GameObject>& mark, int width, int height, const char* text);
};

}  // namespace kinora
