#pragma once
// Base of the selection panels: a horizontally scrolling strip of effect buttons of one kind.
// The buttons arrive in the kind's UI copy (a hidden object named `assetBundleObjectID` under
// `assetBundleRoot`, made from the effect package); the first opening after a (re)load moves
// them into `buttonFinder` and then activates and orders the ones the catalogue lists (the item
// build routine, one step a frame). Applying a key through the panel finds the button named by
// the lower-cased key and lets it apply itself, which is how a theme's start and reset select
// effects.
//
// A build routine runs at most once at a time: asking for another while one runs is ignored
// (the running one fills the panel from the same copy; the next opening after it sees `isInit`).
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/host/ThemeConfig.h"

namespace kn {
class RectTransform;
class ScrollRect;
}  // namespace kn

namespace kinora {

class BaseButton;

// How the two category panels (particles, equalizers) differ. They keep one slider per category
// in `buttonFinder`, each a ContentProvider with its own button container.
struct CategoryVariant {
    std::string_view preferenceKey;  // where the theme's category is stored
    bool lookInCopy;                 // also apply the button still in the UI copy while not filled
    bool waitAfterEachMove;          // moving the copy's buttons: one a frame, or all at once
    double sliderWait;               // seconds between starting two sliders' builds
    bool equalizerEnd;               // filled at once, loader hidden after `endDelay`
};

class SelectionUI : public kn::Component {
public:
    std::string TypeName() const override { return "SelectionUI"; }

    kn::Ref<kn::GameObject> selectionUIObject;       // the visible panel
    kn::Ref<kn::ScrollRect> selectionUIScrollView;   // the strip; back to its start on closing
    kn::Ref<kn::GameObject> buttonFinder;            // direct children: the buttons (or sliders)

protected:
    bool isFound = false;  // the last ApplyEffect found a button of the requested name

public:
    std::string assetBundleObjectID;       // name of the kind's UI copy under assetBundleRoot
    kn::Ref<kn::GameObject> assetBundleRoot;
    bool isInit = false;                   // filled for the current package
    kn::Ref<kn::GameObject> loaderUI;      // busy indicator while the panel fills

private:
    kn::Ref<BaseButton> currentButton;     // applied last by name through the base ApplyEffect

public:
    std::vector<std::string> oldkeys;      // every button moved in so far, in moving order; only grows

    // Shows the panel; opens the slide menu when it is closed; hides the particle category bar
    // and every particle slider when the bar exists.
    virtual void EnableUI();
    // Scrolls the strip to its start, highlights the editing screen's particle tool, hides the
    // panel and shows the particle category bar when it exists.
    virtual void HideUI();
    // Scrolls the strip to its start and hides the panel; nothing else.
    virtual void DisableUI();
    // The flat look-up (see the source).
    virtual void ApplyEffect(const std::string& effect);
    // Starts the item build routine when `data` is present (and no build runs).
    virtual void InitializeUI(const std::optional<std::vector<Datum2>>& data);
    // The layout rectangle of the button applied last by name, or null.
    virtual kn::RectTransform* GetButtonRect();

    bool IsBuilding() const { return buildRoutine_.IsRunning(); }
    BaseButton* CurrentButton() const { return currentButton.get(); }
    bool LastApplyFound() const { return isFound; }

protected:
    // Moves the UI copy's buttons in and orders the listed ones (item build routine).
    kn::Routine InitSelectionUI(std::optional<std::vector<Datum2>> data);
    // Starts `routine` as this panel's build unless one runs; false when ignored.
    bool StartBuild(kn::Routine routine);
    // The UI copy of this kind under assetBundleRoot, or null.
    kn::GameObject* UiCopy() const;
    // ApplyEffect() then ShowBorder() on the button of `object`; false when it carries none.
    static bool ApplyButton(kn::GameObject* object);
    void ShowLoader(bool shown);

    // The category look-up (see the source).
    void CategoryApplyEffect(const std::string& effect, const CategoryVariant& variant);
    // The category build routine.
    kn::Routine InitCategorySelectionUI(std::optional<std::vector<ParticleModel>> categories,
                                        CategoryVariant variant, kn::WaitForSeconds endDelay);
    // The slider named `category`, or the "general" one; null when neither exists.
    kn::GameObject* SliderFor(const std::string& category) const;

private:
    kn::RoutineSlot buildRoutine_;
};

}  // namespace kinora
