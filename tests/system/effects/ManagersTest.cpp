/*
 * Builds effect managers over small sets of named child objects and checks which children are
 * active after effects are applied and deselected. ApplyEffect looks a child up by its name, shows
 * it and remembers it, while DeSelectPreviousEffect hides what was remembered, so a caller that
 * wants one effect on screen has to deselect before it applies. The equalizer and particle
 * managers also reach into the theme's default effects, and the equalizer into the screen's text
 * button. The cases run against real scene objects, with engine steps where destroyed objects have
 * to be gone.
 */
#include <string>
#include <vector>

#include "system/effects/EqualiZerCategoryButton.h"
#include "system/effects/EqualizerCategory.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/FrameButton.h"
#include "system/effects/FrameManager.h"
#include "system/effects/OverlayManager.h"
#include "engine/ui/UiText.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

class Managers : public test::EffectsFixture {
protected:
    // The component is attached before its children exist, so a manager under test has to look its
    // effects up when it is used and not when it is added. The order of the names is the child
    // order, which matters because child zero is the fallback.
    template <class M>
    M* Manager(const char* name, std::initializer_list<const char*> effects) {
        kn::GameObject* o = scene_->CreateObject(name);
        auto* m = o->AddComponent<M>();
        Children(o, effects);
        return m;
    }
};

TEST_F(Managers, KeysMatchChildNamesExactlyOrFallBackToChildZero) {
    struct Case {
        const char* key;
        const char* shown;
        bool found;
    } cases[] = {
        {"hearts", "hearts", true},
        {"stars", "stars", true},
        {"Hearts", "none", false},   // letter case counts
        {"hearts ", "none", false},  // no trimming
        {"", "none", false},
        {"rain", "none", false},
    };
    for (const Case& c : cases) {
        // A new manager for each case, because applying leaves earlier effects shown: on a shared
        // one, "stars" would be listed together with "hearts".
        auto* m = Manager<FrameManager>("FrameManager", {"none", "hearts", "stars"});
        m->ApplyEffect(c.key);
        EXPECT_EQ(ActiveNames(m->gameObject()), std::vector<std::string>{c.shown}) << c.key;
        ASSERT_NE(m->SelectedEffect(), nullptr);
        EXPECT_EQ(m->SelectedEffect()->name(), c.shown);
        // After an apply the text is the object's name plus a suffix, so a fallback reads "none
        // (GameObject)" and can be told from the bare "none" of a manager that has applied
        // nothing.
        EXPECT_EQ(m->GetCurrentEffect(), std::string(c.shown) + " (GameObject)");
        EXPECT_EQ(m->LastApplyFound(), c.found) << c.key;
        // Destroyed and stepped so that the next case does not create its "FrameManager" beside
        // the old one.
        engine_.Destroy(m->gameObject());
        engine_.Step();
    }
}

TEST_F(Managers, TheCurrentEffectIsNoneUntilAppliedAndSurvivesDeselection) {
    auto* m = Manager<ParticleSFXManager>("ParticleSFXManager", {"none", "hearts"});
    EXPECT_EQ(m->GetCurrentEffect(), "none");
    m->ApplyEffect("hearts");
    m->DeSelectPreviousEffect();
    EXPECT_TRUE(ActiveNames(m->gameObject()).empty());
    // Deselecting changes what is visible but not the remembered name, so this text does not tell
    // whether the effect is on screen.
    EXPECT_EQ(m->GetCurrentEffect(), "hearts (GameObject)");
    m->DeSelectPreviousEffect();  // twice is harmless
    EXPECT_TRUE(ActiveNames(m->gameObject()).empty());
}

TEST_F(Managers, ApplyingNeverHidesSoTwoApplicationsShowBoth) {
    auto* m = Manager<OverlayManager>("OverlayManager", {"none", "a", "b"});
    m->ApplyEffect("a");
    m->ApplyEffect("b");
    EXPECT_EQ(ActiveNames(m->gameObject()), (std::vector<std::string>{"a", "b"}));
    // Only one effect is remembered, the last one applied, although "a" is still visible.
    EXPECT_EQ(m->SelectedEffect()->name(), "b");
}

