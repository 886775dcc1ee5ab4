/* Keeps the prefix's desktop up until the Wine server ends it. Wine starts the
   desktop for the first program that needs one and closes it a second after
   the last such program has ended: a test that starts its programs one after
   another would otherwise see the desktop go and come back, black in between.
   Asking for the desktop's window is what makes this process one of them. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)cmd;
    (void)show;
    if (!GetDesktopWindow()) return 1;
    for (;;) Sleep(1000);
}
