// Top-level windows and their timers. The controls live in controls_win32.cpp
// and listbox_win32.cpp.
#include "platform/win32/trace_win32.h"
#include "platform/win32/form_win32.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/controls_win32.h"
#include "platform/win32/end_request.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

const wchar_t kFormClass[] = L"Startivella.Form";
constexpr int kFirstControlId = 100;

ATOM registerFormClass() {
    static const ATOM atom = registerWindowClass(kFormClass, &Win32Form::windowProc, CS_DBLCLKS);
    return atom;
}

BOOL adjustWindowRect(RECT* rc, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto forDpi = reinterpret_cast<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    return forDpi ? forDpi(rc, style, FALSE, exStyle, dpi) : AdjustWindowRectEx(rc, style, FALSE, exStyle);
}

bool isPushButton(HWND hwnd) {
    if (!hwnd) return false;
    wchar_t cls[16];
    if (!GetClassNameW(hwnd, cls, 16) || lstrcmpiW(cls, L"Button") != 0) return false;
    LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

// ---------------------------------------------------------------- timers

class Win32Timer final : public SwitchedTimer {
public:
    Win32Timer(Win32Form& form, const TimerDef& def, UINT_PTR id)
        : SwitchedTimer(def.name, def.interval), form_(form), id_(id) {
        setEnabled(def.enabled);
    }
    ~Win32Timer() override { stop(); }
    UINT_PTR id() const { return id_; }
    void tick() {
        if (enabled_ && onTick) onTick();
    }

private:
    void start() override {
        stop();
        if (interval_ > 0 && form_.hwnd())
            running_ = SetTimer(form_.hwnd(), id_, static_cast<UINT>(interval_), nullptr) != 0;
    }
    void stop() override {
        if (running_ && form_.hwnd()) KillTimer(form_.hwnd(), id_);
        running_ = false;
    }

    Win32Form& form_;
    UINT_PTR id_;
    bool running_ = false;
};

// ---------------------------------------------------------------- the form

Win32Form::Win32Form(Win32Ui& ui, const FormDef& def, std::span<const ControlDef> controls,
                     std::span<const TimerDef> timers)
    : Form(def.name),
      ui_(ui),
      def_(def),
      caption_(def.caption),
      clientWidth_(def.clientWidth),
      clientHeight_(def.clientHeight) {
    registerFormClass();
    if (def.topLevelHidden) {
        // A real top-level window (not message-only): only those hear "TaskbarCreated".
        style_ = WS_POPUP;
        exStyle_ = WS_EX_TOOLWINDOW;
    } else if (def.border == BorderStyle::None) {
        style_ = WS_POPUP;
        exStyle_ = def.taskbarButton ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    } else {
        // Without a task-bar button a framed window keeps its normal title
        // bar: the hidden owner alone keeps it off the task bar.
        style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        exStyle_ = def.taskbarButton ? WS_EX_APPWINDOW : 0;
    }
    // Tab and the arrow keys reach the controls through the dialog manager.
    if (!controls.empty()) exStyle_ |= WS_EX_CONTROLPARENT;
    if (def.back) back_.reset(CreateSolidBrush(toColorRef(*def.back)));
    picture_ = loadPicture(def.picture);

    HWND owner = !def.taskbarButton && !def.topLevelHidden ? ui.ownerWindow() : nullptr;
    CreateWindowExW(exStyle_, kFormClass, widen(def.caption).c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner,
                    nullptr, instance(), this);
    if (!hwnd_) {
        traceCall("fenêtres", "CreateWindowExW", def.name);
        return;
    }
    SetPropW(hwnd_, kEndRequestName, reinterpret_cast<HANDLE>(def.topLevelHidden ? kEndRequestHub : kEndRequestOther));
    dpi_ = windowDpi(hwnd_);

    int id = kFirstControlId;
    const ControlDef* previous = nullptr;
    for (const ControlDef& c : controls) {
        bool isDefault = c.kind == ControlKind::Button && !def.defaultButton.empty() && c.name == def.defaultButton;
        // Every control starts a group of arrow-key moves but the option
        // buttons that follow one of their own group: the arrows stay inside
        // a group of options, and no group runs on into the next controls.
        bool continuesGroup = previous && c.kind == ControlKind::OptionButton &&
                              previous->kind == ControlKind::OptionButton && previous->name == c.name;
        groupStyle_ = continuesGroup ? 0 : WS_GROUP;
        auto core = makeControl(*this, c, id, isDefault);
        if (c.kind == ControlKind::OptionButton) core->setTabRole(!continuesGroup);
        if (isDefault) defaultLook_ = core->hwnd();
        core->fit();
        controls_.push_back(std::move(core));
        previous = &c;
        ++id;
    }
    groupStyle_ = 0;  // a control made later (a list first shown) says its own
    SIZE size = outerSize();
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    applyIcon();

    UINT_PTR timerId = 1;
    for (const TimerDef& t : timers) timers_.push_back(std::make_unique<Win32Timer>(*this, t, timerId++));
}

Win32Form::~Win32Form() {
    timers_.clear();
    destroyWindow();
    controls_.clear();
}

void Win32Form::destroyWindow() {
    if (!hwnd_) return;
    for (auto& t : timers_) t->setEnabled(false);
    HWND h = hwnd_;
    DestroyWindow(h);
    hwnd_ = nullptr;
}

// The outer size for the client area in twips at the window's DPI.
SIZE Win32Form::outerSize() const {
    RECT rc{0, 0, px(clientWidth_), px(clientHeight_)};
    adjustWindowRect(&rc, style_, exStyle_, dpi_);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

// Sizes the window for its client area and places the controls; at a new
// place when one is given.
void Win32Form::layout(const POINT* at) {
    SIZE size = outerSize();
    SetWindowPos(hwnd_, nullptr, at ? at->x : 0, at ? at->y : 0, size.cx, size.cy,
                 (at ? 0 : SWP_NOMOVE) | SWP_NOZORDER | SWP_NOACTIVATE);
    for (auto& c : controls_) c->place();
}

void Win32Form::applyIcon() {
    if (def_.topLevelHidden || !hwnd_) return;
    // Windows without an icon of their own show the program's.
    std::wstring name = widen(def_.icon.empty() ? std::string_view("APPICON") : def_.icon);
    auto load = [&](int metric) {
        int size = metricForDpi(metric, dpi_);
        auto icon = static_cast<HICON>(LoadImageW(instance(), name.c_str(), IMAGE_ICON, size, size, 0));
        if (!icon) icon = static_cast<HICON>(LoadImageW(instance(), L"APPICON", IMAGE_ICON, size, size, 0));
        if (!icon) traceCall("images", "LoadImageW", "APPICON");
        return UniqueIcon(icon);
    };
    UniqueIcon big = load(SM_CXICON), small = load(SM_CXSMICON);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    // The old icons are freed only now that the window shows the new ones.
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

HFONT Win32Form::font(const FontDef& def) {
    // "MS Sans Serif" is a bitmap font that scales badly: the message font stands in for it.
    std::wstring face = widen(def.face);
    if (lstrcmpiW(face.c_str(), L"MS Sans Serif") == 0 || lstrcmpiW(face.c_str(), L"MS Shell Dlg") == 0) face.clear();
    int tenths = static_cast<int>(def.points * 10 + 0.5);
    for (const CachedFont& c : fonts_)
        if (c.tenths == tenths && c.bold == def.bold && c.face == face) return c.font.get();
    LOGFONTW lf = messageFont(dpi_);
    if (!face.empty()) {
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
        lf.lfCharSet = DEFAULT_CHARSET;
        // Rows laid out in columns need a fixed pitch even where Courier New
        // is missing (Wine has none): the mapper then picks another fixed font.
        lf.lfPitchAndFamily = lstrcmpiW(face.c_str(), L"Courier New") == 0 ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH;
    }
    // The windows were laid out for an 8-point default font: the message
    // font at its own size (9 points on current systems) would not fit them.
    if (def.points > 0)
        lf.lfHeight = -MulDiv(tenths, static_cast<int>(dpi_), 720);
    else if (face.empty())
        lf.lfHeight = -MulDiv(8, static_cast<int>(dpi_), 72);
    if (def.bold) lf.lfWeight = FW_BOLD;
    lf.lfQuality = CLEARTYPE_QUALITY;
    HFONT f = CreateFontIndirectW(&lf);
    if (!f) traceCall("polices", "CreateFontIndirectW", def.face);
    fonts_.push_back({face, tenths, def.bold, UniqueFont(f)});
    return f;
}

int Win32Form::lineHeight(const FontDef& def) {
    ScopedGetDc dc(hwnd_);
    if (!dc) return px(195);
    ScopedSelect select(dc.get(), font(def));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : px(195);
}

HBRUSH Win32Form::backBrush() const { return back_ ? back_.get() : GetSysColorBrush(COLOR_BTNFACE); }
COLORREF Win32Form::backColour() const { return def_.back ? toColorRef(*def_.back) : GetSysColor(COLOR_BTNFACE); }

HWND Win32Form::toolTips() {
    if (!tips_ && hwnd_ && commonControls()) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance(),
                                nullptr);
        if (!tips_) traceCall("fenêtres", "CreateWindowExW", "bulles d'aide");
        if (tips_) {
            SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, MulDiv(400, static_cast<int>(dpi_), 96));
            for (auto& c : controls_) c->applyTip();
        }
    }
    return tips_;
}

