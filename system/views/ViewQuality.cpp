/*
 * Keeps the visible mark and the recorder's capture size in step while the user picks a quality.
 * Opening the view resets both to high; each later choice goes through Choose, which also reports
 * its text to the host. Confirming closes the popup and hands over to the editing screen's
 * SaveVideo, so the size has to be set by then.
 */
#include "system/views/ViewQuality.h"

#include "engine/scene/GameObject.h"
#include "system/host/PluginInterface.h"
#include "system/recording/VideoManager.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewController.h"

namespace kinora {
namespace {
// An unset reference is ignored, so a scene may leave out a mark or the button.
void Set(const kn::Ref<kn::GameObject>& o, bool on) {
    if (kn::GameObject* g = o.get()) g->SetActive(on);
}
void CaptureSize(int width, int height) {
    if (VideoManager* recorder = VideoManager::instance.get()) recorder->SetVideoResolution(width, height);
}
}  // namespace

void ViewQuality::Init() {
    instance = this;
    RegisterControlHandler("SetLow", [this] { SetLow(); });
    RegisterControlHandler("SetMid", [this] { SetMid(); });
    RegisterControlHandler("SetHigh", [this] { SetHigh(); });
    RegisterControlHandler("OnNoButton", [this] { OnNoButton(); });
    RegisterControlHandler("SaveVideo", [this] { SaveVideo(); });
}

void ViewQuality::Show() {
    HideAllBorder();
    Set(highborder, true);
    Set(saveButton, true);
    // The recorder gets the default here without Choose, so the host is sent a resolution text
    // only when the user picks one.
    CaptureSize(1080, 1920);
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    FadeEffectShow();
    UIView::Show();
}

void ViewQuality::HideAllBorder() {
    Set(lowborder, false);
    Set(highborder, false);
    Set(midborder, false);
}

void ViewQuality::Choose(const kn::Ref<kn::GameObject>& mark, int width, int height, const char* text) {
    // Clearing every mark first leaves only the chosen one visible, whichever was shown before.
    HideAllBorder();
    Set(mark, true);
    CaptureSize(width, height);
    if (PluginInterface* plugin = PluginInterface::instance.get()) plugin->selectedResolution(text);
}

void ViewQuality::SetLow() { Choose(lowborder, 360, 640, "360*640"); }
// At 9:16 a width of 480 gives a height of 853.3, taken here as the even 854; 360 and 1080 give
// exactly 640 and 1920.
void ViewQuality::SetMid() { Choose(midborder, 480, 854, "480*854"); }
void ViewQuality::SetHigh() { Choose(highborder, 1080, 1920, "1080*1920"); }

void ViewQuality::OnNoButton() {
    if (ViewController* views = ViewController::instance.get()) views->Pop();
    Hide();
}

void ViewQuality::SaveVideo() {
    // The popup is popped and hidden before the save begins, so it is already closed when the
    // editing screen takes over.
    OnNoButton();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->SaveVideo();
}

void ViewQuality::OnCloned(const kn::CloneMap& map) {
    UIView::OnCloned(map);
    lowborder = map.Remap(lowborder);
    midborder = map.Remap(midborder);
    highborder = map.Remap(highborder);
    saveButton = map.Remap(saveButton);
}

}  // namespace kinora
