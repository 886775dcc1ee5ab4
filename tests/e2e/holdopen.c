/* Holds the file named on its command line open with no sharing, as another
   program may, until it is killed: while it runs, nothing else can open,
   replace or delete that file. Wine runs as root here, so file rights alone
   cannot make a write fail. "held.txt" beside the file tells the test that the
   handle is open. The path may stand between double quotes. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)show;
    if (!cmd || !*cmd) return 2;
    /* A path with blanks comes between double quotes. */
    if (*cmd == L'"') {
        ++cmd;
        wchar_t* end = cmd + lstrlenW(cmd);
        while (end > cmd && end[-1] == L' ') --end;
        if (end > cmd && end[-1] == L'"') end[-1] = L'\0';
    }
    HANDLE f = CreateFileW(cmd, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 1;

    wchar_t note[MAX_PATH + 16];
    lstrcpynW(note, cmd, MAX_PATH);
    wchar_t* name = note;
    for (wchar_t* p = note; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    lstrcpyW(name, L"held.txt");
    HANDLE n = CreateFileW(note, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (n != INVALID_HANDLE_VALUE) CloseHandle(n);

    for (;;) Sleep(1000);
}
