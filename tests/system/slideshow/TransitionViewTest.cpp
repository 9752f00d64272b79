// The transition editing view: the strip of image cards, the per-image transitions they store,
// and the reorder screen's confirm and cancel.
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "system/slideshow/ReorderCards.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/slideshow/TransitionSliderButton.h"
#include "system/slideshow/TransitionView.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

// Opens the transition strip on a small hand-built scene and checks what taps, drags, confirming
// and closing do to the stored slideshow data. The fixture builds the selection panel, then the
// strip with its reorder screen; Images must fill the picture map, records, paths and transition
// list before a view is opened. A tap on a card then picks the list entry, and a tap on a panel
// button writes it. A confirmed reorder carries the order of the content's children back into the
// map and paths. The five cards outnumber the pictures in each test, so some must stay hidden.
constexpr int kCards = 5;

class TransitionEditing : public SlideshowFixture {
protected:
    // The base fixture goes first because MakeView hangs its root under slideshow.canvas. The step
    // comes last, so a frame has run over the finished hierarchy before a test touches it.
    void SetUp() override {
        SlideshowFixture::SetUp();
        MakePanel();
        MakeView();
        engine.Step();
    }

    // The component sits on the holder, while selectionUIObject is the child below it. Hiding the
    // panel therefore leaves the component's own object active.
    void MakePanel() {
        kn::GameObject* holder = scene.CreateObject("TransitionSelectionUI");
        panel = holder->AddComponent<TransitionSelectionUI>();
        panelObject = scene.CreateObject("TransitionPanel", holder);
        kn::GameObject* viewObject = scene.CreateObject("ScrollView", panelObject);
        viewObject->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.0f}, {700, 160}, {0, 120});
        auto* scroll = viewObject->AddComponent<kn::ScrollRect>();
        kn::GameObject* buttons = scene.CreateObject("Content", viewObject);
        auto* contentRect = buttons->AddComponent<kn::RectTransform>();
        contentRect->anchorMin = contentRect->anchorMax = {0.0f, 0.5f};
        contentRect->pivot = {0.0f, 0.5f};
        contentRect->sizeDelta = {0, 140};
        buttons->AddComponent<kn::HorizontalLayoutGroup>()->spacing = 10;
        scroll->content = contentRect;
        panel->selectionUIObject = panelObject;
        panel->selectionUIScrollView = scroll;
        panel->buttonFinder = buttons;
        panel->contentPanel = contentRect;
        // The object names double as transition names: Transition() finds a button by this name,
        // and a tap on "strips" is expected to store the string "strips".
        for (const char* name : {"none", "fade", "heart", "card", "strips"}) {
            kn::GameObject* o = scene.CreateObject(name, buttons);
            o->AddComponent<kn::RectTransform>()->sizeDelta = {120, 120};
            auto* button = o->AddComponent<TransitionButton>();
            kn::GameObject* border = scene.CreateObject("border", o);
            // Starts hidden, so a border that shows later was turned on by the code under test.
            border->SetActive(false);
            button->border = border;
        }
    }

    void MakeView() {
        kn::GameObject* root = scene.CreateObject("TransitionView", slideshow.canvas->gameObject());
        strip = scene.CreateObject("TransitionSlider", root);
        strip->SetActive(false);  // hidden while the cards are made: none looks for a picture yet
        strip->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {600, 200});
        auto* scroll = strip->AddComponent<kn::ScrollRect>();
        kn::GameObject* row = scene.CreateObject("Cards", strip);
        auto* rowRect = row->AddComponent<kn::RectTransform>();
        // The row is 1000 wide, five cards at a pitch of 200, inside a strip 600 wide. It
        // overflows by 400, which gives the scroll position something to move.
        rowRect->SetFixed({0.0f, 0.5f}, {1000, 200});
        rowRect->pivot = {0.0f, 0.5f};
        scroll->content = rowRect;
        selected.texture.id = 1;  // two handles told apart by their ids
        deselected.texture.id = 2;
        TransitionView settings;
        settings.transitionSlider = strip;
        settings.transitionSliderScrollrect = scroll;
        for (int i = 0; i < kCards; ++i) {
            kn::GameObject* card = scene.CreateObject("Card" + std::to_string(i), row);
            // The cards land at x = 100, 300, 500, 700 and 900; with a width of 180 that leaves 20
            // between neighbours.
            card->AddComponent<kn::RectTransform>()->SetFixed({0.0f, 0.5f}, {180, 200}, {100.0f + 200.0f * static_cast<float>(i), 0});
            auto* button = card->AddComponent<TransitionSliderButton>();
            // data[0] is the image that the tests read to learn which picture a card shows.
            button->data.push_back(card->AddComponent<kn::UiImage>());
            kn::GameObject* selector = scene.CreateObject("Selector", card);
            button->effectSelector = selector;
            button->effectorButton = selector->AddComponent<kn::UiImage>();
            button->selectedSprite = selected;
            button->deSelectedSprite = deselected;
            // Cards start inactive, so the ones seen after ShowSliderView were switched on by it.
            card->SetActive(false);
            settings.transitionViewButtons.push_back(card);
        }
        reorder = scene.CreateObject("ReorderView", root);
        reorder->SetActive(false);
        content = scene.CreateObject("ReorderContent", reorder);
        for (int i = 0; i < kCards; ++i) {
            kn::GameObject* card = scene.CreateObject("Reorder" + std::to_string(i), content);
            auto* r = card->AddComponent<ReorderCards>();
            r->reorderImage = card->AddComponent<kn::UiImage>();
            // Ids start equal to the child index. A drag changes the index alone, which is how the
            // tests can tell the two apart.
            r->currentID = i;
            card->SetActive(false);
        }
        settings.reorderView = reorder;
        settings.reorderImagesContent = content;
        // The view is handed its settings as it is added, so the strip, the cards and the reorder
        // content must all be in place by now.
        tv = root->AddComponent<TransitionView>(settings);
    }

    // n pictures told apart by their widths (10, 11, ...) at keys 0 … n−1, with records whose
    // urls and captions name their positions, and the paths in order.
    void Images(int n, std::vector<std::string> transitions) {
        // Replaces the whole map, so a second call in the same test leaves no keys of the first
        // behind.
        c->cardImageDictonary.emplace();
        std::vector<ImageList> records;
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            (*c->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(10 + i, 4));
            ImageList r = Record("/pictures/" + std::to_string(i) + ".png");
            r.text = "caption " + std::to_string(i);
            records.push_back(r);
            paths.push_back(*r.url);
        }
        c->imageListsData = records;
        c->themeImagePathArray = paths;
        // Taken as given, with no check against n: a list shorter than the pictures is a case of
        // its own below.
        slideshow.transitions->transitionData = std::move(transitions);
    }
    // The widths of the map's pictures by key: which former picture each position holds now.
    std::vector<int> MapWidths() const {
        // Subtracting 10 undoes the width coding of Images: a picture 12 wide was at position 2.
        // The result is by position only because the map is walked in key order.
        std::vector<int> out;
        for (const auto& [key, picture] : *c->cardImageDictonary) out.push_back(picture.width() - 10);
        return out;
    }
    // Goes through the view's own list by position, so it reaches hidden cards too.
    TransitionSliderButton* Card(int i) const {
        return tv->transitionViewButtons[static_cast<size_t>(i)]->GetComponent<TransitionSliderButton>();
    }
    // Looks up by the current child index, not by the name given at creation. After a drag to the
    // front, ReorderAt(0) is the dragged card.
    ReorderCards* ReorderAt(int index) const { return content->GetChild(index)->GetComponent<ReorderCards>(); }
    // Which picture (its position before any change) each shown reorder card shows, in order.
    std::vector<int> ReorderShown() const {
        std::vector<int> out;
        // Hidden cards are left out, so three pictures give three entries although the content has
        // five children.
        for (int i = 0; i < content->childCount(); ++i)
            if (content->GetChild(i)->activeSelf()) out.push_back(ReorderAt(i)->shownPicture().width() - 10);
        return out;
    }
    TransitionButton* Transition(const std::string& name) const {
        return panel->buttonFinder->FindChild(name)->GetComponent<TransitionButton>();
    }

    // Plain pointers to objects created in the scene; the fixture never deletes them.
    TransitionSelectionUI* panel = nullptr;
    kn::GameObject* panelObject = nullptr;
    TransitionView* tv = nullptr;
    kn::GameObject* strip = nullptr;
    kn::GameObject* reorder = nullptr;
    kn::GameObject* content = nullptr;
    kn::Sprite selected, deselected;
};

