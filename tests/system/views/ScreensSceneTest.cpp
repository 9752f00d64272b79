// The theme scene's screens as the scene builder makes them: every control in place and wired,
// taps with the pointer reaching their handlers, the back key on the real view stack, and the
// layout inside the screen at the phone sizes.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiText.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/effects/SelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/ThemeConfig.h"
#include "system/recording/LoaderManager.h"
#include "system/scenes/ScreenPictures.h"
#include "system/recording/VideoManager.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/views/MainSceneBackKeyHandler.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewAnimation.h"
#include "system/views/ViewController.h"
#include "system/views/ViewEditText.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewMenu.h"
#include "system/views/ViewQuality.h"
#include "system/views/ViewWarning.h"
#include "tests/system/views/ScreensFixture.h"

namespace kinora::test {
namespace {

using Names = std::vector<std::string>;

// Adds shorthand for the scene's singletons on top of the scene that SetUp loads and steps once.
// WithGpu() keeps its default of false, so `ui` stays null and ScreenPoint returns canvas pixels
// without the camera-layer stretch. The singletons are read through `instance` on each call, so
// the helpers hold no pointer of their own into the scene.
class Screens : public ScreensFixture {
protected:
    ViewAniamtionUI& Screen() { return *ViewAniamtionUI::instance; }
    // Base view first, the view on top last: with the exit dialog open it reads ViewAnimation,
    // ViewExit.
    Names Stack() const { return ViewController::instance->StackNames(); }
    // Compares with the screen's own pinkGUI, so a new highlight colour needs no change here. The
    // match is exact in all four channels, and a null image counts as not pink.
    static bool Pink(const kn::UiImage* image) {
        const kn::Color p = ViewAniamtionUI::instance->pinkGUI;
        return image && image->color.r == p.r && image->color.g == p.g && image->color.b == p.b && image->color.a == p.a;
    }
    static bool White(const kn::UiImage* image) {
        return image && image->color.r == 1.0f && image->color.g == 1.0f && image->color.b == 1.0f && image->color.a == 1.0f;
    }
};

// Reads the state left by SetUp, which is the built scene after a single frame, and taps nothing.
// The wiring comes first, then what is shown.
TEST_F(Screens, EveryPartOfTheEditingScreenAndTheViewsIsSetAndTheBaseViewIsShown) {
    ViewAniamtionUI& s = Screen();
    // Each reference is reduced to a bool beside its name, so one loop can check fields of
    // different types and a failure names the field that is unset.
    const std::vector<std::pair<const char*, bool>> fields = {
        {"canvasUI", static_cast<bool>(s.canvasUI)}, {"exitCanvasUI", static_cast<bool>(s.exitCanvasUI)}, {"textButton", static_cast<bool>(s.textButton)},
        {"transitionButton", static_cast<bool>(s.transitionButton)}, {"videoButton", static_cast<bool>(s.videoButton)},
        {"strechedObjectOne", static_cast<bool>(s.strechedObjectOne)}, {"strechedObjecttwo", static_cast<bool>(s.strechedObjecttwo)},
        {"leftUI", static_cast<bool>(s.leftUI)}, {"rightUI", static_cast<bool>(s.rightUI)}, {"saveUI", static_cast<bool>(s.saveUI)}, {"closeButton", static_cast<bool>(s.closeButton)},
        {"closeTransitionButton", static_cast<bool>(s.closeTransitionButton)}, {"playButton", static_cast<bool>(s.playButton)},
        {"particleSpeedSlider", static_cast<bool>(s.particleSpeedSlider)}, {"beatSlider", static_cast<bool>(s.beatSlider)},
        {"audioConfigData", s.audioConfigData != nullptr}, {"framesGUI", static_cast<bool>(s.framesGUI)}, {"overlayGUI", static_cast<bool>(s.overlayGUI)},
        {"galleryGUI", static_cast<bool>(s.galleryGUI)}, {"videoGUI", static_cast<bool>(s.videoGUI)}, {"transitionsGUI", static_cast<bool>(s.transitionsGUI)},
        {"particleGUI", static_cast<bool>(s.particleGUI)}, {"eqaualizerGUI", static_cast<bool>(s.eqaualizerGUI)}, {"filterGUI", static_cast<bool>(s.filterGUI)},
        {"textGUI", static_cast<bool>(s.textGUI)}, {"muteGUI", static_cast<bool>(s.muteGUI)}, {"audioGUI", static_cast<bool>(s.audioGUI)}, {"canvas", static_cast<bool>(s.canvas)},
        {"canvasGroup", static_cast<bool>(s.canvasGroup)}};
    for (const auto& [name, set] : fields) EXPECT_TRUE(set) << name;
    // Eleven different icons, each on its own button.
    std::vector<const kn::UiImage*> icons = {s.framesGUI.get(), s.overlayGUI.get(), s.galleryGUI.get(),
                                             s.videoGUI.get(), s.transitionsGUI.get(), s.particleGUI.get(),
                                             s.eqaualizerGUI.get(), s.filterGUI.get(), s.textGUI.get(),
                                             s.muteGUI.get(), s.audioGUI.get()};
    // Compares each of the 55 pairs once. Two unset icons would be equal too and fail here.
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j) EXPECT_NE(icons[i], icons[j]) << i << " " << j;
    // One canvas under two names: a render mode set through canvasUI is also what `canvas` shows.
    EXPECT_EQ(s.canvas.get(), s.canvasUI.get());
    // The exit dialog's own canvas, so a layout switch that changes exitCanvasUI moves the dialog
    // with it.
    EXPECT_EQ(s.exitCanvasUI.get(), ViewExit::instance->canvas.get());
    // The mute button and the toolbar highlight work on the same image, so a change made by either
    // one shows on this icon.
    EXPECT_EQ(MuteUnmuteButton::instance->soundButtonImage.get(), s.muteGUI.get());

