#pragma once
// A wait that keeps the program alive: timers tick and windows answer meanwhile.

#include <cstdint>

#include "platform/clock.h"
#include "platform/ui.h"

namespace startivella::ModPause {

// Waits ms milliseconds of the monotonic clock, sleeping 5 ms at a time and
// processing pending events after each sleep. A negative ms returns at once.
void Pause(platform::Clock& clock, platform::Ui& ui, std::int32_t ms);

}  // namespace startivella::ModPause