TEST_F(Managers, DeselectingHidesTheHighlightedBorderWhereTheKindSaysSo) {
    auto* frames = Manager<FrameManager>("FrameManager", {"none", "a"});
    // Neither manager has applied an effect, so the two deselections below differ only in what
    // they do to the border.
    auto* categories = Manager<EqualizerCategory>("EqualizerCategory", {"x"});
    kn::GameObject* strip = scene_->CreateObject("strip");
    auto* b1 = Button<FrameButton>(strip, "a");
    auto* b2 = Button<FrameButton>(strip, "b");
    b1->ShowBorder();
    b2->ShowBorder();
    frames->SetButtonRefrence(b1);
    categories->SetButtonRefrence(b2);
    frames->DeSelectPreviousEffect();
    categories->DeSelectPreviousEffect();  // base behaviour: borders are not its business
    EXPECT_FALSE(b1->BorderShown());
    EXPECT_TRUE(b2->BorderShown());
    EXPECT_EQ(frames->HighlightedButton(), b1);  // the reference stays
}

TEST_F(Managers, AReloadEmptiesTheReferences) {
    auto* eq = Manager<EqualizerManager>("EqualizerManager", {"bars", "wave"});
    kn::GameObject* strip = scene_->CreateObject("strip");
    auto* button = Button<FrameButton>(strip, "wave");
    eq->ApplyEffect("wave");
    eq->SetButtonRefrence(button);
    // The package reload destroys the effect objects (and the UI copy's buttons) and places
    // new ones.
    for (int i = eq->gameObject()->childCount() - 1; i >= 0; --i) engine_.Destroy(eq->gameObject()->GetChild(i));
    engine_.Destroy(strip);
    // The references to "wave" and to the button read as empty once this step has removed the
    // objects. The manager itself lives on.
    engine_.Step();
    Children(eq->gameObject(), {"fresh", "other"});
    eq->DeSelectPreviousEffect();  // nothing to hide, no border to reach
    // With its reference emptied, the equalizer falls back to child zero, which is now "fresh".
    EXPECT_EQ(eq->GetCurrentEffect()->name(), "fresh");
    // EqualizerManager's own GetCurrentEffect returns an object and hides the base version, which
    // returns text, hence the qualified call. The text is "none" again even though "wave" was
    // applied earlier.
    EXPECT_EQ(eq->BaseManager::GetCurrentEffect(), "none");
    EXPECT_EQ(eq->HighlightedButton(), nullptr);
}

TEST_F(Managers, TheEqualizerCurrentEffectFallsBackToChildZeroWithoutShowingIt) {
    auto* eq = Manager<EqualizerManager>("EqualizerManager", {"bars", "wave"});
    kn::GameObject* current = eq->GetCurrentEffect();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name(), "bars");
    // Asking for the current effect has no side effect: "bars" is returned but stays inactive.
    EXPECT_FALSE(current->activeSelf());
    eq->ApplyEffect("wave");
    EXPECT_EQ(eq->GetCurrentEffect()->name(), "wave");
    EXPECT_EQ(eq->refEffectObject.get(), eq->GetCurrentEffect());
}

TEST_F(Managers, AManagerWithoutEffectObjectsShowsNothingAndKeepsGoing) {
    auto* eq = Manager<EqualizerManager>("EqualizerManager", {});
    auto* frames = Manager<FrameManager>("FrameManager", {});
    eq->ApplyEffect("bars");
    frames->ApplyEffect("none");
    frames->DeSelectPreviousEffect();
    // There is no child zero to fall back to, so callers of the equalizer's version have to expect
    // null.
    EXPECT_EQ(eq->GetCurrentEffect(), nullptr);
    EXPECT_EQ(frames->GetCurrentEffect(), "none");
    // Even "none" counts as not found here, because it is matched against child names like other
    // keys.
    EXPECT_FALSE(frames->LastApplyFound());
}

