/* The launcher's log-on rule with nothing more: reads datakeys_launch.dat
   beside itself (the code page's text, or UTF-8 behind a byte-order mark),
   waits the start-up delay on the message queue, then puts its icon up; once
   a second it opens, through the shell, the first active entry in list order
   whose delay has passed, and ends 5 s after the last one. The smallest
   pending delay is kept, so a tick costs nothing while no entry is due.
   Built with -DSAMPLE_LOAD, it also takes what the launcher's journal cannot
   do without: the whole machine's processor load, read once at the start and
   then at each tick while the ticks run, each from the reading before.
   Built with -DWITH_ABOUT too, it shows the About window a log-on start
   shows, 3 s after its start: the whole of the launcher's job in the tray. */
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>

#include "bare_icon.h"

#define TIMER_TICK 1
#define TIMER_END 2

typedef struct {
    const wchar_t* path;
    long delay;
    int pending;
} Entry;

static Entry* entries;
static int count;
static long smallest = LONG_MAX;
static ULONGLONG start;
static NOTIFYICONDATAW icon;
static int iconUp, comReady;

#ifdef SAMPLE_LOAD
static ULONGLONG lastIdle, lastTotal;
static volatile BYTE load; /* the last load, in %: kept, as the journal keeps its samples */

static ULONGLONG counter(FILETIME t) { return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime; }

static void sample(void) {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return;
    /* The kernel's time holds the idle time. */
    ULONGLONG i = counter(idle), total = counter(kernel) + counter(user);
    if (total > lastTotal && i >= lastIdle && lastTotal) {
        ULONGLONG spare = i - lastIdle, all = total - lastTotal;
        load = (BYTE)(100 - (spare > all ? all : spare) * 100 / all);
    }
    lastIdle = i;
    lastTotal = total;
}
#endif

static long number(const wchar_t* s) {
    long v = 0;
    while (*s == L' ') ++s;
    int neg = *s == L'-';
    if (neg) ++s;
    while (*s >= L'0' && *s <= L'9') v = v * 10 + (*s++ - L'0');
    return neg ? -v : v;
}

static void findSmallest(void) {
    smallest = LONG_MAX;
    for (int i = 0; i < count; ++i)
        if (entries[i].pending && entries[i].delay < smallest) smallest = entries[i].delay;
}

static wchar_t* nextLine(wchar_t** p) {
    wchar_t* line = *p;
    if (!*line) return NULL;
    wchar_t* e = line;
    while (*e && *e != L'\r' && *e != L'\n') ++e;
    if (*e == L'\r') *e++ = 0;
    if (*e == L'\n') *e++ = 0;
    *p = e;
    return line;
}

static void readList(void) {
    wchar_t path[MAX_PATH + 32];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') --n;
    lstrcpyW(path + n, L"datakeys_launch.dat");
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD size = GetFileSize(f, NULL), got = 0;
    char* bytes = HeapAlloc(GetProcessHeap(), 0, size + 1);
    ReadFile(f, bytes, size, &got, NULL);
    CloseHandle(f);
    char* text = bytes;
    UINT cp = CP_ACP;
    if (got >= 3 && (BYTE)bytes[0] == 0xEF && (BYTE)bytes[1] == 0xBB && (BYTE)bytes[2] == 0xBF) {
        text += 3;
        got -= 3;
        cp = CP_UTF8;
    }
    int wide = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text, (int)got, NULL, 0);
    if (wide == 0 && got > 0) {
        cp = 1252;
        wide = MultiByteToWideChar(cp, 0, text, (int)got, NULL, 0);
    }
    wchar_t* all = HeapAlloc(GetProcessHeap(), 0, (wide + 1) * sizeof(wchar_t));
    MultiByteToWideChar(cp, 0, text, (int)got, all, wide);
    all[wide] = 0;
    HeapFree(GetProcessHeap(), 0, bytes);
    wchar_t* p = all;
    wchar_t* first = nextLine(&p);
    long want = first ? number(first) : 0;
    if (want <= 0) return;
    entries = HeapAlloc(GetProcessHeap(), 0, want * sizeof(Entry));
    for (wchar_t *a, *d; count < want && (a = nextLine(&p)) && (d = nextLine(&p));) {
        entries[count].path = a + (*a ? 1 : 0);
        entries[count].delay = number(d);
        entries[count].pending = *a == L'1';
        ++count;
    }
    findSmallest();
}

static long storedDelay(void) {
    wchar_t text[16];
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\set.bak", L"tempoSv", RRF_RT_REG_SZ, NULL, text,
                     &size) != ERROR_SUCCESS)
        return 5;
    long v = number(text);
    return v < 1 ? 1 : v > 120 ? 120 : v;
}

