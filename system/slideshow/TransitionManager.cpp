#include "system/slideshow/TransitionManager.h"
