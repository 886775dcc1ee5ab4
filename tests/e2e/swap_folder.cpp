/* Does what a hostile program of the same user does to a folder on the way
   to a file that another program checks:
     swap_folder move FOLDER ASIDE PROGRAM NAME
   moves FOLDER to ASIDE, makes FOLDER again and copies PROGRAM into it as
   NAME. Paths may hold %VARIABLES%. Exit code 0 when every step was done,
   else the number of the step that failed. Run by Wine, its calls meet the
   holds of the other Wine programs, which a move made from outside Wine
   would not. */
#include <windows.h>

static wchar_t* expand(const wchar_t* text) {
    static wchar_t out[4][MAX_PATH * 2];
    static int next = 0;
    wchar_t* o = out[next++ & 3];
    if (!ExpandEnvironmentStringsW(text, o, MAX_PATH * 2)) lstrcpynW(o, text, MAX_PATH * 2);
    return o;
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)cmd;
    (void)show;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 9;
    if (lstrcmpW(argv[1], L"move") == 0 && argc == 6) {
        const wchar_t* folder = expand(argv[2]);
        if (!MoveFileExW(folder, expand(argv[3]), 0)) return 1;
        if (!CreateDirectoryW(folder, NULL)) return 2;
        wchar_t target[MAX_PATH * 2];
        lstrcpynW(target, folder, MAX_PATH);
        lstrcatW(target, L"\\");
        lstrcatW(target, argv[5]);
        if (!CopyFileW(expand(argv[4]), target, FALSE)) return 3;
        return 0;
    }
    return 9;
}
