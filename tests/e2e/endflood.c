/* Asks the running launcher to end, many times over, as the updater and the
   setup ask it once: the registered message "Startivella.Fin", sent to the
   launcher's hub window (the top-level window whose property of that name
   is 2). Command line: the number of requests, then the file that receives
   "sent=<n> accepted=<n>" once they are all answered (or after 60 s). */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

static HWND hub;

static BOOL CALLBACK find_hub(HWND hwnd, LPARAM unused) {
    (void)unused;
    if ((UINT_PTR)GetPropW(hwnd, L"Startivella.Fin") == 2) {
        hub = hwnd;
        return FALSE;
    }
    return TRUE;
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)cmd;
    (void)show;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    const long requests = wcstol(argv[1], NULL, 10);
    EnumWindows(find_hub, 0);
    if (!hub) return 1;
    const UINT message = RegisterWindowMessageW(L"Startivella.Fin");
    const ULONGLONG deadline = GetTickCount64() + 60000;
    long sent = 0, accepted = 0;
    for (; sent < requests && GetTickCount64() < deadline; ++sent) {
        DWORD_PTR reply = 0;
        if (!SendMessageTimeoutW(hub, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &reply)) break;
        accepted += reply == 1;
    }
    char line[64];
    const int n = snprintf(line, sizeof line, "sent=%ld accepted=%ld\r\n", sent, accepted);
    HANDLE f = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(f, line, (DWORD)n, &written, NULL);
    CloseHandle(f);
    return 0;
}
