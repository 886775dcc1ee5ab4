// Settings files through the system's profile functions.
#include "platform/win32/profile_win32.h"

#include <windows.h>

#include "platform/win32/text.h"

namespace platform::win32 {

std::optional<std::string> Win32Profile::readString(const std::string& file, const std::string& section,
                                                    const std::string& key) {
    // A default no file holds tells a missing key from an empty one.
    const wchar_t kMissing[] = L"\x1F\x1F";
    std::wstring value(1024, L'\0');
    for (;;) {
        const DWORD n = GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), kMissing, value.data(),
                                                 static_cast<DWORD>(value.size()), widen(file).c_str());
        if (n + 1 < value.size() || value.size() >= 65536) {
            value.resize(n);
            break;
        }
        value.resize(value.size() * 2);
    }
    if (value == kMissing) return std::nullopt;
    return narrow(value);
}

}  // namespace platform::win32