    ViewController& views = *ViewController::instance;
    // initView and animationView are the same object, the base of the stack. animationUIView below
    // is a different class, ViewAniamtionUI, whose name differs by little more than two swapped
    // letters.
    EXPECT_EQ(views.initView.get(), ViewAnimation::instance.get());
    EXPECT_EQ(views.animationView.get(), ViewAnimation::instance.get());
    EXPECT_EQ(views.exitView.get(), ViewExit::instance.get());
    EXPECT_EQ(views.editTextView.get(), ViewEditText::instance.get());
    EXPECT_EQ(views.animationUIView.get(), ViewAniamtionUI::instance.get());
    EXPECT_EQ(views.warningView.get(), ViewWarning::instance.get());
    EXPECT_EQ(views.qualityView.get(), ViewQuality::instance.get());
    // Must stop the test when null, because the next line goes through the reference.
    ASSERT_NE(ViewAnimation::instance->canvasRefrence.get(), nullptr);
    EXPECT_EQ(ViewAnimation::instance->canvasRefrence->gameObject()->name(), "SlideshowCanvas");

    ViewQuality& q = *ViewQuality::instance;
    for (const auto& part : {q.lowborder, q.midborder, q.highborder, q.saveButton}) EXPECT_TRUE(part);
    LoaderManager& l = *LoaderManager::instance;
    // One condition for seven references: a failure says that at least one is unset, not which.
    EXPECT_TRUE(l.loaderUI && l.loaderPercantageUI && l.warningText && l.headerText && l.loadingPercentageText &&
                l.loadingImage && l.exitdialoge);
    EXPECT_EQ(l.loadingImage->type, kn::ImageType::Filled);
    EXPECT_TRUE(ViewEditText::instance->text_InputField);
    SlideMenu& m = *SlideMenu::instance;
    EXPECT_TRUE(m.slideAnimator && m.frameAnimator && m.openButton && m.closedButton);
    // Every selection panel and the category bar live in the slide menu.
    kn::GameObject* menu = At("ViewAniamtionUI/SlideMenu/Menu");
    // With a null menu, a panel that had no parent would compare equal below and pass, so the test
    // stops here instead.
    ASSERT_NE(menu, nullptr);
    // The panels have different types, so they are listed through their common base, and
    // TypeName() tells which one failed.
    for (kn::Component* panel : std::vector<kn::Component*>{
             ParticleSelectionUI::instance.get(), CategoriesSelectionUI::instance.get(), EqulizerSelectionUI::instance.get(),
             FrameSelectionUI::instance.get(), OverlaySelectionUI::instance.get(), TransitionSelectionUI::instance.get(),
             FilterSelectionUI::instance.get()}) {
        ASSERT_NE(panel, nullptr);
        // The panel has to be a direct child of Menu; one nested a level deeper fails.
        EXPECT_EQ(panel->gameObject()->parent(), menu) << panel->TypeName();
    }
    // The old panel layers are gone by the end of the first frame.
    EXPECT_EQ(scene->Find("EffectsCanvas", true), nullptr);
    EXPECT_EQ(scene->Find("FilterCanvas", true), nullptr);

