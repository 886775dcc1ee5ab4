// A wait that keeps the program alive.
#include "launcher/core/ModPause.h"

#include <cmath>

namespace startivella::ModPause {

void Pause(platform::Clock& clock, platform::Ui& ui, std::int32_t ms) {
    const double t0 = std::nearbyint(clock.now() * 1000.0);  // halves to the even neighbour
    for (double left = ms; left > 0; left = ms - (clock.now() * 1000.0 - t0)) {
        ui.waitEvents(static_cast<int>(std::ceil(left)));
    }
}

}  // namespace startivella::ModPause
