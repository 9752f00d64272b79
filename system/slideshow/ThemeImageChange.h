#pragma once
// The slideshow's controller: it owns the theme's decoded pictures keyed by position, the
// per-image records (path and caption), the two image slots and the two caption slots, the
// caption font table and the time each image stays on screen. Single instance, reached
// through `instance`. Main thread only; no operation blocks.
//
// Ownership: the picture map owns its textures (OwnedSprite) and releases them when the map is
// cleared, dropped or replaced; the slots only show handles of them. The first picture of a
// load, shown before the map has it, is owned here too (firstPicture_) until the next load.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/host/ImageList.h"
#include "system/slideshow/Fonttype.h"
#include "system/slideshow/OwnedSprite.h"
#include "system/slideshow/ThemeImagesChanged.h"
#include "system/text/ThemeText.h"

namespace kinora {

enum class ImageSelectionType : int32_t { single = 0, multiple = 1, AddSwap = 2 };

class ThemeImageChange : public kn::ComponentBase<ThemeImageChange> {
public:
    using PictureMap = std::map<int32_t, OwnedSprite>;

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
    ImageSelectionType GetImageSelectionType() const { return imageSelectionType; }
    void SetImageSelectionType(ImageSelectionType type) { imageSelectionType = type; }

    // Replaces the image set from the records and starts loading them, one file per frame; the
    // first picture is in slot 0 when this returns. A load still running is stopped first.
    void LoadLocalImage(const std::vector<ImageList>& records);
    // LoadLocalImage with the editing screen's current text set (the argument is not used).
    void LoadImage(const std::string& unused);

    void StartImageChanging();
    void StopImageChanging();

    // The picture a slot shows (for tests and previews).
    kn::Sprite SlotSprite(int slot) const;
    bool Loading() const { return loadRoutine_.IsRunning(); }

protected:
    void Awake() override;
    void Start() override;

private:
    kn::Routine LoadingRoutine();
    kn::Routine ChangingBackGround();
    // Validation raises (std::invalid_argument, or a runtime error for a missing file); decoding is guarded
    // and returns no picture after logging.
    std::optional<OwnedSprite> LoadPicture(const std::string& path);
    void ShowInSlot(int slot, const kn::Sprite& sprite);
    // SetText, SetFontColor, SetFontType, SetFontSize, SetAnchor from the record.
    void UpdateCaption(int slot, const ImageList& record);

    kn::RoutineSlot loadRoutine_;
    kn::RuntimeState<OwnedSprite> firstPicture_;
};

}  // namespace kinora
