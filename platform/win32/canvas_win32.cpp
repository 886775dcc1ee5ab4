// The canvas: a child window the program paints through a Painter over GDI,
// into a bitmap first so that a repaint never flickers.
#include "platform/win32/controls_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

using UniquePen = UniqueHandle<HPEN, traits::Gdi<HPEN>>;

const wchar_t kCanvasClass[] = L"Startivella.Canvas";

// Draws on a DC it borrows and never frees. It selects no font of its own, so text() and
// textExtent() use the one paint() has selected into that DC beforehand.
class GdiPainter final : public Painter {
public:
    GdiPainter(HDC dc, int width, int height, int dpi) : dc_(dc), width_(width), height_(height), dpi_(dpi) {
        // Text leaves the pixels between its strokes alone. The fills below are unaffected, since
        // ETO_OPAQUE paints its rectangle whatever the background mode.
        SetBkMode(dc_, TRANSPARENT);
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    int dpi() const override { return dpi_; }
    void fillRect(int x, int y, int w, int h, Rgb colour) override {
        RECT rc{x, y, x + w, y + h};
        SetBkColor(dc_, toColorRef(colour));
        // With no text and ETO_OPAQUE this fills the rectangle in the background colour, with no
        // brush to create or free. Right and bottom are excluded: x 2 with w 10 covers columns 2
        // to 11.
        ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    }
    void line(Point from, Point to, Rgb colour, int thickness) override {
        const Point points[] = {from, to};
        polyline(points, colour, thickness);
        // GDI leaves out the last pixel of a thin line, so it is set by hand. A thicker pen has
        // round ends that already cover it.
        if (thickness <= 1) SetPixelV(dc_, to.x, to.y, toColorRef(colour));
    }
    void polyline(std::span<const Point> points, Rgb colour, int thickness) override {
        if (points.size() < 2) return;
        UniquePen pen(CreatePen(PS_SOLID, std::max(1, thickness), toColorRef(colour)));
        // Declared after the pen and so destroyed before it: GDI does not delete a pen that is
        // still selected into a DC.
        ScopedSelect select(dc_, pen.get());
        std::vector<POINT> p;
        p.reserve(points.size());
        for (const Point& q : points) p.push_back({q.x, q.y});
        Polyline(dc_, p.data(), static_cast<int>(p.size()));
    }
    void text(int x, int y, std::string_view t, Rgb colour) override {
        const std::wstring w = widen(t);
        SetTextColor(dc_, toColorRef(colour));
        TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
    }
    Point textExtent(std::string_view t) override {
        const std::wstring w = widen(t);
        SIZE size{};
        GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        // The height is the font's, not the string's, so an empty text still measures a full line
        // high.
        return {static_cast<int>(size.cx), static_cast<int>(tm.tmHeight)};
    }

private:
    HDC dc_;
    int width_, height_, dpi_;
};

class Win32Canvas final : public ControlImpl<Canvas> {
public:
    // In this constructor's body virtual calls already reach the makeWindow() below; made from the
    // base constructor they would not.
    Win32Canvas(Win32Form& form, const ControlDef& def, int id) : ControlImpl(form, def, id) { makeUnlessLate(); }
    void makeWindow() override {
        // A function-local static: the class is registered once, when the first canvas makes its
        // window, and later canvases reuse it.
        static const ATOM atom = registerWindowClass(kCanvasClass, &Win32Canvas::windowProc);
        (void)atom;
        create(kCanvasClass, WS_TABSTOP | WS_VSCROLL, 0, "");
        // setScroll() may have come before there was a window, when applyScroll() does nothing;
        // the values it kept reach the bar here.
        applyScroll();
    }
    void redraw() override {
        if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    }
    bool hasFocus() const override { return hwnd_ && GetFocus() == hwnd_; }
    void setScroll(int position, int maximum, int page) override {
        maximum_ = std::max(0, maximum);
        page_ = std::max(0, page);
        // Clamped last, because the limit depends on the maximum and page just stored.
        // onRowsScrolled is not called for a position the program sets itself.
        position_ = clampPosition(position);
        applyScroll();
    }
    int scrollPosition() const override { return position_; }
    // A changed tip shows at once while the mouse rests on the canvas.
    void setToolTip(const std::string& text) override {
        if (text == tip_) return;
        setTipText(text);
        if (HWND tips = form_.toolTips(); tips && !text.empty()) SendMessageW(tips, TTM_POPUP, 0, 0);
    }

