#pragma once
// The Win32 platform as a whole: each program's wWinMain makes one and hands
// get() to its logic.

#include <memory>

#include "platform/platform.h"

namespace platform::win32 {

class Win32Platform {
public:
    Win32Platform();
    ~Win32Platform();
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    platform::Platform& get() { return *platform_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<platform::Platform> platform_;
};

}  // namespace platform::win32
