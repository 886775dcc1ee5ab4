/* Stands in for a program of the launch list: appends "<own exe name> <ms>"
   to log.txt in its own folder and exits. The time is the wall clock in
   milliseconds since 1970, the same clock the test script reads. It also
   appends "<own exe name> TAB <working folder> TAB <whole command line>", in
   UTF-8, to args.txt beside log.txt: how it was started. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)cmd;
    (void)show;
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    ULONGLONG ms = (t - 116444736000000000ULL) / 10000;

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    char* name = path;
    for (char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;

    char line[MAX_PATH + 32];
    int len = wsprintfA(line, "%s %I64u\r\n", name, ms);

    /* The log sits next to the exe: cut the path after its last separator. */
    lstrcpyA(name, "log.txt");
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written;
    WriteFile(f, line, (DWORD)len, &written, NULL);
    CloseHandle(f);

    wchar_t wname[MAX_PATH], folder[MAX_PATH];
    n = GetModuleFileNameW(NULL, wname, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    wchar_t* wbase = wname;
    for (wchar_t* p = wname; *p; ++p)
        if (*p == L'\\' || *p == L'/') wbase = p + 1;
    DWORD fn = GetCurrentDirectoryW(MAX_PATH, folder);
    if (fn == 0 || fn >= MAX_PATH) folder[0] = 0;
    const wchar_t* parts[5] = {wbase, L"\t", folder, L"\t", GetCommandLineW()};
    lstrcpyA(name, "args.txt");
    f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 1;
    for (int i = 0; i < 5; ++i) {
        char utf8[4 * 32768];
        int k = WideCharToMultiByte(CP_UTF8, 0, parts[i], -1, utf8, sizeof utf8, NULL, NULL);
        if (k > 1) WriteFile(f, utf8, (DWORD)(k - 1), &written, NULL);
    }
    WriteFile(f, "\r\n", 2, &written, NULL);
    CloseHandle(f);
    return 0;
}