TEST_F(TransitionEditing, ThreeImagesGiveThreeCardsTheLastWithoutASelectorAndCardZeroSelected) {
    Images(3, {"heart", "card", "fade"});
    tv->ShowSliderView();
    EXPECT_TRUE(strip->activeSelf());
    EXPECT_FALSE(reorder->activeSelf());
    for (int i = 0; i < kCards; ++i) {
        // Being active in the hierarchy needs the card and the strip above it to be on, so this
        // covers both for the first three cards.
        EXPECT_EQ(Card(i)->gameObject()->activeInHierarchy(), i < 3) << i;
        if (i < 3) {
            // With three pictures the selectors of cards 0 and 1 are on and that of card 2 is off,
            // as no picture follows it in the strip.
            EXPECT_EQ(Card(i)->effectSelector->activeSelf(), i < 2) << "selector of card " << i;
            EXPECT_EQ(Card(i)->currentID, i);
            EXPECT_EQ(Card(i)->data[0]->sprite.size.x, 10.0f + static_cast<float>(i)) << "card " << i << " shows picture " << i;
        }
    }
    EXPECT_TRUE(Card(0)->isSelected);
    EXPECT_EQ(Card(0)->effectorButton->sprite.texture.id, selected.texture.id);
    EXPECT_EQ(Card(1)->effectorButton->sprite.texture.id, deselected.texture.id);
    EXPECT_EQ(tv->SelectedCard(), Card(0));
    EXPECT_EQ(slideshow.transitions->currentTransition, "heart") << "the panel shows image 0's transition";
    EXPECT_TRUE(Transition("heart")->BorderShown());
}

