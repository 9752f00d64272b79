#pragma once
// The layers the transition clips animate besides the two slots, under imageCanvasGroup and
// after TransitionMask (so over both slots), all inactive at rest:
//
//   Veil                 UiImage, a plain colour over both slots (fades through black or white,
//                        the dimming under a card)
//   Card                 MaskImageReplacer: the incoming picture as a card flying in
//     Shadow             UiImage, the soft shadow, a little larger and lower than the card
//     Border             UiImage, the card's white edge
//     Picture            UiImage, the incoming picture
//   Strips               the incoming picture cut into 8 vertical strips
//     Strip0 … Strip7    Mask over an eighth of the screen, MaskImageReplacer
//       Picture          UiImage, the whole incoming picture, placed so the strip shows its part
//   Flap                 PageFlap, full screen: the back of a page being turned (drawn by pageturn's
//                        flap program, as the strip of the screen it can touch)
//
// Every picture layer is laid out like the slots (full screen, cropped to fill), so a layer at
// rest position shows exactly what slot 1 shows.
#include "engine/scene/Scene.h"

namespace kinora {

class SlideshowPictures;

void BuildTransitionLayers(kn::Scene& scene, kn::GameObject* group, SlideshowPictures& pictures);

}  // namespace kinora
