#pragma once
// The colour filter part of the theme scene "Theme1":
//
//   ImageSlot0 (of the slideshow)   + FrameImageEffect: its `image` is this slot, its
//                                     `themeAnimImage` slot 1, so both slideshow images carry
//                                     the filter and its music-driven parameter
//   FilterManager                    the manager; its 33 slots are the authored materials
//   FilterCanvas                     Canvas over the finished screen (not recorded)
//     FilterSelectionUI              the panel controller
//       FilterPanel                  the strip at the bottom of the screen, hidden at start
//         FilterScroll / Content     the buttons, one per filter (`rootUI`, `buttonFinder`)
//         FilterButton               the inactive button template: Border, Preview, Label
//
// The background video's image joins the filtered images through FilterManager's
// `shownVideoImage`, which the video player installs.
#include "engine/scene/Scene.h"
#include "system/scenes/Theme1Slideshow.h"

namespace kinora {

class FilterManager;
class FilterSelectionUI;
class FrameImageEffect;

struct Theme1Filters {
    FrameImageEffect* imageEffect = nullptr;
    FilterManager* manager = nullptr;
    FilterSelectionUI* panel = nullptr;
    kn::GameObject* buttonTemplate = nullptr;
};

Theme1Filters BuildTheme1Filters(kn::Scene& scene, const Theme1Slideshow& slideshow);

}  // namespace kinora
