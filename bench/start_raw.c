/* Starts a program with a command line that holds tabs, as the launcher
   starts the updater (Wine would put quotes around an argument holding
   one): start_raw.exe PROGRAM FIELDS, each | of FIELDS made a tab. Waits
   for the program and ends with its exit code. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)show;
    static wchar_t line[32768];
    wchar_t* program = cmd;
    wchar_t* fields = cmd;
    while (*fields && *fields != L' ') ++fields;
    if (*fields) *fields++ = 0;
    lstrcpyW(line, L"\"");
    lstrcatW(line, program);
    lstrcatW(line, L"\" ");
    lstrcatW(line, fields);
    for (wchar_t* p = line; *p; ++p)
        if (*p == L'|') *p = L'\t';
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(program, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 100;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 101;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
