#pragma once
// A wait that keeps the program alive: timers tick and windows answer meanwhile.

#include <cstdint>

#include "platform/clock.h"
#include "platform/ui.h"

namespace startivella::ModPause {

// Waits ms milliseconds of the monotonic clock, handling each event as it
// comes meanwhile and sleeping between them. A negative ms returns at once.
void Pause(platform::Clock& clock, platform::Ui& ui, std::int32_t ms);

}  // namespace startivella::ModPause
