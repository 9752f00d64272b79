#pragma once
// One draggable card of the reorder screen. Whenever it becomes active it shows the picture of
// image position `currentID` and takes that image's path, so a card always stands for what it
// shows; the reorder screen's confirm reads both, in the cards' dragged order. Main thread only.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/slideshow/SlidePicture.h"

namespace kinora {

class ReorderCards : public kn::ComponentBase<ReorderCards> {
public:
    std::string TypeName() const override { return "ReorderCards"; }

    kn::Ref<kn::UiImage> reorderImage;
    int32_t currentID = 0;    // the image position the card stands for (authored: its position)
    std::string currentPath;  // that image's path, taken when the card became active

    // The picture the card shows (taken with the path): what the confirm puts at its new place.
    const SlidePicture& shownPicture() const { return shown_; }

protected:
    void OnEnable() override;
    void OnCloned(const kn::CloneMap& map) override;

private:
    kn::RuntimeState<SlidePicture> shown_;
};

}  // namespace kinora
