/*
 * Drives the effect selection panels through filling, ordering, look-up and closing, with one
 * fixture each for frames, particles and equalizers. A build moves buttons out of a UI copy under
 * assetBundleRoot into the panel's container or category sliders, then places and activates those
 * that the catalogue lists, and sets isInit when it is done. ApplyEffect finds a button by key,
 * and through it the matching manager shows the effect. Until isInit is set, the copy is searched
 * as well. Builds spread over frames, so the tests step the engine and check the state in between.
 */
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/ContentProvider.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/FrameButton.h"
#include "system/effects/FrameManager.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/ParticleSFXButton.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

// A null entry becomes an absent key and "" stays an empty one, so tests can pass both. The null
// test has to come first, because a std::string must not be constructed from a null pointer.
std::vector<Datum2> List(std::initializer_list<const char*> keys) {
    std::vector<Datum2> out;
    for (const char* k : keys) out.push_back(Datum2{k ? std::optional<std::string>(k) : std::nullopt});
    return out;
}

// The frame panel with its manager, an empty container and a UI copy under the copies' root.
class FramePanel : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        frames_ = scene_->CreateObject("FrameManager")->AddComponent<FrameManager>();
        // "lace" and the others exist as effects whether or not a button for them is in the panel:
        // a test decides that through Copy.
        Children(frames_->gameObject(), {"none", "gold", "wood", "neon", "lace"});
        root_ = scene_->CreateObject("assetBundleRoot");
        kn::GameObject* panelObject = scene_->CreateObject("FrameSelectionUI");
        visible_ = scene_->CreateObject("panel", panelObject);
        container_ = scene_->CreateObject("buttons", visible_);
        loader_ = scene_->CreateObject("loader", panelObject);
        loader_->SetActive(false);
        panel_ = panelObject->AddComponent<FrameSelectionUI>();
        panel_->selectionUIObject = visible_;
        panel_->buttonFinder = container_;
        panel_->assetBundleRoot = root_;
        // The build looks under the root for a copy of this name, so it has to agree with the name
        // used in Copy.
        panel_->assetBundleObjectID = "FrameUI";
        panel_->loaderUI = loader_;
    }
    // A UI copy named "FrameUI" holding frame buttons of these names (inactive until listed).
    kn::GameObject* Copy(std::initializer_list<const char*> names) {
        kn::GameObject* copy = scene_->CreateObject("FrameUI", root_);
        // Starting inactive is what lets ActiveNames tell listed buttons from those that were
        // merely moved in.
        for (const char* n : names) Button<FrameButton>(copy, n)->gameObject()->SetActive(false);
        return copy;
    }
    void Catalogue(std::vector<Datum2> frames) {
        // Replaces the whole configuration, so the other catalogues are left at their defaults.
        ThemeConfig config;
        config.frames = std::move(frames);
        plugin_->themeConfig = config;
    }
    // Returns 0 for a panel that is already filled. The limit keeps a build that never ends from
    // hanging the test, but it raises no failure itself, so the caller's own checks have to notice
    // an unfilled panel.
    int StepsUntilFilled(int limit = 100) {
        int frames = 0;
        while (!panel_->isInit && frames < limit) {
            engine_.Step();
            ++frames;
        }
        return frames;
    }

    FrameManager* frames_ = nullptr;
    FrameSelectionUI* panel_ = nullptr;
    kn::GameObject *root_ = nullptr, *visible_ = nullptr, *container_ = nullptr, *loader_ = nullptr;
};

