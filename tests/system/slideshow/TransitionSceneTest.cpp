// The transition panel in the real theme scene: its buttons are made from the clips, and a
// theme start applies its transition through it (blank is "none", names are keys).
#include "system/packages/ThemeAnimationController.h"
#include "system/scenes/Scenes.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionManager.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

// Loads the real theme scene in release mode and follows a transition name from the plugin's data
// to the manager. One test puts a PluginResponse in place, runs InitTheme and compares the
// manager's current transition, its per-image list and the highlighted button. The other sets a
// catalogue, opens the panel, waits for its buttons and taps one. The objects are reached through
// their static instances, which the tests use only after SetUp has loaded the scene and stepped
// one frame.
class TransitionScene : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = test::kEffectsBridge;
        RegisterScenes(engine_, settings);
        scene_ = engine_.LoadScene(kThemeSceneName);
        ASSERT_NE(scene_, nullptr);
        engine_.Step();
    }
};

TEST_F(TransitionScene, TheThemeStartAppliesItsTransitionThroughThePanel) {
    ThemeAnimationController* theme = ThemeAnimationController::instance.get();
    TransitionSelectionUI* panel = TransitionSelectionUI::instance.get();
    TransitionManager* manager = TransitionManager::instance.get();
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(theme->transitionSelectionUI.get(), panel);
    EXPECT_FALSE(panel->selectionUIObject->activeSelf()) << "closed until the editing screen opens it";

    struct Case {
        std::optional<std::string> transition;
        std::optional<std::vector<std::string>> masking;
        std::string current;
        std::vector<std::string> list;
    };
    // Without masking, the one transition is repeated for each of the two images in its given
    // spelling, while the current name is lower-cased, or "none" for a blank. With masking, that
    // list wins: "fade" is ignored and the first entry, "card", becomes current.
    for (const Case& k : {Case{"Heart", std::nullopt, "heart", {"Heart", "Heart"}},
                          Case{"", std::nullopt, "none", {"", ""}},
                          Case{"fade", std::vector<std::string>{"card", "strips"}, "card", {"card", "strips"}}}) {
        PluginResponse d;
        d.transition = k.transition;
        d.masking = k.masking;
        d.imageList = std::vector<ImageList>(2);
        // InitTheme takes no arguments, so the response has to be in place before the call.
        PluginInterface::instance->pluginResponse = d;
        theme->InitTheme();
        EXPECT_EQ(manager->currentTransition, k.current) << k.transition.value_or("-");
        ASSERT_TRUE(manager->transitionData.value());
        EXPECT_EQ(*manager->transitionData.value(), k.list);
        BaseButton* selected = manager->HighlightedButton();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->gameObject()->name(), k.current);
    }
    // The last case left "card" current, so "none" here can only come from the reset.
    theme->ResetThemeData();
    EXPECT_EQ(manager->currentTransition, "none");
}

TEST_F(TransitionScene, OpeningThePanelWithACatalogueShowsItsTransitionsInItsOrder) {
    TransitionSelectionUI* panel = TransitionSelectionUI::instance.get();
    ThemeConfig catalogue;
    catalogue.imageTransitions = std::vector<Datum2>{{"none"}, {"pageturn"}, {"heart"}, {"fade"}};
    PluginInterface::instance->themeConfig = catalogue;
    panel->EnableUI();
    // The names are read only once isInit is set and no build is running; a look in between could
    // find a partly filled strip.
    engine_.RunUntil([&] { return panel->isInit && !panel->IsBuilding(); }, 400);  // one button a frame
    EXPECT_TRUE(panel->isInit);
    EXPECT_EQ(ActiveNames(panel->buttonFinder.get()), (std::vector<std::string>{"none", "pageturn", "heart", "fade"}));
    // A tap through the button's own handler, as the strip's pointer would.
    kn::GameObject* heart = panel->buttonFinder->FindChild("heart");
    ASSERT_NE(heart, nullptr);
    // The handler is found by its string name, so this also covers the binding, which a direct
    // call of OnButtonClick would miss.
    heart->GetComponent<TransitionButton>()->FindControlHandler("OnButtonClick")->operator()();
    EXPECT_EQ(TransitionManager::instance->currentTransition, "heart");
    EXPECT_EQ(TransitionManager::instance->selectedTransition, "heart");
}

}  // namespace
}  // namespace kinora
