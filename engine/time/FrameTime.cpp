/*
 * Serves the static Time getters from the bound FrameTime, or from default values when none is
 * bound.
 */
#include "engine/time/FrameTime.h"

namespace kn {
namespace {
const FrameTime kIdle{};
// Not owned: unbind it before the object it points to goes away.
const FrameTime* gBound = nullptr;
const FrameTime& Current() { return gBound ? *gBound : kIdle; }
}  // namespace

double Time::time() { return Current().time; }
double Time::deltaTime() { return Current().deltaTime; }
double Time::unscaledTime() { return Current().unscaledTime; }
double Time::unscaledDeltaTime() { return Current().unscaledDeltaTime; }
int64_t Time::frameCount() { return Current().frameCount; }
void Time::Bind(const FrameTime* frameTime) { gBound = frameTime; }
const FrameTime* Time::Bound() { return gBound; }

}  // namespace kn