TEST_F(FramePanel, TheFirstOpeningMovesTheCopysButtonsOneAFrameThenOrdersTheListed) {
    kn::GameObject* copy = Copy({"none", "gold", "wood", "neon"});
    // Listed in another order than the copy and with "GOLD" in capitals, since keys match button
    // names without regard to case.
    Catalogue(List({"wood", "", "GOLD", "missing", "none"}));
    panel_->EnableUI();
    EXPECT_TRUE(visible_->activeSelf());
    EXPECT_TRUE(loader_->activeSelf());
    EXPECT_FALSE(panel_->isInit);
    EXPECT_EQ(Names(container_), std::vector<std::string>{"none"});  // the first move is at once
    engine_.Step();
    EXPECT_EQ(Names(container_), (std::vector<std::string>{"none", "gold"}));
    // Four buttons need the opening call and three steps: one, two, then four after these two,
    // which leaves the copy empty.
    engine_.Step();
    engine_.Step();
    EXPECT_EQ(copy->childCount(), 0);
    StepsUntilFilled();
    EXPECT_FALSE(loader_->activeSelf());
    // wood to 0; the empty key keeps its place in the list, so GOLD goes to 2 (where it is by
    // then); "missing" has no button; none to 4, past the last sibling: last.
    EXPECT_EQ(Names(container_), (std::vector<std::string>{"wood", "gold", "neon", "none"}));
    // "neon" was moved in with the rest but is not in the catalogue, so it stays inactive.
    EXPECT_EQ(ActiveNames(container_), (std::vector<std::string>{"wood", "gold", "none"}));
    // The keys are recorded in the order of moving, not in the final order. A later reload uses
    // them to find the buttons it has to replace.
    EXPECT_EQ(panel_->oldkeys, (std::vector<std::string>{"none", "gold", "wood", "neon"}));
}

TEST_F(FramePanel, AFilledPanelDoesNotRebuildAndABuildIsNotStartedTwice) {
    Copy({"none", "gold"});
    Catalogue(List({"gold"}));
    panel_->EnableUI();
    panel_->EnableUI();  // opened again while it fills: ignored
    StepsUntilFilled();
    EXPECT_EQ(Names(container_), (std::vector<std::string>{"gold", "none"}));
    // One key for each of the two buttons: the second opening did not record them again.
    EXPECT_EQ(panel_->oldkeys.size(), 2u);
    Copy({"lace"});  // would be moved in by a rebuild
    panel_->EnableUI();
    // Gives a wrongly started rebuild the frames it would need to move "lace" in.
    engine_.RunFrames(3);
    EXPECT_EQ(Names(container_), (std::vector<std::string>{"gold", "none"}));
}

TEST_F(FramePanel, AReloadReplacesTheOldButtonsByTheirKeys) {
    kn::GameObject* first = Copy({"none", "gold", "wood"});
    Catalogue(List({}));
    panel_->EnableUI();
    StepsUntilFilled();
    // The buttons have already moved to the container, so this removes just the emptied copy. The
    // old buttons are left for the rebuild to clear.
    engine_.Destroy(first);
    Copy({"none", "lace"});
    panel_->isInit = false;  // what the loading sequence does when it reloads the frame package
    panel_->EnableUI();
    StepsUntilFilled();
    engine_.Step();
    // "none" is in both copies, and exactly one is left: the old buttons go by key without taking
    // the new button of the same name with them.
    EXPECT_EQ(Names(container_), (std::vector<std::string>{"none", "lace"}));
    // The list grows with each build and is not cleared, so a key can occur twice in it.
    EXPECT_EQ(panel_->oldkeys, (std::vector<std::string>{"none", "gold", "wood", "none", "lace"}));
}

TEST_F(FramePanel, FlatLookUpsByKey) {
    struct Case {
        const char* key;
        std::vector<std::string> bordered;
        const char* shown;
        bool found;
    } cases[] = {
        {"", {"none"}, "none", true},  // empty means "none"
        {"  \t", {"none"}, "none", true},
        {"WOOD", {"wood"}, "wood", true},
        {"rain", {"gold"}, "gold", false},  // the container's first button stands in
    };
    Copy({"gold", "none", "wood"});
    Catalogue(List({}));
    panel_->EnableUI();
    StepsUntilFilled();
    for (const Case& c : cases) {
        panel_->ApplyEffect(c.key);
        std::vector<std::string> bordered;
        for (int i = 0; i < container_->childCount(); ++i) {
            auto* b = container_->GetChild(i)->GetComponent<FrameButton>();
            // A border counts whether the button reports it or its object is active, so a border
            // shown either way on a wrong button fails the case.
            if (b->BorderShown() || b->border->activeSelf()) bordered.push_back(container_->GetChild(i)->name());
            // Borders and the shown effect are both cleared after each case, or they would be
            // counted in the next one.
            b->HideBorder();
        }
        EXPECT_EQ(bordered, c.bordered) << c.key;
        EXPECT_EQ(ActiveNames(frames_->gameObject()), std::vector<std::string>{c.shown}) << c.key;
        EXPECT_EQ(panel_->LastApplyFound(), c.found) << c.key;
        frames_->DeSelectPreviousEffect();
    }
}