TEST_F(Managers, ShowingARealEffectHidesTheThemesDefaultOne) {
    auto* theme = scene_->CreateObject("ThemeAnimationController")->AddComponent<ThemeAnimationController>();
    kn::GameObject* defaultParticle = scene_->CreateObject("defaultParticle");
    kn::GameObject* defaultEqualizer = scene_->CreateObject("defaultEqualizer");
    theme->defaultParticleSfX = defaultParticle;
    theme->defaultEqulizerSfX = defaultEqualizer;
    auto* particles = Manager<ParticleSFXManager>("ParticleSFXManager", {"none", "hearts"});
    particles->ApplyEffect("hearts");
    EXPECT_FALSE(defaultParticle->activeSelf());
    // Each manager hides the default of its own kind: the equalizer's default stays until an
    // equalizer is applied below.
    EXPECT_TRUE(defaultEqualizer->activeSelf());
    auto* eq = Manager<EqualizerManager>("EqualizerManager", {"bars"});
    eq->ApplyEffect("bars");
    EXPECT_FALSE(defaultEqualizer->activeSelf());
}

TEST_F(Managers, ShowingAnEqualizerAppliesTheTextButtonRule) {
    auto* screen = scene_->CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
    kn::GameObject* textButton = scene_->CreateObject("textButton");
    screen->textButton = textButton;
    kn::GameObject* video = scene_->CreateObject("videoPlayer");
    screen->videoPlayerObject = video;

    // The text button shows when the effect has texts or when no background video is shown. The
    // steps below cover texts with video (shown), no texts with video (hidden) and no texts
    // without video (shown).
    auto* eq = Manager<EqualizerManager>("EqualizerManager", {"plain", "lettered"});
    kn::GameObject* lettered = eq->gameObject()->GetChild(1);
    kn::GameObject* label = scene_->CreateObject("label", lettered);
    auto* text = label->AddComponent<kn::UiText>();
    lettered->AddComponent<ParticleSFXUI>()->themeTextList = {text};
    eq->gameObject()->GetChild(0)->AddComponent<ParticleSFXUI>();

    eq->ApplyEffect("lettered");  // the effect's own activation resets its text first
    EXPECT_EQ(text->text, "Enter Text");
    EXPECT_TRUE(screen->isEqualizerTextEnable);
    EXPECT_EQ(screen->equalizerTextData, "Enter Text");
    EXPECT_TRUE(textButton->activeSelf());

    // Without this, "lettered" would stay active, and applying it again later would not be a fresh
    // activation that resets its text.
    eq->DeSelectPreviousEffect();
    eq->ApplyEffect("plain");  // no texts, and a background video is shown: no text button
    EXPECT_FALSE(screen->isEqualizerTextEnable);
    EXPECT_EQ(screen->equalizerTextData, "");
    EXPECT_FALSE(textButton->activeSelf());

    video->SetActive(false);
    // Changed while "lettered" is hidden, so that the reset at its next activation can be seen.
    text->text = "Hello";
    eq->DeSelectPreviousEffect();
    eq->ApplyEffect("lettered");  // shown again: its first text goes back to the placeholder
    EXPECT_EQ(text->text, "Enter Text");
    eq->DeSelectPreviousEffect();
    eq->ApplyEffect("plain");
    EXPECT_TRUE(textButton->activeSelf());  // no video: the button shows even without texts
}

TEST_F(Managers, EqualizerCategoryTapsShowEachCategoryAndHideNone) {
    auto* categories = Manager<EqualizerCategory>("EqualizerCategory", {"classic", "neon", "retro"});
    kn::GameObject* bar = scene_->CreateObject("bar");
    for (const char* name : {"neon", "retro"})
        scene_->CreateObject(name, bar)->AddComponent<EqualiZerCategoryButton>();
    EXPECT_TRUE(engine_.PressControl("neon", "OnButtonClick"));
    // Child 1 of the bar is "retro", called directly where "neon" was pressed by name. Nothing
    // deselects in between, so both categories end up shown and "classic" stays hidden.
    bar->GetChild(1)->GetComponent<EqualiZerCategoryButton>()->OnButtonClick();
    EXPECT_EQ(ActiveNames(categories->gameObject()), (std::vector<std::string>{"neon", "retro"}));
}

}  // namespace
}  // namespace kinora
