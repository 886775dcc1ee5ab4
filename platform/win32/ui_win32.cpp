#include "platform/win32/trace_win32.h"
#include "platform/win32/ui_win32.h"

#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "platform/win32/controls_win32.h"
#include "platform/win32/form_win32.h"
#include "platform/win32/handles.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

template <class F>
F bind(const wchar_t* module, const char* name) {
    HMODULE m = GetModuleHandleW(module);
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

}  // namespace

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

ATOM registerWindowClass(const wchar_t* name, WNDPROC proc, UINT style, int windowBytes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowBytes;
    wc.hInstance = instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    const ATOM atom = RegisterClassExW(&wc);
    if (!atom) traceCall("fenêtres", "RegisterClassExW", narrow(name));
    return atom;
}

// Bound at run time, not imported: under Wine the DLL costs a tray run some
// 300 KB that it has no use for until a tool tip or a slider comes.
bool commonControls() {
    static const bool ready = [] {
        HMODULE m = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!m) m = LoadLibraryW(L"comctl32.dll");
        using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        auto init =
            m ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(m, "InitCommonControlsEx"))) : nullptr;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
        if (init && init(&icc)) return true;
        traceCall("fenêtres", init ? "InitCommonControlsEx" : "LoadLibraryExW", "comctl32");
        return false;
    }();
    return ready;
}