TEST_F(FramePanel, BeforeFillingTheThemesButtonInTheCopyIsAppliedToo) {
    kn::GameObject* copy = Copy({"none", "wood"});
    Button<FrameButton>(container_, "gold");  // a button the panel already holds
    // EnableUI has not run, so isInit is still false and both places are searched: the container
    // holds only "gold", the copy has "wood" as child 1.
    panel_->ApplyEffect("Wood");
    // The first button stood in, then the copy's own button took over from it through the
    // manager: its frame and border replace the stand-in's.
    EXPECT_FALSE(container_->GetChild(0)->GetComponent<FrameButton>()->border->activeSelf());
    EXPECT_TRUE(copy->GetChild(1)->GetComponent<FrameButton>()->border->activeSelf());
    EXPECT_EQ(frames_->HighlightedButton(), copy->GetChild(1)->GetComponent<FrameButton>());
    EXPECT_EQ(ActiveNames(frames_->gameObject()), std::vector<std::string>{"wood"});
    EXPECT_FALSE(panel_->LastApplyFound());
    EXPECT_EQ(panel_->CurrentButton(), nullptr);
}

TEST_F(FramePanel, AnEmptyPanelAppliesNothingAndKeepsGoing) {
    // Neither a match nor a first button to stand in, so no tap reaches the manager.
    panel_->ApplyEffect("gold");
    EXPECT_TRUE(ActiveNames(frames_->gameObject()).empty());
    Catalogue(List({"gold"}));
    panel_->EnableUI();  // no UI copy at all: the build ends with nothing to order
    StepsUntilFilled();
    // The panel counts as filled even though nothing was moved. A copy that arrives later is not
    // picked up until isInit is set back to false, as a reload does.
    EXPECT_TRUE(panel_->isInit);
    EXPECT_EQ(container_->childCount(), 0);
}

TEST_F(FramePanel, ClosingScrollsBackHighlightsTheParticleToolAndShowsTheCategoryBar) {
    auto* screen = scene_->CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
    auto* particleIcon = scene_->CreateObject("particleGUI")->AddComponent<kn::UiImage>();
    auto* frameIcon = scene_->CreateObject("framesGUI")->AddComponent<kn::UiImage>();
    screen->particleGUI = particleIcon;
    // The highlight has to start on another icon, or the check that closing moves it to the
    // particle tool would prove nothing.
    screen->HighLightGUIButtons(frameIcon);
    kn::GameObject* barStrip = scene_->CreateObject("categoriSlider");
    kn::GameObject* general = scene_->CreateObject("general");
    CategoriesSelectionUI settings;
    settings.categoriSlider = barStrip;
    settings.general = general;
    scene_->CreateObject("CategoriesSelectionUI")->AddComponent<CategoriesSelectionUI>(settings);

    // A strip 300 units wide over a 500-unit row, scrolled to its end.
    kn::GameObject* layerObject = scene_->CreateObject("layer");
    layerObject->AddComponent<kn::Canvas>();
    layerObject->AddComponent<kn::RectTransform>();
    kn::GameObject* view = scene_->CreateObject("view", layerObject);
    view->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {300, 100});
    auto* scroll = view->AddComponent<kn::ScrollRect>();
    kn::GameObject* row = scene_->CreateObject("row", view);
    auto* rowRect = row->AddComponent<kn::RectTransform>();
    rowRect->SetFixed({0, 0.5f}, {500, 100});
    // The pivot on the left edge makes the row scroll from its left end. It is 200 units wider
    // than the view (500 - 300), so position 1 shows its last 300 units and position 0 its first.
    rowRect->pivot = {0, 0.5f};
    scroll->content = rowRect;
    scroll->SetHorizontalNormalizedPosition(1.0f);
    panel_->selectionUIScrollView = scroll;

    panel_->EnableUI();
    EXPECT_FALSE(barStrip->activeSelf());
    EXPECT_FALSE(general->activeSelf());
    // HideUI is the full close: it hides the panel, scrolls back, brings the category bar back and
    // hands the highlight to the particle icon.
    panel_->HideUI();
    EXPECT_FALSE(visible_->activeSelf());
    EXPECT_TRUE(barStrip->activeSelf());
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-5f);
    EXPECT_EQ(screen->previousedHighlightedGUI.get(), particleIcon);
    EXPECT_EQ(particleIcon->color, screen->pinkGUI);
    // The icon that loses the highlight goes back to white, so two tools are not marked at once.
    EXPECT_EQ(frameIcon->color, kn::Color::White());

    // Scrolled to the end again, because the 0 that HideUI left behind would otherwise satisfy the
    // last check by itself.
    scroll->SetHorizontalNormalizedPosition(1.0f);
    panel_->EnableUI();
    panel_->DisableUI();  // nothing else: the bar stays hidden
    EXPECT_FALSE(barStrip->activeSelf());
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-5f);
}

