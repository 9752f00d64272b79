#pragma once
// The transition editing view of the theme scene "Theme1", built in code at the 720 x 1280
// layout (layer units), on the editing screen's layer or, without one, on a camera-mode layer
// of its own:
//
//   TransitionView                 TransitionView (+ the strip's pictures)
//     TransitionSlider             the strip: a rounded dark panel above the transition panel
//       Hint                       "Tap a picture, then its transition"
//       ReorderButton              opens the reorder screen
//       Strip                      clipped scroll view
//         Cards                    row of kCards image cards (Card0 …), each a
//                                  TransitionSliderButton: picture, number, selection frame
//                                  and the selector between it and the next card
//     ReorderView                  bottom sheet over the transition panel's place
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
                                                 kn::GameObject* layer = nullptr);

}  // namespace kinora
