#pragma once
// The controls of a form: what the form needs of every control, whatever its
// kind, and the factories of each kind. Internal to the backend.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui.h"
#include "platform/win32/form_win32.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

inline COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

// The class of labels and images, painted as a static control.
const wchar_t* staticClass();

// The system's colours while high-contrast mode is on.
std::optional<ContrastColours> highContrast();

class ControlCore {
public:
    ControlCore(Win32Form& form, const ControlDef& def, int id);
    virtual ~ControlCore() = default;
    ControlCore(const ControlCore&) = delete;
    ControlCore& operator=(const ControlCore&) = delete;

    HWND hwnd() const { return hwnd_; }
    const ControlDef& def() const { return def_; }
    virtual Control& control() = 0;

    virtual void onCommand(int /*code*/) {}
    // The right click or menu key on a list box with a context menu.
    void contextMenu(HWND hwnd, ListBox& list, LPARAM lp);
    virtual void onScroll(int /*code*/) {}
    virtual void onDraw(const DRAWITEMSTRUCT& /*dis*/) {}
    virtual std::optional<LRESULT> onColour(UINT msg, HDC dc);
    // The text's colour: the control's own; on a background of the design
    // (the control's or its window's), the black it was designed with; on
    // the system's background, the system's text colour for it (sysColour),
    // which high contrast changes.
    COLORREF textColour(int sysColour) const;
    // Font and place at the form's DPI, from the geometry in twips.
    void place();
    // What a kind does once it has its font and place (made there, or moved).
    virtual void fit() {}
    // The window of a control declared madeWhenReached, made now if it has
    // none: in its place in the tab order, with what the program set.
    void makeNow();
    virtual void uncheck() {}  // an option button of a group in which another was checked

    // What a screen reader reads of the control (accessible_win32.cpp): the
    // role of its standard counterpart, and its name: its own caption, or
    // for a box or list the caption of the label declared just before it
    // (as Windows names an edit by the label before it in Z order), or the
    // name its table gives it, or else its tool tip.
    long accessibleRole() const;
    std::string accessibleName() const;
    // The items of a list or a canvas, as a screen reader reads them (the
    // system's proxy reads no rows of a canvas, nor of a list drawn from the
    // program's model): how many (-1 for a kind without items), each one's
    // text, and the selected one (-1: none).
    virtual int accessibleItemCount() { return -1; }
    virtual std::optional<std::string> accessibleItem(int /*index*/) { return std::nullopt; }
    virtual int accessibleSelection() { return -1; }

    // Control's common members.
    std::string captionText() const { return caption_; }
    void setCaptionText(const std::string& text, bool lineBreaks);
    bool isVisible() const { return hwnd_ ? (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0 : def_.visible; }
    void setVisibleFlag(bool v);
    std::string tipText() const { return tip_; }
    void setTipText(const std::string& text);
    void setBack(Rgb colour);
    void focus() {
        if (hwnd_) SetFocus(hwnd_);
    }
    bool isEnabled() const { return hwnd_ ? IsWindowEnabled(hwnd_) != FALSE : def_.enabled; }
    void setEnabledFlag(bool enabled);
    bool tabStopFlag() const { return tabStop_; }
    void setTabStopFlag(bool stop);
    // Whether the control is a stop by its kind and place: labels and images
    // never are, and of a group of option buttons only the checked one is.
    void setTabRole(bool role);
    int leftTwips() const { return def_.left; }
    int topTwips() const { return def_.top; }
    int widthTwips() const;
    int heightTwips() const;
    void moveTwips(int left, int top, int width, int height);

    // The dialog manager's styles: WS_GROUP starts a group of arrow-key
    // moves, WS_TABSTOP is a stop of the Tab key.
    void setStyleBits(DWORD bits, bool on);
    // Gives the form's tool tips the control's text, once they are made.
    void applyTip();

protected:
    // The kind's window, from the control's state (made at once, or late).
    virtual void makeWindow() = 0;
    // Makes the window now unless the control waits to be reached.
    void makeUnlessLate() {
        if (!def_.madeWhenReached) makeWindow();
    }
    void create(const wchar_t* cls, DWORD style, DWORD exStyle, std::string_view text);
    // A transparent control shows what the window paints beneath it: have the
    // window paint that part again, and the control over it.
    void redrawParentUnder();

    Win32Form& form_;
    ControlDef def_;
    HWND hwnd_ = nullptr;
    int id_;
    DWORD group_;  // WS_GROUP when the control starts a group of arrow-key moves
    UniqueBrush back_;
    std::string caption_, tip_;

private:
    void applyTabStop() { setStyleBits(WS_TABSTOP, tabStop_ && tabRole_); }
    bool tabStop_ = true;  // as the program wants it
    bool tabRole_ = true;
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    WNDPROC classProc_ = nullptr;  // the procedure of the control's class, which the subclass calls on
    LRESULT keyDown(HWND hwnd, WPARAM wp, LPARAM lp);
};

// The answer to WM_GETOBJECT for the control's client area; 0 where the
// system's own answer stands.
LRESULT answerGetObject(ControlCore& control, WPARAM wp, LPARAM lp);

template <class Base>
class ControlImpl : public Base, public ControlCore {
public:
    ControlImpl(Win32Form& form, const ControlDef& def, int id)
        : Base(def.kind, def.name, def.index), ControlCore(form, def, id) {}

    Control& control() override { return *this; }
    std::string caption() const override { return captionText(); }
    void setCaption(const std::string& text) override { setCaptionText(text, false); }
    bool visible() const override { return isVisible(); }
    void setVisible(bool v) override { setVisibleFlag(v); }
    std::string toolTip() const override { return tipText(); }
    void setToolTip(const std::string& text) override { setTipText(text); }
    void setBackColor(Rgb colour) override { setBack(colour); }
    void setFocus() override { focus(); }
    bool enabled() const override { return isEnabled(); }
    void setEnabled(bool enabled) override { setEnabledFlag(enabled); }
    bool tabStop() const override { return tabStopFlag(); }
    void setTabStop(bool stop) override { setTabStopFlag(stop); }
    int left() const override { return leftTwips(); }
    int top() const override { return topTwips(); }
    int width() const override { return widthTwips(); }
    int height() const override { return heightTwips(); }
    void move(int left, int top, int width, int height) override { moveTwips(left, top, width, height); }
};

// The backend's side of one of its controls: each kind has one class here,
// so the kind tells which (the programs carry no type information).
const ControlCore& coreOf(const Control& control);

// One control of the kind its definition names.
std::unique_ptr<ControlCore> makeControl(Win32Form& form, const ControlDef& def, int id, bool isDefault);
// The makers a program hands its Ui (see ControlMakers).
std::unique_ptr<ControlCore> makeListBox(Win32Form& form, const ControlDef& def, int id);
std::unique_ptr<ControlCore> makeCanvas(Win32Form& form, const ControlDef& def, int id);

}  // namespace platform::win32
