#pragma once
// The slideshow's controller: it owns the theme's decoded pictures keyed by position, the
// per-image records (path and caption), the two image slots and the two caption slots, the
// caption font table and the time each image stays on screen. Single instance, reached
// through `instance`. Main thread only; no operation blocks.
//
// Ownership: the picture map and the slots share the decoded pictures (SlidePicture). Clearing,
// dropping or replacing the map releases every picture no slot shows; a picture on screen lives
// until its slot shows another one, so a load whose first path fails leaves slot 0 as it was.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "engine/media/image/ImageDecodeQueue.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/host/ImageList.h"
#include "system/slideshow/Fonttype.h"
#include "system/slideshow/OwnedSprite.h"
#include "system/slideshow/SlidePicture.h"
#include "system/slideshow/ThemeImagesChanged.h"
#include "system/text/ThemeText.h"

namespace kinora {

enum class ImageSelectionType : int32_t { single = 0, multiple = 1, AddSwap = 2 };

class ThemeImageChange : public kn::ComponentBase<ThemeImageChange> {
public:
    using PictureMap = std::map<int32_t, SlidePicture>;

    std::string TypeName() const override { return "ThemeImageChange"; }

    static inline kn::Ref<ThemeImageChange> instance;  // set when the object is created

    int32_t imageHeight = 0;  // scene data: buffer size before a decode, and the picker's size
    int32_t imageWidth = 0;
    kn::Sprite videoDummyImage;  // shown in both slots while a video replaces the images
    kn::RuntimeState<std::vector<std::string>> themeImagePathArray;
    std::vector<kn::Ref<kn::UiImage>> themeImagesList;  // slot 0 front, slot 1 next
    std::vector<kn::Ref<ThemeText>> themeTextList;      // caption slot s belongs to image slot s
    kn::RuntimeState<std::optional<PictureMap>> cardImageDictonary;  // absent between themes
    static inline ThemeImagesChanged OnThemeImagesChanged;
    kn::WaitForSeconds seconds;  // 0.1 s, made when created
    kn::RuntimeState<float> delay;  // seconds per image, set by the changing loop
    kn::RoutineSlot imageRoutine;
    kn::Ref<kn::CanvasGroup> imageCanvasGroup;
    ImageSelectionType imageSelectionType = ImageSelectionType::multiple;
    kn::Sprite uiMask;  // neutral picture for both slots when no theme images are loaded
    kn::RuntimeState<std::optional<std::vector<ImageList>>> imageListsData;
    kn::RuntimeState<ImageList> currentData;  // the record of the image now in slot 1
    // The six caption fonts, as names in the UI text font registry (scene data).
    std::string exo, indieflower, josefinsans, quicksand, satisfy, sniglet;
    std::map<Fonttype, std::string> fontTypeDictionary;
    kn::RoutineSlot singleImageTransition;

    void SetDeafultImage();
    void SetDummyVideoIcon();
    void SetDefaultText();
    void ResetImagePaths();
    void ApplyImageChange();
    void SetImageListData();
    // id when the map holds it; otherwise the toast "Something went wrong" and 0.
    int32_t GetValideKey(int32_t id);
    // The picture at GetValideKey(id); the empty sprite when not even key 0 exists (logged).
    kn::Sprite GetValidSprite(int32_t id);
    // The same lookup, keeping the picture alive for whoever shows it; empty when the map is
    // absent or lacks key 0 as well.
    SlidePicture GetValidPicture(int32_t id);
    ImageSelectionType GetImageSelectionType() const { return imageSelectionType; }
    void SetImageSelectionType(ImageSelectionType type) { imageSelectionType = type; }

    // Replaces the image set from the records and starts loading them, one file per frame; the
    // first picture is in slot 0 when this returns. A load still running is stopped first.
    void LoadLocalImage(const std::vector<ImageList>& records);
    // LoadLocalImage with the editing screen's current text set (the argument is not used).
    void LoadImage(const std::string& unused);

    // The changing loop (one at a time) and the one-pass preview of the transition view.
    void StartImageChanging();
    void StopImageChanging();
    void StartSingleImageLoop();
    void StopSingleImageLoop();

    // Image slot `slot` shows `picture` and keeps it alive until it shows something else.
    void ShowPicture(int slot, const SlidePicture& picture);
    // Slot `to` shows what slot `from` shows (sharing the picture).
    void CopySlot(int from, int to);
    // The picture a slot shows (for tests and previews), and the shared picture behind it when
    // it is one of the slideshow's (empty for the scene's own pictures).
    kn::Sprite SlotSprite(int slot) const;
    const SlidePicture& SlotPicture(int slot) const;
    bool Loading() const { return loadRoutine_.IsRunning(); }

    // Scene wiring: the background video player's object; while it is active a video replaces
    // the images and the changing loop does not run. May stay empty (no video background).
    kn::Ref<kn::GameObject> videoPlayerObject;
    // Scene wiring: the editing screen's play button of the transition view, shown again when
    // the preview pass ends. May stay empty.
    kn::Ref<kn::GameObject> transitionPlayButton;

    // The options a picture is decoded with for slots of the scene's picture size shown at a
    // rendering size (PictureOptions with those values): what a decode made ahead must use to
    // be taken by the loading.
    static kn::DecodeOptions PictureOptionsFor(int imageWidth, int imageHeight, int renderingWidth,
                                               int renderingHeight, bool cropToFill);

protected:
    void Awake() override;
    void Start() override;

private:
    kn::Routine LoadingRoutine();
    kn::Routine ChangingBackGround();
    kn::Routine SingleTransitionLoop();
    // Opacity of imageCanvasGroup from 0 to 1 over `length` seconds (out-quad).
    kn::Routine FadeIn(double length);
    void StartFadeIn();
    bool VideoBackgroundShowing() const;
    // The picture of key `key` for the loops: looked up by key at the moment of showing, falling
    // back as GetValideKey does; empty when the map is gone or has no key 0.
    SlidePicture LoopPicture(int32_t key);
    // Validation raises (std::invalid_argument, or a runtime error for a missing file); decoding is guarded
    // and returns no picture after logging.
    // `index`: the position in the load, whose file was handed to the decode queue ahead.
    std::optional<OwnedSprite> LoadPicture(const std::string& path, size_t index);
    kn::DecodeOptions PictureOptions() const;
    // A scene picture (uiMask, videoDummyImage): the slot lets go of any slideshow picture.
    void ShowInSlot(int slot, const kn::Sprite& sprite);
    // SetText, SetFontColor, SetFontType, SetFontSize, SetAnchor from the record.
    void UpdateCaption(int slot, const ImageList& record);
    // UpdateCaption from record `key` when the records exist and hold it; an error is logged
    // and the caller goes on.
    void CaptionFromRecord(int slot, int key);

    kn::RoutineSlot loadRoutine_;
    // The load's files, decoded ahead on worker threads at the size the slots show them; the
    // routine still takes one picture a frame, in order. Ticket -1: taken (or never added).
    kn::RuntimeState<std::unique_ptr<kn::ImageDecodeQueue>> decodes_;
    kn::RuntimeState<std::vector<int>> decodeTickets_;
    kn::RoutineSlot fadeRoutine_;
    kn::RuntimeState<SlidePicture> shown_[2];  // what slots 0 and 1 show of the slideshow's pictures
};

}  // namespace kinora