UINT systemDpi() {
    static const auto getDpiForSystem = bind<UINT(WINAPI*)()>(L"user32.dll", "GetDpiForSystem");
    if (getDpiForSystem) return getDpiForSystem();
    ScopedGetDc dc(nullptr);
    int dpi = dc ? GetDeviceCaps(dc.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT windowDpi(HWND hwnd) {
    static const auto getDpiForWindow = bind<UINT(WINAPI*)(HWND)>(L"user32.dll", "GetDpiForWindow");
    UINT dpi = getDpiForWindow && hwnd ? getDpiForWindow(hwnd) : 0;
    return dpi ? dpi : systemDpi();
}

int metricForDpi(int index, UINT dpi) {
    static const auto forDpi = bind<int(WINAPI*)(int, UINT)>(L"user32.dll", "GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(systemDpi()));
}

LOGFONTW messageFont(UINT dpi) {
    static const auto forDpi =
        bind<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>(L"user32.dll", "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi)) return ncm.lfMessageFont;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        ncm.lfMessageFont.lfHeight =
            MulDiv(ncm.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
        return ncm.lfMessageFont;
    }
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
    lstrcpyW(lf.lfFaceName, L"Segoe UI");
    return lf;
}

Win32Ui::Win32Ui(const wchar_t* copyMarker, ControlMakers makers)
    : screenDpi_(systemDpi()), copyMarker_(copyMarker), makers_(makers) {}

Win32Ui::~Win32Ui() { disposed_.clear(); }

std::unique_ptr<Form> Win32Ui::createForm(const FormDef& form, std::span<const ControlDef> controls,
                                          std::span<const TimerDef> timers) {
    return std::make_unique<Win32Form>(*this, form, controls, timers);
}

namespace {

// A thread timer: its WM_TIMER carries no window, and DispatchMessage runs
// its procedure, in the system's modal loops as in the program's own.
class Win32ThreadTimer final : public SwitchedTimer {
public:
    Win32ThreadTimer(Win32Ui& ui, const TimerDef& def) : SwitchedTimer(def.name, def.interval), ui_(ui) {
        setEnabled(def.enabled);
    }
    ~Win32ThreadTimer() override { stop(); }
    Win32ThreadTimer(const Win32ThreadTimer&) = delete;
    Win32ThreadTimer& operator=(const Win32ThreadTimer&) = delete;

private:
    // The system picks a thread timer's id: each running one is found by it.
    static std::vector<std::pair<UINT_PTR, Win32ThreadTimer*>>& running() {
        static std::vector<std::pair<UINT_PTR, Win32ThreadTimer*>> all;
        return all;
    }
    static void CALLBACK fired(HWND, UINT, UINT_PTR id, DWORD) {
        for (const auto& [runningId, timer] : running()) {
            if (runningId == id) {
                const Win32Ui::Dispatching counted(timer->ui_);
                if (timer->enabled_ && timer->onTick) timer->onTick();
                return;
            }
        }
    }
    void start() override {
        stop();
        if (interval_ <= 0) return;
        id_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_), &fired);
        if (id_) running().emplace_back(id_, this);
    }
    void stop() override {
        if (!id_) return;
        KillTimer(nullptr, id_);
        auto& all = running();
        all.erase(std::remove(all.begin(), all.end(), std::pair{id_, this}), all.end());
        id_ = 0;
    }

    Win32Ui& ui_;
    UINT_PTR id_ = 0;
};

}  // namespace

std::unique_ptr<Timer> Win32Ui::createTimer(const TimerDef& timer) {
    return std::make_unique<Win32ThreadTimer>(*this, timer);
}

HWND Win32Ui::ownerWindow() {
    if (!owner_ || !IsWindow(owner_.get())) {
        owner_.release();  // destroyed already: nothing left to free
        owner_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, staticClass(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     instance(), nullptr));
        if (!owner_) traceCall("fenêtres", "CreateWindowExW", "propriétaire");
    }
    return owner_.get();
}

void Win32Ui::dispose(std::unique_ptr<Form> form) {
    if (!form) return;
    static_cast<Win32Form&>(*form).destroyWindow();  // every form here is one
    disposed_.push_back(std::move(form));
    // Wake the loop so the object is freed at its next turn.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Win32Ui::freeDisposed() {
    if (depth_ == 0 && !disposed_.empty()) {
        auto gone = std::move(disposed_);
        disposed_.clear();
    }
}

MsgAnswer Win32Ui::messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                              const Form* owner) {
    UINT type = MB_SETFOREGROUND;
    switch (buttons) {
        case MsgButtons::Ok:
            type |= MB_OK;
            break;
        case MsgButtons::OkCancel:
            type |= MB_OKCANCEL;
            break;
        case MsgButtons::YesNo:
            type |= MB_YESNO;
            break;
        case MsgButtons::YesNoCancel:
            type |= MB_YESNOCANCEL;
            break;
    }
    switch (icon) {
        case MsgIcon::None:
            break;
        case MsgIcon::Information:
            type |= MB_ICONINFORMATION;
            break;
        case MsgIcon::Warning:
            type |= MB_ICONWARNING;
            break;
        case MsgIcon::Error:
            type |= MB_ICONERROR;
            break;
        case MsgIcon::Question:
            type |= MB_ICONQUESTION;
            break;
    }
    HWND ownerWnd = owner ? reinterpret_cast<HWND>(owner->handle()) : nullptr;
    if (ownerWnd && !IsWindow(ownerWnd)) ownerWnd = nullptr;
    int r = MessageBoxW(ownerWnd, widen(text).c_str(), widen(title).c_str(), type);
    switch (r) {
        case IDOK:
            return MsgAnswer::Ok;
        case IDYES:
            return MsgAnswer::Yes;
        case IDNO:
            return MsgAnswer::No;
        default:
            return buttons == MsgButtons::YesNo ? MsgAnswer::No
                   : buttons == MsgButtons::Ok  ? MsgAnswer::Ok
                                                : MsgAnswer::Cancel;
    }
}

