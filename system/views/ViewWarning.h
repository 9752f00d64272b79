#pragma once
// "Reload the theme?": a popup (pushed, fade started, then shown at full opacity at once). Its
// reload button loads the current theme description again as if the host had sent it.
#include "system/views/UIView.h"

namespace kinora {

class ViewWarning : public kn::ComponentBase<ViewWarning, UIView> {
public:
    std::string TypeName() const override { return "ViewWarning"; }
    static inline kn::Ref<ViewWarning> instance;

    void Show() override;
    void OnNoButton();
    void ReloadTheme();

protected:
    void Init() override;
};

}  // namespace kinora
