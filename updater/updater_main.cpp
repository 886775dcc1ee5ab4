// The updater's entry point: the Win32 platform and its settings, then the updater's whole run.
#include <windows.h>

#include "platform/win32/profile_win32.h"
#include "platform/win32/win32_platform.h"
#include "updater/Form1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::win32::Win32Platform platform;
    platform::win32::Win32Profile profile;
    return startivella::runUpdater(platform.get(), profile);
}
