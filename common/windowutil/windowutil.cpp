// Window utilities: dragging, the topmost band, opacity.
#include "common/windowutil/windowutil.h"

namespace startivella {

void modMoveForm::deplacerFenetre(platform::Ui& ui, platform::WindowHandle handle) {
    // The window manager's own move loop runs inside the message until the button is released.
    ui.releaseCapture();
    ui.sendMessage(handle, platform::kWmNcLButtonDown, platform::kHtCaption, 0);
}

void AlwaysOnTheTop::premierPlan(platform::Ui& ui, platform::Form& window, bool onTop) {
    // No SWP_NOACTIVATE: the window is activated as well.
    ui.setWindowPos(window.handle(), onTop ? platform::kHwndTopmost : platform::kHwndNoTopmost, 0, 0, 0, 0,
                    platform::kSwpNoMove | platform::kSwpNoSize);
}

// The layered bit is written on every call and never cleared: a window stays
// layered once its opacity has been set, also at 255.
int Transparence::appliquerTransparence(platform::Ui& ui, platform::WindowHandle handle, std::int16_t opacity) {
    if (opacity < 0 || opacity > 255) return kOutOfRange;
    const long style = ui.getWindowLong(handle, platform::kGwlExStyle);
    ui.setWindowLong(handle, platform::kGwlExStyle, style | platform::kWsExLayered);
    const auto appele = ui.setLayeredWindowAttributes(handle, 0, static_cast<std::uint8_t>(opacity),
                                                      platform::kLwaAlpha);
    return appele ? kApplied : kCallFailed;
}

}  // namespace startivella