// No copy or catalogue is set up, and no step is run before the checks: the menu opens within the
// call to EnableUI, whatever becomes of the build.
TEST_F(FramePanel, OpeningAPanelOpensTheClosedSlideMenu) {
    auto* menu = scene_->CreateObject("SlideMenu")->AddComponent<SlideMenu>();
    menu->slideMenuState = SideMenuState::Closed;
    panel_->EnableUI();
    EXPECT_EQ(menu->slideMenuState, SideMenuState::Open);
    panel_->EnableUI();  // already open: stays so
    EXPECT_EQ(menu->slideMenuState, SideMenuState::Open);
}

// The particle panel: sliders "general" and "love" (ContentProvider each), the bar, and the
// particle manager.
class ParticlePanel : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        particles_ = scene_->CreateObject("ParticleSFXManager")->AddComponent<ParticleSFXManager>();
        Children(particles_->gameObject(), {"none", "hearts", "roses", "snow", "stars"});
        root_ = scene_->CreateObject("assetBundleRoot");
        kn::GameObject* panelObject = scene_->CreateObject("ParticleSelectionUI");
        sliders_ = scene_->CreateObject("sliders", panelObject);
        for (const char* name : {"general", "love"}) {
            // The slider's name is its category: look-ups and builds pick a slider by comparing
            // the lower-cased category with it.
            kn::GameObject* slider = scene_->CreateObject(name, sliders_);
            auto* provider = slider->AddComponent<ContentProvider>();
            // Buttons live in this inner object and not directly under the slider, so the slider
            // can be hidden as a whole without touching which buttons are active.
            provider->content = scene_->CreateObject("content", slider);
            slider->SetActive(false);
        }
        panel_ = panelObject->AddComponent<ParticleSelectionUI>();
        panel_->buttonFinder = sliders_;
        panel_->assetBundleRoot = root_;
        panel_->assetBundleObjectID = "ParticleUI";
    }
    // The name has to be one of the two sliders made in SetUp, since the result of the search is
    // used unchecked.
    kn::GameObject* Content(const char* slider) { return sliders_->FindChild(slider)->GetComponent<ContentProvider>()->content.get(); }
    // Works for a slider's content and for a group in a UI copy, as both are plain parents of
    // buttons.
    void Fill(kn::GameObject* content, std::initializer_list<const char*> names) {
        for (const char* n : names) Button<ParticleSFXButton>(content, n);
    }
    ParticleSFXManager* particles_ = nullptr;
    ParticleSelectionUI* panel_ = nullptr;
    kn::GameObject *root_ = nullptr, *sliders_ = nullptr;
};

TEST_F(ParticlePanel, CategoryLookUpsFallBackToTheGeneralSlider) {
    Fill(Content("general"), {"none", "snow", "stars"});
    Fill(Content("love"), {"hearts", "roses"});
    struct Case {
        const char* category;  // stored under "particlecat"; null: not stored
        const char* key;
        const char* shown;
        bool found;
    } cases[] = {
        {nullptr, "Snow", "snow", true},
        {"Love", "roses", "roses", true},      // the category is lower-cased too
        {"love", "snow", "hearts", false},     // not in that slider: its first button
        {"Birthday", "stars", "stars", true},  // no such slider: "general"
        {"love", " ", "hearts", false},        // blank means "none", which love lacks
    };
    for (const Case& c : cases) {
        // A stored category outlasts its case, so the case that needs none stored has to stay
        // first in the table.
        if (c.category) GamePlayerPrefs::SetString(ConstantStrings::PARTICLE_CAT, c.category);
        panel_->ApplyEffect(c.key);
        EXPECT_EQ(ActiveNames(particles_->gameObject()), std::vector<std::string>{c.shown}) << c.key;
        // A missing slider and a missing key are reported differently: "Birthday" falls back to
        // "general" and still finds "stars", while "snow" in "love" shows "hearts" and reports
        // false.
        EXPECT_EQ(panel_->LastApplyFound(), c.found) << c.key;
        particles_->DeSelectPreviousEffect();
    }
}

