/*
 * Tells the time in seconds from the performance counter, whose ticks per second the constructor
 * reads once, and offers a sleep and the local date and time.
 */
#include "platform/win32/clock_win32.h"

#include <windows.h>

namespace platform::win32 {

Win32Clock::Win32Clock() {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    frequency_ = static_cast<double>(f.QuadPart);
}

// The performance counter runs from the system's start and never jumps.
double Win32Clock::now() const {
    if (frequency_ <= 0) return static_cast<double>(GetTickCount64()) / 1000.0;
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / frequency_;
}

// Cast to DWORD, -1 would be INFINITE, so a negative wait counts as zero.
void Win32Clock::sleep(int ms) { Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0); }

LocalDateTime Win32Clock::localNow() const {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace platform::win32