TEST_F(TransitionEditing, ATapIsStoredForTheSelectedCardAndSelectingAnotherShowsItsOwn) {
    Images(3, {"heart", "card", "fade"});
    tv->ShowSliderView();
    // Calls the handler directly in place of a touch. Selecting card 1 has to clear card 0 as
    // well, since one card at a time is selected.
    Card(1)->OnButtonClick();
    EXPECT_FALSE(Card(0)->isSelected);
    EXPECT_EQ(Card(0)->effectorButton->sprite.texture.id, deselected.texture.id);
    EXPECT_EQ(slideshow.transitions->currentTransition, "card");

    // The panel button does not know the card: the new name must land in the entry of whichever
    // card is selected, here entry 1, with no confirming step.
    Transition("strips")->OnButtonClick();
    EXPECT_EQ(*slideshow.transitions->transitionData, (std::vector<std::string>{"heart", "strips", "fade"}))
        << "stored for image 1 at once";

    // Selecting must only read. If it also wrote the panel's current "strips" to the newly
    // selected card, entry 0 would lose "heart".
    Card(0)->OnButtonClick();
    EXPECT_EQ(*slideshow.transitions->transitionData, (std::vector<std::string>{"heart", "strips", "fade"}));
    EXPECT_EQ(slideshow.transitions->currentTransition, "heart") << "the panel shows entry 0 now";
    EXPECT_TRUE(Transition("heart")->BorderShown());
    EXPECT_FALSE(Transition("strips")->BorderShown());

    // A second tap on the selected card changes nothing.
    slideshow.transitions->currentTransition = "changed elsewhere";
    // The marker set above is no button's name. Had this tap loaded entry 0 again, the value would
    // be back at "heart".
    Card(0)->OnButtonClick();
    EXPECT_EQ(slideshow.transitions->currentTransition, "changed elsewhere");
}

