// The launcher's entry point: the Win32 platform, then the launcher's whole run.
#include <windows.h>

#include "launcher/Launcher.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The launcher starts the updater but never goes on the network itself.
    platform::win32::Win32Platform platform{platform::win32::Win32Platform::WithoutNetwork{}};
    platform.get().readiness = &platform.readiness();
    return startivella::runLauncher(platform.get());
}
