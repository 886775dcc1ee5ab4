// A wait that keeps the program alive.
#include "launcher/core/ModPause.h"

#include <cmath>

namespace startivella::ModPause {

void Pause(platform::Clock& clock, platform::Ui& ui, std::int32_t ms) {
    const double t0 = std::nearbyint(clock.now() * 1000.0);    // halves to the even neighbour
    while (clock.now() * 1000.0 - t0 < ms) {
        clock.sleep(5);
        ui.processEvents();
    }
}

}  // namespace startivella::ModPause