    // After the start: the base view on the stack, the editing screen shown in its normal layout
    // and the menu open; every other view hidden.
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    // The editing screen is shown although the stack names only ViewAnimation: it is not an entry
    // of its own on the stack.
    EXPECT_TRUE(s.IsShown());
    for (UIView* v : std::vector<UIView*>{ViewExit::instance.get(), ViewMenu::instance.get(), ViewWarning::instance.get(),
                                          ViewQuality::instance.get(), ViewEditText::instance.get()})
        EXPECT_FALSE(v->IsShown()) << v->TypeName();
    // The parts of the normal layout. The two buttons checked next must stay off in it;
    // closeTransitionButton comes on in transition editing, as the back key test shows.
    EXPECT_TRUE(s.leftUI->activeSelf() && s.rightUI->activeSelf() && s.saveUI->activeSelf() && s.closeButton->activeSelf());
    EXPECT_FALSE(s.playButton->activeSelf());
    EXPECT_FALSE(s.closeTransitionButton->activeSelf());
    EXPECT_EQ(m.slideMenuState, SideMenuState::Open);
    EXPECT_FALSE(l.loaderUI->activeSelf());
    EXPECT_FALSE(l.exitdialoge->activeSelf());
    // The editing layers draw into the camera image outside saving; the popups and the overlay
    // over the screen.
    EXPECT_EQ(s.canvasUI->renderMode, kn::CanvasMode::Camera);
    // The exit dialog shares the camera mode of the editing screen, unlike the popups in the loop
    // below.
    EXPECT_EQ(s.exitCanvasUI->renderMode, kn::CanvasMode::Camera);
    for (const char* overlay : {"ViewQuality", "ViewEditText", "ViewWarning", "ViewMenu", "LoaderManager"})
        EXPECT_EQ(At(overlay)->GetComponent<kn::Canvas>()->renderMode, kn::CanvasMode::Overlay) << overlay;
}

// Runs all the cases in one scene without resetting it, so each tap is made in the state the taps
// before it left. That is how the moving highlight is checked, and it makes the order of the cases
// part of the test.
TEST_F(Screens, EachToolbarButtonTappedWithThePointerReachesItsHandler) {
    ViewAniamtionUI& s = Screen();
    struct Case {
        const char* path;
        kn::UiImage* icon;
        const char* hostMethod;  // asked of the host, or null
        kn::GameObject* opens;   // a panel that opens, or null
    };
    // The icon and panel pointers are read before the first tap, so each panel object has to exist
    // already while it is closed.
    const std::vector<Case> cases = {
        {"ViewAniamtionUI/RightUI/EqualizerButton", s.eqaualizerGUI.get(), nullptr,
         EqulizerSelectionUI::instance->selectionUIObject.get()},
        {"ViewAniamtionUI/RightUI/FrameButton", s.framesGUI.get(), nullptr, FrameSelectionUI::instance->selectionUIObject.get()},
        {"ViewAniamtionUI/RightUI/OverlayButton", s.overlayGUI.get(), nullptr,
         OverlaySelectionUI::instance->selectionUIObject.get()},
        {"ViewAniamtionUI/RightUI/FilterButton", s.filterGUI.get(), nullptr, FilterSelectionUI::instance->selectionUIObject.get()},
        {"ViewAniamtionUI/RightUI/ParticleButton", s.particleGUI.get(), nullptr, CategoriesSelectionUI::instance->categoriSlider.get()},
        {"ViewAniamtionUI/LeftUI/GalleryButton", s.galleryGUI.get(), "selectImages", nullptr},
        {"ViewAniamtionUI/LeftUI/VideoButton", s.videoGUI.get(), "selectVideo", nullptr},
        {"ViewAniamtionUI/LeftUI/AudioButton", s.audioGUI.get(), "selectAudio", nullptr},
        {"ViewAniamtionUI/LeftUI/TextButton", s.textGUI.get(), "navigateToTextScreen", nullptr},
        {"ViewAniamtionUI/LeftUI/MuteButton", s.muteGUI.get(), "setSoundMuteUnMute", nullptr},
        // One image or none: only the toast, the icon highlighted.
        {"ViewAniamtionUI/RightUI/TransitionButton", s.transitionsGUI.get(), nullptr, nullptr},
    };
    // The icon of the previous case, null in the first one. When FrameButton is tapped, for
    // example, it holds the equalizer icon, which must have turned white.
    const kn::UiImage* before = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Forgets the calls of earlier taps, so that a host method found below was asked for by
        // this tap.
        host->Clear();
        // The other panels must still be closed here, which shows that no earlier tap opened them.
        // The particle category bar is exempt and only has to be open after its tap.
        if (c.opens && c.opens != CategoriesSelectionUI::instance->categoriSlider.get()) {
            ASSERT_FALSE(c.opens->activeSelf());
        }
        Tap(c.path);
        EXPECT_TRUE(Pink(c.icon));
        if (before) {
            EXPECT_TRUE(White(before)) << "the icon before goes back to white";
        }
        before = c.icon;
        if (c.opens) {
            // Looks at the ancestors as well as the panel's own flag, so a panel switched on under
            // a hidden parent does not count as open.
            EXPECT_TRUE(c.opens->activeInHierarchy());
        }
        if (c.hostMethod) {
            // Kept in a local because begin() and end() must come from the same vector. The method
            // may stand anywhere in the list, so further calls in the same tap are allowed.
            const Names asked = host->Methods();
            EXPECT_NE(std::find(asked.begin(), asked.end(), c.hostMethod), asked.end()) << "host calls: " << ::testing::PrintToString(host->Methods());
        }
        // Gives the scene two frames, a thirtieth of a second, before the next tap.
        engine.RunFrames(2);
    }
    // The transition case comes last, so its toast is still recorded here. The whole list is
    // compared, so an additional toast fails too.
    EXPECT_EQ(host->Toasts(), Names{"Select more than one images"});
    // The mute button was tapped once in the run, which leaves the sound off.
    EXPECT_EQ(MuteUnmuteButton::instance->soundState, SoundState::off);
}

