#pragma once
// The filter panel. Its buttons come from no package: when the panel starts it makes one copy
// of the button template per registered filter, in the filter manager's registration order,
// one a frame (SetUI). The first opening while a catalogue is held orders them by the
// catalogue's filter list, once; later themes keep that order. Single instance.
// Main thread only.
#include <optional>
#include <string>

#include "engine/routine/RoutineSlot.h"
#include "engine/scene/RuntimeState.h"
#include "system/effects/FilterManager.h"
#include "system/effects/SelectionUI.h"

namespace kinora {

class FilterSelectionUI : public kn::ComponentBase<FilterSelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "FilterSelectionUI"; }

    static inline kn::Ref<FilterSelectionUI> instance;

    kn::Ref<kn::GameObject> filterButton;  // the template: an object carrying a FilterButtonClick
    kn::Ref<kn::GameObject> rootUI;        // receives the made buttons

    void EnableUI() override;
    // The base look-up by lower-cased key, except while the buttons are still being made and
    // the key's button is not there yet (a theme applied in the panel's first frames): then the
    // key's filter shows at once through the manager, and the look-up itself (highlight,
    // fallback for unknown keys) runs when the last button is made.
    void ApplyEffect(const std::string& effect) override;

    bool IsMakingButtons() const { return setUI_.IsRunning(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    kn::Routine SetUI();

    kn::RuntimeState<const FilterManager::MaterialRegister*> filterUIDictionary;
    kn::RuntimeState<std::optional<std::string>> pendingKey_;
    kn::RoutineSlot setUI_;
};

}  // namespace kinora
