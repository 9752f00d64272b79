#pragma once
// The no-argument notification raised when the equalizer text changes (TextShadow copies
// listen to it). The same multicast event as the slideshow's picture notification: subscribers
// in order, and one may unsubscribe while it is called.
#include "system/slideshow/ThemeImagesChanged.h"

namespace kinora {

class ThemeTextChanged : public ThemeImagesChanged {};

}  // namespace kinora
