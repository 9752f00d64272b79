#pragma once
// The transition editing view of the theme scene "Theme1", built in code at the 720 x 1280
// layout (layer units), in the editing screen's place for it (above the toolbars, below the
// slide menu) with the reorder sheet over the slide menu, or, without an editing screen, on a
// camera-mode layer of its own:
//
//   TransitionView                 TransitionView (+ the strip's pictures)
//     TransitionSlider             the strip: a rounded dark panel above the slide menu
//       Hint                       "Tap a picture, then its transition"
//       ReorderButton              opens the reorder screen
//       Strip                      clipped scroll view
//         Cards                    row of kCards image cards (Card0 …), each a
//                                  TransitionSliderButton: picture, number, selection frame
//                                  and the selector between it and the next card
//   ReorderView                    bottom sheet over the slide menu (last in `sheetParent`)
//       Title, Content             Content: kCards ReorderCards in a drag-to-reorder row
//       Cancel, Done               reorder cancel and confirm
//
// Everything starts hidden; the editing screen's transition-editing mode shows it.
#include "engine/scene/Scene.h"

namespace kn {
class GameObject;
}

namespace kinora {

struct Theme1Slideshow;
class TransitionView;

struct Theme1TransitionStrip {
    static constexpr int kCards = 5;  // the image picker's limit
    kn::GameObject* root = nullptr;
    TransitionView* view = nullptr;
};

Theme1TransitionStrip BuildTheme1TransitionStrip(kn::Scene& scene, const Theme1Slideshow& slideshow,
                                                 kn::GameObject* stripParent = nullptr,
                                                 kn::GameObject* sheetParent = nullptr);

}  // namespace kinora
