// Top-level windows, their controls and their timers.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/text.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

namespace {

const wchar_t kFormClass[] = L"Startivella.Form";
constexpr int kFirstControlId = 100;

COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

ATOM registerFormClass() {
    static ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Win32Form::windowProc;
        wc.hInstance = instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kFormClass;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

// A named bitmap resource as a DIB section; 32-bit pictures are premultiplied
// once here, so that AlphaBlend draws them over any background.
struct Picture {
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
    bool alpha = false;
};

Picture loadPicture(const std::string& name) {
    Picture p;
    if (name.empty()) return p;
    p.bitmap = static_cast<HBITMAP>(
        LoadImageW(instance(), widen(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!p.bitmap) return p;
    DIBSECTION ds{};
    if (GetObjectW(p.bitmap, sizeof ds, &ds) == sizeof ds) {
        p.width = ds.dsBm.bmWidth;
        p.height = std::abs(ds.dsBm.bmHeight);
        if (ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmBits) {
            p.alpha = true;
            auto* px = static_cast<unsigned char*>(ds.dsBm.bmBits);
            for (int i = 0; i < p.width * p.height; ++i, px += 4) {
                unsigned a = px[3];
                px[0] = static_cast<unsigned char>(px[0] * a / 255);
                px[1] = static_cast<unsigned char>(px[1] * a / 255);
                px[2] = static_cast<unsigned char>(px[2] * a / 255);
            }
        }
    } else {
        BITMAP bm{};
        GetObjectW(p.bitmap, sizeof bm, &bm);
        p.width = bm.bmWidth;
        p.height = bm.bmHeight;
    }
    return p;
}

// Pictures are drawn at their size at 96 DPI, scaled to the window's DPI.
void drawPicture(HDC dc, const Picture& p, int x, int y, UINT dpi) {
    if (!p.bitmap) return;
    int w = MulDiv(p.width, static_cast<int>(dpi), 96), h = MulDiv(p.height, static_cast<int>(dpi), 96);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, p.bitmap);
    if (p.alpha) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, w, h, mem, 0, 0, p.width, p.height, bf);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, x, y, w, h, mem, 0, 0, p.width, p.height, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

}  // namespace

// ---------------------------------------------------------------- controls

// What the form needs of every control, whatever its kind.
class ControlCore {
public:
    ControlCore(Win32Form& form, const ControlDef& def) : form_(form), def_(def) {
        if (def.back) back_ = CreateSolidBrush(toColorRef(*def.back));
        caption_ = def.caption;
        tip_ = def.toolTip;
    }
    virtual ~ControlCore() {
        if (back_) DeleteObject(back_);
    }
    ControlCore(const ControlCore&) = delete;
    ControlCore& operator=(const ControlCore&) = delete;

    HWND hwnd() const { return hwnd_; }
    const ControlDef& def() const { return def_; }
    virtual Control& control() = 0;

    virtual void onCommand(int /*code*/) {}
    virtual void onScroll(int /*code*/) {}
    virtual void onDraw(const DRAWITEMSTRUCT& /*dis*/) {}
    virtual std::optional<LRESULT> onColour(UINT msg, HDC dc);

    void create(const wchar_t* cls, DWORD style, DWORD exStyle, int id, const std::string& text) {
        if (def_.visible) style |= WS_VISIBLE;
        hwnd_ = CreateWindowExW(exStyle, cls, widen(text).c_str(), WS_CHILD | style, 0, 0, 0, 0, form_.hwnd(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
        if (!hwnd_) return;
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (!tip_.empty()) applyTip();
    }

    virtual void place() {
        if (!hwnd_) return;
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font(def_.font)), FALSE);
        SetWindowPos(hwnd_, nullptr, form_.px(def_.left), form_.px(def_.top), form_.px(def_.width),
                     form_.px(def_.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Control's common members.
    std::string captionText() const { return caption_; }
    void setCaptionText(const std::string& text, bool lineBreaks) {
        caption_ = text;
        if (!hwnd_) return;
        SetWindowTextW(hwnd_, widen(lineBreaks ? crlf(text) : text).c_str());
        if (def_.transparent) redrawParentUnder();
    }
    bool isVisible() const { return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE); }
    void setVisibleFlag(bool v) {
        if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
        if (hwnd_ && !v && def_.transparent) redrawParentUnder();
    }
    std::string tipText() const { return tip_; }
    void setTipText(const std::string& text) {
        tip_ = text;
        applyTip();
    }
    void setBack(Rgb colour) {
        if (back_) DeleteObject(back_);
        def_.back = colour;
        back_ = CreateSolidBrush(toColorRef(colour));
        if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void focus() {
        if (hwnd_) SetFocus(hwnd_);
    }

protected:
    // A transparent control shows what the window paints beneath it: have the
    // window paint that part again, and the control over it.
    void redrawParentUnder() {
        RECT rc;
        GetWindowRect(hwnd_, &rc);
        MapWindowPoints(nullptr, form_.hwnd(), reinterpret_cast<POINT*>(&rc), 2);
        RedrawWindow(form_.hwnd(), &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    void applyTip() {
        HWND tips = form_.toolTips();
        if (!tips || !hwnd_) return;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = form_.hwnd();
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
        SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        if (tip_.empty()) return;
        std::wstring text = widen(crlf(tip_));
        ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        ti.hinst = instance();
        ti.lpszText = text.data();
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }

    Win32Form& form_;
    ControlDef def_;
    HWND hwnd_ = nullptr;
    HBRUSH back_ = nullptr;
    std::string caption_, tip_;
};

std::optional<LRESULT> ControlCore::onColour(UINT msg, HDC dc) {
    if (msg == WM_CTLCOLORBTN) return std::nullopt;
    if (def_.fore) SetTextColor(dc, toColorRef(*def_.fore));
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        if (!def_.back && !def_.fore) return std::nullopt;
        if (def_.back) {
            SetBkColor(dc, toColorRef(*def_.back));
            return reinterpret_cast<LRESULT>(back_);
        }
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    if (def_.transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // Without a colour of its own a control takes the window's.
    SetBkColor(dc, def_.back ? toColorRef(*def_.back) : form_.backColour());
    return reinterpret_cast<LRESULT>(back_ ? back_ : form_.backBrush());
}

template <class Base>
class ControlImpl : public Base, public ControlCore {
public:
    ControlImpl(Win32Form& form, const ControlDef& def) : Base(def.kind, def.name, def.index), ControlCore(form, def) {}

    Control& control() override { return *this; }
    std::string caption() const override { return captionText(); }
    void setCaption(const std::string& text) override { setCaptionText(text, false); }
    bool visible() const override { return isVisible(); }
    void setVisible(bool v) override { setVisibleFlag(v); }
    std::string toolTip() const override { return tipText(); }
    void setToolTip(const std::string& text) override { setTipText(text); }
    void setBackColor(Rgb colour) override { setBack(colour); }
    void setFocus() override { focus(); }
};

class Win32Label final : public ControlImpl<Label> {
public:
    Win32Label(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def) {
        DWORD align = def.align == Align::Center ? SS_CENTER : def.align == Align::Right ? SS_RIGHT : SS_LEFT;
        // The static control only wraps words; a label that keeps its lines is drawn here.
        DWORD style = def.wordWrap ? align | SS_NOPREFIX : SS_OWNERDRAW;
        create(L"STATIC", style | SS_NOTIFY, 0, id, crlf(def.caption));
    }
    void setCaption(const std::string& text) override {
        setCaptionText(text, true);
        if (autoSize()) place();
        if (!def_.wordWrap && hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    }
    // One line per line of the text, each cut with an ellipsis when too long
    // (a long file name in a notice, say).
    void onDraw(const DRAWITEMSTRUCT& dis) override {
        HDC dc = dis.hDC;
        FillRect(dc, &dis.rcItem, back_ ? back_ : form_.backBrush());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, def_.fore ? toColorRef(*def_.fore) : GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(dc, form_.font(def_.font));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        UINT align = def_.align == Align::Center ? DT_CENTER : def_.align == Align::Right ? DT_RIGHT : DT_LEFT;
        RECT line = dis.rcItem;
        std::wstring text = widen(crlf(caption_));
        // The lines stand together in the middle of the label's height.
        int lines = 1;
        for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
        line.top += std::max(0, static_cast<int>(dis.rcItem.bottom - dis.rcItem.top - lines * tm.tmHeight)) / 2;
        for (std::size_t start = 0; start <= text.size() && line.top < dis.rcItem.bottom;) {
            std::size_t end = text.find(L"\r\n", start);
            std::size_t stop = end == std::wstring::npos ? text.size() : end;
            line.bottom = line.top + tm.tmHeight;
            DrawTextW(dc, text.c_str() + start, static_cast<int>(stop - start), &line,
                      align | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            line.top = line.bottom;
            if (end == std::wstring::npos) break;
            start = end + 2;
        }
        SelectObject(dc, old);
    }
    void onCommand(int code) override {
        if (code == STN_CLICKED && onClick) onClick();
    }
    // A label designed without a size takes the size of its text.
    void place() override {
        ControlCore::place();
        if (!hwnd_ || !autoSize()) return;
        HDC dc = GetDC(hwnd_);
        HGDIOBJ old = SelectObject(dc, form_.font(def_.font));
        RECT rc{0, 0, 0, 0};
        std::wstring text = widen(crlf(caption_));
        if (text.empty()) text = L" ";
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
        int w = def_.width > 0 ? form_.px(def_.width) : rc.right + 2;
        int h = def_.height > 0 ? form_.px(def_.height) : rc.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    bool autoSize() const { return def_.width <= 0 || def_.height <= 0; }
};

class Win32Button final : public ControlImpl<Button> {
public:
    Win32Button(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def) {
        create(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, id, def.caption);
    }
    void onCommand(int code) override {
        if (code == BN_CLICKED && onClick) onClick();
    }
};

template <class Base>
class Win32Check : public ControlImpl<Base> {
public:
    Win32Check(Win32Form& form, const ControlDef& def, int id, DWORD style) : ControlImpl<Base>(form, def) {
        this->create(L"BUTTON", style | WS_TABSTOP, 0, id, def.caption);
    }
    int value() const override {
        return this->hwnd_ && SendMessageW(this->hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }

protected:
    void store(int v) override {
        if (this->hwnd_) SendMessageW(this->hwnd_, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    }
};

class Win32CheckBox final : public Win32Check<CheckBox> {
public:
    Win32CheckBox(Win32Form& form, const ControlDef& def, int id) : Win32Check(form, def, id, BS_AUTOCHECKBOX) {}
    void onCommand(int code) override {
        if (code == BN_CLICKED && onClick) onClick();
    }
};

class Win32Option final : public Win32Check<OptionButton> {
public:
    Win32Option(Win32Form& form, const ControlDef& def, int id, bool firstOfGroup)
        : Win32Check(form, def, id, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0)) {}
    void onCommand(int code) override {
        if (code != BN_CLICKED) return;
        form_.uncheckGroup(def_.name, this);
        if (onClick) onClick();
    }

protected:
    void store(int v) override {
        Win32Check::store(v);
        if (v) form_.uncheckGroup(def_.name, this);
    }
};

class Win32TextBox final : public ControlImpl<TextBox> {
public:
    Win32TextBox(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def) {
        DWORD align = def.align == Align::Center ? ES_CENTER : def.align == Align::Right ? ES_RIGHT : ES_LEFT;
        create(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | align, WS_EX_CLIENTEDGE, id, def.caption);
    }
    std::string caption() const override {
        if (!hwnd_) return caption_;
        int n = GetWindowTextLengthW(hwnd_);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), n + 1)));
        return narrow(text);
    }
    // The edit control reports the change itself (EN_CHANGE), as for a user's typing.
    void setCaption(const std::string& text) override {
        if (text == caption()) return;
        setCaptionText(text, false);
    }
    void selectAll() override {
        if (hwnd_) SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    }
    void onCommand(int code) override {
        if (code == EN_CHANGE && onChange) onChange();
        if (code == EN_KILLFOCUS && onValidate) onValidate();
    }
};

class Win32ListBox final : public ControlImpl<ListBox> {
public:
    Win32ListBox(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def) {
        create(L"LISTBOX", LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE, id, "");
    }
    int count() const override { return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) : 0; }
    void addItem(const std::string& text) override {
        if (!hwnd_ || count() >= kMaxItems) return;
        std::wstring w = widen(text);
        LRESULT i = SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
        if (i >= 0) SendMessageW(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
    void removeItem(int index) override {
        if (valid(index)) SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    }
    std::string itemText(int index) const override {
        if (!valid(index)) return {};
        LRESULT n = SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (n <= 0) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        n = SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return narrow(text);
    }
    void setItemText(int index, const std::string& text) override {
        if (!valid(index)) return;
        // The list box has no "set text": put a new item in its place, keeping datum and selection.
        LRESULT data = SendMessageW(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        bool selected = listIndex() == index;
        std::wstring w = widen(text);
        SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
        SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageW(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.c_str()));
        SendMessageW(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
        if (selected) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    std::int32_t itemData(int index) const override {
        if (!valid(index)) return 0;
        return static_cast<std::int32_t>(SendMessageW(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    void setItemData(int index, std::int32_t data) override {
        if (valid(index))
            SendMessageW(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    int listIndex() const override {
        return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) : -1;
    }
    void onCommand(int code) override {
        if (code == LBN_SELCHANGE && onClick) onClick();
    }

protected:
    void select(int index) override {
        if (hwnd_) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(valid(index) ? index : -1), 0);
    }

private:
    bool valid(int index) const { return hwnd_ && index >= 0 && index < count(); }
};

class Win32Slider final : public ControlImpl<Slider> {
public:
    Win32Slider(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def) {
        const SliderDef& s = def.slider;
        create(TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTTOM | WS_TABSTOP | (s.tickFrequency > 0 ? TBS_AUTOTICKS : TBS_NOTICKS),
               0, id, "");
        if (!hwnd_) return;
        SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, s.min);
        SendMessageW(hwnd_, TBM_SETRANGEMAX, FALSE, s.max);
        SendMessageW(hwnd_, TBM_SETLINESIZE, 0, s.smallChange);
        SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, s.largeChange);
        if (s.tickFrequency > 0) SendMessageW(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(s.tickFrequency), 0);
        SendMessageW(hwnd_, TBM_SETPOS, TRUE, s.min);
        last_ = s.min;
    }
    int value() const override { return last_; }
    void onScroll(int code) override {
        int pos = static_cast<int>(SendMessageW(hwnd_, TBM_GETPOS, 0, 0));
        if (pos != last_) {
            last_ = pos;
            if (onChange) onChange();
        }
        if (code == TB_ENDTRACK && onClick) onClick();
    }

protected:
    void store(int v) override {
        last_ = std::clamp(v, def_.slider.min, std::max(def_.slider.min, def_.slider.max));
        if (hwnd_) SendMessageW(hwnd_, TBM_SETPOS, TRUE, last_);
    }

private:
    int last_ = 0;
};

class Win32Image final : public ControlImpl<Image> {
public:
    Win32Image(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def), picture_(loadPicture(def.picture)) {
        create(L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, id, "");
    }
    ~Win32Image() override {
        if (picture_.bitmap) DeleteObject(picture_.bitmap);
    }
    void onCommand(int code) override {
        if (code == STN_CLICKED && onClick) onClick();
    }
    void onDraw(const DRAWITEMSTRUCT& dis) override {
        if (!def_.transparent) FillRect(dis.hDC, &dis.rcItem, back_ ? back_ : form_.backBrush());
        drawPicture(dis.hDC, picture_, dis.rcItem.left, dis.rcItem.top, form_.dpi());
    }

private:
    Picture picture_;
};

// ---------------------------------------------------------------- timers

class Win32Timer final : public platform::Timer {
public:
    Win32Timer(Win32Form& form, const TimerDef& def, UINT_PTR id)
        : Timer(def.name), form_(form), id_(id), interval_(def.interval) {
        setEnabled(def.enabled);
    }
    ~Win32Timer() override { stop(); }
    UINT_PTR id() const { return id_; }
    int interval() const override { return interval_; }
    void setInterval(int ms) override {
        interval_ = ms;
        if (enabled_) start();
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        if (enabled) start();
        else stop();
    }
    void tick() {
        if (enabled_ && onTick) onTick();
    }

private:
    // An interval of 0 keeps the timer enabled but silent.
    void start() {
        stop();
        if (interval_ > 0 && form_.hwnd()) running_ = SetTimer(form_.hwnd(), id_, static_cast<UINT>(interval_), nullptr) != 0;
    }
    void stop() {
        if (running_ && form_.hwnd()) KillTimer(form_.hwnd(), id_);
        running_ = false;
    }

    Win32Form& form_;
    UINT_PTR id_;
    int interval_;
    bool enabled_ = false, running_ = false;
};

// ---------------------------------------------------------------- the form

Win32Form::Win32Form(Win32Ui& ui, const FormDef& def, std::span<const ControlDef> controls,
                     std::span<const TimerDef> timers)
    : Form(def.name), ui_(ui), def_(def) {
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
    if (def.back) back_ = CreateSolidBrush(toColorRef(*def.back));
    picture_ = loadPicture(def.picture).bitmap;

    HWND owner = !def.taskbarButton && !def.topLevelHidden ? ui.ownerWindow() : nullptr;
    CreateWindowExW(exStyle_, kFormClass, widen(def.caption).c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                    owner, nullptr, instance(), this);
    if (!hwnd_) return;
    dpi_ = windowDpi(hwnd_);

    int id = kFirstControlId;
    const ControlDef* previous = nullptr;
    for (const ControlDef& c : controls) {
        std::unique_ptr<ControlCore> core;
        switch (c.kind) {
            case ControlKind::Label: core = std::make_unique<Win32Label>(*this, c, id); break;
            case ControlKind::Button: core = std::make_unique<Win32Button>(*this, c, id); break;
            case ControlKind::TextBox: core = std::make_unique<Win32TextBox>(*this, c, id); break;
            case ControlKind::ListBox: core = std::make_unique<Win32ListBox>(*this, c, id); break;
            case ControlKind::CheckBox: core = std::make_unique<Win32CheckBox>(*this, c, id); break;
            case ControlKind::OptionButton: {
                bool first = !previous || previous->kind != ControlKind::OptionButton || previous->name != c.name;
                core = std::make_unique<Win32Option>(*this, c, id, first);
                break;
            }
            case ControlKind::Slider: core = std::make_unique<Win32Slider>(*this, c, id); break;
            case ControlKind::Image: core = std::make_unique<Win32Image>(*this, c, id); break;
        }
        controls_.push_back(std::move(core));
        previous = &c;
        ++id;
    }
    layout();
    applyIcon();

    UINT_PTR timerId = 1;
    for (const TimerDef& t : timers) timers_.push_back(std::make_unique<Win32Timer>(*this, t, timerId++));
}

Win32Form::~Win32Form() {
    timers_.clear();
    destroyWindow();
    controls_.clear();
    for (auto& [key, font] : fonts_) DeleteObject(font);
    if (back_) DeleteObject(back_);
    if (picture_) DeleteObject(picture_);
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void Win32Form::destroyWindow() {
    if (!hwnd_) return;
    for (auto& t : timers_) t->setEnabled(false);
    HWND h = hwnd_;
    DestroyWindow(h);
    hwnd_ = nullptr;
}

// Sizes the window so that its client area is the designed one, and places the controls.
void Win32Form::layout() {
    RECT rc{0, 0, px(def_.clientWidth), px(def_.clientHeight)};
    static const auto adjustForDpi = reinterpret_cast<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi) adjustForDpi(&rc, style_, FALSE, exStyle_, dpi_);
    else AdjustWindowRectEx(&rc, style_, FALSE, exStyle_);
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (auto& c : controls_) c->place();
}

void Win32Form::applyIcon() {
    if (def_.topLevelHidden || !hwnd_) return;
    // Windows without an icon of their own show the program's.
    std::wstring name = widen(def_.icon.empty() ? std::string("APPICON") : def_.icon);
    auto load = [&](int metric) {
        int size = metricForDpi(metric, dpi_);
        auto icon = static_cast<HICON>(LoadImageW(instance(), name.c_str(), IMAGE_ICON, size, size, 0));
        if (!icon) icon = static_cast<HICON>(LoadImageW(instance(), L"APPICON", IMAGE_ICON, size, size, 0));
        return icon;
    };
    HICON big = load(SM_CXICON), small = load(SM_CXSMICON);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = big;
    smallIcon_ = small;
}

HFONT Win32Form::font(const FontDef& def) {
    // "MS Sans Serif" is a bitmap font that scales badly: the message font stands in for it.
    std::wstring face = widen(def.face);
    if (lstrcmpiW(face.c_str(), L"MS Sans Serif") == 0 || lstrcmpiW(face.c_str(), L"MS Shell Dlg") == 0) face.clear();
    int tenths = static_cast<int>(def.points * 10 + 0.5);
    auto key = std::make_tuple(face, tenths, def.bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    LOGFONTW lf = messageFont(dpi_);
    if (!face.empty()) {
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
        lf.lfCharSet = DEFAULT_CHARSET;
    }
    // The windows were laid out for an 8-point default font: the message
    // font at its own size (9 points on current systems) would not fit them.
    if (def.points > 0) lf.lfHeight = -MulDiv(tenths, static_cast<int>(dpi_), 720);
    else if (face.empty()) lf.lfHeight = -MulDiv(8, static_cast<int>(dpi_), 72);
    if (def.bold) lf.lfWeight = FW_BOLD;
    lf.lfQuality = CLEARTYPE_QUALITY;
    HFONT f = CreateFontIndirectW(&lf);
    fonts_[key] = f;
    return f;
}

HBRUSH Win32Form::backBrush() const { return back_ ? back_ : GetSysColorBrush(COLOR_BTNFACE); }
COLORREF Win32Form::backColour() const { return def_.back ? toColorRef(*def_.back) : GetSysColor(COLOR_BTNFACE); }

HWND Win32Form::toolTips() {
    if (!tips_ && hwnd_) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                instance(), nullptr);
        if (tips_) SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, MulDiv(400, static_cast<int>(dpi_), 96));
    }
    return tips_;
}

void Win32Form::uncheckGroup(const std::string& name, const ControlCore* except) {
    for (auto& c : controls_) {
        if (c.get() != except && c->def().kind == ControlKind::OptionButton && c->def().name == name && c->hwnd())
            SendMessageW(c->hwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

int Win32Form::addHook(Hook hook) {
    hooks_.emplace_back(nextHook_, std::move(hook));
    return nextHook_++;
}

void Win32Form::removeHook(int id) {
    std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void Win32Form::show() {
    if (!hwnd_) return;
    // A notice never takes the focus away from what the user is doing.
    if (def_.border == BorderStyle::None && !def_.taskbarButton) {
        ShowWindow(hwnd_, SW_SHOWNA);
        return;
    }
    ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd_);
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
void Win32Form::setHeight(int twips) {
    if (!hwnd_) return;
    RECT rc = outerRect();
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, ui_.toPixels(twips), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Win32Form::caption() const { return def_.caption; }
void Win32Form::setCaption(const std::string& text) {
    def_.caption = text;
    if (hwnd_) SetWindowTextW(hwnd_, widen(text).c_str());
}

Control* Win32Form::findControl(const std::string& name, int index) {
    for (auto& c : controls_) {
        if (c->def().name == name && c->def().index == index) return &c->control();
    }
    return nullptr;
}

Timer* Win32Form::findTimer(const std::string& name) {
    for (auto& t : timers_) {
        if (t->name() == name) return t.get();
    }
    return nullptr;
}

void Win32Form::paintBackground(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillRect(dc, &rc, backBrush());
    if (picture_) {
        Picture p;
        p.bitmap = picture_;
        BITMAP bm{};
        GetObjectW(picture_, sizeof bm, &bm);
        p.width = bm.bmWidth;
        p.height = std::abs(bm.bmHeight);
        p.alpha = bm.bmBitsPixel == 32;
        drawPicture(dc, p, 0, 0, dpi_);
    }
}

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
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

LRESULT Win32Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_;
    // Hooks may remove themselves while they run: walk a copy.
    if (!hooks_.empty()) {
        auto hooks = hooks_;
        for (auto& [id, hook] : hooks) {
            if (auto r = hook(msg, wp, lp)) return *r;
        }
    }
    switch (msg) {
        case WM_CLOSE:
            if (onCloseRequest) onCloseRequest();
            return 0;
        case WM_ERASEBKGND:
            paintBackground(reinterpret_cast<HDC>(wp));
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONUP:
            if (onClick) onClick();
            return 0;
        case WM_MOUSEACTIVATE:
            // Clicking a notice leaves the focus where it was.
            if (def_.border == BorderStyle::None && !def_.taskbarButton) return MA_NOACTIVATE;
            break;
        case WM_MOUSEMOVE:
            if (onMouseMove) {
                int buttons = ((wp & MK_LBUTTON) ? LeftButton : 0) | ((wp & MK_RBUTTON) ? RightButton : 0) |
                              ((wp & MK_MBUTTON) ? MiddleButton : 0);
                int x = MulDiv(GET_X_LPARAM(lp), 1440, static_cast<int>(dpi_));
                int y = MulDiv(GET_Y_LPARAM(lp), 1440, static_cast<int>(dpi_));
                onMouseMove(buttons, x, y);
            }
            return 0;
        case WM_TIMER:
            for (auto& t : timers_) {
                if (t->id() == wp) {
                    t->tick();
                    return 0;
                }
            }
            break;
        case WM_COMMAND:
            if (auto* c = coreOf(lp)) {
                c->onCommand(HIWORD(wp));
                return 0;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (auto* c = coreOf(lp)) {
                c->onScroll(LOWORD(wp));
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (auto* c = coreOf(lp)) {
                if (auto r = c->onColour(msg, reinterpret_cast<HDC>(wp))) return *r;
            }
            break;
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (auto* c = coreOf(reinterpret_cast<LPARAM>(dis->hwndItem))) {
                c->onDraw(*dis);
                return TRUE;
            }
            break;
        }
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wp);
            // The controls keep their old fonts until layout() has given them new ones.
            auto oldFonts = std::move(fonts_);
            fonts_.clear();
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            layout();
            for (auto& [key, font] : oldFonts) DeleteObject(font);
            if (tips_) SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, MulDiv(400, static_cast<int>(dpi_), 96));
            applyIcon();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace platform::win32
