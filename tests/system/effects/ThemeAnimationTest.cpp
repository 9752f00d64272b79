/*
 * Checks how a theme is applied: which keys InitTheme and ResetThemeData hand to the selection
 * panels, in which order, and what transition list is left behind. The fixture wires six recording
 * panels into the controller, and they append to one shared log, so a test can compare the whole
 * sequence as a single vector. A test prepares the plugin's response, and for a local theme also
 * the LOCAL flag and the presets, before it calls InitTheme, then reads the log and
 * transitionData.
 */
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "system/effects/SelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/ImageList.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/slideshow/TransitionManager.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

// A panel that records the keys applied through it, and what the categories read then.
class RecordingPanel : public kn::ComponentBase<RecordingPanel, SelectionUI> {
public:
    std::string TypeName() const override { return "RecordingPanel"; }
    // Borrowed pointer to the fixture's log_. It is dereferenced without a check, so Panel sets it
    // before an effect can be applied.
    std::vector<std::string>* log = nullptr;
    // An entry reads name:effect@particle category/equalizer category, with "-" standing in for a
    // category that has no stored text. Both are read during the call, so
    // "frame:first-f@love/neon" means the categories were already stored when the frame panel ran.
    void ApplyEffect(const std::string& effect) override {
        log->push_back(gameObject()->name() + ":" + effect + "@" +
                       GamePlayerPrefs::GetString(ConstantStrings::PARTICLE_CAT, "-") + "/" +
                       GamePlayerPrefs::GetString(ConstantStrings::EQUALIZER_CAT, "-"));
    }
};

class ThemeStart : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        transitions_ = scene_->CreateObject("TransitionManager")->AddComponent<TransitionManager>();
        theme_ = scene_->CreateObject("ThemeAnimationController")->AddComponent<ThemeAnimationController>();
        theme_->frameSelectionUI = Panel("frame");
        theme_->overlaySelectionUI = Panel("overlay");
        theme_->filterSelectionUI = Panel("filter");
        theme_->equlizerSelectionUI = Panel("equalizer");
        theme_->particleSelectionUI = Panel("particle");
        theme_->transitionSelectionUI = Panel("transition");
    }
    // The object name becomes the log prefix, so the names given in SetUp must match those in the
    // expected strings.
    RecordingPanel* Panel(const char* name) {
        auto* p = scene_->CreateObject(name)->AddComponent<RecordingPanel>();
        p->log = &log_;
        return p;
    }
    // The images are default-constructed because these tests depend only on how many there are.
    // Masking and videoTheme are left untouched, so a test can set them before or after this call.
    void Downloaded(int images) {
        PluginResponse& d = plugin_->pluginResponse;
        d.frame = "Gold";
        d.overlay = "dust";
        d.filter = "vintage";
        d.equalizer = Equalizer{"bars", "general"};
        d.particle = Particle{"hearts", "love"};
        d.transition = "slide";
        d.imageList = std::vector<ImageList>(static_cast<size_t>(images));
    }
    // The tag tells presets apart in the log: "first" gives the frame key "first-f". The filter
    // and both categories are the same for any tag.
    static ThemeConfigData Preset(const std::string& tag) {
        ThemeConfigData p;
        p.categoryParticle = "love";
        p.categoryEqualizer = "neon";
        p.particleSFX = tag + "-p";
        p.equalizerSFX = tag + "-e";
        p.frame = tag + "-f";
        p.overlay = tag + "-o";
        p.filter = "negative";
        p.transitions = tag + "-t";
        return p;
    }
    std::vector<std::string> log_;
    TransitionManager* transitions_ = nullptr;
    ThemeAnimationController* theme_ = nullptr;
};

TEST_F(ThemeStart, ADownloadedThemeAppliesItsKeysInOrderAndATransitionPerImage) {
    Downloaded(4);
    theme_->InitTheme();
    EXPECT_EQ(log_, (std::vector<std::string>{"frame:Gold@-/-", "overlay:dust@-/-", "filter:vintage@-/-",
                                              "equalizer:bars@-/-", "particle:hearts@-/-", "transition:slide@-/-"}));
    ASSERT_TRUE(transitions_->transitionData);
    EXPECT_EQ(*transitions_->transitionData, std::vector<std::string>(4, "slide"));
}

TEST_F(ThemeStart, MaskingListsReplaceTheTransitionList) {
    Downloaded(5);
    // Three masks against five images: the list is taken over as it is, not stretched to the image
    // count, and the panel receives its first entry.
    plugin_->pluginResponse.masking = std::vector<std::string>{"heart", "circle", "star"};
    theme_->InitTheme();
    EXPECT_EQ(log_.back(), "transition:heart@-/-");
    EXPECT_EQ(*transitions_->transitionData, (std::vector<std::string>{"heart", "circle", "star"}));

    // An empty masking list counts as none.
    log_.clear();
    plugin_->pluginResponse.masking = std::vector<std::string>{};
    theme_->InitTheme();
    EXPECT_EQ(log_.back(), "transition:slide@-/-");
    EXPECT_EQ(*transitions_->transitionData, std::vector<std::string>(5, "slide"));
}

TEST_F(ThemeStart, AVideoThemeAppliesNoTransitionAndKeepsTheList) {
    Downloaded(3);
    plugin_->pluginResponse.videoTheme = true;
    // A marker value, so that a rewritten list would show.
    transitions_->transitionData = std::vector<std::string>{"kept"};
    theme_->InitTheme();
    EXPECT_EQ(log_.back(), "transition:none@-/-");
    // Six entries mean the transition panel is still called, with "none", rather than skipped.
    EXPECT_EQ(log_.size(), 6u);
    EXPECT_EQ(*transitions_->transitionData, std::vector<std::string>{"kept"});
}