std::optional<std::string> Win32Ui::openFileDialog(const Form* owner, const std::string& filterName,
                                                   const std::string& filterPattern) {
    // The filter: name, pattern, each ended by a zero, the list by one more.
    std::wstring filter = widen(filterName);
    filter += L'\0';
    filter += widen(filterPattern);
    filter += L'\0';
    // As long a path as the system takes: no file is refused for its length.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    HWND ownerWnd = owner ? reinterpret_cast<HWND>(owner->handle()) : nullptr;
    ofn.hwndOwner = ownerWnd && IsWindow(ownerWnd) ? ownerWnd : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES;
    // comdlg32 is loaded on first use, not at start: under Wine it brings the printing
    // stack with it, which a run that never shows this dialog has no use for.
    using GetOpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const auto getOpenFileName = [] {
        HMODULE m = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!m) m = LoadLibraryW(L"comdlg32.dll");
        return m ? reinterpret_cast<GetOpenFileNameFn>(reinterpret_cast<void*>(GetProcAddress(m, "GetOpenFileNameW")))
                 : nullptr;
    }();
    enterComApartment();
    if (!getOpenFileName || !getOpenFileName(&ofn)) return std::nullopt;
    file.resize(wcsnlen(file.c_str(), file.size()));
    return narrow(file);
}

