#pragma once
// One category slider of a category panel (particles, equalizers): a strip whose `content`
// holds the category's buttons. Its build activates and orders the buttons its catalogue entry
// lists, one step a frame, then hides the slider until its category is opened.
//
// A slider holds one build at a time: a second build of the same slider (two catalogue
// categories that both fall back to "general") stops the first where it is and orders by its
// own list.
#include <optional>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/host/ThemeConfig.h"

namespace kinora {

class ContentProvider : public kn::ComponentBase<ContentProvider> {
public:
    std::string TypeName() const override { return "ContentProvider"; }

    kn::Ref<kn::GameObject> content;  // the slider's button container

    // Shows the slider and starts its build with `data`.
    virtual void InitializeUI(const std::optional<std::vector<Datum2>>& data);

    bool IsBuilding() const { return build_.IsRunning(); }

protected:
    void OnCloned(const kn::CloneMap& map) override { content = map.Remap(content); }

private:
    kn::Routine InitSelectionUI(std::optional<std::vector<Datum2>> data);
    kn::RoutineSlot build_;
};

}  // namespace kinora
