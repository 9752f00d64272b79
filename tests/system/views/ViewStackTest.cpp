// The view stack, the back key and the small views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "system/host/ProjectSettingsData.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/MainSceneBackKeyHandler.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewAnimation.h"
#include "system/views/ViewController.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewMenu.h"
#include "system/views/ViewWarning.h"

namespace kinora {
namespace {

using Names = std::vector<std::string>;

// A popup of the kind the quality and text views are: pushed, fade, then a plain show.
class Popup : public kn::ComponentBase<Popup, UIView> {
public:
    // The push comes first, so the stack already holds the popup when it appears. UIView::Show
    // comes after the fade is started, and the popup is expected at full alpha on its first frame
    // all the same.
    void Show() override {
        ViewController::instance->Push(this);
        FadeEffectShow();
        UIView::Show();
    }
    void OnNoButton() {
        // Pop is not told which view to remove, so this relies on the popup being on top of the
        // stack.
        ViewController::instance->Pop();
        Hide();
    }
};

// Builds the controller, the views it refers to and the loader's cancel dialog, and joins them by
// hand. The tests then compare the names on the stack, bottom first, with what is shown.
class Views : public ::testing::Test {
protected:
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& scene = engine.CreateScene("Theme1");

    template <class V>
    V* View(const char* name) {
        // The object's name is what the stack reports, so the strings given to this helper must
        // match those in the expected lists.
        kn::GameObject* o = scene.CreateObject(name);
        auto* v = o->AddComponent<V>();
        v->canvas = o->AddComponent<kn::Canvas>();
        v->canvasGroup = o->AddComponent<kn::CanvasGroup>();
        return v;
    }

    ViewController* controller = nullptr;
    ViewAnimation* base = nullptr;
    ViewExit* exit = nullptr;
    ViewAniamtionUI* screen = nullptr;
    ViewWarning* warning = nullptr;
    Popup* quality = nullptr;
    LoaderManager* loader = nullptr;
    kn::GameObject* dialog = nullptr;