    void setAccessibleRows(Handler<std::string(int)> row) override { rows_ = std::move(row); }
    // Asks for rows in turn until one comes back empty, so an empty row ends the list even if
    // others follow. Three rows cost four calls of the program's handler. The cap stops a handler
    // that never gives an empty text.
    int accessibleItemCount() override {
        int n = 0;
        while (n < kMaxAccessibleRows && accessibleItem(n)) ++n;
        return n;
    }
    std::optional<std::string> accessibleItem(int index) override {
        if (!rows_ || index < 0 || index >= kMaxAccessibleRows) return std::nullopt;
        Win32Ui::Dispatching guard(form_.ui());
        std::string text = rows_(index);
        if (text.empty()) return std::nullopt;
        return text;
    }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* core = reinterpret_cast<ControlCore*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Only a canvas has this window class: the control behind it is one.
        auto* self = static_cast<Win32Canvas*>(core);
        // A new window's user data is zero, so messages arriving before the control is stored
        // there get the default handling.
        if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
        return self->handle(hwnd, msg, wp, lp);
    }

    template <class F, class... Args>
    void call(const F& handler, Args... args) {
        if (!handler) return;
        Win32Ui::Dispatching guard(form_.ui());
        F copy = handler;  // the handler may replace itself
        copy(args...);
    }

    LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_GETDLGCODE:
                return DLGC_WANTARROWS;
            case WM_ERASEBKGND:
                // Claims the background is erased, since paint() covers the whole client area; a
                // real erase would show as a flash before each repaint.
                return 1;
            case WM_PAINT:
                paint(hwnd);
                return 0;
            case WM_MOUSEMOVE:
                if (!tracking_) {
                    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
                    // A tracking request serves for one WM_MOUSELEAVE only, so that message clears
                    // the flag and the next move asks again. A failed request leaves the flag
                    // false and is retried likewise.
                    tracking_ = TrackMouseEvent(&tme) != FALSE;
                }
                call(onMouseMove, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
                return 0;
            case WM_MOUSELEAVE:
                tracking_ = false;
                call(onMouseLeave);
                return 0;
            case WM_LBUTTONDOWN:
                SetFocus(hwnd);
                // SetFocus() runs the focus handlers of both windows before it returns, and one of
                // them may destroy this canvas. The check uses the local handle, not a member.
                if (IsWindow(hwnd)) call(onMouseDown, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
                return 0;
            case WM_VSCROLL:
                scrollBy(wp);
                return 0;
            case WM_MOUSEWHEEL: {
                // The system's lines a notch, three by default.
                UINT lines = 3;
                SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
                wheel_ += GET_WHEEL_DELTA_WPARAM(wp);
                // Fine wheels send less than a notch at a time, so the deltas add up: 50, 50 and
                // 50 give 0, 0 and 1 notch, with 30 kept. Division truncates towards zero, so
                // scrolling down works the same with negative values.
                const int notches = wheel_ / WHEEL_DELTA;
                wheel_ -= notches * WHEEL_DELTA;
                // Turning the wheel forward is positive and moves towards the top, hence the
                // subtraction: from position 10, two notches of 3 lines lead to 4.
                if (notches != 0)
                    moveTo(lines == WHEEL_PAGESCROLL ? position_ - notches * page_
                                                     : position_ - notches * static_cast<int>(lines));
                return 0;
            }
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                // Repainted on both gaining and losing the focus, so that an onPaint that consults
                // hasFocus() draws the current state.
                InvalidateRect(hwnd, nullptr, FALSE);
                return 0;
            default:
                return DefWindowProcW(hwnd, msg, wp, lp);
        }
    }

