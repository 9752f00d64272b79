#pragma once
// The part of the theme scene "Theme1" that holds the slideshow, built in code at the 9:16
// layout (720 x 1280 layer units, scaled to the rendering size):
//
//   Main Camera                      Camera, black background
//   SlideshowCanvas                  Canvas in camera mode (what a recording captures)
//     imageCanvasGroup               CanvasGroup over both slots (the fade-in target); the
//                                    transition AnimationPlayer, whose clips move what is below
//       Outgoing                     CanvasGroup
//         ImageSlot0                 UiImage, full screen: the front image
//         Caption0                   ThemeText for slot 0 (Text + nine reference rectangles)
//       TransitionMask               Mask the transition animations open; closed (fill 0) at rest
//         Incoming                   CanvasGroup
//           ImageSlot1               UiImage, full screen: the next image
//           Caption1                 ThemeText for slot 1
//       Veil, Card, Strips, Page     layers of the transitions, inactive at rest (TransitionLayers.h)
//   TransitionManager                the selected transition, the per-image list, Copy
//   SlideshowPictures                the scene's own pictures
//   ThemeImageChange                 the controller
//
// Pictures are made through the running UI renderer when there is one (see OwnedSprite).
// The lead's full scene builder calls this and wires the rest of the scene around it.
#include "engine/scene/Scene.h"

namespace kn {
class AnimationPlayer;
class Camera;
class Canvas;
class UiImage;
}  // namespace kn

namespace kinora {

class ThemeImageChange;
class ThemeText;
class TransitionManager;

struct Theme1Slideshow {
    kn::Camera* camera = nullptr;
    kn::Canvas* canvas = nullptr;
    ThemeImageChange* controller = nullptr;
    TransitionManager* transitions = nullptr;
    kn::AnimationPlayer* animator = nullptr;
    kn::UiImage* slot0 = nullptr;
    kn::UiImage* slot1 = nullptr;
    ThemeText* caption0 = nullptr;
    ThemeText* caption1 = nullptr;
};

// The slots' picture size (layer units) and fill: the scene's picture size, and how a picture
// of other proportions fills a slot.
struct SlidePictureLayout {
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 1280;
    static constexpr bool kCropToFill = true;
};

// Layout constants of the captions, in layer units of the 720 x 1280 reference.
struct CaptionLayout {
    static constexpr float kWidth = 560.0f;   // caption rectangle
    static constexpr float kHeight = 180.0f;
    static constexpr float kSideInset = 40.0f;  // left and right reference rectangles from the edge
    static constexpr float kRowInset = 220.0f;  // top and bottom rows' centres from the edge
    static constexpr float kMinFontSize = 14.0f;  // best fit shrinks a caption down to this size
};

Theme1Slideshow BuildTheme1Slideshow(kn::Scene& scene);

}  // namespace kinora
