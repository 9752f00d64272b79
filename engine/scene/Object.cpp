#include "engine/scene/Object.h"
