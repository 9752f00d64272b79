#include "system/slideshow/ThemeImageChange.h"

#include "system/host/Decimal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/slideshow/TransitionManager.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {
namespace {

const std::string& Text(const std::optional<std::string>& s) {
    static const std::string kEmpty;
    return s ? *s : kEmpty;
}

void Overlay(bool shown) {
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableDisableLoading(shown);
}

bool VideoTheme() {
    const PluginInterface* plugin = PluginInterface::instance.get();
    return plugin && plugin->pluginResponse.videoTheme;
}

// The two path errors of a load; they end the loading routine.
class FileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

void ThemeImageChange::Awake() {
    instance = this;
    seconds = kn::WaitForSeconds{0.1};
    fontTypeDictionary = {
        {Fonttype::exo, exo},           {Fonttype::indieflower, indieflower}, {Fonttype::josefinsans, josefinsans},
        {Fonttype::quicksand, quicksand}, {Fonttype::satisfy, satisfy},       {Fonttype::sniglet, sniglet},
    };
}

void ThemeImageChange::Start() {
    // A load begun by another controller's Awake or OnEnable in the same frame keeps its set.
    if (!cardImageDictonary) cardImageDictonary.emplace();
    if (!imageListsData) imageListsData.emplace();
}

void ThemeImageChange::ShowInSlot(int slot, const kn::Sprite& sprite) {
    if (slot < 0 || slot >= static_cast<int>(themeImagesList.size())) return;
    if (kn::UiImage* image = themeImagesList[static_cast<size_t>(slot)].get()) image->sprite = sprite;
    if (slot < 2) shown_[slot] = SlidePicture();
}

void ThemeImageChange::ShowPicture(int slot, const SlidePicture& picture) {
    if (slot < 0 || slot >= static_cast<int>(themeImagesList.size())) return;
    if (kn::UiImage* image = themeImagesList[static_cast<size_t>(slot)].get()) image->sprite = picture.sprite();
    // Taken after the sprite is set, so a picture shown in the slot it is already in stays alive.
    if (slot < 2) shown_[slot] = picture;
}

void ThemeImageChange::CopySlot(int from, int to) {
    if (const SlidePicture& picture = SlotPicture(from))
        ShowPicture(to, SlidePicture(picture));
    else
        ShowInSlot(to, SlotSprite(from));
}

kn::Sprite ThemeImageChange::SlotSprite(int slot) const {
    if (slot >= 0 && slot < static_cast<int>(themeImagesList.size()))
        if (const kn::UiImage* image = themeImagesList[static_cast<size_t>(slot)].get()) return image->sprite;
    return {};
}

const SlidePicture& ThemeImageChange::SlotPicture(int slot) const {
    static const SlidePicture kNone;
    return slot >= 0 && slot < 2 ? shown_[slot] : kNone;
}

void ThemeImageChange::SetDeafultImage() {
    ShowInSlot(0, uiMask);
    ShowInSlot(1, uiMask);
}

void ThemeImageChange::SetDummyVideoIcon() {
    ShowInSlot(0, videoDummyImage);
    ShowInSlot(1, videoDummyImage);
}

void ThemeImageChange::SetDefaultText() {
    for (size_t s = 0; s < 2 && s < themeTextList.size(); ++s)
        if (ThemeText* caption = themeTextList[s].get()) caption->SetText("");
}

void ThemeImageChange::ResetImagePaths() {
    // The loops and a running load read the map across frames: none outlives the set it walks.
    StopImageChanging();
    StopSingleImageLoop();
    if (loadRoutine_.IsRunning()) {
        loadRoutine_.Stop();
        Overlay(false);  // the load it stopped had put it up
    }
    SetDefaultText();
    imageListsData.reset();
    if (cardImageDictonary) {
        cardImageDictonary->clear();
        cardImageDictonary.reset();
    }
    SetDummyVideoIcon();
    ApplyImageChange();
}

void ThemeImageChange::ApplyImageChange() {
    if (OnThemeImagesChanged.HasSubscribers()) OnThemeImagesChanged.Raise();
}

void ThemeImageChange::SetImageListData() {
    std::vector<ImageList> records;
    records.reserve(themeImagePathArray.size());
    for (const std::string& path : themeImagePathArray) {
        ImageList record;
        record.url = path;
        records.push_back(std::move(record));
    }
    imageListsData = std::move(records);
}

int32_t ThemeImageChange::GetValideKey(int32_t id) {
    if (cardImageDictonary && cardImageDictonary->count(id)) return id;
    PluginInterface::ShowToast("Something went wrong");
    return 0;
}

kn::Sprite ThemeImageChange::GetValidSprite(int32_t id) { return GetValidPicture(id).sprite(); }

SlidePicture ThemeImageChange::GetValidPicture(int32_t id) {
    const int32_t key = GetValideKey(id);
    if (cardImageDictonary)
        if (auto it = cardImageDictonary->find(key); it != cardImageDictonary->end()) return it->second;
    kn::Log::Error("ThemeImageChange: no picture at key " + std::to_string(key));
    return {};
}

void ThemeImageChange::LoadImage(const std::string&) {
    const ViewAniamtionUI* view = ViewAniamtionUI::instance.get();
    if (!view || !view->textData.imageList) {
        kn::Log::Error("ThemeImageChange: LoadImage without a text set to load");
        return;
    }
    LoadLocalImage(*view->textData.imageList);
}

void ThemeImageChange::LoadLocalImage(const std::vector<ImageList>& records) {
    const size_t n = records.size();
    // The loops walk the map they started on; the end of this load restarts the changing loop.
    StopImageChanging();
    StopSingleImageLoop();
    cardImageDictonary.emplace();
    imageListsData = records;
    themeImagePathArray.assign(n, std::string());
    for (size_t i = 0; i < n; ++i) themeImagePathArray[i] = Text(records[i].url);

    TransitionManager* transitions = TransitionManager::instance.get();
    std::vector<std::string> source;
    if (!transitions || !transitions->transitionData || VideoTheme())
        source.assign(n, "none");
    else
        source = *transitions->transitionData;
    if (source.empty()) source.assign(1, "none");  // an empty previous list repeats "none"
    std::vector<std::string> rebuilt(n);
    for (size_t i = 0; i < n; ++i) rebuilt[i] = source[i % source.size()];
    if (transitions) transitions->transitionData = std::move(rebuilt);

    // Two loads never interleave: the old one would go on writing the new set with its own
    // positions.
    loadRoutine_.Start(*this, LoadingRoutine());
}

std::optional<OwnedSprite> ThemeImageChange::LoadPicture(const std::string& path, size_t index) {
    if (path.empty()) throw std::invalid_argument("Parameter 'imagePath' is null or empty!");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw FileNotFoundError("File not found at " + path);

    try {
        kn::DecodeResult decoded;
        if (decodes_ && index < decodeTickets_.size() && decodeTickets_[index] >= 0) {
            decoded = decodes_->Take(decodeTickets_[index]);
            decodeTickets_[index] = -1;
        } else {
            decoded = kn::ImageDecoder::DecodeFile(path, PictureOptions());
        }
        if (decoded.unreadable) throw std::runtime_error(decoded.error);
        if (!decoded.Ok()) {
            // The picture buffer is made before decoding and a rejected file leaves it as it
            // was: the position still gets a (blank) picture, so the loop has every key.
            kn::Log::Warning("ThemeImageChange: " + path + " is not a picture (" + decoded.error +
                             "); it shows blank");
            return OwnedSprite::FromImage(kn::Image::Blank(std::max(1, imageWidth), std::max(1, imageHeight)));
        }
        return OwnedSprite::FromImage(decoded.image);
    } catch (const std::exception& e) {
        kn::Log::Error(std::string("ThemeImageChange: ") + e.what());
        return std::nullopt;
    }
}

kn::DecodeOptions ThemeImageChange::PictureOptions() const {
    // Decoded at the size the slots show it: the picture's part a slot filling itself shows,
    // at the rendering size (the slots cover the screen), never below the scene's picture size.
    // A 12-megapixel photo takes 3.7 MB so, not 12 to 48.
    const kn::UiRenderer* ui = kn::UiRenderer::Current();
    bool cropToFill = false;
    if (!themeImagesList.empty())
        if (const kn::UiImage* slot = themeImagesList[0].get()) cropToFill = slot->cropToFill;
    return PictureOptionsFor(imageWidth, imageHeight, ui ? ui->renderingWidth() : 0, ui ? ui->renderingHeight() : 0,
                             cropToFill);
}

kn::DecodeOptions ThemeImageChange::PictureOptionsFor(int imageWidth, int imageHeight, int renderingWidth,
                                                      int renderingHeight, bool cropToFill) {
    kn::DecodeOptions options;
    options.fitWidth = std::max(imageWidth, renderingWidth);
    options.fitHeight = std::max(imageHeight, renderingHeight);
    options.cropToFill = cropToFill;
    return options;
}

kn::Routine ThemeImageChange::LoadingRoutine() {
    if (themeImagePathArray.empty()) {
        // Nothing to show: the set stays empty and the slots keep what they show.
        kn::Log::Error("ThemeImageChange: no images to load");
        co_return;
    }
    Overlay(true);
    // Every file starts decoding now, on workers; each step below takes its picture (waiting
    // only if it is not done yet), so the frames and their order are as one decode a frame.
    decodes_ = std::make_unique<kn::ImageDecodeQueue>();
    decodeTickets_.clear();
    const kn::DecodeOptions options = PictureOptions();
    for (const std::string& path : themeImagePathArray) decodeTickets_.push_back(decodes_->Add(path, options));
    // The first picture goes to slot 0 at once and is also the set's picture 0: decoded once.
    std::optional<SlidePicture> first;
    try {
        if (std::optional<OwnedSprite> picture = LoadPicture(themeImagePathArray[0], 0)) {
            first = SlidePicture(std::move(*picture));
            ShowPicture(0, *first);
        }
    } catch (const std::exception& e) {
        kn::Log::Error(e.what());
        Overlay(false);
        co_return;
    }
    co_await kn::NextFrame{};

    for (size_t i = 0; i < themeImagePathArray.size(); ++i) {
        if (!cardImageDictonary) {
            // The set was dropped while this load waited (a reset, a new theme): nothing to
            // fill any more, and nothing to announce.
            kn::Log::Error("ThemeImageChange: the image set went away while loading; the load ends");
            Overlay(false);
            co_return;
        }
        try {
            if (i == 0 && first)
                (*cardImageDictonary)[0] = *first;
            else if (std::optional<OwnedSprite> picture = LoadPicture(themeImagePathArray[i], i))
                (*cardImageDictonary)[static_cast<int32_t>(i)] = SlidePicture(std::move(*picture));
        } catch (const std::exception& e) {
            // A path error ends the load: what was decoded stays, nothing is announced and the
            // loop is not restarted. The overlay goes, so the user is not left behind it.
            kn::Log::Error(e.what());
            Overlay(false);
            co_return;
        }
        co_await kn::NextFrame{};
    }

    decodes_.reset();
    co_await kn::NextFrame{};
    if (!cardImageDictonary) {
        kn::Log::Error("ThemeImageChange: the image set went away while loading; the load ends");
        Overlay(false);
        co_return;
    }
    ApplyImageChange();
    co_await seconds;
    Overlay(false);
    StartImageChanging();
}

void ThemeImageChange::UpdateCaption(int slot, const ImageList& record) {
    if (slot >= static_cast<int>(themeTextList.size())) return;
    ThemeText* caption = themeTextList[static_cast<size_t>(slot)].get();
    if (!caption) return;
    caption->SetText(Text(record.text));
    caption->SetFontColor(Text(record.fontColor));
    caption->SetFontType(Text(record.fontName));
    caption->SetFontSize(Text(record.fontSize));
    caption->SetAnchor(Text(record.x), Text(record.y));
}

void ThemeImageChange::CaptionFromRecord(int slot, int key) {
    if (!imageListsData || key < 0 || key >= static_cast<int>(imageListsData->size())) return;
    try {
        UpdateCaption(slot, (*imageListsData)[static_cast<size_t>(key)]);
    } catch (const std::exception& e) {
        // A bad record (a font name outside the six, say) costs its caption's style, not the
        // slideshow: the loop goes on with the caption as far as it got.
        kn::Log::Error(std::string("ThemeImageChange: caption ") + std::to_string(key) + ": " + e.what());
    }
}

void ThemeImageChange::StartImageChanging() {
    imageRoutine.Start(*this, ChangingBackGround());
}

void ThemeImageChange::StopImageChanging() { imageRoutine.Stop(); }

void ThemeImageChange::StartSingleImageLoop() {
    // A preview still running is stopped: two passes would fire their triggers over each other,
    // and the older one could no longer be stopped by anyone.
    singleImageTransition.Start(*this, SingleTransitionLoop());
}

void ThemeImageChange::StopSingleImageLoop() { singleImageTransition.Stop(); }

bool ThemeImageChange::VideoBackgroundShowing() const {
    const kn::GameObject* player = videoPlayerObject.get();
    return player && player->activeInHierarchy();
}

SlidePicture ThemeImageChange::LoopPicture(int32_t key) {
    if (!cardImageDictonary) return {};
    if (auto it = cardImageDictonary->find(key); it != cardImageDictonary->end()) return it->second;
    return GetValidPicture(key);
}

kn::Routine ThemeImageChange::FadeIn(double length) {
    kn::CanvasGroup* group = imageCanvasGroup.get();
    if (!group) co_return;
    group->alpha = 0.0f;
    const double start = engine() ? engine()->time().time : 0.0;
    for (;;) {
        co_await kn::NextFrame{};
        group = imageCanvasGroup.get();
        if (!group) co_return;
        const double t = std::clamp((engine()->time().time - start) / length, 0.0, 1.0);
        group->alpha = static_cast<float>(t * (2.0 - t));  // out-quad
        if (t >= 1.0) co_return;
    }
}

void ThemeImageChange::StartFadeIn() {
    fadeRoutine_.Start(*this, FadeIn(2.0));
}

namespace {
std::string TransitionAt(const TransitionManager& manager, int i) {
    // Entry i, clamped to the last one when the list is shorter than the image count.
    if (!manager.transitionData || manager.transitionData->empty()) return "none";
    const auto& list = *manager.transitionData;
    return list[static_cast<size_t>(std::min<int>(i, static_cast<int>(list.size()) - 1))];
}
}  // namespace

// Every wait can see the set replaced or dropped (a load, a reset, a new theme): after each
// one the loop looks the pictures up by key again, ends quietly when the map is gone, and
// falls back as GetValideKey does when a key is missing.
kn::Routine ThemeImageChange::ChangingBackGround() {
    if (VideoBackgroundShowing() || !cardImageDictonary) co_return;
    ShowPicture(0, LoopPicture(0));
    if (imageListsData && !imageListsData->empty()) {
        try {
            UpdateCaption(0, (*imageListsData)[0]);
        } catch (const std::exception&) {
            // the first caption's errors are ignored; the loop goes on
        }
    }

    PluginInterface* plugin = PluginInterface::instance.get();
    if (!plugin) co_return;
    const std::optional<std::string> answer =
        plugin->GetAudioDelay(GamePlayerPrefs::GetString(ConstantStrings::AUD, ""));
    const std::optional<double> length = answer ? ParseDecimal(*answer) : std::nullopt;
    if (!length) {
        kn::Log::Error("ThemeImageChange: no music length from the host; the slideshow stays on its first image");
        co_return;
    }
    double d = *length;
    if (d > 31.0) d = 30.0;
    if (!cardImageDictonary || cardImageDictonary->empty()) co_return;
    const int n = static_cast<int>(cardImageDictonary->size());
    delay = static_cast<float>(d / n);
    if (n == 1) co_return;

    const kn::WaitForSeconds perImage{static_cast<double>(delay)};
    for (int i = 0;;) {
        if (i >= n) {
            co_await kn::NextFrame{};
            i = 0;
            continue;
        }
        if (!cardImageDictonary || cardImageDictonary->empty()) {
            kn::Log::Error("ThemeImageChange: the image set went away; the changing loop ends");
            co_return;
        }
        TransitionManager* transitions = TransitionManager::instance.get();
        const bool none = !transitions || transitions->currentTransition == "none";
        ShowPicture(0, LoopPicture(i));
        if (none) {
            CaptionFromRecord(0, i);
            StartFadeIn();
            ApplyImageChange();
            co_await perImage;
            ++i;
            continue;
        }
        CaptionFromRecord(0, i);
        const int k = i + 1 < n ? i + 1 : 0;
        ShowPicture(1, LoopPicture(k));
        if (imageListsData && k < static_cast<int>(imageListsData->size())) {
            CaptionFromRecord(1, k);
            currentData = (*imageListsData)[static_cast<size_t>(k)];
        }
        if (i > 0) {
            transitions->ApplyAnimation(TransitionAt(*transitions, i));
            co_await perImage;
        } else {
            co_await perImage;
            if ((transitions = TransitionManager::instance.get())) transitions->ApplyAnimation(TransitionAt(*transitions, 0));
            co_await perImage;
        }
        ++i;
    }
}

kn::Routine ThemeImageChange::SingleTransitionLoop() {
    const kn::WaitForSeconds twoSeconds{2.0};
    const int n = cardImageDictonary ? static_cast<int>(cardImageDictonary->size()) : 0;
    for (int i = 0; i < n; ++i) {
        if (!cardImageDictonary || cardImageDictonary->empty()) {
            kn::Log::Error("ThemeImageChange: the image set went away; the preview ends");
            co_return;
        }
        TransitionManager* transitions = TransitionManager::instance.get();
        const bool none = !transitions || transitions->currentTransition == "none";
        ShowPicture(0, LoopPicture(i));
        if (none) {
            StartFadeIn();
            ApplyImageChange();
            co_await twoSeconds;
            continue;
        }
        ShowPicture(1, LoopPicture(i + 1 < n ? i + 1 : 0));
        if (i > 0) {
            transitions->ApplyAnimation(TransitionAt(*transitions, i));
            co_await twoSeconds;
        } else {
            co_await twoSeconds;
            if ((transitions = TransitionManager::instance.get())) transitions->ApplyAnimation(TransitionAt(*transitions, 0));
            co_await twoSeconds;
        }
    }
    co_await kn::NextFrame{};
    if (kn::GameObject* button = transitionPlayButton.get()) button->SetActive(true);
}

}  // namespace kinora