void Win32Form::optionChecked(const std::string& name, const ControlCore* checked) {
    for (auto& c : controls_) {
        if (c->def().kind != ControlKind::OptionButton || c->def().name != name) continue;
        if (c.get() != checked) c->uncheck();
        c->setTabRole(c.get() == checked);
    }
}

// ---------------------------------------------------------------- keyboard

HWND Win32Form::firstTabStop() const {
    for (auto& c : controls_) {
        HWND h = c->hwnd();
        if (h && IsWindowVisible(h) && IsWindowEnabled(h) && (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP)) return h;
    }
    return nullptr;
}

void Win32Form::restoreFocus() {
    HWND target = lastFocus_ && IsChild(hwnd_, lastFocus_) && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)
                      ? lastFocus_
                      : firstTabStop();
    if (target) SetFocus(target);
}

void Win32Form::focusNextFrom(HWND control) {
    HWND next = GetNextDlgTabItem(hwnd_, control, FALSE);
    if (next && next != control)
        SetFocus(next);
    else
        SetFocus(hwnd_);
}

// As in a dialog, a push button with the focus is the one Enter presses and
// shows as the default; elsewhere the window's default button is.
void Win32Form::focusChanged(HWND control) {
    lastFocus_ = control;
    setDefaultLook(isPushButton(control) ? control : defaultButtonWindow());
}

