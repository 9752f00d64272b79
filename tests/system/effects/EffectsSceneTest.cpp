/*
 * Loads the theme scene by name from the registered scenes and checks that its parts are joined
 * up: the theme controller holds the same panels that the panel classes publish as instances, and
 * the effect managers draw under a camera canvas. Other tests then act on the scene, tapping
 * category buttons with pointer input and starting a theme from a plugin response. For a frame,
 * control runs from the response through ThemeAnimationController to the button in the panel's
 * copy, and ends in the visible child of the frame manager.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "system/effects/CategoriesButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameButton.h"
#include "system/effects/FrameManager.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlayManager.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/host/ImageList.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/scenes/Scenes.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

// The real theme scene, as the scene builder makes it.
class EffectsScene : public test::EffectsFixture {
protected:
    // The base class has already built a small scene with its own PluginInterface. Scene and
    // plugin are therefore both fetched again after loading, or the tests would work on objects
    // that do not belong to the theme scene.
    void SetUp() override {
        EffectsFixture::SetUp();
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        // The same bridge name as in the base class, so calls from the loaded scene reach the
        // recorder it created.
        settings.pluginClassName = test::kEffectsBridge;
        RegisterScenes(engine_, settings);
        scene_ = engine_.LoadScene(kThemeSceneName);
        ASSERT_NE(scene_, nullptr);
        // One step lets the loaded components start up before a test reads their instances.
        engine_.Step();
        plugin_ = PluginInterface::instance.get();
        ASSERT_NE(plugin_, nullptr);
    }
};

TEST_F(EffectsScene, EveryManagerAndPanelIsInPlaceAndWiredToTheThemeStart) {
    ThemeAnimationController* theme = ThemeAnimationController::instance.get();
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(FrameSelectionUI::instance.get(), nullptr);
    EXPECT_EQ(theme->frameSelectionUI.get(), FrameSelectionUI::instance.get());
    EXPECT_EQ(theme->overlaySelectionUI.get(), OverlaySelectionUI::instance.get());
    EXPECT_EQ(theme->equlizerSelectionUI.get(), EqulizerSelectionUI::instance.get());
    EXPECT_EQ(theme->particleSelectionUI.get(), ParticleSelectionUI::instance.get());
    EXPECT_EQ(theme->filterSelectionUI.get(), FilterSelectionUI::instance.get());
    // Two null pointers would compare equal in the line above, so the panel's presence is checked
    // separately.
    EXPECT_NE(theme->filterSelectionUI.get(), nullptr);
    EXPECT_GE(theme->themeConfigData.size(), 4u);
    for (BaseManager* m : std::vector<BaseManager*>{FrameManager::instance.get(), OverlayManager::instance.get(),
                                                    ParticleSFXManager::instance.get(), EqualizerManager::instance.get()}) {
        ASSERT_NE(m, nullptr);
        // Effects draw into the camera image: the recording shows them.
        kn::Canvas* layer = m->gameObject()->GetComponentInParent<kn::Canvas>();
        ASSERT_NE(layer, nullptr) << m->TypeName();
        EXPECT_EQ(layer->renderMode, kn::CanvasMode::Camera) << m->TypeName();
    }
    // Flat panels start closed; the particle category bar shows.
    EXPECT_FALSE(FrameSelectionUI::instance->selectionUIObject->activeSelf());
    EXPECT_TRUE(CategoriesSelectionUI::instance->categoriSlider->activeSelf());
    // Being active in the hierarchy also requires each parent to be active, which activeSelf would
    // not show.
    EXPECT_TRUE(theme->defaultParticleSfX->activeInHierarchy());
    EXPECT_TRUE(theme->defaultEqulizerSfX->activeInHierarchy());
}

TEST_F(EffectsScene, ATapOnACategoryOpensItsSlider) {
    kn::PointerInput input(engine_);
    // The lambda returns nothing because ASSERT_NE needs a void function. A failed assertion
    // leaves only the lambda, and the test goes on after it.
    auto tap = [&](const char* name) {
        kn::GameObject* button = CategoriesSelectionUI::instance->categoriSlider->GetComponentInChildren<kn::RectTransform>()
                                     ->gameObject()->FindChild("Strip/Buttons/" + std::string(name));
        ASSERT_NE(button, nullptr) << name;
        // Each tap starts from the left end, so it does not depend on where an earlier tap left
        // the strip.
        CategoriesSelectionUI::instance->categoriScrollView->SetHorizontalNormalizedPosition(0.0f);
        // Bring the button into the strip's view first, as a user would scroll to it.
        auto* strip = CategoriesSelectionUI::instance->categoriScrollView.get();
        const float x = button->GetComponent<kn::RectTransform>()->localPosition().x;
        // The part of the content that does not fit in the view; scroll positions are fractions of
        // it. With a width of 400 and a button at x = 400 the position is (400 - 200) / 400 = 0.5,
        // and an x below 200 is clamped to 0. If the content fits, nothing is scrolled and the
        // division is avoided.
        const float width = strip->ContentRect().width - strip->ViewRect().width;
        if (width > 0) strip->SetHorizontalNormalizedPosition(std::min(1.0f, std::max(0.0f, (x - 200.0f) / width)));
        // The position is read after scrolling, because the button has moved with the strip.
        input.Tap(button->GetComponent<kn::RectTransform>()->WorldPosition());
    };
    kn::GameObject* love = CategoriesSelectionUI::instance->love.get();
    ASSERT_NE(love, nullptr);
    EXPECT_FALSE(love->activeSelf());
    tap("Love");
    EXPECT_TRUE(love->activeSelf());
    tap("Recent");  // no slider: highlights itself, opens nothing, closes nothing
    EXPECT_TRUE(love->activeSelf());
    EXPECT_EQ(CategoriesSelectionUI::instance->HighlightedButton()->gameObject()->name(), "Recent");
}

TEST_F(EffectsScene, TheThemeStartShowsTheThemesFrameFromThePackagesCopy) {
    // What a frame package stage leaves: the frames under the manager, the buttons in the UI
    // copy under the copies' root.
    kn::GameObject* frames = FrameManager::instance->gameObject();
    Children(frames, {"none", "goldframe", "polaroid"});
    kn::GameObject* copy = scene_->CreateObject("FrameUI", FrameSelectionUI::instance->assetBundleRoot.get());
    for (const char* name : {"none", "goldframe", "polaroid"}) Button<FrameButton>(copy, name);

    // Written in mixed case while the objects are in lower case: the name has to match regardless
    // of case.
    plugin_->pluginResponse.frame = "GoldFrame";
    plugin_->pluginResponse.imageList = std::vector<ImageList>(2);
    // InitTheme works from the plugin response, so the frame name is set before this call.
    ThemeAnimationController::instance->InitTheme();
    EXPECT_EQ(ActiveNames(frames), std::vector<std::string>{"goldframe"});
    EXPECT_TRUE(copy->FindChild("goldframe")->GetComponent<FrameButton>()->BorderShown() ||
                copy->FindChild("goldframe")->GetComponent<FrameButton>()->border->activeSelf());

    // The first opening with a catalogue moves the copy's buttons into the strip; the reset
    // then shows "none".
    ThemeConfig catalogue;
    // An empty frame list is enough of a catalogue for the panel to take over the copy's buttons.
    catalogue.frames = std::vector<Datum2>{};
    plugin_->themeConfig = catalogue;
    FrameSelectionUI::instance->EnableUI();
    // The buttons are looked for only after several frames, not directly after EnableUI.
    engine_.RunFrames(5);
    EXPECT_EQ(copy->childCount(), 0);
    // The buttons are no longer under the copy at this point, so the reset has to select "none"
    // without finding it there.
    ThemeAnimationController::instance->ResetThemeData();
    EXPECT_EQ(ActiveNames(frames), std::vector<std::string>{"none"});
}

}  // namespace
}  // namespace kinora
