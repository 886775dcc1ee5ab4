// List boxes: the ordinary one that stores its items, and the one that stores
// nothing and draws the rows of the program's own model, which stays fast with
// tens of thousands of rows (a list box with a tool tip is hooked under Wine:
// every message to it is costly there, so nothing here walks the rows).
// A list of the model's that the window does not show gets its window when it
// is first shown or selected in: until then it has nothing to draw, and the
// window opens with one child less to make and place (some 2 ms under Wine).
#include <algorithm>

#include "platform/win32/controls_win32.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

class Win32ListBox final : public ControlImpl<ListBox> {
public:
    Win32ListBox(Win32Form& form, const ControlDef& def, int id)
        : ControlImpl(form, def, id), model_(def.rowsFromModel) {
        if (!def.madeWhenReached && (!model_ || def.visible)) makeWindow();
    }

    void setVisible(bool v) override {
        // A list of the window's part not opened yet waits to be reached.
        if (v && !def_.madeWhenReached) ensureWindow();
        ControlImpl::setVisible(v);
    }

    int count() const override {
        if (model_) return rows_;
        return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
    }
    void addItem(const std::string& text) override {
        if (!model_) ensureWindow();  // the items live in the window: a list not reached yet gets it now
        if (model_ || !hwnd_ || count() >= kMaxItems) return;
        std::wstring w = widen(text);
        LRESULT i = SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
        if (i >= 0) SendMessageW(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
    void removeItem(int index) override {
        if (!model_ && valid(index)) SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    }
    std::string itemText(int index) const override {
        if (!valid(index)) return {};
        if (model_) return row_ ? row_(index) : std::string();
        LRESULT n = SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (n <= 0) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        n = SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return narrow(text);
    }
    void setItemText(int index, const std::string& text) override {
        if (model_ || !valid(index)) return;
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
    // LB_GETITEMDATA's answers: LB_ERR for an invalid index, 0 on a list without item storage.
    std::int32_t itemData(int index) const override {
        if (!valid(index)) return LB_ERR;
        if (model_) return 0;
        return static_cast<std::int32_t>(SendMessageW(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    void setItemData(int index, std::int32_t data) override {
        if (!model_ && valid(index))
            SendMessageW(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    int listIndex() const override { return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) : -1; }
    void onCommand(int code) override {
        if (code == LBN_SELCHANGE && onClick) onClick();
    }

    void showRows(int count, Handler<std::string(int)> row) override {
        if (!model_) return;
        // The model first: the list box may draw as soon as it hears the count.
        int selected = listIndex(), top = hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0)) : 0;
        rows_ = std::clamp(count, 0, kMaxItems);
        row_ = std::move(row);
        if (!hwnd_) return;
        SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
        SendMessageW(hwnd_, LB_SETCOUNT, static_cast<WPARAM>(rows_), 0);
        // LB_SETCURSEL raises no LBN_SELCHANGE: the click handling stays out of it.
        SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(selected >= 0 && selected < rows_ ? selected : -1), 0);
        int last = rows_ - 1;
        if (rows_ > 0) SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(top < last ? top : last), 0);
        SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }

    // Rows as the ordinary list box draws its items: the control's font and
    // colours, the selection in the system's highlight, the focus rectangle.
    void onDraw(const DRAWITEMSTRUCT& dis) override {
        if (!model_) return;
        HDC dc = dis.hDC;
        RECT rc = dis.rcItem;
        bool focusRect = (dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_NOFOCUSRECT);
        if (dis.itemID == static_cast<UINT>(-1) || static_cast<int>(dis.itemID) >= rows_) {
            if (focusRect) DrawFocusRect(dc, &rc);
            return;
        }
        bool selected = dis.itemState & ODS_SELECTED;
        COLORREF back = selected    ? GetSysColor(COLOR_HIGHLIGHT)
                        : def_.back ? toColorRef(*def_.back)
                                    : GetSysColor(COLOR_WINDOW);
        COLORREF fore = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour(COLOR_WINDOWTEXT);
        if (dis.itemState & ODS_DISABLED) fore = GetSysColor(COLOR_GRAYTEXT);
        std::wstring text = row_ ? widen(row_(static_cast<int>(dis.itemID))) : std::wstring();
        ScopedSelect font(dc, form_.font(def_.font));
        SetBkColor(dc, back);
        SetTextColor(dc, fore);
        ExtTextOutW(dc, rc.left + 2, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
        if (focusRect) DrawFocusRect(dc, &rc);
    }

    int accessibleItemCount() override { return count(); }
    std::optional<std::string> accessibleItem(int index) override {
        if (!valid(index)) return std::nullopt;
        Win32Ui::Dispatching guard(form_.ui());
        return itemText(index);
    }
    int accessibleSelection() override { return listIndex(); }

    // An owner-drawn list keeps its item height through a font change: set it for the new font.
    void fit() override {
        if (model_ && hwnd_) SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, form_.lineHeight(def_.font));
    }

protected:
    void select(int index) override {
        ensureWindow();
        if (hwnd_) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(valid(index) ? index : -1), 0);
    }

private:
    void makeWindow() override {
        DWORD style = LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
        if (model_) style |= LBS_NODATA | LBS_OWNERDRAWFIXED;
        create(L"LISTBOX", style, WS_EX_CLIENTEDGE, "");
        if (hwnd_ && rows_ > 0) SendMessageW(hwnd_, LB_SETCOUNT, static_cast<WPARAM>(rows_), 0);
    }

    // The window made late, as the form would have made it, showing the model's rows.
    void ensureWindow() { makeNow(); }

    bool valid(int index) const { return hwnd_ && index >= 0 && index < count(); }

    bool model_;
    int rows_ = 0;
    Handler<std::string(int)> row_;
};

}  // namespace

std::unique_ptr<ControlCore> makeListBox(Win32Form& form, const ControlDef& def, int id) {
    return std::make_unique<Win32ListBox>(form, def, id);
}

}  // namespace platform::win32
