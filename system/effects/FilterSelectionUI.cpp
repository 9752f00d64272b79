/*
 * Fills the filter panel from the manager's register with a routine that Start launches, and
 * applies filters by name. A request that comes too early for its button goes straight to the
 * manager and is kept in pendingKey_, which the routine replays at its end.
 */
#include "system/effects/FilterSelectionUI.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "system/effects/EffectKeys.h"
#include "system/effects/FilterButtonClick.h"
#include "system/host/PluginInterface.h"

namespace kinora {

void FilterSelectionUI::Awake() { instance = this; }

void FilterSelectionUI::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void FilterSelectionUI::Start() {
    HideUI();
    setUI_.Start(*this, SetUI());
}

void FilterSelectionUI::EnableUI() {
    PluginInterface* host = PluginInterface::instance.get();
    if (host && host->themeConfig && !isInit) InitializeUI(host->themeConfig->mediaEffect);
    SelectionUI::EnableUI();
}

void FilterSelectionUI::ApplyEffect(const std::string& effect) {
    const std::string key = PanelKey(effect);
    // The base look-up is used once the routine is over, or earlier if this key's button already
    // exists.
    if (!setUI_.IsRunning() || FindLiveChild(rootUI.get(), key)) {
        SelectionUI::ApplyEffect(effect);
        return;
    }
    // A later early request overwrites this one, so only the newest is replayed.
    pendingKey_ = effect;
    FilterManager* manager = FilterManager::instance.get();
    if (const std::optional<FilterEffect> filter = ParseFilterEffect(key); filter && manager)
        manager->OnFilterChange(*filter);
}

kn::Routine FilterSelectionUI::SetUI() {
    FilterManager* manager = FilterManager::instance.get();
    if (!manager) {
        kn::Log::Error("ABC FilterSelectionUI: no filter manager; the filter panel stays empty");
        co_return;
    }
    filterUIDictionary = &manager->GetFilterDictionary();
    // Walk by index: the register is the manager's, and stays put while the buttons are made.
    const size_t count = filterUIDictionary.value()->size();
    for (size_t i = 0; i < count; ++i) {
        // Checked on every pass because each one resumes a frame later, and the stored pointer
        // leads into the manager's own register.
        if (!FilterManager::instance) co_return;  // the manager and its register went away
        const FilterEffect filter = (*filterUIDictionary.value())[i].first;
        kn::GameObject* root = rootUI.get();
        kn::GameObject* source = filterButton.get();
        if (!root || !source) {
            kn::Log::Error("ABC FilterSelectionUI: the button template or its container is gone; " +
                           std::to_string(i) + " filter buttons made");
            co_return;
        }
        kn::GameObject* copy = gameObject()->scene()->Instantiate(*source, root);
        if (!copy) co_return;  // logged by the copy
        if (FilterButtonClick* button = copy->GetComponent<FilterButtonClick>()) button->Init(filter);
        copy->SetActive(true);
        copy->SetName(std::string(FilterEffectName(filter)));
        co_await kn::NextFrame{};
    }
    co_await kn::NextFrame{};
    if (pendingKey_.value()) {
        const std::string key = *pendingKey_.value();
        pendingKey_.value().reset();
        // Calls the base version directly: the routine is still running here, so this class's
        // override could store the key again instead of looking it up.
        SelectionUI::ApplyEffect(key);
    }
}

}  // namespace kinora
