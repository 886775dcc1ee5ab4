/*
 * Takes raw readings from Windows: processor times, the system volume's disk counters and the age
 * of the log-on session. The two load readings hand back an idle count and a total count that keep
 * growing, so a share of busy time needs the difference between two readings. A failed reading
 * gives nullopt, not zero. Only the disk reading keeps state between calls.
 */
#include "platform/win32/machine_win32.h"

#include <windows.h>
#include <winioctl.h>
#include <wtsapi32.h>

namespace platform::win32 {

namespace {

// Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
// give 4294967301.
std::uint64_t counter(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// The session API lives in its own DLL, which the launcher needs for this
// one reading: loaded when asked, from the system folder only, so that the
// program's imports stay as they are and no DLL beside it is taken.
std::optional<std::uint64_t> logonFileTime() {
    HMODULE dll = LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) return std::nullopt;
    using Query = BOOL(WINAPI*)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
    using Free = void(WINAPI*)(PVOID);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(dll, "WTSQuerySessionInformationW")));
    auto free = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(dll, "WTSFreeMemory")));
    std::optional<std::uint64_t> out;
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (query && free && query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSSessionInfo, &buffer, &bytes) &&
        buffer) {
        if (bytes >= sizeof(WTSINFOW)) {
            const auto* info = reinterpret_cast<const WTSINFOW*>(buffer);
            if (info->LogonTime.QuadPart > 0) out = static_cast<std::uint64_t>(info->LogonTime.QuadPart);
        }
        // The number is already copied into out, and this function lives in the DLL, so it must
        // run before FreeLibrary.
        free(buffer);
    }
    FreeLibrary(dll);
    return out;
}

}  // namespace

std::optional<BusyTimes> Win32Machine::processorTimes() {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // The kernel's time holds the idle time.
    return BusyTimes{counter(idle), counter(kernel) + counter(user)};
}

std::optional<BusyTimes> Win32Machine::diskTimes() {
    // Set before the attempt, so the volume is opened at most once: after a failed open or a
    // failed reading, later calls return nullopt.
    if (!diskTried_) {
        diskTried_ = true;
        wchar_t windows[MAX_PATH + 1]{};
        const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
        if (n >= 2 && n <= MAX_PATH && windows[1] == L':') {
            // For C:\Windows this gives \\.\C:, without a final backslash, which would name the
            // root folder instead of the volume.
            const wchar_t path[] = {L'\\', L'\\', L'.', L'\\', windows[0], L':', 0};
            volume_.reset(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        }
    }
    if (!volume_) return std::nullopt;
    DISK_PERFORMANCE perf{};
    DWORD got = 0;
    if (!DeviceIoControl(volume_.get(), IOCTL_DISK_PERFORMANCE, nullptr, 0, &perf, sizeof perf, &got, nullptr) ||
        got < sizeof perf || perf.QueryTime.QuadPart <= 0) {
        volume_.reset();
        return std::nullopt;
    }
    return BusyTimes{static_cast<std::uint64_t>(perf.IdleTime.QuadPart),
                     static_cast<std::uint64_t>(perf.QueryTime.QuadPart)};
}

std::optional<std::int64_t> Win32Machine::sinceLogon() {
    const auto logon = logonFileTime();
    if (!logon) return std::nullopt;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The clock may have been set back since log-on, and the unsigned subtraction would then wrap
    // to a huge value.
    if (counter(now) < *logon) return std::nullopt;
    // FILETIME counts 100 ns units: 25000000 of them become 2500 ms.
    return static_cast<std::int64_t>((counter(now) - *logon) / 10000);
}

}  // namespace platform::win32
