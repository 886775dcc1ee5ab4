#pragma once
// Writing a whole buffer through WriteFile, which may take part of it per
// call. Apart from <windows.h>, so that its rules are checked natively too.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace platform::win32 {

// The failure's code when the call that failed gave none, or when a write
// that reports success takes nothing in (which would loop for ever):
// ERROR_WRITE_FAULT.
inline constexpr std::uint32_t kWriteFault = 29;

// Writes every byte, in pieces of at most 1 MiB. write(data, n, written) is
// a WriteFile on the caller's handle: false when it failed, after which
// lastError() is the system's code. 0 once every byte is written, else why
// not: a failure is never taken as written, even one that says 0.
template <class Write, class LastError>
std::uint32_t writeAll(std::string_view bytes, Write&& write, LastError&& lastError) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 20));
        std::uint32_t written = 0;
        if (!write(bytes.data(), chunk, written)) {
            const std::uint32_t code = lastError();
            return code ? code : kWriteFault;
        }
        if (written == 0 || written > chunk) return kWriteFault;
        bytes.remove_prefix(written);
    }
    return 0;
}

}  // namespace platform::win32
