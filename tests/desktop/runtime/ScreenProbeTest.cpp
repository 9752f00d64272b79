// The screen as the desktop host's tools see it: objects by path, texts, taps where a control
// shows, and the camera image with and without the overlay layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "desktop/runtime/ScreenProbe.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiText.h"
#include "system/audio/SoundManager.h"
#include "system/views/UIView.h"
#include "system/views/ViewController.h"

namespace {

using kinora::desktop::ScreenProbe;
using Px = std::array<uint8_t, 4>;

// Counts the taps each of its controls took.
struct Taps : kn::ComponentBase<Taps> {
    // A name gets an entry only when its handler first runs, so comparing the whole map also
    // proves that no other control was tapped.
    std::map<std::string, int> count;
    void Awake() override {
        // The names are the ones Control() passes to Button::AddHandler, so both spellings must
        // agree. The lambda copies the pointer, which stays valid after the loop because it points
        // to a string literal.
        for (const char* name : {"OnSaveButton", "OnCovered", "OnHidden", "OnOff", "OnSleeping", "OnCorner"})
            RegisterControlHandler(name, [this, name] { ++count[name]; });
    }
};

// A 80 x 120 screen whose camera renders at 40 x 60 (as a recording's smaller size would), a
// camera layer with the controls and an overlay layer with a text.
class ScreenProbeTest : public ::testing::Test {
protected:
    // Builds from the bottom up: context, renderer, UI renderer, probe, then the scene. Each of
    // the first four takes the one before it, so the order cannot change.
    void SetUp() override {
        std::string why;
        // A machine without a display skips the test instead of failing it. GTEST_SKIP returns
        // from here, and the test body then does not run on the pointers that are still null.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = 80, .height = 120});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ASSERT_TRUE(renderer->Valid());
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        // Starts as false so that the picture test can tell whether WritePicture put the setting
        // back.
        ui->SetScreenShown(false);
        // Half the screen in both directions. A mix-up of image and screen coordinates is then off
        // by a factor of two and shows in the tests.
        ui->SetRenderingResolution(40, 60);
        probe = std::make_unique<ScreenProbe>(engine, ui.get());

        // The opaque black background is what the picture test expects wherever the camera image
        // has no control.
        scene.CreateObject("Main Camera")->AddComponent<kn::Camera>()->backgroundColor = {0, 0, 0, 1};
        // Must come before the first Control() call, which hands this pointer to the button.
        taps = scene.CreateObject("Taps")->AddComponent<Taps>();
        kn::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<kn::Canvas>()->referenceResolution = {720, 1280};
        canvas->AddComponent<kn::RectTransform>();
        kn::GameObject* save = scene.CreateObject("saveUI", canvas);
        // saveUI fills the canvas, so the anchors of its children are fractions of the whole
        // screen as well.
        save->AddComponent<kn::RectTransform>()->StretchToParent();
        // Bottom right, off the centre, so a wrong scale misses it.
        Control("SaveButton", save, {0.75f, 0.1f}, {200, 120}, "OnSaveButton", {0, 0, 1, 1});
        // Hidden only after its button is wired, so making it active again is all it takes to tap
        // it.
        Control("Hidden", save, {0.25f, 0.5f}, {100, 100}, "OnHidden", {1, 1, 0, 1})->SetActive(false);
        Control("Covered", canvas, {0.25f, 0.8f}, {200, 200}, "OnCovered", {0, 1, 0, 1});
        // Same anchor as Covered but larger, and created after it, so it lies on top of Covered's
        // centre at 0.25 x 80 = 20, 0.8 x 120 = 96. It has no button of its own.
        Picture("Cover", canvas, {0.25f, 0.8f}, {300, 300}, {0, 1, 1, 1});
        // An anchor of 1.5 puts the centre at x = 120, beyond the 80 pixels of the screen.
        kn::GameObject* off = Control("OffScreen", canvas, {1.5f, 0.5f}, {100, 100}, "OnOff", {1, 0, 1, 1});
        (void)off;
        // A picture without a button: a tap finds something here, but nothing that handles it.
        Picture("Plain", canvas, {0.75f, 0.5f}, {100, 100}, {1, 1, 1, 1});
        // In plain view and wired, so being not interactable is the only ground for refusing it.
        Control("Sleeping", canvas, {0.75f, 0.7f}, {100, 100}, "OnSleeping", {1, 0.5f, 0, 1})
            ->GetComponent<kn::Button>()
            ->interactable = false;

        kn::GameObject* overlay = scene.CreateObject("Overlay");
        overlay->AddComponent<kn::Canvas>()->renderMode = kn::CanvasMode::Overlay;
        overlay->AddComponent<kn::RectTransform>();
        kn::GameObject* percent = scene.CreateObject("Percent", overlay);
        percent->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {60, 20});
        auto* text = percent->AddComponent<kn::UiText>();
        text->text = "99 %";
        // The text is centred at (40, 60), the same height as the centres of Hidden and Plain. If
        // it took raycasts, it could catch taps meant for them.
        text->raycastTarget = false;
        // A red bar over the top of the screen, drawn only on the screen, never in the camera.
        Picture("Bar", overlay, {0.5f, 0.95f}, {80, 12}, {1, 0, 0, 1});
        // Runs a frame on the finished scene, because the tests question the probe straight away;
        // only the view stack test steps the engine again.
        engine.Step();
    }