static void tick(HWND w) {
#ifdef SAMPLE_LOAD
    sample();
#endif
    long elapsed = (long)((GetTickCount64() - start) / 1000);
    if (elapsed < smallest) return;
    for (int i = 0; i < count; ++i) {
        if (entries[i].pending && entries[i].delay <= elapsed) {
            entries[i].pending = 0;
            findSmallest();
            if (!comReady) comReady = SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED));
            ShellExecuteW(NULL, NULL, entries[i].path, NULL, NULL, SW_SHOWNORMAL);
            return;
        }
    }
    if (smallest == LONG_MAX) {
        KillTimer(w, TIMER_TICK);
        SetTimer(w, TIMER_END, 5000, NULL);
    }
}

#ifdef WITH_ABOUT
/* The About window a log-on start shows 3 s after the start: a borderless
   layered popup at the bottom right, its picture and version text drawn,
   faded in by 10 of 255 every 100 ms, closed 8 s after it came. */
#define TIMER_ABOUT 3
#define TIMER_FADE 4
static HWND about;
static int opacity;
static ULONGLONG aboutAt;

static LRESULT CALLBACK aboutProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT rc;
        GetClientRect(w, &rc);
        FillRect(dc, &rc, (HBRUSH)GetStockObject(GRAY_BRUSH)); /* stands for the picture */
        HFONT f = CreateFontW(-MulDiv(9, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        HGDIOBJ old = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 192));
        RECT t = {73, 8, 133, 23};
        DrawTextW(dc, L"V 1.0.1", -1, &t, DT_CENTER | DT_WORDBREAK);
        SelectObject(dc, old);
        DeleteObject(f);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

static void aboutTimer(HWND w, WPARAM id) {
    if (id == TIMER_ABOUT) {
        KillTimer(w, TIMER_ABOUT);
        WNDCLASSW wc = {0};
        wc.lpfnWndProc = aboutProc;
        wc.hInstance = GetModuleHandleW(NULL);
        wc.lpszClassName = L"LaunchRuleAbout";
        RegisterClassW(&wc);
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        about = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LaunchRuleAbout", L"About",
                                WS_POPUP, work.right - 160, work.bottom - 72, 155, 67, w, NULL, wc.hInstance, NULL);
        opacity = 10;
        SetLayeredWindowAttributes(about, 0, (BYTE)opacity, LWA_ALPHA);
        ShowWindow(about, SW_SHOWNOACTIVATE);
        aboutAt = GetTickCount64();
        SetTimer(w, TIMER_FADE, 100, NULL);
    } else if (GetTickCount64() - aboutAt > 8000) {
        KillTimer(w, TIMER_FADE);
        DestroyWindow(about);
    } else if (opacity < 255) {
        opacity = opacity + 10 > 255 ? 255 : opacity + 10;
        SetLayeredWindowAttributes(about, 0, (BYTE)opacity, LWA_ALPHA);
        if (opacity == 255) SetTimer(w, TIMER_FADE, (UINT)(8000 - (GetTickCount64() - aboutAt)) + 1, NULL);
    }
}
#endif

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
#ifdef WITH_ABOUT
    if (m == WM_TIMER && (wp == TIMER_ABOUT || wp == TIMER_FADE)) {
        aboutTimer(w, wp);
        return 0;
    }
#endif
    if (m == WM_TIMER && wp == TIMER_TICK) {
        tick(w);
        return 0;
    }
    if ((m == WM_TIMER && wp == TIMER_END) || m == WM_CLOSE) {
        if (iconUp) Shell_NotifyIconW(NIM_DELETE, &icon);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)prev;
    (void)cmd;
    (void)show;
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.lpszClassName = L"LaunchRule";
    RegisterClassW(&wc);
    HWND w =
        CreateWindowExW(WS_EX_TOOLWINDOW, L"LaunchRule", L"Launch rule", WS_POPUP, 0, 0, 0, 0, NULL, NULL, inst, NULL);
    readList();
    long delay = storedDelay();
    start = GetTickCount64();
#ifdef SAMPLE_LOAD
    sample();
#endif
    SetTimer(w, TIMER_TICK, 1000, NULL);
#ifdef WITH_ABOUT
    SetTimer(w, TIMER_ABOUT, 3000, NULL);
#endif

    /* The start-up delay, the queue served meanwhile: the sequence already runs. */
    MSG msg;
    for (ULONGLONG end = start + (ULONGLONG)delay * 1000, now; (now = GetTickCount64()) < end;) {
        MsgWaitForMultipleObjectsEx(0, NULL, (DWORD)(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 0;
            DispatchMessageW(&msg);
        }
    }
    icon.cbSize = sizeof icon;
    icon.hWnd = w;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = WM_APP;
    icon.hIcon = bareIcon(inst);
    lstrcpyW(icon.szTip, L"Launch rule");
    iconUp = Shell_NotifyIconW(NIM_ADD, &icon);
    while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
