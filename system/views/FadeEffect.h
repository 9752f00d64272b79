#pragma once
// A fade-in on activation: the object's opacity group starts at 0, goes to 1 over 1 s each time
// the object becomes active, and is back at 0 at once when it becomes inactive.
#include <string>

#include "engine/scene/Component.h"

namespace kinora {

class FadeEffect : public kn::ComponentBase<FadeEffect> {
public:
    std::string TypeName() const override { return "FadeEffect"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kinora
