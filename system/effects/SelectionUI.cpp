#include "system/effects/SelectionUI.h"

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "system/effects/BaseButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/ContentProvider.h"
#include "system/effects/EffectKeys.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {
namespace {

void ScrollToStart(kn::ScrollRect* strip) {
    if (strip) strip->SetHorizontalNormalizedPosition(0.0f);
}

}  // namespace

void SelectionUI::EnableUI() {
    if (kn::GameObject* panel = selectionUIObject.get()) panel->SetActive(true);
    if (SlideMenu* menu = SlideMenu::instance.get(); menu && menu->slideMenuState == SideMenuState::Closed) menu->Show();
    if (CategoriesSelectionUI* bar = CategoriesSelectionUI::instance.get()) {
        bar->HideCategoiresSlider();
        bar->HideAllSlider();
    }
}

void SelectionUI::HideUI() {
    ScrollToStart(selectionUIScrollView.get());
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->HighLightGUIButtons(screen->particleGUI.get());
    if (kn::GameObject* panel = selectionUIObject.get()) panel->SetActive(false);
    if (CategoriesSelectionUI* bar = CategoriesSelectionUI::instance.get()) bar->ShowCategoriSlider();
}

void SelectionUI::DisableUI() {
    ScrollToStart(selectionUIScrollView.get());
    if (kn::GameObject* panel = selectionUIObject.get()) panel->SetActive(false);
}

kn::GameObject* SelectionUI::UiCopy() const {
    return FindLiveChild(assetBundleRoot.get(), assetBundleObjectID);
}

bool SelectionUI::ApplyButton(kn::GameObject* object) {
    BaseButton* button = object ? object->GetComponent<BaseButton>() : nullptr;
    if (!button) return false;
    button->ApplyEffect();
    button->ShowBorder();
    return true;
}

void SelectionUI::ApplyEffect(const std::string& effect) {
    const std::string key = PanelKey(effect);
    isFound = false;
    if (kn::GameObject* match = FindLiveChild(buttonFinder.get(), key)) {
        isFound = true;
        currentButton = match->GetComponent<BaseButton>();
        ApplyButton(match);
        return;
    }
    // No button of that name: the first one stands in. While the panel has not moved its
    // buttons out of the UI copy yet, the theme's own button is still there: apply it as well.
    kn::GameObject* first = buttonFinder ? buttonFinder->GetChild(0) : nullptr;
    bool applied = ApplyButton(first);
    // The call stands left of || so that it runs even when the first button was applied; the other
    // way round, short-circuiting would skip the theme's button.
    applied = ApplyButton(FindLiveChild(UiCopy(), key)) || applied;
    if (!applied)
        kn::Log::Debug("ABC " + TypeName() + ": no button to apply for '" + key + "'");
}

void SelectionUI::InitializeUI(const std::optional<std::vector<Datum2>>& data) {
    if (!data) return;
    StartBuild(InitSelectionUI(data));
}

// A second build would take children out of the same copy while the first waits between frames, so
// the slot is checked first. False tells the caller that its routine was dropped.
bool SelectionUI::StartBuild(kn::Routine routine) {
    if (buildRoutine_.IsRunning()) {
        kn::Log::Debug(TypeName() + ": a build is running; this one is not started");
        return false;
    }
    buildRoutine_.Start(*this, std::move(routine));
    return true;
}

kn::RectTransform* SelectionUI::GetButtonRect() {
    BaseButton* button = currentButton.get();
    return button ? button->gameObject()->GetComponent<kn::RectTransform>() : nullptr;
}

void SelectionUI::ShowLoader(bool shown) {
    if (kn::GameObject* loader = loaderUI.get()) loader->SetActive(shown);
}

// The data is taken by value because the routine goes on in later frames, when the caller's object
// may be gone. Old buttons go out and new ones come in before positions are given, since maxCount
// counts the container after the moves.
kn::Routine SelectionUI::InitSelectionUI(std::optional<std::vector<Datum2>> data) {
    isInit = false;
    ShowLoader(true);
    // Buttons of an earlier package go first; new ones of the same name replace them below.
    for (const std::string& name : oldkeys)
        if (kn::GameObject* old = FindLiveChild(buttonFinder.get(), name)) engine()->Destroy(old);

    if (kn::GameObject* copy = UiCopy()) {
        // The count is fixed first because each move takes a child out of the copy. Child 0 is
        // read each time: with A, B, C, moving A makes B child 0, whereas reading index i would
        // take A, then C, and miss B.
        const int n = copy->childCount();
        kn::Ref<kn::GameObject> copyRef = copy;
        for (int i = 0; i < n; ++i) {
            // The copy or the container may go away while this runs (a reload): stop moving.
            kn::GameObject* from = copyRef.get();
            kn::GameObject* to = buttonFinder.get();
            if (!from || !to || from->childCount() == 0) break;
            kn::GameObject* button = from->GetChild(0);
            oldkeys.push_back(button->name());
            // Looked up before the move, because afterwards the name would match the new button as
            // well.
            if (kn::GameObject* same = FindLiveChild(to, button->name())) engine()->Destroy(same);
            button->SetParent(to, true);
            co_await kn::NextFrame{};
        }
    }

    if (!data) {
        ShowLoader(false);
        isInit = true;
        co_return;
    }

    const int maxCount = buttonFinder ? buttonFinder->childCount() : 0;
    for (size_t i = 0; i < data->size(); ++i) {
        const std::optional<std::string>& key = (*data)[i].key;
        if (!key || key->empty()) continue;
        kn::GameObject* button = FindLiveChild(buttonFinder.get(), LowerKey(*key));
        if (!button) continue;
        button->SetActive(true);
        // The position is the index in the data, not a count of buttons found: if entry 1 of three
        // has no button, the others get positions 0 and 2.
        if (BaseButton* b = button->GetComponent<BaseButton>()) b->SetPosition(static_cast<int>(i), maxCount);
        co_await kn::NextFrame{};
    }
    ShowLoader(false);
    isInit = true;
}