    void paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        const int w = rc.right, h = rc.bottom;
        UniqueMemoryDc memory(CreateCompatibleDC(dc));
        UniqueBitmap bitmap(w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr);
        // An empty client area or a failed allocation skips onPaint, yet EndPaint() still runs:
        // without the BeginPaint/EndPaint pair the area would stay invalid and WM_PAINT would keep
        // coming.
        if (memory && bitmap) {
            ScopedSelect selectBitmap(memory.get(), bitmap.get());
            ScopedSelect selectFont(memory.get(), form_.font(def_.font));
            // In high contrast the program's colours give way to the system's.
            const auto contrast = highContrast();
            FillRect(memory.get(), &rc,
                     contrast ? GetSysColorBrush(COLOR_WINDOW)
                     : back_  ? back_.get()
                              : form_.backBrush());
            GdiPainter painter(memory.get(), w, h, static_cast<int>(form_.dpi()));
            if (contrast) {
                ContrastPainter inContrast(painter, *contrast);
                // call() takes its arguments by value; std::ref hands the handler this very
                // painter instead of a copy.
                call(onPaint, std::ref(inContrast));
            } else {
                call(onPaint, std::ref(painter));
            }
            // The whole bitmap is offered, but the DC from BeginPaint() is clipped to the invalid
            // region, so only that part changes on screen.
            BitBlt(dc, 0, 0, w, h, memory.get(), 0, 0, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
    }

    // The maximum is the last row's index, not a count. With maximum 99 and page 20 the last
    // position is 80, showing rows 80 to 99; with maximum 5 and page 10 it is 0.
    int clampPosition(int position) const { return std::clamp(position, 0, std::max(0, maximum_ - page_ + 1)); }

    // Hidden while every row is in sight: the system hides a bar whose page
    // covers its range.
    void applyScroll() {
        if (!hwnd_) return;
        // Maximum 9 with page 10 is ten rows that all fit, so the bar gets range 0 to 0 and page
        // 1, which hides it. Maximum 10 with the same page shows it.
        const bool cachee = page_ <= 0 || maximum_ + 1 <= page_;
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      cachee ? 0 : maximum_,
                      cachee ? 1u : static_cast<UINT>(page_),
                      cachee ? 0 : position_,
                      0};
        RECT avant{}, apres{};
        GetClientRect(hwnd_, &avant);
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
        // A bar shown or hidden changes the width painted: all of it again.
        GetClientRect(hwnd_, &apres);
        if (apres.right != avant.right) InvalidateRect(hwnd_, nullptr, FALSE);
    }

    void scrollBy(WPARAM wp) {
        // The thumb's place is read from the bar because the message itself carries only 16 bits
        // of it.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd_, SB_VERT, &si);
        switch (LOWORD(wp)) {
            case SB_LINEUP:
                return moveTo(position_ - 1);
            case SB_LINEDOWN:
                return moveTo(position_ + 1);
            case SB_PAGEUP:
                // At least one row, so that a page step still moves when the page is 0.
                return moveTo(position_ - std::max(1, page_));
            case SB_PAGEDOWN:
                return moveTo(position_ + std::max(1, page_));
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                return moveTo(si.nTrackPos);
            case SB_TOP:
                return moveTo(0);
            case SB_BOTTOM:
                // Past the last valid position on purpose; moveTo() clamps it.
                return moveTo(maximum_);
            default:
                return;
        }
    }

    // The way for every scroll by the user, from bar or wheel. The handler runs last, when
    // scrollPosition() and the bar already agree with what it is told, and not at all when
    // clamping leaves the position unchanged. Nothing here invalidates the rows, save when the
    // bar's coming or going changes the width.
    void moveTo(int position) {
        position = clampPosition(position);
        if (position == position_) return;
        position_ = position;
        applyScroll();
        call(onRowsScrolled, position);
    }

    bool tracking_ = false;
    Handler<std::string(int)> rows_;
    int position_ = 0, maximum_ = 0, page_ = 0;
    // Wheel movement not yet spent, always less than one notch either way.
    int wheel_ = 0;
};

}  // namespace

std::unique_ptr<ControlCore> makeCanvas(Win32Form& form, const ControlDef& def, int id) {
    return std::make_unique<Win32Canvas>(form, def, id);
}

}  // namespace platform::win32
