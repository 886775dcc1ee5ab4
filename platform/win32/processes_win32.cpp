// Processes through Tool Help and the process and token functions.
#include "platform/win32/processes_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/win32/end_request.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

constexpr std::uint32_t kUnknownSession = 0xFFFFFFFF;

// The session a process's token says it runs in: read the same way for this
// program and for the one it looks at, so that both compare alike.
std::optional<std::uint32_t> tokenSession(HANDLE process) {
    UniqueKernelHandle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return std::nullopt;
    DWORD session = 0, size = 0;
    if (!GetTokenInformation(token.get(), TokenSessionId, &session, sizeof session, &size)) return std::nullopt;
    return session;
}

struct Windows {
    DWORD pid;
    std::vector<HWND> list;
};

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<Windows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->pid) found->list.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> windowsOf(DWORD pid) {
    Windows found{pid, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
    return found.list;
}

// The icon a program of ours keeps in the notification area: id 1 of its
// hidden main window. The task bar only notices a dead owner when the
// pointer passes over the icon, so it is taken away by hand; the window's
// handle still names the icon once the window is gone.
void removeTrayIcons(const std::vector<HWND>& windows) {
    for (HWND hwnd : windows) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd;
        nid.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &nid);
    }
}

class Win32Process final : public platform::Process {
public:
    Win32Process(UniqueKernelHandle handle, DWORD id) : handle_(std::move(handle)), id_(id) {}

    std::string imagePath() override {
        std::vector<wchar_t> buffer(32768);
        DWORD size = static_cast<DWORD>(buffer.size());
        if (!QueryFullProcessImageNameW(handle_.get(), 0, buffer.data(), &size)) return {};
        return narrow(std::wstring(buffer.data(), size));
    }

    std::optional<std::uint32_t> sessionId() override { return tokenSession(handle_.get()); }

    platform::EndAnswer askToEnd(int timeoutMs) override {
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
        HWND hub = nullptr;
        for (HWND hwnd : windowsOf(id_))
            if (reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kEndRequestName)) == kEndRequestHub) hub = hwnd;
        if (!hub) return platform::EndAnswer::NoAnswer;
        DWORD_PTR reply = 0;
        if (!SendMessageTimeoutW(hub, endRequestMessage(), 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(timeoutMs),
                                 &reply) ||
            static_cast<LRESULT>(reply) != kEndRequestAccepted)
            return platform::EndAnswer::NoAnswer;
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        return WaitForSingleObject(handle_.get(), left) == WAIT_OBJECT_0 ? platform::EndAnswer::Ended
                                                                         : platform::EndAnswer::Stayed;
    }

    bool terminate(std::uint32_t exitCode) override {
        // Taken before the end: the windows are gone after it.
        const std::vector<HWND> windows = windowsOf(id_);
        if (!TerminateProcess(handle_.get(), exitCode)) return false;
        if (WaitForSingleObject(handle_.get(), kEndWaitMs) == WAIT_OBJECT_0) removeTrayIcons(windows);
        return true;
    }

private:
    UniqueKernelHandle handle_;
    DWORD id_;
};

}  // namespace

std::optional<std::vector<ProcessEntry>> Win32Processes::snapshot() {
    const UniqueFile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap) return std::nullopt;
    std::vector<ProcessEntry> list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap.get(), &entry); more; more = Process32NextW(snap.get(), &entry)) {
        DWORD session = kUnknownSession;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &session)) session = kUnknownSession;
        list.push_back({entry.th32ProcessID, narrow(entry.szExeFile), session});
    }
    return list;
}

std::uint32_t Win32Processes::currentSessionId() {
    return tokenSession(GetCurrentProcess()).value_or(kUnknownSession - 1);  // matches no process
}

bool Win32Processes::enableDebugPrivilege() {
    UniqueKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) return false;
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof privileges, nullptr, nullptr)) return false;
    return GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: the account does not hold it
}

std::unique_ptr<platform::Process> Win32Processes::open(std::uint32_t id) {
    // Without the right to end it, it may still be asked to.
    UniqueKernelHandle handle(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    if (!handle) handle.reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
    if (!handle) return nullptr;
    return std::make_unique<Win32Process>(std::move(handle), id);
}

}  // namespace platform::win32