TEST_F(ThemeStart, AbsentKeysReachThePanelsAsEmpty) {
    // One image is enough to get through InitTheme, which throws when there is no image list and
    // no masking list.
    plugin_->pluginResponse.imageList = std::vector<ImageList>(1);
    theme_->InitTheme();
    EXPECT_EQ(log_, (std::vector<std::string>{"frame:@-/-", "overlay:@-/-", "filter:@-/-", "equalizer:@-/-",
                                              "particle:@-/-", "transition:@-/-"}));
}

TEST_F(ThemeStart, ADescriptionWithoutImagesFailsAfterApplyingTheTransition) {
    Downloaded(2);
    plugin_->pluginResponse.imageList.reset();
    EXPECT_THROW(theme_->InitTheme(), std::runtime_error);
    // The panel has already run when the exception leaves InitTheme; it is the one-entry-per-image
    // list that needs the missing count.
    EXPECT_EQ(log_.back(), "transition:slide@-/-");
    // With a masking list nothing is counted.
    plugin_->pluginResponse.masking = std::vector<std::string>{"heart"};
    EXPECT_NO_THROW(theme_->InitTheme());
}

TEST_F(ThemeStart, ALocalThemeStoresThePresetsCategoriesFirstThenAppliesIt) {
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    Downloaded(3);
    // With two presets the draw can only yield index 0, so the expected keys are certain without
    // seeding.
    theme_->themeConfigData = {Preset("first"), Preset("last")};
    theme_->InitTheme();
    // The very first entry already carries love/neon, which proves the order of storing and
    // applying. The preset's keys also win over the downloaded ones, such as "Gold".
    EXPECT_EQ(log_, (std::vector<std::string>{"frame:first-f@love/neon", "overlay:first-o@love/neon",
                                              "filter:negative@love/neon", "equalizer:first-e@love/neon",
                                              "particle:first-p@love/neon", "transition:first-t@love/neon"}));
    // The key comes from the preset, but the length of 3 still comes from the downloaded image
    // list.
    EXPECT_EQ(*transitions_->transitionData, std::vector<std::string>(3, "first-t"));

    log_.clear();
    plugin_->pluginResponse.videoTheme = true;
    transitions_->transitionData = std::vector<std::string>{"kept"};
    theme_->InitTheme();
    // Unlike a downloaded video theme, a local one passes its own transition to the panel instead
    // of "none"; only the list stays as it was.
    EXPECT_EQ(log_.back(), "transition:first-t@love/neon");
    EXPECT_EQ(*transitions_->transitionData, std::vector<std::string>{"kept"});
}

TEST_F(ThemeStart, ThePresetDrawNeverPicksTheLastPreset) {
    // For n presets the draw covers 0 to n-2, so 5 presets give 0 to 3. A single preset is the
    // exception: its index 0 is both first and last.
    struct Case {
        int presets;
        std::set<int> drawn;
    } cases[] = {{1, {0}}, {2, {0}}, {3, {0, 1}}, {5, {0, 1, 2, 3}}};
    theme_->SeedPresetDraw(7);
    for (const Case& c : cases) {
        std::set<int> drawn;
        // The set must match exactly, so there have to be enough draws for each allowed index to
        // turn up; the fixed seed makes the outcome repeatable.
        for (int i = 0; i < 400; ++i) drawn.insert(theme_->DrawPresetIndex(c.presets));
        EXPECT_EQ(drawn, c.drawn) << c.presets << " presets";
    }
}

TEST_F(ThemeStart, ALocalThemeWithoutPresetsFails) {
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    Downloaded(1);
    EXPECT_THROW(theme_->InitTheme(), std::runtime_error);
    // The failure comes before the first panel is touched, so no half-applied theme remains.
    EXPECT_TRUE(log_.empty());
}

TEST_F(ThemeStart, ResetAppliesNoneThroughAllSixPanels) {
    theme_->ResetThemeData();
    EXPECT_EQ(log_, (std::vector<std::string>{"frame:none@-/-", "overlay:none@-/-", "filter:none@-/-",
                                              "equalizer:none@-/-", "particle:none@-/-", "transition:none@-/-"}));
}

TEST_F(ThemeStart, WithoutATransitionPanelTheKeyGoesToTheTransitionManager) {
    // A null panel is a supported setup: both applying and resetting then set the key on the
    // manager directly.
    theme_->transitionSelectionUI = nullptr;
    Downloaded(2);
    theme_->InitTheme();
    EXPECT_EQ(transitions_->GetTransition(), "slide");
    theme_->ResetThemeData();
    EXPECT_EQ(transitions_->GetTransition(), "none");
}

TEST_F(ThemeStart, ItsOwnAnimationPlayerIsSwitchedOnWhenItStarts) {
    kn::GameObject* o = scene_->CreateObject("AnimatedTheme");
    auto* player = o->AddComponent<kn::AnimationPlayer>();
    // Disabled beforehand so the switch is visible. Adding the controller alone does not enable
    // the player; that happens during the engine step.
    player->SetEnabled(false);
    o->AddComponent<ThemeAnimationController>();
    EXPECT_FALSE(player->enabled());
    engine_.Step();
    EXPECT_TRUE(player->enabled());
}

}  // namespace
}  // namespace kinora
