/* Stands in for a program that works for a while, then ends: sleeps the
   milliseconds of its command line (5000 without one) and exits. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)show;
    DWORD ms = 0;
    for (const char* p = cmd; p && *p >= '0' && *p <= '9'; ++p) ms = ms * 10 + (DWORD)(*p - '0');
    Sleep(ms ? ms : 5000);
    return 0;
}
