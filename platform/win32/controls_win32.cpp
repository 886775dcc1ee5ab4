// The controls of a form, but the list box: labels, buttons, check and option
// boxes, text boxes, sliders and images, and what they all share.
#include "platform/win32/trace_win32.h"
#include "platform/win32/controls_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/picture_win32.h"
#include "platform/win32/text.h"

namespace platform::win32 {

// ---------------------------------------------------------------- common

ControlCore::ControlCore(Win32Form& form, const ControlDef& def, int id)
    : form_(form),
      def_(def),
      id_(id),
      group_(form.groupStyle()),
      caption_(def.caption),
      tip_(def.toolTip),
      tabRole_(def.kind != ControlKind::Label && def.kind != ControlKind::Image) {
    if (def.back) back_.reset(CreateSolidBrush(toColorRef(*def.back)));
}

// Made in its place and size with its font: moving it there afterwards costs
// as much again under Wine. An edit control is the exception: it sets its
// margins when it gets its font, by its width, and keeps them.
void ControlCore::create(const wchar_t* cls, DWORD style, DWORD exStyle, std::string_view text) {
    if (def_.visible) style |= WS_VISIBLE;
    if (!def_.enabled) style |= WS_DISABLED;
    style |= group_;
    const bool inPlace = def_.kind != ControlKind::TextBox;
    hwnd_ = CreateWindowExW(exStyle, cls, widen(text).c_str(), WS_CHILD | style, inPlace ? form_.px(def_.left) : 0,
                            inPlace ? form_.px(def_.top) : 0, inPlace ? form_.px(def_.width) : 0,
                            inPlace ? form_.px(def_.height) : 0, form_.hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), instance(), nullptr);
    if (!hwnd_) {
        traceCall("fenêtres", "CreateWindowExW", def_.name);
        return;
    }
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    classProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlCore::subclassProc)));
    if (!tip_.empty()) applyTip();
    if (inPlace)
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font(def_.font)), FALSE);
    else
        place();
}