TEST_F(ParticlePanel, TheCategoryBuildMovesGroupsIntoTheirSlidersAndOrdersEach) {
    kn::GameObject* copy = scene_->CreateObject("ParticleUI", root_);
    kn::GameObject* general = scene_->CreateObject("general", copy);
    Fill(general, {"none", "snow", "stars"});
    kn::GameObject* love = scene_->CreateObject("love", copy);
    Fill(love, {"hearts", "roses"});
    kn::GameObject* strange = scene_->CreateObject("strange", copy);  // no slider of that name
    Fill(strange, {"odd"});
    // Made inactive so that the active ones after the build are those the catalogue listed.
    // "strange" is left out because its button is never moved.
    for (kn::GameObject* g : {general, love})
        for (int i = 0; i < g->childCount(); ++i) g->GetChild(i)->SetActive(false);

    // Positions are counted with the empty key included: "stars" goes to 0, giving stars, none,
    // snow, and "snow" then goes to 2, where it already is.
    ParticleModel first{List({"stars", "", "snow"}), "General"};
    ParticleModel unnamed{List({"hearts"}), ""};  // skipped
    // Category names match without regard to case. "roses" goes to 0 and pushes "hearts", which is
    // not listed, behind it.
    ParticleModel second{List({"roses"}), "LOVE"};
    panel_->InitalizeCategoryData(std::vector<ParticleModel>{first, unnamed, second});
    // The particle variant moves every button within the frame it starts in.
    EXPECT_EQ(Names(Content("general")), (std::vector<std::string>{"none", "snow", "stars"}));
    EXPECT_EQ(Names(Content("love")), (std::vector<std::string>{"hearts", "roses"}));
    EXPECT_EQ(Names(strange), std::vector<std::string>{"odd"});
    // Keys are recorded group by group in moving order. "odd" is not among them, because its group
    // has no slider and stays in the copy.
    EXPECT_EQ(panel_->oldkeys, (std::vector<std::string>{"none", "snow", "stars", "hearts", "roses"}));
    // A slider is active while its build runs, which is why the later checks can read an inactive
    // one as finished.
    EXPECT_TRUE(sliders_->FindChild("general")->activeSelf());

    // Moving was immediate, but placing takes several frames for each key, so the order is checked
    // only after the build has had ample time.
    engine_.RunFor(3.0);
    EXPECT_TRUE(panel_->isInit);
    EXPECT_EQ(Names(Content("general")), (std::vector<std::string>{"stars", "none", "snow"}));
    EXPECT_EQ(ActiveNames(Content("general")), (std::vector<std::string>{"stars", "snow"}));
    EXPECT_EQ(Names(Content("love")), (std::vector<std::string>{"roses", "hearts"}));
    // Each slider hides itself when its build ends, until its category is opened.
    EXPECT_FALSE(sliders_->FindChild("general")->activeSelf());
    EXPECT_FALSE(sliders_->FindChild("love")->activeSelf());
    // Filled: a second call does nothing.
    panel_->InitalizeCategoryData(std::vector<ParticleModel>{first});
    // A new build would have activated the slider again, so its staying hidden shows that none was
    // started.
    EXPECT_FALSE(sliders_->FindChild("general")->activeSelf());
}