// Checks the pointer's whole path, from screen position through the control to the stored setting
// or menu state, with no handler called directly.
TEST_F(Screens, TheSlidersWriteTheSharedAudioSettingsWhenDraggedAndTheMenuTogglesByItsButtons) {
    ViewAniamtionUI& s = Screen();
    auto* speed = s.particleSpeedSlider->gameObject()->GetComponent<kn::RectTransform>();
    auto* beat = s.beatSlider->gameObject()->GetComponent<kn::RectTransform>();
    // A press at the right end, then a drag to a quarter of the way.
    input.Press(ScreenPoint(*speed, {0.5f, 0.0f}));
    // Released where it was pressed, so the press alone has to set the value. The offset 0.5 from
    // the centre is the right edge, which must give exactly the maximum.
    input.Release(ScreenPoint(*speed, {0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(s.audioConfigData->particleDefaultSpeed, s.audioConfigData->particleSpeedMaxRange);
    input.Press(ScreenPoint(*beat, {0.5f, 0.0f}));
    // An offset of -0.25 from the centre lies at 0.5 - 0.25 = 0.25 of the width, counted from the
    // left end.
    input.Move(ScreenPoint(*beat, {-0.25f, 0.0f}));
    input.Release(ScreenPoint(*beat, {-0.25f, 0.0f}));
    // The setting holds the slider's value in its own range, not a fraction: a slider from 1 to 3
    // would give 1 + 0.25 * 2 = 1.5. The tolerance of 0.02 is in the same units.
    EXPECT_NEAR(s.audioConfigData->audioBeatSensitivty,
                s.beatSlider->minValue() + 0.25f * (s.beatSlider->maxValue() - s.beatSlider->minValue()), 0.02f);

    SlideMenu& menu = *SlideMenu::instance;
    ASSERT_EQ(menu.slideMenuState, SideMenuState::Open);
    // The names are easy to misread: OpenButton sits in the header of the open menu and closes it,
    // while ClosedButton is the tab that shows when the menu is closed and opens it.
    Tap("ViewAniamtionUI/SlideMenu/Frame/Header/OpenButton");
    // The state changes with the tap, before the slide has run. The position is only checked after
    // the 30 frames, half a second, below.
    EXPECT_EQ(menu.slideMenuState, SideMenuState::Closed);
    EXPECT_TRUE(menu.closedButton->activeSelf());
    engine.RunFrames(30);  // the slide ends
    // Closed, the menu's panels are out of the screen: the tab alone shows at the bottom.
    const kn::Vec2 top = ScreenPoint(*menu.slideAnimator, {0.0f, 0.5f});
    // Screen y grows upwards from the bottom edge, so a top edge at 1 or less means that at most
    // one pixel row of the menu is left on the screen.
    EXPECT_LE(top.y, 1.0f);
    Tap("ViewAniamtionUI/SlideMenu/ClosedButton");
    EXPECT_EQ(menu.slideMenuState, SideMenuState::Open);
    engine.RunFrames(30);
    EXPECT_GT(ScreenPoint(*menu.slideAnimator, {0.0f, 0.5f}).y, 100.0f);
}

// Each pass opens one panel, closes the menu over it and opens the menu again, so the next panel
// starts from the same state.
TEST_F(Screens, ClosingTheMenuClosesEveryPanelInItAndHighlightsTheParticleIcon) {
    std::vector<SelectionUI*> panels = {FilterSelectionUI::instance.get(), EqulizerSelectionUI::instance.get(),
                                        FrameSelectionUI::instance.get(), TransitionSelectionUI::instance.get(),
                                        OverlaySelectionUI::instance.get()};
    for (SelectionUI* panel : panels) {
        SCOPED_TRACE(panel->TypeName());
        // Opened directly rather than by its toolbar icon, so the highlight is not touched and the
        // next step can set it freely.
        panel->EnableUI();
        ASSERT_TRUE(panel->selectionUIObject->activeSelf());
        // Puts the highlight on another icon first. Without this, a particle icon that was already
        // pink would pass the check below even if closing the menu did nothing to it.
        Screen().HighLightGUIButtons(Screen().filterGUI.get());
        Tap("ViewAniamtionUI/SlideMenu/Frame/Header/OpenButton");
        ASSERT_EQ(SlideMenu::instance->slideMenuState, SideMenuState::Closed);
        EXPECT_FALSE(panel->selectionUIObject->activeSelf());
        EXPECT_TRUE(Pink(Screen().particleGUI.get()));
        EXPECT_TRUE(White(Screen().filterGUI.get()));
        // Lets the slide end, so that the tab is in place before it is tapped. The wait at the end
        // of the pass does the same for the header's button.
        engine.RunFrames(30);
        Tap("ViewAniamtionUI/SlideMenu/ClosedButton");
        ASSERT_EQ(SlideMenu::instance->slideMenuState, SideMenuState::Open);
        engine.RunFrames(30);
    }
}

// The equalizer panel fills its category sliders from the catalogue, each hidden until its
// category is tapped in the panel's own category bar.
TEST_F(Screens, TheEqualizerPanelsCategoryButtonsShowTheirSliders) {
    // A small catalogue of two categories with one entry each. The tag names matter, because the
    // sliders and category buttons are looked up by them below.
    ThemeConfig catalogue;
    ParticleModel general, neon;
    general.tagName = "general";
    neon.tagName = "neon";
    Datum2 bars;
    bars.key = "bars";
    general.data = neon.data = std::vector<Datum2>{bars};
    catalogue.equalizerModel = std::vector<ParticleModel>{general, neon};
    // Has to be in place before the panel is opened, since the panel fills itself from it.
    PluginInterface::instance->themeConfig = catalogue;
    Tap("ViewAniamtionUI/RightUI/EqualizerButton");
    // The panel is filled over a number of frames; 240 of them are four seconds on the fixed-step
    // clock. The sliders are looked up only afterwards.
    engine.RunFrames(240);  // filled
    const std::string panel = "ViewAniamtionUI/SlideMenu/Menu/EqulizerSelectionUI/EqualizerPanel/";
    kn::GameObject* generalSlider = At(panel + "Sliders/general");
    kn::GameObject* neonSlider = At(panel + "Sliders/neon");
    // At() also finds inactive objects, so this proves that the sliders exist, and the checks that
    // follow prove that they are hidden.
    ASSERT_TRUE(generalSlider && neonSlider);
    EXPECT_FALSE(generalSlider->activeSelf());
    EXPECT_FALSE(neonSlider->activeSelf());
    // The particle bar gives way to the equalizer's own.
    EXPECT_FALSE(CategoriesSelectionUI::instance->categoriSlider->activeInHierarchy());
    Tap(panel + "EqualizerCategoryBar/Strip/Buttons/neon");
    EXPECT_TRUE(neonSlider->activeSelf());
    EXPECT_FALSE(generalSlider->activeSelf());
    // Tapped second on purpose: neon is already showing, so this shows that choosing a category
    // adds its slider and does not replace the earlier one.
    Tap(panel + "EqualizerCategoryBar/Strip/Buttons/general");
    EXPECT_TRUE(generalSlider->activeSelf());
    EXPECT_TRUE(neonSlider->activeSelf()) << "an earlier category stays shown";
}

// Follows one scene through the back key's cases in turn. Each part ends with only ViewAnimation
// on the stack, which the next part relies on.
TEST_F(Screens, TheBackKeyWalksTheRealViewStack) {
    ViewAniamtionUI& s = Screen();
    // Sends the key by object and method name, as a message to PluginInterface, so the name lookup
    // is tested too. The frame after it lets the scene react before anything is checked.
    auto back = [&] { engine.SendMessage("PluginInterface", "OnBackTheme", "true"); engine.Step(); };
    // With only the base view on the stack, the key opens the exit dialog and leaves the base
    // where it is.
    back();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewExit"}));
    EXPECT_TRUE(ViewExit::instance->IsShown());
    back();
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    EXPECT_FALSE(ViewExit::instance->IsShown());
    EXPECT_TRUE(s.IsShown());

    // The close button and the exit view's stay button.
    Tap("ViewAniamtionUI/TopBar/CloseButton");
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewExit"}));
    // One frame between the opening of the dialog and the tap on its button, as back() gives by
    // itself.
    engine.Step();
    Tap("ViewExit/Dialog/NoButton");
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    EXPECT_FALSE(ViewExit::instance->IsShown());

    // The quality view: opened by the save button, closed by the back key.
    Tap("ViewAniamtionUI/TopBar/SaveUI/SaveButton");
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewQuality"}));
    EXPECT_TRUE(ViewQuality::instance->IsShown());
    back();
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    EXPECT_FALSE(ViewQuality::instance->IsShown());
    EXPECT_TRUE(s.IsShown());

    // Transition editing: the back key only leaves it.
    s.ShowTransitionView();
    // Entered by a direct call, because with one image or none the transition button only shows a
    // toast. The mode must really be on here, or the checks after the key would prove nothing.
    ASSERT_TRUE(s.closeTransitionButton->activeSelf());
    back();
    EXPECT_FALSE(s.isTransitionEditView);
    EXPECT_FALSE(s.closeTransitionButton->activeSelf());
    EXPECT_TRUE(s.leftUI->activeSelf());
    // Transition editing is a mode of the editing screen and not a stack entry: leaving it pops
    // nothing and opens no exit dialog.
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});

    // While recording: only the cancel dialog; its "keep saving" button closes it again.
    VideoManager::instance->isRecording = true;
    // Only the flag is set and no recording runs; the flag is enough to send the key to the
    // loader's dialog.
    back();
    EXPECT_TRUE(LoaderManager::instance->exitdialoge->activeSelf());
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    // This dialog belongs to LoaderManager. ViewExit has a NoButton under a Dialog as well, so the
    // full path matters.
    Tap("LoaderManager/ExitDialog/Dialog/NoButton");
    EXPECT_FALSE(LoaderManager::instance->exitdialoge->activeSelf());
    EXPECT_TRUE(VideoManager::instance->isRecording);
    // Nothing in this test ends a recording, so the flag set above is put back by hand.
    VideoManager::instance->isRecording = false;
}

// Goes from the save button through the quality sheet to the saving layout, then back to the
// normal one by a direct call, since no recording finishes here.
TEST_F(Screens, TheSaveFlowRunsThroughItsButtons) {
    ViewAniamtionUI& s = Screen();
    ViewQuality& q = *ViewQuality::instance;
    Tap("ViewAniamtionUI/TopBar/SaveUI/SaveButton");
    engine.Step();
    ASSERT_TRUE(q.IsShown());
    // The high quality is marked when the sheet opens, before any choice. One border replaces
    // another with each tap.
    EXPECT_TRUE(q.highborder->activeSelf());
    EXPECT_FALSE(q.lowborder->activeSelf());
    Tap("ViewQuality/Sheet/Low");
    EXPECT_TRUE(q.lowborder->activeSelf());
    EXPECT_FALSE(q.highborder->activeSelf());
    Tap("ViewQuality/Sheet/Mid");
    EXPECT_TRUE(q.midborder->activeSelf());
    // One call for each of the two taps, so the preselected high quality has sent nothing by
    // itself. The test must stop on any other count, as both entries are indexed below.
    ASSERT_EQ(host->CallsTo("selectedResolution").size(), 2u);
    // The last argument in its printed form, which includes the quotes: Low sends 360*640 and Mid
    // sends 480*854.
    EXPECT_EQ(host->CallsTo("selectedResolution")[0].printable.back(), "\"360*640\"");
    EXPECT_EQ(host->CallsTo("selectedResolution")[1].printable.back(), "\"480*854\"");
    Tap("ViewQuality/Sheet/SaveButton");
    EXPECT_FALSE(q.IsShown());
    EXPECT_EQ(Stack(), Names{"ViewAnimation"});
    // The saving layout: the overlay up with its heading, the controls over the screen.
    LoaderManager& l = *LoaderManager::instance;
    EXPECT_TRUE(l.loaderUI->activeInHierarchy());
    EXPECT_EQ(l.headerText->text, ConstantStrings::SAVE_STR);
    EXPECT_EQ(At("LoaderManager/Loader/Card/Heading")->GetComponent<kn::UiText>(), l.headerText.get());
    // Both layers leave the camera image for the screen, which keeps the controls out of what is
    // captured. The menu closes in the same step.
    EXPECT_EQ(s.canvasUI->renderMode, kn::CanvasMode::Overlay);
    EXPECT_EQ(s.exitCanvasUI->renderMode, kn::CanvasMode::Overlay);
    EXPECT_EQ(SlideMenu::instance->slideMenuState, SideMenuState::Closed);
    // The overlay covers the screen: a tap on a tool button reaches nothing below it.
    host->Clear();
    // The same tap asks the host for selectImages in the toolbar test, so an empty list means that
    // the overlay stopped it.
    Tap("ViewAniamtionUI/LeftUI/GalleryButton");
    EXPECT_TRUE(host->Calls().empty());
    // Its percentage text is the one the path names.
    EXPECT_EQ(At("LoaderManager/Loader/Card/Percentage/Text")->GetComponent<kn::UiText>(), l.loadingPercentageText.get());
    s.ResetStrechedObject();
    EXPECT_EQ(s.canvasUI->renderMode, kn::CanvasMode::Camera);
}

TEST_F(Screens, TheSqueezeWhileSavingTakesTheToolbarsOnScreensThatAreNot9By16) {
    ViewAniamtionUI& s = Screen();
    struct Case {
        int width, height;
        float squeezed;
    };
    // The widths over the heights are 0.5625 (exactly 9:16), 0.4615, 0.5622 and 0.45. The third is
    // one pixel row off 9:16 and must still count as 9:16, so the comparison needs some tolerance.
    for (const Case& c : {Case{1080, 1920, 1.0f}, Case{1080, 2340, 0.8f}, Case{1080, 1921, 1.0f}, Case{720, 1600, 0.8f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Set before SaveVideo(), which chooses the squeeze from these two fields, so the test
        // needs no real screen of that size.
        s.screenWidth = c.width;
        s.screenHeight = c.height;
        s.SaveVideo();
        EXPECT_FLOAT_EQ(s.strechedObjectOne->localScale.y, c.squeezed);
        EXPECT_FLOAT_EQ(s.strechedObjecttwo->localScale.y, c.squeezed);
        EXPECT_EQ(s.strechedObjectOne.get(), s.leftUI->GetComponent<kn::RectTransform>());
        EXPECT_EQ(s.strechedObjecttwo.get(), s.rightUI->GetComponent<kn::RectTransform>());
        // Each case starts again from a scale of 1, so a squeeze left over from the case before
        // cannot pass for a new one.
        s.ResetStrechedObject();
        EXPECT_FLOAT_EQ(s.strechedObjectOne->localScale.y, 1.0f);
        EXPECT_FLOAT_EQ(s.strechedObjecttwo->localScale.y, 1.0f);
    }
}

// Every control that shows lies inside the screen and no two tool buttons overlap, at the
// phone shapes the layout is made for (the layers' units stretch with the screen's shape).
TEST_F(Screens, TheControlsFitInsideTheScreenAtPhoneSizes) {
    // Three of the sizes are 9:16 at different resolutions; 1080 x 2340 is the taller shape that
    // stretches the layout.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}, std::pair{1080, 2340}, std::pair{1440, 2560}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<kn::Canvas*> layers;
        // Inactive canvases are included, so hidden views are laid out for this size as well.
        for (int i = 0; i < scene->rootCount(); ++i)
            for (kn::Canvas* c : scene->GetRoot(i)->GetComponentsInChildren<kn::Canvas>(true)) layers.push_back(c);
        // Lays the canvases out for this size without a window or a renderer. From here on
        // LocalToWorld() gives pixels of a w x h screen.
        for (kn::Canvas* c : layers) c->SetTargetSize(static_cast<float>(w), static_cast<float>(h));
        struct Box {
            std::string name;
            float x0, y0, x1, y1;
        };
        std::vector<Box> tools;
        // Maps two opposite corners and sorts them, so x0 <= x1 and y0 <= y1 hold even for a
        // mirrored scale. Two corners are enough only while the rectangle is not rotated.
        auto box = [&](kn::RectTransform& r) {
            const kn::LayoutRect lr = r.rect();
            const kn::Affine2D m = r.LocalToWorld();
            const kn::Vec2 a = m.Apply({lr.x, lr.y}), b = m.Apply({lr.x + lr.width, lr.y + lr.height});
            return Box{r.gameObject()->name(), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        };
        for (const char* view : {"ViewAniamtionUI", "ViewQuality", "ViewExit", "ViewEditText", "LoaderManager", "ViewWarning"}) {
            // The controls, the sliders' groups and the dialogs' cards.
            std::vector<kn::RectTransform*> parts;
            for (kn::RectTransform* rect : At(view)->GetComponentsInChildren<kn::RectTransform>(true)) {
                kn::GameObject* o = rect->gameObject();
                const std::string& n = o->name();
                // The suffix SliderGroup has 11 letters, and something must stand before it: for
                // BeatSliderGroup, with 15 letters, the comparison starts at position 4.
                const bool card = n == "Dialog" || n == "Sheet" || n == "Card" ||
                                  (n.size() > 11 && n.compare(n.size() - 11, 11, "SliderGroup") == 0);
                if (card || o->GetComponent<kn::Button>() || o->GetComponent<kn::Slider>()) parts.push_back(rect);
            }
            for (kn::RectTransform* rect : parts) {
                kn::GameObject* o = rect->gameObject();
                // Buttons inside scrolling strips (effect and category buttons) may scroll out;
                // inactive ones (templates, the transition mode's) do not show.
                if (o->GetComponentInParent<kn::ScrollRect>()) continue;
                if (!o->activeInHierarchy()) continue;
                const Box b = box(*rect);
                // Half a pixel of slack on each side, so float rounding at the screen's edge does
                // not fail the test.
                EXPECT_GE(b.x0, -0.5f) << view << " " << b.name;
                EXPECT_GE(b.y0, -0.5f) << view << " " << b.name;
                EXPECT_LE(b.x1, static_cast<float>(w) + 0.5f) << view << " " << b.name;
                EXPECT_LE(b.y1, static_cast<float>(h) + 0.5f) << view << " " << b.name;
                // Only direct children of the two toolbars are collected for the overlap check. A
                // root object has no parent, hence the null test first.
                if (o->parent() && (o->parent()->name() == "LeftUI" || o->parent()->name() == "RightUI")) tools.push_back(b);
            }
        }
        // Six buttons on the right and five on the left. Without this count, a renamed toolbar
        // would leave the list short and the loops below would pass with little or nothing
        // checked.
        ASSERT_EQ(tools.size(), 11u);
        const Box menuTop = box(*At("ViewAniamtionUI/SlideMenu/Frame")->GetComponent<kn::RectTransform>());
        const Box topBar = box(*At("ViewAniamtionUI/TopBar")->GetComponent<kn::RectTransform>());
        for (size_t i = 0; i < tools.size(); ++i) {
            EXPECT_GE(tools[i].y0, menuTop.y1) << tools[i].name << " under the open slide menu";
            EXPECT_LE(tools[i].y1, topBar.y0 + 1.0f) << tools[i].name << " under the top bar";
            for (size_t j = i + 1; j < tools.size(); ++j) {
                // Two boxes are apart when a gap separates them on at least one axis. Touching
                // edges count as apart: x from 0 to 50 beside x from 50 to 100 passes.
                const bool apart = tools[i].x1 <= tools[j].x0 || tools[j].x1 <= tools[i].x0 ||
                                   tools[i].y1 <= tools[j].y0 || tools[j].y1 <= tools[i].y0;
                EXPECT_TRUE(apart) << tools[i].name << " and " << tools[j].name;
            }
        }
    }
}

}  // namespace
}  // namespace kinora::test

namespace kinora::test {
namespace {

// The rounded shapes: opaque inside, clear outside the corner arcs, partly covered on them.
TEST(ScreenPicturesShapes, RoundedRectanglesAreOpaqueInsideAndClearBeyondTheirCorners) {
    // A radius of 10 is half the height of 20, so the short ends are full half circles.
    const kn::Image pill = ScreenPictures::MakeRounded(40, 20, 10);
    ASSERT_EQ(pill.width, 40);
    ASSERT_EQ(pill.height, 20);
    // Four bytes to a pixel, rows one after another, alpha last: for (20, 10) the index is (10 *
    // 40 + 20) * 4 + 3 = 1683.
    auto alpha = [&](const kn::Image& im, int x, int y) { return im.pixels[static_cast<size_t>((y * im.width + x) * 4 + 3)]; };
    struct Case {
        int x, y;
        int low, high;
    };
    // The top left arc has its centre at (10, 10) and radius 10. The middle of pixel (1, 2) is
    // (1.5, 2.5), about 11.3 away and so outside; that of (1, 4) is about 10.1 away, so the edge
    // crosses the pixel; that of (0, 10) is about 9.5 away, just inside. Edge pixels get a range,
    // because their exact value depends on how coverage is computed.
    for (const Case& c : {Case{20, 10, 255, 255},  // middle
                          Case{0, 0, 0, 0},        // corner, beyond the arc
                          Case{39, 19, 0, 0},
                          Case{0, 10, 200, 255},   // the left end of the pill, inside its edge
                          Case{20, 0, 200, 255},   // the top edge
                          Case{1, 2, 0, 10},       // inside the box, outside the arc
                          Case{1, 4, 60, 140}}) {  // on the arc: partly covered
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_GE(alpha(pill, c.x, c.y), c.low);
        EXPECT_LE(alpha(pill, c.x, c.y), c.high);
    }
    // A radius larger than half the shorter side is cut to it; a square corner stays square.
    EXPECT_EQ(alpha(ScreenPictures::MakeRounded(40, 20, 50), 0, 0), alpha(pill, 0, 0));
    // With a radius of 0 there is no arc, so even the corner pixel is fully opaque.
    EXPECT_EQ(alpha(ScreenPictures::MakeRounded(8, 8, 0), 0, 0), 255);
    // White everywhere: the images tint it.
    EXPECT_EQ(pill.pixels[0], 255);
}

}  // namespace
}  // namespace kinora::test
