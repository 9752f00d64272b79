// The transition editing view as the theme scene builds it, rendered: one card per picture
// showing that picture, the selector of the selected card in the highlight colour, the reorder
// screen's cards dragged by pointer into a new order and confirmed.
#include <cstdlib>

#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "system/scenes/Scenes.h"
#include "system/slideshow/ReorderCards.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/slideshow/TransitionSliderButton.h"
#include "system/slideshow/TransitionView.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

// Renders the theme scene on a headless GPU with a fixed clock of 60 frames a second and judges it
// by the colour of single pixels. LoadPictures writes one solid-colour PNG per picture and lets
// the slideshow load them, so a colour tells which picture a card shows. Screen steps a frame and
// reads it back, At picks the pixel under an object and Near compares it with a tolerance. Taps
// and drags go through PointerInput at positions taken from Centre. Without an EGL display the
// tests are skipped.
class TransitionStripScene : public ::testing::Test {
protected:
    static constexpr const char* kBridge = "test.kinora.StripBridge";
    static constexpr int kWidth = 360, kHeight = 640;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string pattern = (fs::path(::testing::TempDir()) / "stripXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The preferences live in this test's own folder, so nothing stored by another run can
        // change the result.
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir / "prefs.sqlite"));
        host = std::make_unique<kn::RecordingBridge>(kBridge);
        host->Answer("getDuration", "9");
        std::string why;
        // TearDown still runs after a skip, with context, renderer and ui null; resetting an empty
        // unique_ptr does nothing.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = kWidth, .height = kHeight});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        RegisterScenes(engine, settings);
        ASSERT_NE(engine.LoadScene(kThemeSceneName), nullptr);
        engine.Step();
    }
    void TearDown() override {
        // The empty scene is made while the GPU objects still exist. They then go in reverse order
        // of creation, because the UI renderer is built on the renderer and the renderer on the
        // context.
        engine.CreateScene("empty");
        ui.reset();
        renderer.reset();
        context.reset();
        host.reset();
        kn::PrefStore::SetCurrent(nullptr);
        std::error_code ec;
        // The error_code overload reports a failed removal through `ec` instead of throwing out of
        // TearDown.
        fs::remove_all(dir, ec);
    }
    void LoadPictures(const std::vector<std::array<uint8_t, 4>>& colours) {
        std::vector<ImageList> records;
        for (size_t i = 0; i < colours.size(); ++i) {
            const std::string path = (dir / ("p" + std::to_string(i) + ".png")).string();
            ASSERT_TRUE(WriteSolidPng(path, 90, 160, colours[i]));
            ImageList r;
            r.url = path;
            records.push_back(r);
        }
        ThemeImageChange* slideshow = ThemeImageChange::instance.get();
        slideshow->LoadLocalImage(records);
        // Loading runs over frames, so the engine has to be stepped until it ends before the
        // pictures can be counted.
        engine.RunUntil([&] { return !slideshow->Loading(); }, 60);
        ASSERT_EQ(slideshow->cardImageDictonary->size(), colours.size());
    }
    kn::Image Screen() {
        // The step draws what the test has just changed; each call therefore also moves the clock
        // on by 1/60 s.
        engine.Step();
        kn::Image image;
        EXPECT_TRUE(renderer->ReadDefaultTarget(image));
        // With the variable set, each capture is also saved there under the test's name and a
        // counter that starts at 0 for every test, so several captures of one test don't overwrite
        // each other.
        if (const char* folder = std::getenv("KINORA_LOOK_DIR")) {
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            WritePngImage((fs::path(folder) / (name + "-" + std::to_string(shots++) + ".png")).string(), image);
        }
        return image;
    }
    // The colour on screen at the centre of `o`'s rectangle, moved by (dx, dy) in its layer's units.
    static std::array<uint8_t, 4> At(const kn::Image& image, kn::GameObject* o, float dx = 0, float dy = 0) {
        const kn::Vec2 p = o->GetComponent<kn::RectTransform>()->LocalToWorld().Apply({dx, dy});
        // World y counts up from the bottom and image rows count down from the top: at a height of
        // 640, y = 100 is row 539.
        const int x = static_cast<int>(p.x), y = image.height - 1 - static_cast<int>(p.y);
        // A point outside the screen reads the nearest edge pixel instead of going out of bounds.
        return image.Pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    }
    static kn::Vec2 Centre(kn::GameObject* o) { return o->GetComponent<kn::RectTransform>()->WorldPosition(); }
    // Alpha is not compared. A difference equal to the tolerance still passes: with 40, a channel
    // of 180 matches 220 and 179 does not.
    static bool Near(std::array<uint8_t, 4> p, std::array<int, 3> rgb, int tolerance = 40) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(p[static_cast<size_t>(c)]) - rgb[static_cast<size_t>(c)]) > tolerance) return false;
        return true;
    }

    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    fs::path dir;
    std::unique_ptr<kn::RecordingBridge> host;
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    int shots = 0;
};

