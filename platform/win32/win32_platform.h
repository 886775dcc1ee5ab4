#pragma once
// The Win32 platform as a whole: each program's wWinMain makes one and hands
// get() to its logic.

#include <memory>

#include "platform/platform.h"
#include "platform/readiness.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

class Win32Platform {
public:
    // For the updater: every service but the registry and the machine's
    // counters, which then do nothing, and no list box nor canvas among the
    // controls. Each program has its own marker for Ui::anotherCopyRunning,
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
    // The probes of the launcher's waits, made at the first call: a program
    // that never calls it links none of their code.
    platform::Readiness& readiness();

private:
    Win32Platform(const wchar_t* copyMarker, ControlMakers makers, std::unique_ptr<platform::Registry> registry,
                  std::unique_ptr<platform::Machine> machine, std::unique_ptr<platform::Web> web,
                  std::unique_ptr<platform::Processes> processes);

    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<platform::Platform> platform_;
    std::unique_ptr<platform::Readiness> readiness_;
};

}  // namespace platform::win32