// A list shorter than the images (the loop plays its last entry for the rest): the card of an
// image past the end shows that last entry, and storing for it keeps the others as played.
TEST_F(TransitionEditing, AShortListReadsAsTheLoopPlaysItAndGrowsWhenWritten) {
    Images(4, {"heart", "card"});
    tv->ShowSliderView();
    // Index 3 is past the end of a list of two, so the panel falls back to the last entry, "card".
    Card(3)->OnButtonClick();
    EXPECT_EQ(slideshow.transitions->currentTransition, "card");
    Transition("fade")->OnButtonClick();
    // Writing entry 3 grows the list from two to four. The gap at index 2 is filled with "card",
    // which that image was already playing, and only then does "fade" go in.
    EXPECT_EQ(*slideshow.transitions->transitionData, (std::vector<std::string>{"heart", "card", "card", "fade"}));
}

TEST_F(TransitionEditing, ClosingHidesEveryCardForgetsTheSelectionAndReopeningStartsOnCardZero) {
    Images(3, {"heart", "card", "fade"});
    tv->ShowSliderView();
    Card(2)->OnButtonClick();
    // Scrolled to the far end first, so that the 0 checked after closing is a real reset and not
    // the starting value.
    tv->transitionSliderScrollrect->SetHorizontalNormalizedPosition(1.0f);
    tv->HideSliderView();
    // Asks for each card's own flag. The hidden strip alone would already make the cards inactive
    // in the hierarchy and prove nothing about them.
    for (int i = 0; i < kCards; ++i) EXPECT_FALSE(Card(i)->gameObject()->activeSelf()) << i;
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_EQ(tv->SelectedCard(), nullptr);
    EXPECT_FLOAT_EQ(tv->transitionSliderScrollrect->horizontalNormalizedPosition(), 0.0f);

    Transition("strips")->OnButtonClick();  // with no card selected nothing is stored
    EXPECT_EQ(*slideshow.transitions->transitionData, (std::vector<std::string>{"heart", "card", "fade"}));

    tv->ShowSliderView();
    EXPECT_EQ(tv->SelectedCard(), Card(0));
    // Card 2 was selected when the view closed; its flag must not survive, or two cards would be
    // marked at once.
    EXPECT_FALSE(Card(2)->isSelected);
    EXPECT_EQ(slideshow.transitions->currentTransition, "heart");
}

