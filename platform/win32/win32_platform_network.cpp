// The platform with every service, the web and the process list included: in
// a file of its own, so that a program built without them never links them.
#include "platform/win32/processes_win32.h"
#include "platform/win32/web_win32.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

Win32Platform::Win32Platform()
    : Win32Platform(L"Local\\Startivella.Updater", std::make_unique<Win32Web>(), std::make_unique<Win32Processes>()) {}

}  // namespace platform::win32
