// The transition buttons and panel: taps, look-ups by name and the scroll to the current button.
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

// Checks taps, look-ups by name and scrolling on a strip of eight transition buttons built by
// hand, against the TransitionManager of the shared slideshow fixture. A tap enters through a
// button's OnButtonClick and leaves its name in `stored` through a static hook; a look-up enters
// through the panel's ApplyEffect and must leave `stored` empty. Both paths have to agree in the
// button's border and in the manager's currentTransition and selectedTransition. The scroll test
// then reads the button positions that SnapTo leaves behind.
class TransitionPanel : public SlideshowFixture {
protected:
    void SetUp() override {
        SlideshowFixture::SetUp();
        kn::GameObject* panelObject = scene.CreateObject("TransitionSelectionUI");
        panel = panelObject->AddComponent<TransitionSelectionUI>();
        kn::GameObject* viewObject = scene.CreateObject("ScrollView", slideshow.canvas->gameObject());
        auto* viewRect = viewObject->AddComponent<kn::RectTransform>();
        viewRect->SetFixed({0.5f, 0.0f}, {700, 160}, {0, 120});
        auto* scroll = viewObject->AddComponent<kn::ScrollRect>();
        kn::GameObject* content = scene.CreateObject("Content", viewObject);
        auto* contentRect = content->AddComponent<kn::RectTransform>();
        // Anchor and pivot both sit at the left edge, half way up, so an anchored position of zero
        // puts the content's left edge on the view's left edge. The -350 in the scroll test
        // depends on this and on the view's width of 700.
        contentRect->anchorMin = contentRect->anchorMax = {0.0f, 0.5f};
        contentRect->pivot = {0.0f, 0.5f};
        contentRect->sizeDelta = {0, 140};
        content->AddComponent<kn::HorizontalLayoutGroup>()->spacing = 10;
        scroll->content = contentRect;
        panel->selectionUIScrollView = scroll;
        panel->buttonFinder = content;
        panel->contentPanel = contentRect;
        for (const char* name : {"none", "fade", "heart", "card", "pageturn", "strips", "clock", "star"}) {
            // The object's name is the transition's name: Button() searches by it, and the tests
            // compare it with the manager's strings.
            kn::GameObject* o = scene.CreateObject(name, content);
            o->AddComponent<kn::RectTransform>()->sizeDelta = {120, 120};
            auto* button = o->AddComponent<TransitionButton>();
            kn::GameObject* border = scene.CreateObject("border", o);
            border->SetActive(false);
            button->border = border;
            buttons.push_back(button);
        }
        TransitionButton::SetCurrentSelectedButtonEffect = [this](const std::string& name) { stored.push_back(name); };
        engine.Step();
    }
    void TearDown() override {
        // The hook is static and its lambda captures this fixture, so it has to be cleared before
        // the fixture goes; a later tap would otherwise write into a destroyed `stored`.
        TransitionButton::SetCurrentSelectedButtonEffect = nullptr;
        SlideshowFixture::TearDown();
    }
    // The tests use the result without a null check, so ask only for names from the list in SetUp.
    TransitionButton* Button(const std::string& name) const {
        for (TransitionButton* b : buttons)
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }

    TransitionSelectionUI* panel = nullptr;
    std::vector<TransitionButton*> buttons;
    std::vector<std::string> stored;
};

TEST_F(TransitionPanel, ATapMovesTheBorderAndSelectsAndTheSelectedOneChangesNothing) {
    TransitionManager& m = *slideshow.transitions;
    Button("heart")->OnButtonClick();
    EXPECT_TRUE(Button("heart")->BorderShown());
    EXPECT_EQ(m.currentTransition, "heart");
    EXPECT_EQ(m.selectedTransition, "heart");
    EXPECT_EQ(m.HighlightedButton(), Button("heart"));
    EXPECT_EQ(stored, (std::vector<std::string>{"heart"}));

    Button("card")->OnButtonClick();
    EXPECT_FALSE(Button("heart")->BorderShown()) << "the border moved";
    EXPECT_TRUE(Button("card")->BorderShown());
    EXPECT_EQ(m.currentTransition, "card");
    EXPECT_EQ(m.selectedTransition, "card");
    EXPECT_EQ(stored, (std::vector<std::string>{"heart", "card"}));

    // The already selected one: nothing changes and nothing is stored.
    m.currentTransition = "changed elsewhere";
    // The manager's value was set to something other than "card" first, so that even a repeated
    // write of the same name would show.
    Button("card")->OnButtonClick();
    EXPECT_EQ(m.currentTransition, "changed elsewhere");
    EXPECT_EQ(stored.size(), 2u);
}

TEST_F(TransitionPanel, ApplyingByNameLowerCasesAndABlankNameIsNone) {
    TransitionManager& m = *slideshow.transitions;
    struct Case {
        const char* applied;
        const char* selected;
    };
    // The cases run in order on one panel, so each also has to clear what the one before left: the
    // border goes from heart to none, stays on none for the two spaces, then moves to star.
    for (const Case& k : {Case{"Heart", "heart"}, Case{"", "none"}, Case{"  ", "none"}, Case{"STAR", "star"}}) {
        panel->ApplyEffect(k.applied);
        EXPECT_EQ(m.currentTransition, k.selected) << "'" << k.applied << "'";
        EXPECT_EQ(m.selectedTransition, k.selected);
        EXPECT_TRUE(Button(k.selected)->BorderShown());
        for (TransitionButton* b : buttons) {
            if (b != Button(k.selected)) {
                EXPECT_FALSE(b->BorderShown()) << b->gameObject()->name();
            }
        }
    }
    EXPECT_TRUE(stored.empty()) << "a look-up by name is not a tap";
}

// The content's anchored position becomes content − button: the button lands on the point the
// content's anchors name, here the strip's left edge (350 units left of the view's centre).
TEST_F(TransitionPanel, SnapToPutsTheCurrentButtonWhereTheContentIsAnchored) {
    panel->ApplyEffect("strips");
    panel->SnapTo();
    kn::RectTransform* strip = panel->selectionUIScrollView->gameObject()->GetComponent<kn::RectTransform>();
    // Taking the world position back into the view's own space keeps the expected numbers free of
    // where the view sits on the canvas; half of the 700 width gives -350.
    const kn::Vec2 at = kn::Inverse(strip->LocalToWorld()).Apply(Button("strips")->gameObject()->GetComponent<kn::RectTransform>()->WorldPosition());
    EXPECT_NEAR(at.x, -350.0f, 0.5f);
    EXPECT_NEAR(at.y, 0.0f, 0.5f);
    panel->ApplyEffect("none");
    // The content is already shifted by the first snap. Landing on the same -350 shows that the
    // earlier offset is not added to the new one.
    panel->SnapTo();
    const kn::Vec2 first = kn::Inverse(strip->LocalToWorld()).Apply(Button("none")->gameObject()->GetComponent<kn::RectTransform>()->WorldPosition());
    EXPECT_NEAR(first.x, -350.0f, 0.5f);
}

}  // namespace
}  // namespace kinora::test
