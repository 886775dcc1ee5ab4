/* The floor of the list editor's start: a window holding an owner-drawn
   list box of 32767 rows drawn from memory (LBS_NODATA), shown at once. */
#include <windows.h>

#define ROWS 32767

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lp;
        /* An itemID of -1 means the list is empty and there is no row to draw. */
        if (d->itemID == (UINT)-1) return TRUE;
        /* The longest row, the one ending in entree32766.exe, takes 44 characters and a
           terminator, which fits in 48. */
        wchar_t row[48];
        int n = wsprintfW(row, L"          %d   C:\\Programmes\\entree%d.exe", 20, (int)d->itemID);
        int selected = (d->itemState & ODS_SELECTED) != 0;
        SetBkColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        /* ETO_OPAQUE fills the whole row with the background colour in the same call as the text,
           so the row needs no separate erase when its selection changes. */
        ExtTextOutW(d->hDC, d->rcItem.left + 2, d->rcItem.top, ETO_OPAQUE, &d->rcItem, row, (UINT)n, NULL);
        return TRUE;
    }
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)prev;
    (void)cmd;
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareList";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"BareList", L"Liste nue", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                             NULL, NULL, inst, NULL);
    HWND list = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", NULL,
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NODATA | LBS_OWNERDRAWFIXED, 8, 8,
        600, 400, w, (HMENU)1, inst, NULL);
    SendMessageW(list, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    /* An LBS_NODATA list is given a count instead of strings. For each row to paint it sends
       WM_DRAWITEM to its parent, where proc makes the text from the index, 0 to 32766, so no row
       is stored. */
    SendMessageW(list, LB_SETCOUNT, ROWS, 0);
    ShowWindow(w, show);
    UpdateWindow(w);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
