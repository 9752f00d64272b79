// What the camera captures and what the screen shows, rendered headless: outside saving the
// editing controls are part of the camera image; in the saving layout the camera image is the
// theme alone, while the screen still shows the overlay over it.
//
// With KINORA_SCREENS_SNAPSHOTS=DIR set, the test also writes the screen with each view shown to
// DIR (for looking at the layout; the size follows KINORA_SCREENS_SIZE=WxH, default 180x320).
#include <png.h>

#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/recording/LoaderManager.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewEditText.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewMenu.h"
#include "system/views/ViewQuality.h"
#include "system/views/ViewWarning.h"
#include "tests/system/views/ScreensFixture.h"

namespace kinora::test {
namespace {

class ScreensLook : public ScreensFixture {
protected:
    bool WithGpu() const override { return true; }
    int ScreenWidth() const override { return Size().first; }
    int ScreenHeight() const override { return Size().second; }
    static std::pair<int, int> Size() {
        int w = 180, h = 320;
        if (const char* s = std::getenv("KINORA_SCREENS_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
        return {w, h};
    }

    void SetUp() override {
        ScreensFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A still theme: the default effects move with time, the pictures do not.
        ThemeAnimationController* theme = ThemeAnimationController::instance.get();
        ASSERT_NE(theme, nullptr);
        theme->defaultParticleSfX->SetActive(false);
        theme->defaultEqulizerSfX->SetActive(false);
    }

    kn::Image Camera() {
        engine.Step();
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*ui->MainCamera(), image));
        return image;
    }
    kn::Image Screen() {
        engine.Step();
        kn::Image image;
        EXPECT_TRUE(renderer->ReadDefaultTarget(image));
        return image;
    }
    // Pixels where any channel differs by more than `tolerance`.
    static int Differing(const kn::Image& a, const kn::Image& b, int tolerance = 3) {
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }
    void Write(const std::string& name, const kn::Image& image) {
        const char* folder = std::getenv("KINORA_SCREENS_SNAPSHOTS");
        if (!folder || !*folder) return;
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = PNG_FORMAT_RGBA;
        const std::string path = std::string(folder) + "/" + name + ".png";
        EXPECT_NE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr), 0) << path;
        png_image_free(&png);
    }
};

TEST_F(ScreensLook, TheSavingLayoutCapturesTheThemeAloneWhileTheScreenShowsTheOverlay) {
    ViewAniamtionUI& screen = *ViewAniamtionUI::instance;
    // Every image at the recording's size, so that the three camera images compare pixel by pixel.
    ui->SetRenderingResolution(ScreenWidth(), ScreenHeight());
    const kn::Image withControls = Camera();
    Write("edit-camera", withControls);
    Write("edit-screen", Screen());

    screen.canvasUI->SetEnabled(false);
    const kn::Image themeAlone = Camera();
    screen.canvasUI->SetEnabled(true);
    // The controls are drawn into the camera image outside saving: the toolbars, the save
    // button and the slide menu change a good part of it.
    EXPECT_GT(Differing(withControls, themeAlone), withControls.width * withControls.height / 20);

    screen.SaveVideo();
    ui->SetRenderingResolution(ScreenWidth(), ScreenHeight());  // as the recording's 720 x 1280, at a test's size
    const kn::Image saving = Camera();
    Write("saving-camera", saving);
    EXPECT_EQ(Differing(saving, themeAlone), 0) << "a control reached the captured image";
    // The screen shows the overlay (and the controls under it) over the captured image.
    const kn::Image onScreen = Screen();
    Write("saving-screen", onScreen);
    ASSERT_EQ(onScreen.width, ScreenWidth());
    EXPECT_GT(Differing(onScreen, saving), onScreen.width * onScreen.height / 2);

    // Back to normal: the controls are in the camera image again.
    screen.ResetStrechedObject();
    ui->SetRenderingResolution(ScreenWidth(), ScreenHeight());
    EXPECT_GT(Differing(Camera(), themeAlone), 0);
}

// Every tool icon and the speaker's two pictures are read from the icon folder.
TEST_F(ScreensLook, EveryToolIconHasItsPicture) {
    ViewAniamtionUI& s = *ViewAniamtionUI::instance;
    for (const kn::Ref<kn::UiImage>* icon : {&s.framesGUI, &s.overlayGUI, &s.galleryGUI, &s.videoGUI, &s.transitionsGUI,
                                             &s.particleGUI, &s.eqaualizerGUI, &s.filterGUI, &s.textGUI, &s.muteGUI,
                                             &s.audioGUI}) {
        ASSERT_TRUE(*icon);
        EXPECT_TRUE((*icon)->sprite) << (*icon)->gameObject()->parent()->name();
        EXPECT_EQ((*icon)->sprite.size.x, 128.0f);
    }
    EXPECT_TRUE(MuteUnmuteButton::instance->soundOn);
    EXPECT_TRUE(MuteUnmuteButton::instance->soundOff);
    EXPECT_NE(MuteUnmuteButton::instance->soundOn.texture.id, MuteUnmuteButton::instance->soundOff.texture.id);
}

// The views drawn over the editing screen: each one covers a good part of the screen with its
// dialog when shown, and nothing of it is left once it is hidden again.
TEST_F(ScreensLook, EachViewShowsOverTheEditingScreenAndLeavesNothingWhenHidden) {
    const kn::Image before = Screen();
    Write("view-none", before);
    struct Case {
        const char* name;
        UIView* view;
    };
    for (const Case& c : {Case{"exit", ViewExit::instance.get()}, Case{"quality", ViewQuality::instance.get()},
                          Case{"edittext", ViewEditText::instance.get()}, Case{"warning", ViewWarning::instance.get()},
                          Case{"menu", ViewMenu::instance.get()}}) {
        SCOPED_TRACE(c.name);
        c.view->Show();
        const kn::Image shown = Screen();
        Write(std::string("view-") + c.name, shown);
        EXPECT_GT(Differing(shown, before), before.width * before.height / 3);
        c.view->Hide();
        EXPECT_EQ(Differing(Screen(), before), 0);
    }
    LoaderManager& loader = *LoaderManager::instance;
    loader.EnableLoading("saving video");
    Write("loader-heading", Screen());
    loader.StartLoadingPercentage(10.0f);
    Write("loader-percentage", Screen());
    loader.exitdialoge->SetActive(true);
    Write("loader-exitdialog", Screen());
}

}  // namespace
}  // namespace kinora::test