void ControlCore::makeNow() {
    if (hwnd_) return;
    makeWindow();
    if (!hwnd_) return;
    // After the nearest control declared before it that has a window.
    HWND before = nullptr;
    for (int id = id_ - 1; id > 0 && !before; --id) before = GetDlgItem(form_.hwnd(), id);
    SetWindowPos(hwnd_, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    applyTabStop();
    fit();
}

void ControlCore::place() {
    if (!hwnd_) return;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font(def_.font)), FALSE);
    SetWindowPos(hwnd_, nullptr, form_.px(def_.left), form_.px(def_.top), form_.px(def_.width), form_.px(def_.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    fit();
}

void ControlCore::setCaptionText(const std::string& text, bool lineBreaks) {
    // The text is kept with the line breaks it came with; only the window gets the converted ones.
    caption_ = text;
    if (!hwnd_) return;
    SetWindowTextW(hwnd_, widen(lineBreaks ? crlf(text) : text).c_str());
    // A transparent control paints no background, so the old text would show through the new one
    // unless the form repaints beneath it.
    if (def_.transparent) redrawParentUnder();
}

void ControlCore::setVisibleFlag(bool v) {
    def_.visible = v;  // what a window made later shows
    if (!hwnd_) return;
    if (!v && GetFocus() == hwnd_) form_.focusNextFrom(hwnd_);
    ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
    if (!v && def_.transparent) redrawParentUnder();
}

void ControlCore::setTipText(const std::string& text) {
    tip_ = text;
    applyTip();
}

void ControlCore::setBack(Rgb colour) {
    def_.back = colour;
    // The old brush is replaced before the repaint, during which onColour() hands out the new one.
    back_.reset(CreateSolidBrush(toColorRef(colour)));
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// A disabled control cannot keep the focus: the keyboard would be lost.
void ControlCore::setEnabledFlag(bool enabled) {
    def_.enabled = enabled;
    if (!hwnd_) return;
    if (!enabled && GetFocus() == hwnd_) form_.focusNextFrom(hwnd_);
    EnableWindow(hwnd_, enabled);
}

// A control that is no stop any more cannot keep the focus either: Tab
// would go on from a control the user may not see.
void ControlCore::setTabStopFlag(bool stop) {
    tabStop_ = stop;
    if (!hwnd_) return;
    if (!stop && GetFocus() == hwnd_) form_.focusNextFrom(hwnd_);
    applyTabStop();
}

void ControlCore::setTabRole(bool role) {
    tabRole_ = role;
    applyTabStop();
}

int ControlCore::widthTwips() const {
    // A size the design leaves at zero is measured from the window itself, as for a label that
    // takes the size of its text.
    if (def_.width > 0 || !hwnd_) return def_.width;
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return form_.twips(rc.right - rc.left);
}

int ControlCore::heightTwips() const {
    if (def_.height > 0 || !hwnd_) return def_.height;
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return form_.twips(rc.bottom - rc.top);
}

// Kept in twips, so that a DPI change places the control where it was moved.
void ControlCore::moveTwips(int left, int top, int width, int height) {
    def_.left = left;
    def_.top = top;
    def_.width = width;
    def_.height = height;
    bool under = def_.transparent && hwnd_ && isVisible();
    // redrawParentUnder() works on the window's current rectangle, so it is called once for the
    // old place and once for the new one.
    if (under) redrawParentUnder();
    place();
    if (under) redrawParentUnder();
}

void ControlCore::setStyleBits(DWORD bits, bool on) {
    if (!hwnd_) return;
    LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    LONG_PTR wanted = on ? style | bits : style & ~static_cast<LONG_PTR>(bits);
    if (wanted != style) SetWindowLongPtrW(hwnd_, GWL_STYLE, wanted);
}

void ControlCore::redrawParentUnder() {
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    // GetWindowRect gives screen coordinates and RedrawWindow wants the form's own; the rectangle
    // is converted as two points.
    MapWindowPoints(nullptr, form_.hwnd(), reinterpret_cast<POINT*>(&rc), 2);
    // RDW_ALLCHILDREN repaints the controls lying in the rectangle along with the form's
    // background, and RDW_UPDATENOW does it before the call returns.
    RedrawWindow(form_.hwnd(), &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Without tool tips yet, the form adds this one when it makes them.
void ControlCore::applyTip() {
    HWND tips = form_.madeToolTips();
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

COLORREF ControlCore::textColour(int sysColour) const {
    if (def_.fore) return toColorRef(*def_.fore);
    const bool designed =
        def_.back || (def_.kind != ControlKind::TextBox && def_.kind != ControlKind::ListBox && form_.designedBack());
    return designed ? RGB(0, 0, 0) : GetSysColor(sysColour);
}

std::optional<ContrastColours> highContrast() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) || !(hc.dwFlags & HCF_HIGHCONTRASTON))
        return std::nullopt;
    auto sys = [](int index) {
        const COLORREF c = GetSysColor(index);
        return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
    };
    return ContrastColours{sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT), sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHTTEXT)};
}

