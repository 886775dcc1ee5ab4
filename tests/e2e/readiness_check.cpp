// The launcher's probes on the real system, watched from outside: a path
// and a listening port that come only after some seconds, and a program
// that ends. Writes what it sees to the file it is given, one line per
// change, for run_readiness_e2e.py to read.
//
//   readiness_check.exe OUT PATH PORT     the checks
//   readiness_check.exe --sleep MS        the program that ends
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/readiness_win32.h"
#include "platform/win32/text.h"

namespace {

std::wstring outFile;

void note(const std::string& line) {
    FILE* f = _wfopen(outFile.c_str(), L"ab");
    if (!f) return;
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
}

const char* name(std::optional<bool> answer) { return !answer ? "?" : *answer ? "1" : "0"; }

const char* name(platform::ProcessState s) {
    switch (s) {
        case platform::ProcessState::Unknown:
            return "unknown";
        case platform::ProcessState::Starting:
            return "starting";
        case platform::ProcessState::ShowsWindow:
            return "window";
        case platform::ProcessState::Ended:
            return "ended";
    }
    return "?";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 3 && std::wcscmp(argv[1], L"--sleep") == 0) {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])));
        return 0;
    }
    if (argc != 4) return 2;
    outFile = argv[1];
    const std::string path = platform::win32::narrow(argv[2]);
    const auto port = static_cast<std::uint16_t>(_wtoi(argv[3]));

    platform::win32::Win32Readiness r;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring child = L"\"" + std::wstring(self) + L"\" --sleep 8000";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, child.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
    r.watch(pi.dwProcessId);
    CloseHandle(pi.hThread);
    const ULONGLONG started = GetTickCount64();
    // Writing a line takes Wine a while: what is not needed as it comes is written at the end.
    std::vector<std::string> noteLater;

    std::string lastPath, lastTcp, lastProcess;
    const ULONGLONG end = GetTickCount64() + 60000;
    while (GetTickCount64() < end) {
        // What the launcher's tick does: ask, then read the last answer at once.
        const ULONGLONG before = GetTickCount64();
        r.askPath(path);
        r.askTcp("127.0.0.1", port, 1000);
        const std::string p = name(r.pathAnswer(path)), t = name(r.tcpAnswer("127.0.0.1", port)),
                          s = name(r.processState(pi.dwProcessId));
        const ULONGLONG took = GetTickCount64() - before;
        // A probe done on the asking thread waits out its bound (a second for
        // the port); a loaded machine alone was seen to take 55 ms here.
        if (took > 500) note("slow " + std::to_string(took));
        if (p != lastPath) note("path " + (lastPath = p));
        if (t != lastTcp) note("tcp " + (lastTcp = t));
        if (s != lastProcess) {
            note("process " + (lastProcess = s));
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            note("  after " + std::to_string(GetTickCount64() - started) + " ms, code " + std::to_string(code));
        }
        if (p == "1" && t == "1" && s == "ended") break;
        Sleep(100);
    }
    ULONGLONG t = GetTickCount64();
    noteLater.push_back("idle " + std::to_string(r.idleMs().value_or(-1)) + " in " +
                        std::to_string(GetTickCount64() - t));
    t = GetTickCount64();
    noteLater.push_back(std::string("internet ") + name(r.internet()) + " in " + std::to_string(GetTickCount64() - t));
    t = GetTickCount64();
    noteLater.push_back(std::string("internet again ") + name(r.internet()) + " in " +
                        std::to_string(GetTickCount64() - t));
    t = GetTickCount64();
    noteLater.push_back(std::string("user ") +
                        (r.userState() == platform::UserState::Busy ? "busy" : "free-or-unknown") + " in " +
                        std::to_string(GetTickCount64() - t));
    for (const std::string& l : noteLater) note(l);
    r.forget();
    note("done");
    return 0;
}