// Drags reorder the content's children; the view reads only their order afterwards.
TEST_F(TransitionEditing, ConfirmingAReorderMovesPicturesAndPathsButNotCaptionsOrTransitions) {
    Images(3, {"heart", "card", "fade"});
    tv->ShowSliderView();
    tv->ShowReorderView();
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_TRUE(reorder->activeSelf());
    EXPECT_FALSE(panelObject->activeSelf()) << "the panel takes no taps meanwhile";
    EXPECT_EQ(ReorderShown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ReorderAt(2)->currentPath, "/pictures/2.png");

    content->GetChild(2)->SetSiblingIndex(0);  // the drag: 2, 0, 1
    // Position 0 receives the picture of the card now first, number 2, and the others move down by
    // one.
    tv->ApplyChanges();
    EXPECT_EQ(MapWidths(), (std::vector<int>{2, 0, 1}));
    std::vector<std::string> urls, captions;
    for (const ImageList& r : *c->imageListsData) {
        urls.push_back(*r.url);
        captions.push_back(*r.text);
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"/pictures/2.png", "/pictures/0.png", "/pictures/1.png"}));
    // Captions stay with their positions: record 0 now has the url of picture 2 but still "caption
    // 0".
    EXPECT_EQ(captions, (std::vector<std::string>{"caption 0", "caption 1", "caption 2"}));
    // Records and path array must be reordered alike. The cast hands the comparison a plain
    // vector.
    EXPECT_EQ(static_cast<const std::vector<std::string>&>(c->themeImagePathArray), urls);
    // Transitions belong to positions as well, so "heart" stays first although another picture is
    // there.
    EXPECT_EQ(*slideshow.transitions->transitionData, (std::vector<std::string>{"heart", "card", "fade"}));
    // Ids match the child index again. Left as the drag had them, they would read 2, 0, 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReorderAt(i)->currentID, i);

    EXPECT_FALSE(reorder->activeSelf());
    EXPECT_TRUE(strip->activeSelf());
    EXPECT_TRUE(panelObject->activeSelf());
    for (int i = 0; i < kCards; ++i) EXPECT_FALSE(content->GetChild(i)->activeSelf());
    EXPECT_EQ(Card(0)->data[0]->sprite.size.x, 12.0f) << "the strip shows the new order";

    tv->ShowReorderView();
    // The new order is the starting point now. Were the same drag counted a second time, this
    // would read 1, 2, 0.
    EXPECT_EQ(ReorderShown(), (std::vector<int>{2, 0, 1}));
}

TEST_F(TransitionEditing, CancellingAReorderChangesNothingAndReopeningShowsTheOldOrder) {
    Images(3, {"heart", "card", "fade"});
    tv->ShowSliderView();
    tv->ShowReorderView();
    content->GetChild(2)->SetSiblingIndex(0);
    // The children are already in the dragged order at this point, so cancelling must leave the
    // data alone.
    tv->OnCloseButton();
    EXPECT_EQ(MapWidths(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(*(*c->imageListsData)[0].url, "/pictures/0.png");
    EXPECT_FALSE(reorder->activeSelf());
    EXPECT_TRUE(panelObject->activeSelf());
    // Reopening has to show 0, 1, 2 even though the drag had moved a child to the front.
    tv->ShowReorderView();
    EXPECT_EQ(ReorderShown(), (std::vector<int>{0, 1, 2}));
}

// The editing screen's transition button: one image only shows the toast; two open the strip
// with two cards, the second (the last) without a selector; closing restores everything.
TEST_F(TransitionEditing, TheTransitionButtonOpensTheStripOnlyWithTwoImagesOrMore) {
    Images(1, {"heart"});
    view->OnTransitionButtonClick();
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_FALSE(Card(0)->gameObject()->activeSelf());
    EXPECT_EQ(host->Toasts(), (std::vector<std::string>{"Select more than one images"}));

    // Same view, now with two pictures: the refused attempt above must not keep the strip from
    // opening.
    Images(2, {"heart", "card"});
    // Set before the click, so the answer is ready whenever the host is asked for the length.
    host->Answer("getDuration", "8");
    view->OnTransitionButtonClick();
    EXPECT_TRUE(view->isTransitionEditView);
    EXPECT_TRUE(strip->activeSelf());
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_TRUE(Card(0)->gameObject()->activeInHierarchy() && Card(1)->gameObject()->activeInHierarchy());
    EXPECT_FALSE(Card(2)->gameObject()->activeSelf());
    EXPECT_TRUE(Card(0)->effectSelector->activeSelf());
    EXPECT_FALSE(Card(1)->effectSelector->activeSelf());
    EXPECT_EQ(tv->SelectedCard(), Card(0));

    // Closes through the editing screen, not through the strip view itself, so the strip, the
    // panel and the selection must all be cleared by this one call.
    view->HideTransitionView();
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_EQ(tv->SelectedCard(), nullptr);
    EXPECT_TRUE(c->imageRoutine.IsRunning()) << "the loop restarts with the edited list";
}

}  // namespace
}  // namespace kinora::test
