#pragma once
// The Win32 platform as a whole: each program's wWinMain makes one and hands
// get() to its logic.

#include <memory>

#include "platform/platform.h"

namespace platform::win32 {

class Win32Platform {
public:
    // Every service but the registry, which then does nothing, for the
    // updater; each program has its own marker for Ui::anotherCopyRunning,
    // so that one of each may run in a session.
    Win32Platform();
    // Without the web and the process list, which then do nothing: a program
    // that never uses them (the launcher) links none of their code, some
    // 20 KiB. The two constructors live in separate files for that.
    struct WithoutNetwork {};
    explicit Win32Platform(WithoutNetwork);
    ~Win32Platform();
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    platform::Platform& get() { return *platform_; }

private:
    Win32Platform(const wchar_t* copyMarker, std::unique_ptr<platform::Registry> registry,
                  std::unique_ptr<platform::Web> web, std::unique_ptr<platform::Processes> processes);

    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<platform::Platform> platform_;
};

}  // namespace platform::win32
