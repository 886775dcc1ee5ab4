// Processes through Tool Help and the process and token functions.
#include "platform/win32/processes_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() {
        if (h) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

constexpr std::uint32_t kUnknownSession = 0xFFFFFFFF;

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->first) found->second.push_back(hwnd);
    return TRUE;
}

// The icon a program of ours keeps in the notification area: id 1 of its
// hidden main window. Taken away before the program is ended, since the
// task bar only notices a dead owner when the pointer passes over the icon.
void removeTrayIcons(DWORD pid) {
    std::pair<DWORD, std::vector<HWND>> found{pid, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
    for (HWND hwnd : found.second) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd;
        nid.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &nid);
    }
}

}  // namespace

std::optional<std::vector<ProcessEntry>> Win32Processes::snapshot() {
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap.h) return std::nullopt;
    std::vector<ProcessEntry> list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap.h, &entry); more; more = Process32NextW(snap.h, &entry)) {
        DWORD session = kUnknownSession;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &session)) session = kUnknownSession;
        list.push_back({entry.th32ProcessID, narrow(entry.szExeFile), session});
    }
    return list;
}

std::uint32_t Win32Processes::currentSessionId() {
    DWORD session = kUnknownSession;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return kUnknownSession - 1;  // matches no process
    return session;
}

bool Win32Processes::enableDebugPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    Handle owned(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) return false;
    if (!AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr)) return false;
    return GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: the account does not hold it
}

bool Win32Processes::terminate(std::uint32_t id, std::uint32_t exitCode) {
    Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process.h) return false;
    removeTrayIcons(id);
    if (!TerminateProcess(process.h, exitCode)) return false;
    WaitForSingleObject(process.h, kEndWaitMs);
    return true;
}

}  // namespace platform::win32