std::optional<LRESULT> ControlCore::onColour(UINT msg, HDC dc) {
    if (msg == WM_CTLCOLORBTN) return std::nullopt;
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        if (!def_.back && !def_.fore) return std::nullopt;
        SetTextColor(dc, textColour(COLOR_WINDOWTEXT));
        if (def_.back) {
            SetBkColor(dc, toColorRef(*def_.back));
            return reinterpret_cast<LRESULT>(back_.get());
        }
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    // Labels, check and option boxes stand on the window's background.
    SetTextColor(dc, textColour(COLOR_BTNTEXT));
    if (def_.transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // Without a colour of its own a control takes the window's.
    SetBkColor(dc, def_.back ? toColorRef(*def_.back) : form_.backColour());
    return reinterpret_cast<LRESULT>(back_ ? back_.get() : form_.backBrush());
}

// Every control is subclassed: the form hears where the focus goes, and a
// control with a key handler sees its keys before the dialog manager does.
// Through its window procedure, as user32 offers it: the common controls'
// helpers would bring their DLL into a program that shows no control of theirs.
LRESULT CALLBACK ControlCore::subclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ControlCore*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const WNDPROC classProc = self->classProc_;
    switch (msg) {
        case WM_GETDLGCODE:
            // Enter, Escape and Delete reach the control instead of pressing a button or closing the window.
            if (self->control().onKeyDown && lp) {
                const MSG* m = reinterpret_cast<const MSG*>(lp);
                if (m->message == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_DELETE))
                    return CallWindowProcW(classProc, hwnd, msg, wp, lp) | DLGC_WANTMESSAGE;
            }
            break;
        case WM_KEYDOWN:
            if (self->control().onKeyDown) return self->keyDown(hwnd, wp, lp);
            break;
        case WM_CONTEXTMENU:
            if (auto& c = self->control(); c.kind() == ControlKind::ListBox && static_cast<ListBox&>(c).onContextMenu) {
                self->contextMenu(hwnd, static_cast<ListBox&>(c), lp);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            self->form_.focusChanged(hwnd);
            break;
        case WM_GETOBJECT:
            if (LRESULT r = answerGetObject(*self, wp, lp)) return r;
            break;
        case WM_MOUSEMOVE:
            // The tool tips come with the first move over a control that has
            // one: the window that never sees the mouse leaves their DLL
            // unloaded. This move is handed on, as if they had been there.
            if (!self->tip_.empty() && !self->form_.madeToolTips()) {
                if (HWND tips = self->form_.toolTips()) {
                    const DWORD at = GetMessagePos();
                    MSG m{
                        hwnd, msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {GET_X_LPARAM(at), GET_Y_LPARAM(at)}};
                    SendMessageW(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
                }
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(classProc, hwnd, msg, wp, lp);
}

// A list box does not select the row under a right click by itself: the
// row is selected here, as a left click would, before its menu comes.
void ControlCore::contextMenu(HWND hwnd, ListBox& list, LPARAM lp) {
    Win32Ui::Dispatching guard(form_.ui());
    // lp is -1 when the menu was asked for from the keyboard: there is no point to test, and the
    // selected row stays.
    if (lp != -1) {
        // The coordinates are read as signed, since a screen left of or above the main one has
        // negative ones.
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd, &pt);
        const LRESULT hit =
            SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        if (HIWORD(hit) != 0) return;  // outside the rows
        const int row = LOWORD(hit);
        if (row != list.listIndex()) {
            // LB_SETCURSEL sends no notification, so onClick is called by hand, and only when the
            // row really changes.
            SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            if (list.onClick) {
                auto click = list.onClick;
                click();
            }
            // onClick may have closed the form. The list box may then be gone with its window, so
            // neither it nor this object may be touched.
            if (!IsWindow(hwnd)) return;
        }
    }
    auto handler = list.onContextMenu;  // a copy: the handler may replace itself
    if (handler) handler();
}

LRESULT ControlCore::keyDown(HWND hwnd, WPARAM wp, LPARAM lp) {
    Win32Ui::Dispatching guard(form_.ui());
    auto handler = control().onKeyDown;  // a copy: the handler may replace itself
    if (handler(static_cast<int>(wp))) return 0;
    if (!IsWindow(hwnd)) return 0;
    // Left to the window: what the dialog manager would have done.
    if (wp == VK_RETURN || wp == VK_ESCAPE) {
        form_.dialogKey(wp);
        return 0;
    }
    return CallWindowProcW(classProc_, hwnd, WM_KEYDOWN, wp, lp);
}

// ---------------------------------------------------------------- kinds

namespace {

// Labels and images are windows of the program's own class, which paints and
// answers as the system's static control does. The static control is among
// the classes a Common Controls 6 manifest redirects: making one loads that
// whole DLL, in a program whose tray shows nothing else of it.
const wchar_t kStaticClass[] = L"Startivella.Static";

void paintStatic(HWND hwnd, HDC dc) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    HWND parent = GetParent(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // The parent chooses the colours, as for a static control.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    } else {
        UINT format = DT_EXPANDTABS | DT_WORDBREAK;
        switch (style & SS_TYPEMASK) {
            case SS_CENTER:
                format |= DT_CENTER;
                break;
            case SS_RIGHT:
                format |= DT_RIGHT;
                break;
            default:
                format |= DT_LEFT;
                break;
        }
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        FillRect(dc, &rc, brush);
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        const int length = GetWindowTextLengthW(hwnd);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const int got = GetWindowTextW(hwnd, text.data(), length + 1);
        DrawTextW(dc, text.c_str(), got, &rc, format);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const bool notify = (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
    auto tellParent = [hwnd](WORD code) {
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    };
    switch (msg) {
        case WM_NCHITTEST:
            return notify ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (notify) tellParent(msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETFONT:
            SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(wp));
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(hwnd, 0);
        case WM_SETTEXT:
        case WM_ENABLE: {
            LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND:
            return 1;  // all of it is painted in WM_PAINT
        case WM_PRINTCLIENT:
            paintStatic(hwnd, reinterpret_cast<HDC>(wp));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = wp ? reinterpret_cast<HDC>(wp) : BeginPaint(hwnd, &ps);
            paintStatic(hwnd, dc);
            if (!wp) EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

const wchar_t* staticClass() {
    // One pointer of window bytes: the font.
    static const ATOM atom = registerWindowClass(kStaticClass, &staticProc, CS_DBLCLKS, sizeof(LONG_PTR));
    return atom ? kStaticClass : L"STATIC";
}

namespace {

class Win32Label final : public ControlImpl<Label> {
public:
    Win32Label(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def, id) { makeUnlessLate(); }
    void makeWindow() override {
        DWORD align = def_.align == Align::Center ? SS_CENTER : def_.align == Align::Right ? SS_RIGHT : SS_LEFT;
        // The static control only wraps words; a label that keeps its lines is drawn here.
        DWORD style = def_.wordWrap ? align | SS_NOPREFIX : SS_OWNERDRAW;
        create(staticClass(), style | SS_NOTIFY, 0, crlf(caption_));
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
        FillRect(dc, &dis.rcItem, back_ ? back_.get() : form_.backBrush());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour(COLOR_BTNTEXT));
        ScopedSelect font(dc, form_.font(def_.font));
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
    }
    void onCommand(int code) override {
        if (code == STN_CLICKED && onClick) onClick();
    }
    // A label designed without a size takes the size of its text.
    void fit() override {
        if (!hwnd_ || !autoSize()) return;
        RECT rc{0, 0, 0, 0};
        {
            ScopedGetDc dc(hwnd_);
            ScopedSelect font(dc.get(), form_.font(def_.font));
            std::wstring text = widen(crlf(caption_));
            if (text.empty()) text = L" ";
            DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_NOPREFIX);
        }
        int w = def_.width > 0 ? form_.px(def_.width) : rc.right + 2;
        int h = def_.height > 0 ? form_.px(def_.height) : rc.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    bool autoSize() const { return def_.width <= 0 || def_.height <= 0; }
};

class Win32Button final : public ControlImpl<Button> {
public:
    Win32Button(Win32Form& form, const ControlDef& def, int id, bool isDefault)
        : ControlImpl(form, def, id), isDefault_(isDefault) {
        makeUnlessLate();
    }
    void makeWindow() override {
        create(L"BUTTON", (isDefault_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, 0, caption_);
        shown_ = widen(caption_);
    }
    void onCommand(int code) override {
        if (code == BN_CLICKED && onClick) onClick();
    }
    void setCaption(const std::string& text) override {
        setCaptionText(text, false);
        shown_ = widen(text);
        wrap();
    }
    void fit() override { wrap(); }

private:
    // A caption too wide for one line wraps at its blanks, as the tall buttons
    // were drawn for ("Voir ces fichiers" on two lines). The lines are broken
    // here, each kept whole by non-breaking spaces: Wine's own BS_MULTILINE
    // wrap puts every word on a line of its own.
    void wrap() {
        if (!hwnd_) return;
        std::wstring text = widen(caption_);
        ScopedGetDc dc(hwnd_);
        if (!dc) return;
        ScopedSelect font(dc.get(), form_.font(def_.font));
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        // Within the frame, as the button lays out its text.
        const int room = rc.right - rc.left - MulDiv(4, static_cast<int>(form_.dpi()), 96);
        // The width of text[from, to).
        auto width = [&](std::size_t from, std::size_t to) {
            SIZE size{};
            GetTextExtentPoint32W(dc.get(), text.c_str() + from, static_cast<int>(to - from), &size);
            return static_cast<int>(size.cx);
        };
        std::wstring shown;
        if (width(0, text.size()) > room && text.find(L' ') != std::wstring::npos) {
            // The line being filled is text[line, lineEnd): its words with
            // the blanks between them, as the caption has them.
            std::size_t line = 0, lineEnd = 0;
            for (std::size_t start = 0; start <= text.size();) {
                std::size_t end = text.find(L' ', start);
                if (end == std::wstring::npos) end = text.size();
                if (line == lineEnd) {
                    line = start;
                    lineEnd = end;
                } else if (width(line, end) <= room) {
                    lineEnd = end;
                } else {
                    shown.append(text, line, lineEnd - line);
                    shown += L"\r\n";
                    line = start;
                    lineEnd = end;
                }
                start = end + 1;
            }
            shown.append(text, line, lineEnd - line);
            std::replace(shown.begin(), shown.end(), L' ', L'\u00A0');
        }
        const bool lines = shown.find(L'\n') != std::wstring::npos;
        setStyleBits(BS_MULTILINE, lines);
        // Text the button shows already is not set again: each setting is a round trip to the window.
        std::wstring& wanted = lines ? shown : text;
        if (wanted == shown_) return;
        SetWindowTextW(hwnd_, wanted.c_str());
        shown_ = std::move(wanted);
    }

    bool isDefault_;
    std::wstring shown_;  // the window's text
};

template <class Base>
class Win32Check : public ControlImpl<Base> {
public:
    Win32Check(Win32Form& form, const ControlDef& def, int id, DWORD style)
        : ControlImpl<Base>(form, def, id), style_(style) {
        this->makeUnlessLate();
    }
    void makeWindow() override {
        this->create(L"BUTTON", style_, 0, this->caption_);
        if (this->hwnd_ && checked_) SendMessageW(this->hwnd_, BM_SETCHECK, BST_CHECKED, 0);
    }
    int value() const override {
        if (!this->hwnd_) return checked_ ? 1 : 0;
        return SendMessageW(this->hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }
    void uncheck() override {
        checked_ = false;
        if (this->hwnd_) SendMessageW(this->hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
    }

protected:
    void store(int v) override {
        checked_ = v != 0;
        if (this->hwnd_) SendMessageW(this->hwnd_, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    }

private:
    DWORD style_;
    bool checked_ = false;  // as the program set it: the window's own state once it has one
};

class Win32CheckBox final : public Win32Check<CheckBox> {
public:
    Win32CheckBox(Win32Form& form, const ControlDef& def, int id)
        : Win32Check(form, def, id, BS_AUTOCHECKBOX | WS_TABSTOP) {}
    void onCommand(int code) override {
        // BS_AUTOCHECKBOX has changed its mark before this notification, so value() already gives
        // the new state inside onClick.
        if (code == BN_CLICKED && onClick) onClick();
    }
};

// The form gives the group its single Tab stop.
class Win32Option final : public Win32Check<OptionButton> {
public:
    Win32Option(Win32Form& form, const ControlDef& def, int id) : Win32Check(form, def, id, BS_AUTORADIOBUTTON) {}
    void onCommand(int code) override {
        if (code != BN_CLICKED) return;
        // The form hears of the choice before onClick runs, so the handler finds the group already
        // dealt with.
        form_.optionChecked(std::string(def_.name), this);
        if (onClick) onClick();
    }

protected:
    void store(int v) override {
        Win32Check::store(v);
        // BM_SETCHECK marks this button alone and leaves the others of the group as they are, so
        // the form is told. Clearing an option needs no such call.
        if (v) form_.optionChecked(std::string(def_.name), this);
    }
};

class Win32TextBox final : public ControlImpl<TextBox> {
public:
    Win32TextBox(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def, id) { makeUnlessLate(); }
    void makeWindow() override {
        DWORD align = def_.align == Align::Center ? ES_CENTER : def_.align == Align::Right ? ES_RIGHT : ES_LEFT;
        create(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | align, WS_EX_CLIENTEDGE, caption_);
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
        // Without a window yet, no edit control reports it.
        if (!hwnd_ && onChange) {
            auto change = onChange;
            change();
        }
    }
    void selectAll() override {
        if (hwnd_) SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    }
    void onCommand(int code) override {
        if (code == EN_CHANGE && onChange) onChange();
        if (code == EN_KILLFOCUS && onValidate) onValidate();
    }
};

class Win32Slider final : public ControlImpl<Slider> {
public:
    Win32Slider(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def, id), last_(def.slider.min) {
        makeUnlessLate();
    }
    void makeWindow() override {
        const SliderDef& s = def_.slider;
        commonControls();
        create(TRACKBAR_CLASSW,
               TBS_HORZ | TBS_BOTTOM | WS_TABSTOP | (s.tickFrequency > 0 ? TBS_AUTOTICKS : TBS_NOTICKS), 0, "");
        if (!hwnd_) return;
        SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, s.min);
        SendMessageW(hwnd_, TBM_SETRANGEMAX, FALSE, s.max);
        SendMessageW(hwnd_, TBM_SETLINESIZE, 0, s.smallChange);
        SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, s.largeChange);
        if (s.tickFrequency > 0) SendMessageW(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(s.tickFrequency), 0);
        SendMessageW(hwnd_, TBM_SETPOS, TRUE, last_);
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
        // With a range of 0 to 100, 130 is stored as 100. std::clamp needs its bounds in order, so
        // a maximum below the minimum is raised to it: with 5 and 3 each value becomes 5.
        last_ = std::clamp(v, def_.slider.min, std::max(def_.slider.min, def_.slider.max));
        if (hwnd_) SendMessageW(hwnd_, TBM_SETPOS, TRUE, last_);
    }

private:
    int last_;
};

class Win32Image final : public ControlImpl<Image> {
public:
    Win32Image(Win32Form& form, const ControlDef& def, int id)
        : ControlImpl(form, def, id), picture_(loadPicture(def.picture)) {
        makeUnlessLate();
    }
    void makeWindow() override { create(staticClass(), SS_OWNERDRAW | SS_NOTIFY, 0, ""); }
    void onCommand(int code) override {
        if (code == STN_CLICKED && onClick) onClick();
    }
    void onDraw(const DRAWITEMSTRUCT& dis) override {
        if (!def_.transparent) FillRect(dis.hDC, &dis.rcItem, back_ ? back_.get() : form_.backBrush());
        drawPicture(dis.hDC, picture_, dis.rcItem.left, dis.rcItem.top, form_.dpi());
    }

private:
    Picture picture_;
};

}  // namespace

const ControlCore& coreOf(const Control& control) {
    switch (control.kind()) {
        case ControlKind::Label:
            return static_cast<const ControlImpl<Label>&>(control);
        case ControlKind::Button:
            return static_cast<const ControlImpl<Button>&>(control);
        case ControlKind::TextBox:
            return static_cast<const ControlImpl<TextBox>&>(control);
        case ControlKind::ListBox:
            return static_cast<const ControlImpl<ListBox>&>(control);
        case ControlKind::CheckBox:
            return static_cast<const ControlImpl<CheckBox>&>(control);
        case ControlKind::OptionButton:
            return static_cast<const ControlImpl<OptionButton>&>(control);
        case ControlKind::Slider:
            return static_cast<const ControlImpl<Slider>&>(control);
        case ControlKind::Canvas:
            return static_cast<const ControlImpl<Canvas>&>(control);
        case ControlKind::Image:
            break;
    }
    return static_cast<const ControlImpl<Image>&>(control);
}

namespace {

// A kind the program's platform has no maker for is a fault of its build.
std::unique_ptr<ControlCore> makeOptional(ControlMaker maker, Win32Form& form, const ControlDef& def, int id) {
    if (!maker) std::abort();
    return maker(form, def, id);
}

}  // namespace

std::unique_ptr<ControlCore> makeControl(Win32Form& form, const ControlDef& def, int id, bool isDefault) {
    switch (def.kind) {
        case ControlKind::Label:
            return std::make_unique<Win32Label>(form, def, id);
        case ControlKind::Button:
            return std::make_unique<Win32Button>(form, def, id, isDefault);
        case ControlKind::TextBox:
            return std::make_unique<Win32TextBox>(form, def, id);
        case ControlKind::ListBox:
            return makeOptional(form.ui().controlMakers().listBox, form, def, id);
        case ControlKind::CheckBox:
            return std::make_unique<Win32CheckBox>(form, def, id);
        case ControlKind::OptionButton:
            return std::make_unique<Win32Option>(form, def, id);
        case ControlKind::Slider:
            return std::make_unique<Win32Slider>(form, def, id);
        case ControlKind::Image:
            return std::make_unique<Win32Image>(form, def, id);
        case ControlKind::Canvas:
            return makeOptional(form.ui().controlMakers().canvas, form, def, id);
    }
    return nullptr;
}

}  // namespace platform::win32
