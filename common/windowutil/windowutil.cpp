// Window utilities: dragging, the topmost band, opacity.
#include "common/windowutil/windowutil.h"

namespace startivella {

void modMoveForm::deplacerFenetre(platform::Form& window) { window.beginMove(); }

void AlwaysOnTheTop::premierPlan(platform::Form& window, bool onTop) { window.setTopmost(onTop); }

int Transparence::appliquerTransparence(platform::Form& window, std::int16_t opacity) {
    // Tested before the narrowing cast: there 256 would wrap to 0 and -1 to 255, so a bad value
    // would be applied instead of refused.
    if (opacity < 0 || opacity > 255) return kOutOfRange;
    return window.setOpacity(static_cast<std::uint8_t>(opacity)) ? kApplied : kCallFailed;
}

}  // namespace startivella