HWND Win32Form::defaultButtonWindow() const {
    if (def_.defaultButton.empty()) return nullptr;
    for (auto& c : controls_) {
        if (c->def().kind == ControlKind::Button && c->def().name == def_.defaultButton) return c->hwnd();
    }
    return nullptr;
}

void Win32Form::setDefaultLook(HWND button) {
    if (button == defaultLook_) return;
    HWND old = std::exchange(defaultLook_, button);
    // BM_SETSTYLE takes the button's whole style word: only its type changes.
    auto setType = [](HWND h, DWORD type) {
        DWORD others = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & 0xFFFF & ~static_cast<DWORD>(BS_TYPEMASK);
        SendMessageW(h, BM_SETSTYLE, others | type, TRUE);
    };
    if (old && IsWindow(old)) setType(old, BS_PUSHBUTTON);
    if (button) setType(button, BS_DEFPUSHBUTTON);
}

void Win32Form::dialogKey(WPARAM key) {
    if (key == VK_RETURN) {
        HWND button = defaultLook_;
        if (button && IsWindowEnabled(button))
            SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
    } else if (key == VK_ESCAPE) {
        SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// ---------------------------------------------------------------- placement

int Win32Form::addHook(Hook hook) {
    hooks_.emplace_back(nextHook_, std::move(hook));
    return nextHook_++;
}

void Win32Form::removeHook(int id) {
    std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

// The controls that wait for the client area to reach them, now that it does.
void Win32Form::makeReached() {
    const int bottom = clientHeight();
    for (auto& c : controls_)
        if (!c->hwnd() && c->def().madeWhenReached && c->def().top < bottom) c->makeNow();
}

void Win32Form::show() {
    if (!hwnd_) return;
    makeReached();
    // A notice never takes the focus away from what the user is doing.
    if (def_.border == BorderStyle::None && !def_.taskbarButton) {
        ShowWindow(hwnd_, SW_SHOWNA);
        return;
    }
    ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Activation gave the focus to a control already (WM_SETFOCUS); a window
    // that was active before has to be told.
    HWND focus = GetFocus();
    if (GetActiveWindow() == hwnd_ && !(focus && IsChild(hwnd_, focus))) restoreFocus();
}

void Win32Form::hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

bool Win32Form::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

RECT Win32Form::outerRect() const {
    RECT rc{};
    if (hwnd_) GetWindowRect(hwnd_, &rc);
    return rc;
}

int Win32Form::left() const { return ui_.toTwips(outerRect().left); }
int Win32Form::top() const { return ui_.toTwips(outerRect().top); }
int Win32Form::width() const {
    RECT rc = outerRect();
    return ui_.toTwips(rc.right - rc.left);
}
int Win32Form::height() const {
    RECT rc = outerRect();
    return ui_.toTwips(rc.bottom - rc.top);
}

void Win32Form::moveTo(int x, int y) {
    if (hwnd_) SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::setLeft(int twips) { moveTo(ui_.toPixels(twips), outerRect().top); }
void Win32Form::setTop(int twips) { moveTo(outerRect().left, ui_.toPixels(twips)); }
// The height is kept as the client area's, in twips: a DPI change then gives
// the window the same height in twips again, not its designed one.
void Win32Form::setHeight(int twips) {
    if (!hwnd_) return;
    RECT outer = outerRect(), client{};
    GetClientRect(hwnd_, &client);
    int frame = (outer.bottom - outer.top) - (client.bottom - client.top);
    int height = ui_.toPixels(twips);
    clientHeight_ = this->twips(std::max(0, height - frame));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    makeReached();
}

// The client area as the window has it: Windows keeps a framed window
// within its largest tracking size (about the screen's), whatever was asked.
int Win32Form::clientHeight() const {
    if (!hwnd_) return clientHeight_;
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The asked height where the window holds it, free of rounding.
    const int actual = twips(client.bottom - client.top);
    return px(clientHeight_) == client.bottom - client.top ? clientHeight_ : actual;
}

// Kept in twips like setHeight's, so that it survives a DPI change.
void Win32Form::setClientHeight(int twips) {
    clientHeight_ = std::max(0, twips);
    if (!hwnd_) return;
    SIZE size = outerSize();
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    makeReached();
}

std::string Win32Form::caption() const { return caption_; }
void Win32Form::setCaption(const std::string& text) {
    caption_ = text;
    if (hwnd_) SetWindowTextW(hwnd_, widen(text).c_str());
}

Control* Win32Form::findControl(std::string_view name, int index) {
    for (auto& c : controls_) {
        if (c->def().name == name && c->def().index == index) return &c->control();
    }
    return nullptr;
}

const ControlCore* Win32Form::controlBefore(const ControlCore& control) const {
    for (std::size_t i = 1; i < controls_.size(); ++i)
        if (controls_[i].get() == &control) return controls_[i - 1].get();
    return nullptr;
}

Timer* Win32Form::findTimer(std::string_view name) {
    for (auto& t : timers_) {
        if (t->name() == name) return t.get();
    }
    return nullptr;
}

void Win32Form::paintBackground(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillRect(dc, &rc, backBrush());
    drawPicture(dc, picture_, 0, 0, dpi_);
}

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
        RemovePropW(hwnd, kEndRequestName);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (self) self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    Win32Ui::Dispatching guard(self->ui_);
    return self->handle(msg, wp, lp);
}

namespace {
ControlCore* coreOf(LPARAM lp) {
    HWND child = reinterpret_cast<HWND>(lp);
    return child ? reinterpret_cast<ControlCore*>(GetWindowLongPtrW(child, GWLP_USERDATA)) : nullptr;
}
}  // namespace

// A form's window, or null for any other window (a control, a system dialog).
Win32Form* Win32Form::fromWindow(HWND hwnd) {
    if (!hwnd || GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Win32Form::windowProc))
        return nullptr;
    return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool Win32Form::preTranslate(MSG& msg) {
    // Tab and arrow keys move between the controls of our forms.
    if (!msg.hwnd || msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    Win32Form* form = fromWindow(root);
    return form && !form->controls_.empty() && IsDialogMessageW(root, &msg);
}

LRESULT Win32Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
    // Hooks may remove themselves while they run: walk a copy.
    if (!hooks_.empty()) {
        auto hooks = hooks_;
        for (auto& [id, hook] : hooks) {
            if (auto r = hook(msg, wp, lp)) return *r;
        }
    }
    for (auto family : {&Win32Form::onSession, &Win32Form::onFocus, &Win32Form::onLook, &Win32Form::onMouse,
                        &Win32Form::onControl, &Win32Form::onTimer}) {
        if (auto r = (this->*family)(msg, wp, lp)) return *r;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

std::optional<LRESULT> Win32Form::onSession(UINT msg, WPARAM wp, LPARAM) {
    // Replied to before the handler runs: the asking program must not wait
    // on a message box of ours.
    if (msg == endRequestMessage() && def_.topLevelHidden && onEndRequest) {
        if (InSendMessage()) ReplyMessage(kEndRequestAccepted);
        auto handler = onEndRequest;
        handler();
        return kEndRequestAccepted;
    }
    switch (msg) {
        case WM_CLOSE:
            if (onCloseRequest) onCloseRequest();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wp && onEndSession) {
                auto handler = onEndSession;
                handler();
            }
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Form::onFocus(UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            }
            return std::nullopt;  // the default handling gives the window the focus, and WM_SETFOCUS passes it on
        case WM_SETFOCUS:
            if (controls_.empty()) return std::nullopt;
            restoreFocus();
            return 0;
        case DM_GETDEFID:
            if (defaultLook_) return MAKELRESULT(GetDlgCtrlID(defaultLook_), DC_HASDEFID);
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Form::onLook(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SYSCOLORCHANGE:
            // High contrast on or off: the common controls hear of it from
            // their window, and everything is painted again in the new colours.
            for (auto& c : controls_)
                if (c->hwnd()) SendMessageW(c->hwnd(), WM_SYSCOLORCHANGE, wp, lp);
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return 0;
        case WM_MEASUREITEM: {
            // Sent while a list without item storage is created; its fit() sets the height again.
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mis->CtlType != ODT_LISTBOX) return std::nullopt;
            mis->itemHeight = static_cast<UINT>(lineHeight(FontDef{}));
            return TRUE;
        }
        case WM_ERASEBKGND:
            paintBackground(reinterpret_cast<HDC>(wp));
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wp);
            // The controls keep their old fonts until layout() has given them new ones.
            auto oldFonts = std::move(fonts_);
            fonts_.clear();
            // Where the system suggests, at the size in twips the window has now (set by the program or designed).
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            POINT at{r->left, r->top};
            layout(&at);
            oldFonts.clear();
            if (tips_) SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, MulDiv(400, static_cast<int>(dpi_), 96));
            applyIcon();
            InvalidateRect(hwnd_, nullptr, TRUE);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Form::onMouse(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_LBUTTONUP:
            if (onClick) onClick();
            return 0;
        case WM_MOUSEACTIVATE:
            // Clicking a notice leaves the focus where it was.
            if (def_.border == BorderStyle::None && !def_.taskbarButton) return MA_NOACTIVATE;
            return std::nullopt;
        case WM_MOUSEMOVE:
            if (onMouseMove) {
                int buttons = ((wp & MK_LBUTTON) ? LeftButton : 0) | ((wp & MK_RBUTTON) ? RightButton : 0) |
                              ((wp & MK_MBUTTON) ? MiddleButton : 0);
                int x = MulDiv(GET_X_LPARAM(lp), 1440, static_cast<int>(dpi_));
                int y = MulDiv(GET_Y_LPARAM(lp), 1440, static_cast<int>(dpi_));
                onMouseMove(buttons, x, y);
            }
            return 0;
        default:
            return std::nullopt;
    }
}

// What a control reports to its window, handed back to the control.
std::optional<LRESULT> Win32Form::onControl(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (auto* c = coreOf(lp)) {
                c->onCommand(HIWORD(wp));
                return 0;
            }
            // Escape, from the dialog manager; Enter without a default button comes as IDOK and does nothing.
            if (lp == 0 && LOWORD(wp) == IDCANCEL) {
                if (def_.escapeCloses && onCloseRequest) {
                    auto handler = onCloseRequest;
                    handler();
                }
                return 0;
            }
            return std::nullopt;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (auto* c = coreOf(lp)) {
                c->onScroll(LOWORD(wp));
                return 0;
            }
            return std::nullopt;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (auto* c = coreOf(lp)) return c->onColour(msg, reinterpret_cast<HDC>(wp));
            return std::nullopt;
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            auto* c = coreOf(reinterpret_cast<LPARAM>(dis->hwndItem));
            if (!c) return std::nullopt;
            c->onDraw(*dis);
            return TRUE;
        }
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Form::onTimer(UINT msg, WPARAM wp, LPARAM) {
    if (msg != WM_TIMER) return std::nullopt;
    for (auto& t : timers_) {
        if (t->id() == wp) {
            t->tick();
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace platform::win32
