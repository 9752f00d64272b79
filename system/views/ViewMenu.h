#pragma once
// A menu view: pushed when shown. No operation of the system opens it.
#include "system/views/UIView.h"

namespace kinora {

class ViewMenu : public kn::ComponentBase<ViewMenu, UIView> {
public:
    std::string TypeName() const override { return "ViewMenu"; }
    static inline kn::Ref<ViewMenu> instance;
    void Show() override;

protected:
    void Init() override { instance = this; }
};

}  // namespace kinora