    kn::GameObject* Picture(const char* name, kn::GameObject* parent, kn::Vec2 anchor, kn::Vec2 size, kn::Color color) {
        kn::GameObject* o = scene.CreateObject(name, parent);
        o->AddComponent<kn::RectTransform>()->SetFixed(anchor, size);
        o->AddComponent<kn::UiImage>()->color = color;
        return o;
    }
    // Builds on Picture() because the button needs an image for a tap to hit. The handler is bound
    // by name on `taps`.
    kn::GameObject* Control(const char* name, kn::GameObject* parent, kn::Vec2 anchor, kn::Vec2 size,
                            const char* handler, kn::Color color) {
        kn::GameObject* o = Picture(name, parent, anchor, size, color);
        o->AddComponent<kn::Button>()->AddHandler(taps, handler);
        return o;
    }

    // Members are destroyed from the last to the first: the probe goes before the UI renderer,
    // that before the renderer and context, and the engine last. Keep this order, since the later
    // ones hold on to the earlier ones.
    kn::Engine engine;
    // A reference into the engine, so the engine has to be declared above it. The scene's name
    // turns up in the error text of the path test.
    kn::Scene& scene = engine.CreateScene("probe");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    std::unique_ptr<ScreenProbe> probe;
    Taps* taps = nullptr;
};