TEST_F(TransitionStripScene, TheStripShowsEachPictureAndHighlightsTheSelectedCard) {
    LoadPictures({{220, 40, 40, 255}, {40, 200, 60, 255}, {40, 80, 220, 255}});
    ThemeConfig catalogue;
    catalogue.imageTransitions = std::vector<Datum2>{{"none"}, {"fade"}, {"heart"}, {"strips"}};
    PluginInterface::instance->themeConfig = catalogue;
    // One entry per card, by index: heart for card 0, fade for card 1, none for card 2.
    TransitionManager::instance->transitionData = std::vector<std::string>{"heart", "fade", "none"};
    ThemeImageChange::instance->StartImageChanging();
    // The 9 s length over three pictures gives 3 s each, so 2.5 s still lies within the first
    // picture's turn.
    engine.RunFor(2.5);  // the first picture faded in
    TransitionView* view = TransitionView::instance.get();
    ASSERT_NE(view, nullptr);
    ViewAniamtionUI::instance->OnTransitionButtonClick();
    TransitionSelectionUI* panel = TransitionSelectionUI::instance.get();
    engine.RunUntil([&] { return panel->isInit && !panel->IsBuilding(); }, 200);
    // The panel was filled after card 0 applied its transition: selecting card 1 and back
    // shows card 0's transition on the filled panel.
    view->transitionViewButtons[1]->GetComponent<TransitionSliderButton>()->OnButtonClick();
    view->transitionViewButtons[0]->GetComponent<TransitionSliderButton>()->OnButtonClick();
    EXPECT_EQ(TransitionManager::instance->currentTransition, "heart");
    EXPECT_TRUE(panel->buttonFinder->FindChild("heart")->GetComponent<TransitionButton>()->BorderShown());
    ASSERT_TRUE(view->transitionSlider->activeInHierarchy());
    const kn::Image image = Screen();
    const std::array<int, 3> colours[] = {{220, 40, 40}, {40, 200, 60}, {40, 80, 220}};
    for (int i = 0; i < 3; ++i) {
        kn::GameObject* card = view->transitionViewButtons[static_cast<size_t>(i)].get();
        EXPECT_TRUE(Near(At(image, card, 0, -40), colours[i])) << "card " << i << " shows its picture";
    }
    auto* first = view->transitionViewButtons[0]->GetComponent<TransitionSliderButton>();
    auto* second = view->transitionViewButtons[1]->GetComponent<TransitionSliderButton>();
    EXPECT_TRUE(Near(At(image, first->effectSelector.get(), 0, 13), {255, 105, 180}, 30)) << "selected: pink";
    // The wider tolerance makes this check stricter: some channel has to be more than 60 away from
    // the pink.
    EXPECT_FALSE(Near(At(image, second->effectSelector.get(), 0, 13), {255, 105, 180}, 60)) << "the others are not";
    // The third card's transition is "none", and its selector object is switched off, not just
    // drawn in another colour.
    EXPECT_FALSE(view->transitionViewButtons[2]->GetComponent<TransitionSliderButton>()->effectSelector->activeSelf());

    // A tap on the third card by pointer moves the selection there.
    kn::PointerInput input{engine};
    const kn::Vec2 c = Centre(view->transitionViewButtons[2].get());
    input.Tap(c);
    EXPECT_EQ(view->SelectedCard(), view->transitionViewButtons[2]->GetComponent<TransitionSliderButton>());
    // A new capture is needed, since `image` still holds the frame from before the tap.
    const kn::Image after = Screen();
    EXPECT_FALSE(Near(At(after, first->effectSelector.get(), 0, 13), {255, 105, 180}, 60));
}

TEST_F(TransitionStripScene, DraggingAReorderCardAndConfirmingMovesThePicture) {
    LoadPictures({{220, 40, 40, 255}, {40, 200, 60, 255}, {40, 80, 220, 255}});
    TransitionView* view = TransitionView::instance.get();
    ViewAniamtionUI::instance->OnTransitionButtonClick();
    view->ShowReorderView();
    // Called for its frame only: the reorder view gets a step before the card positions are read.
    Screen();
    kn::GameObject* content = view->reorderImagesContent.get();
    kn::PointerInput input{engine};
    // The third card dragged to the left of the first, through the pointer (screen pixels, y up).
    const kn::Vec2 from = Centre(content->GetChild(2)), to = Centre(content->GetChild(0));
    input.Press(from);
    input.Move({from.x - 20, from.y});
    // The drag ends 40 pixels left of the first card's old centre, clearly past it.
    input.Move({to.x - 40, to.y});
    input.Release({to.x - 40, to.y});
    // The ID still names the place the card started from: the blue picture was loaded as index 2.
    EXPECT_EQ(content->GetChild(0)->GetComponent<ReorderCards>()->currentID, 2);
    const kn::Image dragged = Screen();
    EXPECT_TRUE(Near(At(dragged, content->GetChild(0)), {40, 80, 220})) << "the blue card is first now";
    view->ApplyChanges();
    const auto& map = *ThemeImageChange::instance->cardImageDictonary;
    // Comparing texture ids shows that entry 0 holds the very picture of the first card, not
    // merely one of the same colour.
    EXPECT_EQ(map.at(0).sprite().texture.id, content->GetChild(0)->GetComponent<ReorderCards>()->shownPicture().sprite().texture.id);
    const kn::Image strip = Screen();
    EXPECT_TRUE(Near(At(strip, view->transitionViewButtons[0].get(), 0, -40), {40, 80, 220})) << "the strip follows";
}

}  // namespace
}  // namespace kinora::test
