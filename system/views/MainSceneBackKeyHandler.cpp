/*
 * Decides what one press of the back key does by testing screen modes in order of priority,
 * returning at the first that applies. Only when none does is the view stack unwound by one step.
 */
#include "system/views/MainSceneBackKeyHandler.h"

#include "engine/scene/GameObject.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewController.h"
#include "system/views/ViewExit.h"

namespace kinora {
namespace {
void ShowExit() {
    if (ViewExit* exit = ViewExit::instance.get()) exit->Show();
}
}  // namespace

void MainSceneBackKeyHandler::HideView() {
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get(); screen && screen->isTransitionEditView) {
        screen->HideTransitionView();
        return;
    }
    if (VideoManager* recorder = VideoManager::instance.get(); recorder && recorder->isRecording) {
        if (LoaderManager* loader = LoaderManager::instance.get())
            if (kn::GameObject* dialog = loader->exitdialoge.get()) dialog->SetActive(true);
        // Returns even when there is no dialog to show, so views never change during a recording.
        return;
    }
    ViewController* views = ViewController::instance.get();
    if (!views || views->Empty()) {
        ShowExit();
        return;
    }
    UIView* top = views->Peek();
    if (top && top->gameObject()->name() == "ViewAnimation") {
        ShowExit();
        return;
    }
    if (top) top->Hide();
    // A null top entry is popped too, just without a Hide. The view below must also come off,
    // because its Show pushes it again and it would otherwise be stacked twice.
    views->Pop();
    // One view was on the stack: nothing to step back to, and the back key ends here.
    if (UIView* below = views->Pop()) below->Show();
}

}  // namespace kinora