namespace {

int trackMenu(HWND hwnd, const std::vector<MenuEntry>& entries, POINT pt, UINT vertical) {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return -1;
    UINT id = 1;
    for (const auto& e : entries) {
        AppendMenuW(menu.get(), MF_STRING | (e.checked ? MF_CHECKED : MF_UNCHECKED) | (e.enabled ? 0 : MF_GRAYED), id++,
                    widen(e.caption).c_str());
    }
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(hwnd);
    UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    int chosen = static_cast<int>(TrackPopupMenuEx(
        menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY | align | vertical, pt.x, pt.y, hwnd, nullptr));
    PostMessageW(hwnd, WM_NULL, 0, 0);
    return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace

int Win32Ui::popupMenu(const Form& owner, const std::vector<MenuEntry>& entries) {
    POINT pt{};
    GetCursorPos(&pt);
    return trackMenu(reinterpret_cast<HWND>(owner.handle()), entries, pt, TPM_BOTTOMALIGN);
}

// After a right click, the menu comes at the mouse, over the row it selected;
// opened by the menu key, it drops from the selected row (or the control's
// top), as Windows' own lists do.
int Win32Ui::popupMenuFor(const Control& control, const std::vector<MenuEntry>& entries) {
    HWND hwnd = coreOf(control).hwnd();
    if (!hwnd) return -1;
    POINT pt{}, souris{};
    GetCursorPos(&souris);
    RECT row{};
    const LRESULT sel = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
    if (sel != LB_ERR &&
        SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
        POINT client = souris;
        ScreenToClient(hwnd, &client);
        pt = {row.left, row.bottom};
        ClientToScreen(hwnd, &pt);
        if (PtInRect(&row, client)) pt = souris;
    } else {
        RECT box{};
        GetWindowRect(hwnd, &box);
        pt = {box.left, box.top};
    }
    return trackMenu(GetAncestor(hwnd, GA_ROOT), entries, pt, TPM_TOPALIGN);
}

void Win32Ui::dispatch(MSG& msg) {
    // A message of no window (a background job's report) is for the
    // thread's message filters, which the system's modal loops call too.
    if (!msg.hwnd && msg.message != WM_TIMER && CallMsgFilterW(&msg, kMsgfEventLoop)) return;
    if (Win32Form::preTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Only what is pending now: a timer's WM_TIMER comes again as soon as the
// timer is due, so a tick longer than its interval would keep the loop going
// for ever. Each message is looked at before it is taken off the queue, and
// the loop stops at a timer (or a window's paint) that already ran in this
// call; the queue keeps it for the next call.
void Win32Ui::processEvents() {
    std::vector<std::pair<HWND, WPARAM>> timersRun;
    std::vector<HWND> painted;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) break;  // left in the queue for the event loop
        if (msg.message == WM_TIMER) {
            std::pair key{msg.hwnd, msg.wParam};
            if (std::find(timersRun.begin(), timersRun.end(), key) != timersRun.end()) break;
            timersRun.push_back(key);
        } else if (msg.message == WM_PAINT) {
            if (std::find(painted.begin(), painted.end(), msg.hwnd) != painted.end()) break;
            painted.push_back(msg.hwnd);
        }
        // The same message: of that kind (and, for a timer, of that window) only.
        MSG taken;
        HWND filter = msg.message == WM_TIMER || msg.message == WM_PAINT ? msg.hwnd : nullptr;
        if (!PeekMessageW(&taken, filter, msg.message, msg.message, PM_REMOVE)) continue;
        if (taken.message == WM_TIMER && (taken.hwnd != msg.hwnd || taken.wParam != msg.wParam)) {
            // Another timer of that window came first after all.
            std::pair key{taken.hwnd, taken.wParam};
            if (std::find(timersRun.begin(), timersRun.end(), key) != timersRun.end()) break;
            timersRun.push_back(key);
        }
        dispatch(taken);
        freeDisposed();
    }
    freeDisposed();
}

void Win32Ui::waitEvents(int timeoutMs) {
    // Input already in the queue (a timer processEvents left for its next call) ends the wait at once.
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    processEvents();
}

int Win32Ui::runEventLoop() {
    MSG msg;
    for (;;) {
        freeDisposed();
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0) return static_cast<int>(msg.wParam);
        if (r < 0) return 1;
        dispatch(msg);
    }
}

void Win32Ui::endProgram(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

int Win32Ui::screenWidth() const { return toTwips(GetSystemMetrics(SM_CXSCREEN)); }
int Win32Ui::screenHeight() const { return toTwips(GetSystemMetrics(SM_CYSCREEN)); }
double Win32Ui::twipsPerPixelX() const { return 1440.0 / screenDpi_; }
double Win32Ui::twipsPerPixelY() const { return 1440.0 / screenDpi_; }

Rect Win32Ui::workArea() const {
    RECT rc{};
    // Without an answer, the whole screen.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0))
        rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {toTwips(rc.left), toTwips(rc.top), toTwips(rc.right - rc.left), toTwips(rc.bottom - rc.top)};
}

std::string Win32Ui::decimalSeparator() const {
    wchar_t sep[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, ARRAYSIZE(sep)) <= 0) return ".";
    return narrow(sep);
}

std::string Win32Ui::commandLine() const {
    const wchar_t* p = GetCommandLineW();
    if (!p) return {};
    // The program's name: quoted (up to the closing quote) or up to the first blank.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return narrow(p);
}

namespace {
// The executable's full path, however long.
std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
}  // namespace

std::string Win32Ui::programFolder() const {
    const std::wstring path = modulePath();
    auto slash = path.find_last_of(L"\\/");
    return narrow(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

std::string Win32Ui::exeName() const {
    const std::wstring path = modulePath();
    auto slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind(L'.');
    return narrow(dot == std::wstring::npos ? name : name.substr(0, dot));
}

bool Win32Ui::elevated() const {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    UniqueKernelHandle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

Version Win32Ui::version() const {
    Version v;
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    if (!res) return v;
    HGLOBAL mem = LoadResource(nullptr, res);
    const void* data = mem ? LockResource(mem) : nullptr;
    DWORD size = SizeofResource(nullptr, res);
    if (!data || !size) return v;
    // VerQueryValueW wants a writable copy of the block.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&info), &len) && info &&
        len >= sizeof(VS_FIXEDFILEINFO)) {
        v.major = HIWORD(info->dwFileVersionMS);
        v.minor = LOWORD(info->dwFileVersionMS);
        v.build = HIWORD(info->dwFileVersionLS);
        v.revision = LOWORD(info->dwFileVersionLS);
    }
    return v;
}

bool Win32Ui::anotherCopyRunning() {
    if (!another_) {
        HANDLE h = CreateMutexW(nullptr, FALSE, copyMarker_);
        DWORD error = GetLastError();
        mutex_.reset(h);
        another_ = h && error == ERROR_ALREADY_EXISTS;
    }
    return *another_;
}

}  // namespace platform::win32
