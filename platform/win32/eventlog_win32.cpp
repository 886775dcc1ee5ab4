/*
 * Looks up the event source's key under HKEY_LOCAL_MACHINE and writes events through a source
 * handle opened and closed within each report.
 */
#include "platform/win32/eventlog_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace platform::win32 {

bool Win32EventLog::sourceRegistered() {
    HKEY cle = nullptr;
    // Any failure to open the key, a refused access included, counts as not registered.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(kEventSourceKey).c_str(), 0, KEY_READ, &cle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(cle);
    return true;
}

bool Win32EventLog::report(const LoggedEvent& event) {
    HANDLE source = RegisterEventSourceW(nullptr, widen(kEventSource).c_str());
    if (source == nullptr) return false;
    std::vector<std::wstring> textes;
    textes.reserve(event.inserts.size());
    for (const std::string& s : event.inserts) textes.push_back(widen(s));
    // These point into the strings of textes, so they are taken once it is full and it must
    // outlive ReportEventW unchanged.
    std::vector<LPCWSTR> pointeurs;
    for (const std::wstring& t : textes) pointeurs.push_back(t.c_str());
    const WORD type = event.type == EventType::Error     ? EVENTLOG_ERROR_TYPE
                      : event.type == EventType::Warning ? EVENTLOG_WARNING_TYPE
                                                         : EVENTLOG_INFORMATION_TYPE;
    const BOOL ok = ReportEventW(source, type, 0, event.id, nullptr, static_cast<WORD>(pointeurs.size()), 0,
                                 pointeurs.empty() ? nullptr : pointeurs.data(), nullptr);
    // Reached whether or not the write succeeded, so the handle is released either way.
    DeregisterEventSource(source);
    return ok != FALSE;
}

}  // namespace platform::win32