// Three outcomes are told apart: shown, hidden, and no answer at all, where the optional is empty
// and the error says which part of the path failed.
TEST_F(ScreenProbeTest, PathsNameObjectsShownOrHidden) {
    struct Case {
        const char* path;
        std::optional<bool> active;
        const char* error;  // a part of the reason when there is no answer
    } cases[] = {
        {"Canvas/saveUI/SaveButton", true, ""},
        {"Canvas/saveUI/Hidden", false, ""},
        {"saveUI/SaveButton", true, ""},  // a first name that is no top-level object is looked up anywhere
        {"Canvas/saveUI/Missing", std::nullopt, "\"Canvas/saveUI\" has no child \"Missing\""},
        {"Nowhere/SaveButton", std::nullopt, "no object \"Nowhere\" in the scene \"probe\""},
        {"Canvas//SaveButton", std::nullopt, "empty name"},
        {"", std::nullopt, "empty path"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(probe->IsActive(c.path, error), c.active) << c.path;
        // An answered case has an empty expected text, which find() locates at position 0, so the
        // same check serves both kinds of case.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
    std::string error;
    ASSERT_TRUE(probe->Find("saveUI/SaveButton", error));
    // A path that starts in the middle of the tree comes back written from its top-level object.
    EXPECT_EQ(ScreenProbe::PathOf(*probe->Find("saveUI/SaveButton", error)), "Canvas/saveUI/SaveButton");
}

TEST_F(ScreenProbeTest, TextsAreReadFromTheirElement) {
    std::string error;
    EXPECT_EQ(probe->TextOf("Overlay/Percent", error), std::optional<std::string>("99 %"));
    // Bar exists but carries only an image, so the answer is empty for want of a text, not of an
    // object.
    EXPECT_EQ(probe->TextOf("Overlay/Bar", error), std::nullopt);
    EXPECT_NE(error.find("has no text element"), std::string::npos) << error;
}

// A tap reaches only a control that shows where the finger lands; every refusal sends nothing.
TEST_F(ScreenProbeTest, APressTapsTheControlAtItsCentreOrSaysWhyNot) {
    struct Case {
        const char* path;
        const char* error;  // empty: the tap went through
    } cases[] = {
        {"Canvas/saveUI/SaveButton", ""},
        {"Canvas/saveUI/Hidden", "is hidden"},
        {"Canvas/Covered", "is covered at its centre (20, 96) by \"Canvas/Cover\""},
        {"Canvas/OffScreen", "is off the screen"},
        {"Canvas/Plain", "nothing at the centre of \"Canvas/Plain\" takes a tap"},
        {"Canvas/Sleeping", "not interactable"},
        {"Canvas", "hits nothing"},
        {"Taps", "not a UI element"},
    };
    for (const Case& c : cases) {
        std::string error;
        // An empty expected error starts with the terminating zero, so the comparison gives true
        // exactly for the cases where the tap must succeed.
        EXPECT_EQ(probe->Press(c.path, error), *c.error == 0) << c.path << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
    // SaveButton is the only entry: the refused presses left no trace in the map.
    EXPECT_EQ(taps->count, (std::map<std::string, int>{{"OnSaveButton", 1}}));

    // The hidden one shows once its object is active again; the cover taken away, the other too.
    scene.Find("Hidden", true)->SetActive(true);
    scene.Find("Cover")->SetActive(false);
    std::string error;
    // No engine step lies between the change and the press, so the probe has to judge by the
    // objects' present state, not by that of the last frame.
    EXPECT_TRUE(probe->Press("Canvas/saveUI/Hidden", error)) << error;
    EXPECT_TRUE(probe->Press("Canvas/Covered", error)) << error;
    EXPECT_EQ(taps->count, (std::map<std::string, int>{{"OnSaveButton", 1}, {"OnHidden", 1}, {"OnCovered", 1}}));
}

// Positions count from the bottom left in screen pixels. Taken in the camera image instead, the
// save button would come out at (30, 6).
TEST_F(ScreenProbeTest, TheCentreIsOnTheScreenWhateverTheRenderingSize) {
    std::string error;
    // 0.75 x 80 = 60, 0.1 x 120 = 12: the camera image (40 x 60) is stretched over the screen.
    const auto centre = probe->ScreenCentre("Canvas/saveUI/SaveButton", error);
    ASSERT_TRUE(centre) << error;
    EXPECT_NEAR(centre->x, 60.0f, 0.01f);
    EXPECT_NEAR(centre->y, 12.0f, 0.01f);
    // The overlay layer is not part of the camera image, yet its centre is given in the same
    // screen pixels: half of 80 and half of 120.
    const auto text = probe->ScreenCentre("Overlay/Percent", error);
    ASSERT_TRUE(text) << error;
    EXPECT_NEAR(text->x, 40.0f, 0.01f);
    EXPECT_NEAR(text->y, 60.0f, 0.01f);
}

TEST_F(ScreenProbeTest, PicturesShowTheCameraImageAloneOrUnderTheOverlays) {
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kinora-probe-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    // The flag picks the picture: false gives the camera image at its rendering size, true the
    // whole screen with the overlays.
    ASSERT_TRUE(probe->WritePicture(dir / "camera.png", false, error)) << error;
    ASSERT_TRUE(probe->WritePicture(dir / "screen.png", true, error)) << error;
    EXPECT_FALSE(ui->screenShown()) << "the picture leaves the screen as it was";
    const kn::DecodeResult camera = kn::ImageDecoder::DecodeFile((dir / "camera.png").string());
    const kn::DecodeResult screen = kn::ImageDecoder::DecodeFile((dir / "screen.png").string());
    // Both pictures are decoded by now. Removing the folder before the checks means that a failing
    // one leaves no files behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(camera.Ok()) << camera.error;
    ASSERT_TRUE(screen.Ok()) << screen.error;
    EXPECT_EQ(camera.image.width, 40);
    EXPECT_EQ(camera.image.height, 60);
    EXPECT_EQ(screen.image.width, 80);
    EXPECT_EQ(screen.image.height, 120);
    // Rows top first: the save button at 75 % across, 10 % up; the overlay's bar at the top.
    EXPECT_EQ(camera.image.Pixel(30, 54), (Px{0, 0, 255, 255}));
    // Row 2 of 60 is about 96 % up, the height of the overlay's bar, so a bar drawn into the
    // camera image would show here.
    EXPECT_EQ(camera.image.Pixel(20, 2), (Px{0, 0, 0, 255})) << "no overlay in the camera image";
    // The same spot as (30, 54) in the camera image, with both coordinates doubled.
    EXPECT_EQ(screen.image.Pixel(60, 108), (Px{0, 0, 255, 255}));
    EXPECT_EQ(screen.image.Pixel(40, 4), (Px{255, 0, 0, 255})) << "the overlay drawn over the screen";

    // The parent folder does not exist, and WritePicture reports that instead of creating it.
    EXPECT_FALSE(probe->WritePicture(dir / "no-such-folder" / "x.png", false, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// A view with no behaviour of its own, just enough to be pushed on the stack.
struct PlainView : kn::ComponentBase<PlainView, kinora::UIView> {};

TEST_F(ScreenProbeTest, TheViewStackAndTheMusicAreReadFromTheirControllers) {
    std::string error;
    EXPECT_FALSE(probe->ViewStack(error));
    EXPECT_NE(error.find("no view stack"), std::string::npos);
    // Checks that the optional is empty, not that the music is silent; line by line below, a
    // silent player gives a filled optional holding false.
    EXPECT_FALSE(probe->MusicPlaying(error));
    EXPECT_NE(error.find("no background music player"), std::string::npos);

    auto* views = scene.CreateObject("ViewController")->AddComponent<kinora::ViewController>();
    kn::GameObject* sound = scene.CreateObject("SoundManager");
    auto* music = sound->AddComponent<kn::AudioPlayer>();
    sound->AddComponent<kinora::SoundManager>()->audioSourceBackground = music;
    // The player needs a clip before Play() can have an effect; a constant tone will do.
    music->SetClip(kn::AudioClip::FromMono("tone", std::vector<float>(48000, 0.25f)));
    engine.Step();  // the controller starts with an empty stack
    views->Push(scene.CreateObject("ViewAnimation")->AddComponent<PlainView>());
    views->Push(scene.CreateObject("ViewQuality")->AddComponent<PlainView>());
    // The stack is listed from the bottom up, by the names of the views' objects.
    EXPECT_EQ(probe->ViewStack(error), (std::optional<std::vector<std::string>>{{"ViewAnimation", "ViewQuality"}}));
    EXPECT_EQ(probe->MusicPlaying(error), std::optional<bool>(false));
    music->Play();
    EXPECT_EQ(probe->MusicPlaying(error), std::optional<bool>(true));
    music->SetMute(true);
    EXPECT_EQ(probe->MusicPlaying(error), std::optional<bool>(true)) << "muted music still plays";
    views->Pop();
    EXPECT_EQ(probe->ViewStack(error), (std::optional<std::vector<std::string>>{{"ViewAnimation"}}));
}

TEST_F(ScreenProbeTest, TypingGoesToTheFieldATapFocused) {
    // Placed at (40, 36), clear of the other controls, so the press below lands on the field
    // itself.
    kn::GameObject* o = Picture("Field", scene.Find("Canvas"), {0.5f, 0.3f}, {400, 80}, {0.2f, 0.2f, 0.2f, 1});
    auto* field = o->AddComponent<kn::InputField>();
    field->characterLimit = 5;
    std::string error;
    // Nothing has been tapped yet, so there is no field to type into and the text is refused.
    EXPECT_FALSE(probe->Type("abc", false, error));
    EXPECT_NE(error.find("no input field has the focus"), std::string::npos) << error;
    ASSERT_TRUE(probe->Press("Canvas/Field", error)) << error;
    ASSERT_TRUE(probe->Type("Party time", false, error)) << error;
    EXPECT_EQ(probe->TextOf("Canvas/Field", error), std::optional<std::string>("Party")) << "cut at the limit";
    // Empty text with the flag set sends the enter key alone.
    ASSERT_TRUE(probe->Type("", true, error)) << error;
    EXPECT_FALSE(field->isFocused()) << "enter submits and ends the editing";
    // The focus went with the enter, so typing is refused again until another tap.
    EXPECT_FALSE(probe->Type("x", false, error));
}

}  // namespace