kn::GameObject* SelectionUI::SliderFor(const std::string& category) const {
    if (kn::GameObject* slider = FindLiveChild(buttonFinder.get(), category)) return slider;
    return FindLiveChild(buttonFinder.get(), "general");
}

namespace {

// Null passes through each step (slider, provider, content), so callers can nest a look-up inside
// and test only the result.
kn::GameObject* ContentOf(kn::GameObject* slider) {
    ContentProvider* provider = slider ? slider->GetComponent<ContentProvider>() : nullptr;
    return provider ? provider->content.get() : nullptr;
}

}  // namespace

// The stored category picks the slider whose content is searched; without a match its first button
// stands in and isFound stays false. currentButton is not touched, so GetButtonRect does not
// follow effects applied here.
void SelectionUI::CategoryApplyEffect(const std::string& effect, const CategoryVariant& variant) {
    const std::string key = PanelKey(effect);
    isFound = false;
    const std::string category = LowerKey(GamePlayerPrefs::GetString(variant.preferenceKey, "general"));
    bool applied = false;
    if (kn::GameObject* buttons = ContentOf(SliderFor(category))) {
        if (kn::GameObject* match = FindLiveChild(buttons, key)) {
            isFound = true;
            applied = ApplyButton(match);
        } else {
            applied = ApplyButton(buttons->GetChild(0));
        }
    }
    // While the panel is not filled, the theme's button may still sit in the UI copy's group.
    if (variant.lookInCopy && !isInit)
        if (kn::GameObject* group = FindLiveChild(UiCopy(), category))
            applied = ApplyButton(FindLiveChild(group, key)) || applied;
    if (!applied)
        kn::Log::Debug("ABC " + TypeName() + ": no button to apply for '" + key + "' in category '" + category + "'");
}

kn::Routine SelectionUI::InitCategorySelectionUI(std::optional<std::vector<ParticleModel>> categories,
                                                 CategoryVariant variant, kn::WaitForSeconds endDelay) {
    isInit = false;
    ShowLoader(true);
    // oldkeys does not record the slider a button went to, so each name is looked for in the
    // content of every slider.
    for (const std::string& name : oldkeys) {
        kn::GameObject* sliders = buttonFinder.get();
        for (int s = 0; sliders && s < sliders->childCount(); ++s)
            if (kn::GameObject* old = FindLiveChild(ContentOf(sliders->GetChild(s)), name)) engine()->Destroy(old);
    }

    kn::Ref<kn::GameObject> copy = UiCopy();
    for (int g = 0; copy && g < copy->childCount(); ++g) {
        kn::Ref<kn::GameObject> group = copy->GetChild(g);
        // The slider must carry the group's own name; the general one does not stand in here as it
        // does in SliderFor.
        kn::GameObject* content = ContentOf(FindLiveChild(buttonFinder.get(), group->name()));
        if (!content) continue;  // a group without a slider of its name stays in the copy
        kn::Ref<kn::GameObject> target = content;
        const int n = group->childCount();
        for (int i = 0; i < n; ++i) {
            // A reload may take the copy or the slider away while this waits.
            if (!group || !target || group->childCount() == 0) break;
            kn::GameObject* button = group->GetChild(0);
            oldkeys.push_back(button->name());
            button->SetParent(target.get(), true);
            if (variant.waitAfterEachMove) co_await kn::NextFrame{};
        }
    }

    if (!categories) {
        isInit = true;
        ShowLoader(false);
        co_return;
    }

    for (const ParticleModel& category : *categories) {
        if (!category.tagName || category.tagName->empty()) continue;
        // Held as a Ref because the slider may disappear during the frame waited below, hence the
        // second test before its provider is used. Categories without a slider of their own share
        // the general one.
        kn::Ref<kn::GameObject> slider = SliderFor(LowerKey(*category.tagName));
        if (!slider) {
            kn::Log::Error("ABC " + TypeName() + ": no slider for category '" + *category.tagName + "' nor a general one");
            continue;
        }
        slider->SetActive(true);
        co_await kn::NextFrame{};
        if (ContentProvider* provider = slider ? slider->GetComponent<ContentProvider>() : nullptr)
            provider->InitializeUI(category.data);
        co_await kn::WaitForSeconds{variant.sliderWait};
    }

    // The endings differ in when isInit turns true: at once here, so CategoryApplyEffect stops
    // looking in the copy while the loader stays up for endDelay; otherwise a frame later, just
    // before the loader is hidden.
    if (variant.equalizerEnd) {
        isInit = true;
        co_await endDelay;
        ShowLoader(false);
    } else {
        co_await kn::NextFrame{};
        isInit = true;
        ShowLoader(false);
    }
}

}  // namespace kinora
