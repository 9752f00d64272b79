#pragma once
// "Leave the theme?": pushed when shown; its no button pops and hides it, its home button
// also leaves the theme (PluginInterface's BackToMainView).
#include "system/views/UIView.h"

namespace kinora {

class ViewExit : public kn::ComponentBase<ViewExit, UIView> {
public:
    std::string TypeName() const override { return "ViewExit"; }
    static inline kn::Ref<ViewExit> instance;

    void Show() override;
    void OnNoButton();
    void OnHomeButton();

protected:
    void Init() override;
};

}  // namespace kinora
