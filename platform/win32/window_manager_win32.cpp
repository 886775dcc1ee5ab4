// What a window asks of the window manager: a move with the mouse, the
// topmost band, its opacity. On a destroyed window the calls fail and
// nothing happens.
#include <windows.h>

#include "platform/win32/form_win32.h"

namespace platform::win32 {

void Win32Form::beginMove() {
    // The window manager's own move loop runs inside the message until the
    // button is released; the window holding the capture must let it go first.
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32Form::setTopmost(bool onTop) {
    // No SWP_NOACTIVATE: the window is activated as well.
    SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The layered bit is set by every call and never cleared: a window stays
// layered once its opacity has been set, also at 255. It is written only when
// missing: an unchanged style written again still goes through the style
// messages and, under Wine, the window's X properties, at every fade step.
// The call that sets the opacity is bound at run time, so that a system
// without it still runs.
bool Win32Form::setOpacity(std::uint8_t alpha) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    if (!(style & WS_EX_LAYERED)) SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, style | WS_EX_LAYERED);
    using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    static const auto setLayered = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<SetLayered>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")))
                      : nullptr;
    }();
    if (!setLayered) return false;
    setLayered(hwnd_, 0, alpha, LWA_ALPHA);
    return true;
}

}  // namespace platform::win32