    void SetUp() override {
        controller = scene.CreateObject("ViewController")->AddComponent<ViewController>();
        base = View<ViewAnimation>("ViewAnimation");
        exit = View<ViewExit>("ViewExit");
        screen = View<ViewAniamtionUI>("ViewAniamtionUI");
        warning = View<ViewWarning>("ViewWarning");
        quality = View<Popup>("ViewQuality");
        // One view is both the initial and the base view, so the start leaves just ViewAnimation
        // on the stack.
        controller->initView = controller->animationView = base;
        controller->exitView = exit;
        controller->animationUIView = screen;
        controller->warningView = warning;
        controller->qualityView = quality;
        loader = scene.CreateObject("LoaderManager")->AddComponent<LoaderManager>();
        dialog = scene.CreateObject("exitdialoge", loader->gameObject());
        // Starts inactive, so that its being active later shows that the back key raised it.
        dialog->SetActive(false);
        loader->exitdialoge = dialog;
        engine.Step();  // the controller's start: everything hidden, the base view shown
    }
    Names Stack() const { return controller->StackNames(); }
};

TEST_F(Views, SceneStartHidesEveryViewAndShowsTheBaseViewWithTheEditingScreen) {
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_TRUE(base->IsShown());
    // The editing screen is shown together with the base view but is not on the stack, so popping
    // never names it.
    EXPECT_TRUE(screen->IsShown());
    EXPECT_FALSE(exit->IsShown());
    EXPECT_FALSE(warning->IsShown());
    EXPECT_FALSE(quality->IsShown());
    EXPECT_EQ(exit->canvasGroup->alpha, 0.0f);
    // A hidden view must also let touches through; being transparent alone would leave it catching
    // them.
    EXPECT_FALSE(exit->canvasGroup->blocksRaycasts);
    EXPECT_FALSE(exit->canvasGroup->interactable);
    EXPECT_TRUE(base->canvasGroup->interactable);
    EXPECT_EQ(controller->currentView.get(), base);
}

TEST_F(Views, BackKeySequencesFromTheBaseView) {
    // With only the base view on the stack, the back key opens the exit view; the second press
    // removes that view and leaves the base in place.
    MainSceneBackKeyHandler::HideView();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewExit"}));
    EXPECT_TRUE(exit->IsShown());
    MainSceneBackKeyHandler::HideView();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_FALSE(exit->IsShown());
    EXPECT_TRUE(screen->IsShown());

    quality->Show();  // the save button
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewQuality"}));
    MainSceneBackKeyHandler::HideView();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_FALSE(quality->IsShown());
    EXPECT_TRUE(base->IsShown());
}

TEST_F(Views, BackKeyWithAnEmptyStackShowsTheExitViewAndWithOneOtherViewEndsQuietly) {
    // Takes away the base view that the scene's start pushed, which leaves the stack empty.
    controller->Pop();
    ASSERT_TRUE(controller->Empty());
    MainSceneBackKeyHandler::HideView();
    EXPECT_EQ(Stack(), (Names{"ViewExit"}));
    EXPECT_TRUE(exit->IsShown());

    // The single view on the stack is not the base: hidden, popped, and nothing else happens.
    MainSceneBackKeyHandler::HideView();
    EXPECT_TRUE(controller->Empty());
    EXPECT_FALSE(exit->IsShown());
}

TEST_F(Views, BackKeyInTransitionEditingOrDuringARecordingTouchesNoView) {
    // Set directly, so neither pictures nor toolbar parts are needed. The press is used up by
    // ending the mode: the exit view does not open.
    screen->isTransitionEditView = true;
    MainSceneBackKeyHandler::HideView();
    EXPECT_FALSE(screen->isTransitionEditView);
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_FALSE(exit->IsShown());

    // Created only now, so the first half of the test runs without a recorder in the scene.
    kn::GameObject* rec = scene.CreateObject("VideoManager");
    rec->AddComponent<kn::Camera>();
    auto* recorder = rec->AddComponent<VideoManager>(ProjectSettingsData{});
    // The flag alone puts the back key in its recording case; no recording is started.
    recorder->isRecording = true;
    // A popup on top would normally be popped by the next press. That it stays shows that the
    // recording is considered before the stack.
    quality->Show();
    MainSceneBackKeyHandler::HideView();
    EXPECT_TRUE(dialog->activeSelf()) << "the cancel dialog";
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewQuality"}));
    EXPECT_TRUE(quality->IsShown());
    EXPECT_TRUE(recorder->isRecording);
}

TEST_F(Views, APopupIsFullyOpaqueOnItsFirstFrame) {
    // Covers both the test's own popup and the real warning view.
    for (UIView* popup : std::vector<UIView*>{quality, warning}) {
        popup->Show();
        engine.Step();
        EXPECT_FLOAT_EQ(popup->canvasGroup->alpha, 1.0f) << popup->gameObject()->name();
        // Half a second at 60 frames a second: time for the fade that Show started to pull the
        // alpha down again, if it still had any effect.
        engine.RunFrames(30);
        EXPECT_FLOAT_EQ(popup->canvasGroup->alpha, 1.0f);
        EXPECT_TRUE(popup->canvasGroup->blocksRaycasts);
    }
    // A fade on its own does fade.
    exit->FadeEffectShow();
    engine.Step();
    // After one frame the fade has begun but is not yet halfway. The 20 further frames below bring
    // it to 21, or 0.35 s, by which time it must be complete.
    EXPECT_GT(exit->canvasGroup->alpha, 0.0f);
    EXPECT_LT(exit->canvasGroup->alpha, 0.5f);
    engine.RunFrames(20);
    EXPECT_FLOAT_EQ(exit->canvasGroup->alpha, 1.0f);
}

TEST_F(Views, NoButtonsPopAndHideAndTheHomeButtonLeavesTheTheme) {
    exit->Show();
    exit->OnNoButton();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_FALSE(exit->IsShown());

    warning->Show();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewWarning"}));
    // The button undoes both halves of Show, the place on the stack and the visible view.
    warning->OnNoButton();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));

    // Leaving goes through the loading sequence's handler; without it the press is reported.
    kn::LogCapture log;
    exit->Show();
    exit->OnHomeButton();
    EXPECT_EQ(Stack(), (Names{"ViewAnimation"}));
    EXPECT_FALSE(exit->IsShown());
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC ViewExit: no BackToMainView to leave the theme with"));

    // A view shown twice without a pop stands on the stack twice.
    exit->Show();
    exit->Show();
    // Show does not look for an earlier entry, so each showing needs a pop of its own; a single
    // pop here would leave one ViewExit behind.
    EXPECT_EQ(Stack(), (Names{"ViewAnimation", "ViewExit", "ViewExit"}));
}

}  // namespace
}  // namespace kinora
