#pragma once
// The Windows shell: opening programs and documents, and the notification-area icon.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform {

inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowNoActivate = 4;  // shown, the window that has the focus keeps it

// What an opening through the shell gave: its result (above 32 is success)
// and, when asked for, the program it started (a document handed to a
// program already running starts none).
struct Opened {
    std::intptr_t result = 0;
    std::optional<std::uint32_t> processId;
};

// Tray notification codes, as the shell reports them.
inline constexpr int kTrayMouseMove = 512;
inline constexpr int kTrayLeftDown = 513;
inline constexpr int kTrayLeftUp = 514;
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightDown = 516;
inline constexpr int kTrayRightUp = 517;
inline constexpr int kTrayRightDoubleClick = 518;
inline constexpr int kTrayMiddleDown = 519;
inline constexpr int kTrayMiddleUp = 520;
inline constexpr int kTrayMiddleDoubleClick = 521;

// The program's one notification-area icon. image is 1 (active) or 2
// (deactivated): the two tray icons shipped with the program.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Puts the icon up. When the task bar cannot take it yet (right after
    // log-on), the backend keeps trying until it can; it also puts the icon
    // back when the task bar is re-created (Explorer restarted).
    virtual void add(const std::string& tip, int image) = 0;
    virtual void modify(const std::string& tip, int image) = 0;
    virtual void remove() = 0;
    Handler<void(int code)> onEvent;  // kTrayMouseMove, kTrayLeftDown, ...
};

// What a shortcut file (.lnk) starts, as the shell's link object reads it.
struct ShellLink {
    std::string target;  // environment strings expanded; empty for a target that is no file
    std::string arguments;
    std::string workingFolder;
};

class Shell {
public:
    virtual ~Shell() = default;
    // ShellExecute: verb and directory may be absent (the default verb, the
    // current directory). The shell's result: above 32 is success.
    virtual std::intptr_t execute(WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                                  const std::string& parameters, const std::optional<std::string>& directory,
                                  int showCommand) = 0;
    // The same without a verb (ShellExecuteEx). With keepProcess, the program
    // it started is held until the next opening, so that its identifier can
    // be watched (Readiness::watch) before it can pass to another program.
    virtual Opened open(WindowHandle owner, const std::string& file, const std::string& parameters,
                        const std::optional<std::string>& directory, int showCommand, bool keepProcess) {
        (void)keepProcess;
        return {execute(owner, std::nullopt, file, parameters, directory, showCommand), std::nullopt};
    }
    // Starts a program with administrator rights (Windows asks the user) and
    // waits for its end, events dispatched meanwhile and the owner window
    // disabled as under a modal dialog. Its exit code; nullopt when it could
    // not be started (the user said no, among others).
    virtual std::optional<int> runElevated(const Form* owner, const std::string& file,
                                           const std::string& parameters) = 0;
    // The Startup folder that Windows itself uses, for all users or for the
    // current one; nullopt when the shell cannot say.
    virtual std::optional<std::string> startupFolder(bool allUsers) = 0;
    // The text with its %NAME% environment strings replaced by their values
    // (ExpandEnvironmentStrings: a name that is not set stays as it stands).
    virtual std::string expandEnvironment(const std::string& text) = 0;
    // Where CreateProcess looks for a program named without a folder, in its
    // order: the program's own folder, the current folder (unless
    // NoDefaultCurrentDirectoryInExePath is set), the system folder, the
    // 16-bit system folder, the Windows folder, then PATH's folders. A shell
    // that knows none (a stand-in) searches nowhere.
    virtual std::vector<std::string> programSearchFolders() { return {}; }
    // The shortcut file at path as the shell reads it; nullopt when the
    // shell cannot read it as a shortcut.
    virtual std::optional<ShellLink> readShortcut(const std::string& path) = 0;
    // The tray icon of a window (the hidden hub window); events reach onEvent.
    virtual std::unique_ptr<TrayIcon> createTrayIcon(const Form& owner) = 0;
};

}  // namespace platform
