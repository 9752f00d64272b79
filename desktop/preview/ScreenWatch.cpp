/*
 * Samples the active scene and several UI singletons into a sorted map of short texts, and reports
 * which entries differ from the previous sample. Look() builds a new map on each call and keeps
 * nothing; Changes() is the stateful half and holds the previous map in last_. A singleton that
 * does not exist adds no entry, so the set of keys can differ from one call to the next.
 */
#include "desktop/preview/ScreenWatch.h"

#include "desktop/runtime/ScreenProbe.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora::desktop {
namespace {

// Panel needs a static `instance` and a `selectionUIObject`. No instance means no entry, while an
// instance without its object still reads "closed".
template <class Panel>
void LookAtPanel(std::map<std::string, std::string>& seen, const char* name) {
    Panel* panel = Panel::instance.get();
    if (!panel) return;
    kn::GameObject* shown = panel->selectionUIObject.get();
    seen[std::string("panel: ") + name] = shown && shown->activeInHierarchy() ? "open" : "closed";
}

}  // namespace

std::map<std::string, std::string> ScreenWatch::Look(kn::Engine& engine, ScreenProbe& probe) {
    std::map<std::string, std::string> seen;
    kn::Scene* scene = engine.activeScene();
    seen["scene:"] = scene ? scene->name() : "none";
    // Loading is tested first, so a theme that has its ID but is still loading reads "loading".
    if (PluginInterface* plugin = PluginInterface::instance.get())
        seen["theme:"] = plugin->IsLoading()           ? "loading"
                         : plugin->themeID.empty() ? "none"
                                                   : "loaded " + plugin->themeID;
    std::string error;
    // A failed query leaves the key out and its reason is dropped; a stack that exists but holds
    // nothing reads "(empty)" instead.
    if (std::optional<std::vector<std::string>> stack = probe.ViewStack(error)) {
        std::string names;
        for (const std::string& name : *stack) names += (names.empty() ? "" : " > ") + name;
        seen["views:"] = names.empty() ? "(empty)" : names;
    }
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) {
        seen["editing screen:"] = screen->IsShown() ? "shown" : "hidden";
        seen["transition editing:"] = screen->isTransitionEditView ? "on" : "off";
    }
    LookAtPanel<ParticleSelectionUI>(seen, "ParticleSelectionUI");
    LookAtPanel<FilterSelectionUI>(seen, "FilterSelectionUI");
    LookAtPanel<TransitionSelectionUI>(seen, "TransitionSelectionUI");
    LookAtPanel<EqulizerSelectionUI>(seen, "EqulizerSelectionUI");
    LookAtPanel<FrameSelectionUI>(seen, "FrameSelectionUI");
    LookAtPanel<OverlaySelectionUI>(seen, "OverlaySelectionUI");
    if (SlideMenu* menu = SlideMenu::instance.get())
        seen["slide menu:"] = menu->slideMenuState == SideMenuState::Open ? "open" : "closed";
    if (LoaderManager* loader = LoaderManager::instance.get()) {
        kn::GameObject* overlay = loader->loaderUI.get();
        if (overlay && overlay->activeInHierarchy()) {
            std::string text = "shown";
            // The heading and the percentage are independent additions: either may be absent and
            // the entry still says "shown".
            if (kn::UiText* heading = loader->headerText.get(); heading && !heading->text.empty())
                text += " \"" + heading->text + "\"";
            kn::GameObject* percentPart = loader->loaderPercantageUI.get();
            kn::UiText* percent = loader->loadingPercentageText.get();
            if (percentPart && percentPart->activeInHierarchy() && percent) text += " " + percent->text;
            seen["overlay:"] = text;
        } else {
            seen["overlay:"] = "hidden";
        }
    }
    return seen;
}

// The first call finds last_ empty and so returns a line for every entry. Lines come out in key
// order, because std::map is sorted. An entry that has gone produces no line.
std::vector<std::string> ScreenWatch::Changes(kn::Engine& engine, ScreenProbe& probe) {
    std::map<std::string, std::string> now = Look(engine, probe);
    std::vector<std::string> lines;
    for (const auto& [key, value] : now) {
        auto before = last_.find(key);
        if (before == last_.end() || before->second != value) lines.push_back(key + " " + value);
    }
    // The whole map is replaced, not merged, so an entry that disappears and later returns is
    // reported again even with its old value.
    last_ = std::move(now);
    return lines;
}

}  // namespace kinora::desktop
