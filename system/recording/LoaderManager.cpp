/*
 * Drives the loading overlay and its percentage readout, which the timed routine, the host's merge
 * progress and the closing routine all write through ShowPercent. `isStared` decides between the
 * first two: TimedProgress sets it and StopLoader clears it, and merge progress is ignored in
 * between. TimedProgress also sets `factor` and `delayOffset`, which the later steps scale by.
 */
#include "system/recording/LoaderManager.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/log/Log.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/recording/VideoManager.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {
namespace {
bool AssetClick() { return GamePlayerPrefs::GetBool("assetClick"); }
bool SoundOff() { return GamePlayerPrefs::GetBool(std::string(ConstantStrings::SND_STATE)); }
// Halves to the even neighbour, whatever the floating-point environment's rounding mode.
long RoundHalfEven(double v) {
    // 2.5 has floor 2 and difference 0.5, and stays 2 because 2 is even; 3.5 goes up to 4.
    const double floor = std::floor(v);
    const double diff = v - floor;
    long n = static_cast<long>(floor);
    if (diff > 0.5 || (diff == 0.5 && n % 2 != 0)) ++n;
    return n;
}
void Show(const kn::Ref<kn::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void LoaderManager::EnableLoading(const std::string& text) {
    // Clears a warning or percentage part left showing; while "assetClick" is set this call does
    // nothing, yet the overlay still appears with the new heading.
    DisableLoading();
    Show(loaderUI, true);
    if (headerText) headerText->text = text;
}

void LoaderManager::DisableLoading() {
    if (AssetClick()) return;
    Show(loaderUI, false);
    Show(warningText, false);
    Show(loaderPercantageUI, false);
}

void LoaderManager::EnableDisableLoading(bool isActive) {
    if (AssetClick()) return;
    if (isActive)
        EnableLoading(std::string(ConstantStrings::PRV_STR));
    else
        DisableLoading();
}

void LoaderManager::Awake() {
    instance = this;
    RegisterControlHandler("OnYesButton", [this] { OnYesButton(); });
}

void LoaderManager::Start() {
    twoSeconds_ = kn::WaitForSeconds{2.0};
    oneSecond_ = kn::WaitForSeconds{1.0};
}

void LoaderManager::ShowPercent(const std::string& text, float fill) {
    if (kn::UiText* t = loadingPercentageText.get()) t->text = text;
    if (kn::UiImage* image = loadingImage.get()) image->fillAmount = fill;
}

void LoaderManager::StartLoadingPercentage(float d) {
    progressRoutine_.Start(*this, TimedProgress(d));
}

kn::Routine LoaderManager::TimedProgress(float d) {
    factor = SoundOff() ? 100.0f : 99.0f;
    if (kn::UiText* heading = headerText.get()) heading->text.clear();
    Show(loaderPercantageUI, true);
    isStared = true;
    delayOffset = d;
    int offset = 0;
    // A delay of 2.5 runs steps 1, 2 and 3; zero or less runs none, so this loop never makes
    // SetLoaderPercentage divide by zero.
    while (delayOffset > static_cast<float>(offset)) {
        offset += 1;
        SetLoaderPercentage(offset);
        co_await oneSecond_;
    }
}

void LoaderManager::SetLoaderPercentage(int offset) {
    const float fraction = static_cast<float>(offset) / delayOffset;
    // Step 5 of 10 with `factor` 99 gives 49.5, shown as "50 %", while the bar fills to the
    // unrounded 0.495.
    const long p = RoundHalfEven(static_cast<double>(fraction * factor));
    if (static_cast<float>(p) > factor) return;
    ShowPercent(std::to_string(p) + " %", factor * fraction / 100.0f);
}

void LoaderManager::StopLoader() {
    isStared = false;
    // Stopped before the value is written, so that no later timed step overwrites it.
    progressRoutine_.Stop();
    ShowPercent(std::to_string(static_cast<long>(factor)) + " %", factor / 100.0f);
}

void LoaderManager::SetPreviewLoader(const std::string& str) {
    if (isStared || SoundOff()) return;
    int value = 0;
    const char* end = str.data() + str.size();
    auto [ptr, ec] = std::from_chars(str.data(), end, value);
    // Parsing must consume the whole text, so "12a" is refused, as is a number too large for int.
    if (ec != std::errc{} || ptr != end) {
        kn::Log::Error("ABC LoaderManager: merge progress '" + str + "' is not an integer");
        return;
    }
    // Integer division: 0 to 99 give 99, and 100 gives 100.
    const int p = value / 100 + 99;
    ShowPercent(std::to_string(p) + " %", static_cast<float>(static_cast<double>(p) / 100.1));
}

void LoaderManager::SetLoaderValue() { finalRoutine_.Start(*this, FinalDisplay()); }

kn::Routine LoaderManager::FinalDisplay() {
    ShowPercent("100 %", 1.0f);
    co_await twoSeconds_;
    // Hidden directly because DisableLoading returns early while "assetClick" is set.
    Show(loaderPercantageUI, false);
    DisableLoading();
}

void LoaderManager::OnYesButton() {
    Show(exitdialoge, false);
    if (VideoManager* recorder = VideoManager::instance.get()) recorder->CancelCapture();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->ResetStrechedObject();
    PluginInterface* plugin = PluginInterface::instance.get();
    const std::function<void()>* leave = plugin ? plugin->FindControlHandler("BackToMainView") : nullptr;
    if (!leave) {
        kn::Log::Error("ABC LoaderManager: no BackToMainView to leave the theme with");
        return;
    }
    // Runs a copy, so the callable stays alive even if the registered handler is replaced while it
    // runs.
    std::function<void()> run = *leave;
    run();
}

}  // namespace kinora
