#include "system/views/ViewAniamtionUI.h"
