#pragma once
// Window utilities shared by both programs: dragging a window that has no
// title bar, the topmost band, and opacity. Stateless.

#include <cstdint>

#include "platform/ui.h"

namespace startivella {

namespace modMoveForm {
// Lets the window manager move the window with the mouse, as if the user
// held its title bar. Called from a mouse-move handler with the left button down.
void deplacerFenetre(platform::Form& window);
}  // namespace modMoveForm

namespace AlwaysOnTheTop {
// Puts the window into (true) or out of (false) the topmost band.
void premierPlan(platform::Form& window, bool onTop);
}  // namespace AlwaysOnTheTop

namespace Transparence {
inline constexpr int kApplied = 0, kOutOfRange = 1, kCallFailed = 2;
// Makes the window layered and sets its opacity (0..255). Returns kApplied,
// kOutOfRange (window untouched) or kCallFailed (the system has no layered
// windows: the window is layered, its opacity unchanged).
int appliquerTransparence(platform::Form& window, std::int16_t opacity);
}  // namespace Transparence

}  // namespace startivella
