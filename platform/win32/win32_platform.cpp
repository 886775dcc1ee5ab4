/*
 * Builds the one object through which a program's logic reaches the system: a platform::Platform,
 * made of references to services that Win32Platform owns. The public constructor here only chooses
 * services and delegates to the private one. That one prepares the process, creates Parts, moves
 * the chosen services in and binds the Platform last, since by then each pointer it dereferences
 * must be filled. A service the program does without is an object whose calls fail, so the logic
 * needs no null checks.
 */
#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32/clock_win32.h"
#include "platform/win32/controls_win32.h"
#include "platform/win32/eventlog_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/machine_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/trace_win32.h"
#include "platform/win32/ui_win32.h"

// An uncaught exception ends the program at once. The library's own handler
// would print the exception's name to a console this program does not have,
// and brings a name demangler of some 40 KiB with it.
namespace __gnu_cxx {
// Takes the place of the library's function of the same name, because the linker resolves the
// symbol here first.
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace platform::win32 {

namespace {

// Called before Parts is made, so that the setting holds before Win32Ui exists.
void prepareProcess() {
    // A fault in a timer handler must show, not be swallowed by the system.
    BOOL suppress = FALSE;
    SetUserObjectInformationW(GetCurrentProcess(), UOI_TIMERPROC_EXCEPTION_SUPPRESSION, &suppress, sizeof suppress);
}

// What a program without network use gets: every call fails at once.
struct NoWeb final : platform::Web {
    std::unique_ptr<WebOperation> fetchPage(const std::string&,
                                            std::function<void(std::optional<std::string>)> onDone) override {
        // onDone runs inside the call, before the caller has the returned pointer, and the null
        // result means there is nothing to abandon.
        if (onDone) onDone(std::nullopt);
        return nullptr;
    }
    std::unique_ptr<WebOperation> download(const std::string&, const std::string&, const DownloadLimits&,
                                           std::function<void(bool)> onDone) override {
        if (onDone) onDone(false);
        return nullptr;
    }
    std::unique_ptr<WebOperation> verifySignature(const std::string&,
                                                  std::function<void(platform::Verification)> onDone) override {
        if (onDone) onDone({});
        return nullptr;
    }
};

// An absent snapshot says that the list could not be had, which an empty list would not.
struct NoProcesses final : platform::Processes {
    std::optional<std::vector<ProcessEntry>> snapshot() override { return std::nullopt; }
    std::uint32_t currentSessionId() override { return 0; }
    bool enableDebugPrivilege() override { return false; }
    std::unique_ptr<platform::Process> open(std::uint32_t) override { return nullptr; }
};

}  // namespace

// The order of the members matters: trace needs ui's program name and shell needs trace, so ui
// comes first and is destroyed last.
struct Win32Platform::Parts {
    Parts(const wchar_t* copyMarker, ControlMakers makers) : ui(copyMarker, makers) {}
    Win32Ui ui;
    Win32Clock clock;
    Win32Trace trace{ui.exeName()};
    Win32Shell shell{trace};
    std::unique_ptr<platform::Registry> registry;
    Win32Files files;
    std::unique_ptr<platform::Machine> machine;
    std::unique_ptr<platform::Web> web;
    std::unique_ptr<platform::Processes> processes;
    Win32EventLog events;
};

Win32Platform::Win32Platform(WithoutNetwork)
    : Win32Platform(L"Local\\Startivella.Launcher", {.listBox = makeListBox, .canvas = makeCanvas},
                    std::make_unique<Win32Registry>(), std::make_unique<Win32Machine>(), std::make_unique<NoWeb>(),
                    std::make_unique<NoProcesses>()) {}

Win32Platform::Win32Platform(const wchar_t* copyMarker, ControlMakers makers,
                             std::unique_ptr<platform::Registry> registry, std::unique_ptr<platform::Machine> machine,
                             std::unique_ptr<platform::Web> web, std::unique_ptr<platform::Processes> processes) {
    prepareProcess();
    parts_ = std::make_unique<Parts>(copyMarker, makers);
    parts_->registry = std::move(registry);
    parts_->machine = std::move(machine);
    parts_->web = std::move(web);
    parts_->processes = std::move(processes);
    // The four pointers dereferenced here must not be null.
    platform_ = std::make_unique<platform::Platform>(
        platform::Platform{parts_->ui, parts_->clock, parts_->shell, *parts_->registry, parts_->files, *parts_->web,
                           *parts_->processes, parts_->trace, *parts_->machine, parts_->events});
}

// Defined where Parts is complete, as unique_ptr's deleter requires. platform_ goes before parts_,
// so its references never outlast the services.
Win32Platform::~Win32Platform() = default;

}  // namespace platform::win32
