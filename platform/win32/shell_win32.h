#pragma once
// The Windows shell: ShellExecuteW and the notification-area icon. Internal to the backend.

#include "platform/shell.h"
#include "platform/win32/handles.h"
#include "platform/trace.h"

namespace platform::win32 {

// The shell, the open dialog and shortcuts need COM in a single-threaded
// apartment on the thread that calls them: entered before the first such
// call, for the program's life. Not at start: under Wine the apartment
// brings the display driver, which a run that shows nothing has no use for.
void enterComApartment();

class Win32Shell final : public platform::Shell {
public:
    // The tray icon's retries are traced.
    explicit Win32Shell(Trace& trace) : trace_(trace) {}
    std::intptr_t execute(WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                          const std::string& parameters, const std::optional<std::string>& directory,
                          int showCommand) override;
    Opened open(WindowHandle owner, const std::string& file, const std::string& parameters,
                const std::optional<std::string>& directory, int showCommand, bool keepProcess) override;
    std::unique_ptr<TrayIcon> createTrayIcon(const Form& owner) override;
    std::optional<std::string> startupFolder(bool allUsers) override;
    std::string expandEnvironment(const std::string& text) override;
    std::vector<std::string> programSearchFolders() override;
    std::optional<ShellLink> readShortcut(const std::string& path) override;
    std::optional<int> runElevated(const Form* owner, const std::string& file, const std::string& parameters) override;

private:
    Trace& trace_;
    UniqueKernelHandle lastProcess_;  // the program of the last open asked to keep it
};

}  // namespace platform::win32