TEST_F(ParticlePanel, TheSliderBuildStepsFrameByFrame) {
    kn::GameObject* content = Content("general");
    Fill(content, {"a", "b", "c"});
    auto* provider = sliders_->FindChild("general")->GetComponent<ContentProvider>();
    // The absent key still uses up position 1, so "b" is placed at 2, where it already stands once
    // "c" has gone to the front.
    provider->InitializeUI(List({"c", nullptr, "b"}));
    EXPECT_TRUE(provider->gameObject()->activeSelf());
    // c: a frame, placed, two frames; the absent key: a frame; b: a frame, placed, two frames;
    // one more frame, and the slider hides: eight frames in all.
    engine_.Step();
    EXPECT_EQ(Names(content), (std::vector<std::string>{"c", "a", "b"}));
    // Starts at 1 for the step already run above. The bound in the loop ends the test with a wrong
    // count instead of a hang if the slider does not hide.
    int frames = 1;
    while (provider->gameObject()->activeSelf() && frames < 50) {
        engine_.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(Names(content), (std::vector<std::string>{"c", "a", "b"}));
}

// The equalizer panel: one "general" slider, the equalizer manager and a UI copy.
class EqualizerPanel : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        equalizers_ = scene_->CreateObject("EqualizerManager")->AddComponent<EqualizerManager>();
        Children(equalizers_->gameObject(), {"none", "bars", "wave"});
        root_ = scene_->CreateObject("assetBundleRoot");
        kn::GameObject* panelObject = scene_->CreateObject("EqulizerSelectionUI");
        sliders_ = scene_->CreateObject("sliders", panelObject);
        kn::GameObject* slider = scene_->CreateObject("general", sliders_);
        content_ = scene_->CreateObject("content", slider);
        slider->AddComponent<ContentProvider>()->content = content_;
        loader_ = scene_->CreateObject("loader", panelObject);
        // The loader is left active here, unlike in the frame fixture, so a test has to step once
        // before it can tell that the loader was opened by EnableUI.
        panel_ = panelObject->AddComponent<EqulizerSelectionUI>();
        panel_->buttonFinder = sliders_;
        panel_->assetBundleRoot = root_;
        panel_->assetBundleObjectID = "EqualizerUI";
        panel_->loaderUI = loader_;
        copy_ = scene_->CreateObject("EqualizerUI", root_);
        // The buttons sit one level deeper than in the frame copy, in a group whose name selects
        // the slider they move to.
        group_ = scene_->CreateObject("general", copy_);
        for (const char* n : {"none", "bars", "wave"}) {
            auto* b = Button<ParticleSFXButton>(group_, n);
            // The particle panel uses the same button class, so the type is what directs these
            // buttons to the equalizer manager.
            b->buttonType = ButtonType::equilizerSFX;
        }
    }
    EqualizerManager* equalizers_ = nullptr;
    EqulizerSelectionUI* panel_ = nullptr;
    kn::GameObject *root_ = nullptr, *sliders_ = nullptr, *content_ = nullptr, *loader_ = nullptr;
    kn::GameObject *copy_ = nullptr, *group_ = nullptr;
};

TEST_F(EqualizerPanel, BeforeFillingTheCopysButtonIsAppliedAsWell) {
    Button<ParticleSFXButton>(content_, "none")->buttonType = ButtonType::equilizerSFX;
    panel_->ApplyEffect("wave");
    // The slider's first button stands in, then the copy's "wave" takes over from it.
    EXPECT_EQ(ActiveNames(equalizers_->gameObject()), std::vector<std::string>{"wave"});
    EXPECT_TRUE(group_->FindChild("wave")->GetComponent<ParticleSFXButton>()->border->activeSelf());
}

TEST_F(EqualizerPanel, TheEqualizerBuildMovesOneAFrameAndHidesTheLoaderHalfASecondAfter) {
    ThemeConfig config;
    // Only "wave" is listed, so it goes to 0 and the other two follow in the order they were
    // moved: wave, none, bars.
    config.equalizerModel = std::vector<ParticleModel>{{List({"wave"}), "general"}};
    plugin_->themeConfig = config;
    engine_.Step();  // the panel's first frame makes its delay and closes it
    panel_->EnableUI();
    // The first button moves within EnableUI and each step brings one more, unlike the particle
    // panel, which moves them together.
    EXPECT_EQ(content_->childCount(), 1);
    engine_.Step();
    EXPECT_EQ(content_->childCount(), 2);
    engine_.Step();
    EXPECT_EQ(content_->childCount(), 3);
    EXPECT_TRUE(engine_.RunUntil([&] { return panel_->isInit; }, 50));
    // isInit is set before the loader goes away, so a panel can count as filled while its loader
    // still shows.
    EXPECT_TRUE(loader_->activeSelf());
    engine_.RunFor(0.3);
    EXPECT_TRUE(loader_->activeSelf());
    // The two runs lie on either side of the half second: at 0.3 the loader is still up, at 0.6 it
    // is gone.
    engine_.RunFor(0.3);
    EXPECT_FALSE(loader_->activeSelf());
    EXPECT_EQ(Names(content_), (std::vector<std::string>{"wave", "none", "bars"}));
    // Filled: the copy's button is no longer looked up.
    panel_->ApplyEffect("WAVE");
    // True this time, because the button is now in the slider itself and "WAVE" matches it without
    // regard to case.
    EXPECT_TRUE(panel_->LastApplyFound());
}

}  // namespace
}  // namespace kinora
