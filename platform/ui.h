#pragma once
// User interface: windows, their controls and timers, message boxes, pop-up
// menus, screen metrics, event processing and what the program knows of
// itself (command line, folder, version, another running copy).
//
// Everything the logic shows is declared as data (FormDef, ControlDef,
// TimerDef) and built by a backend: the Win32 one, or the in-memory fake of
// the unit tests. Positions and sizes are in twips (1/1440 inch). Text is
// UTF-8 everywhere.
//
// Behaviour both backends share, which the logic relies on:
// - Timers fire only from the event loop: the idle loop, processEvents(), or
//   the loop of a modal box or menu. A timer that has come due fires once (late
//   ticks are not repeated); its next tick is one interval after it fired.
// - Setting a list box's selected index from code runs its onClick, as a user
//   click would; changing a check box's or option button's value from code
//   runs its onClick; changing a slider's value runs its onChange.
// - A modal box or menu keeps dispatching events (timers included) while open,
//   and so may a shell call.
// - processEvents() handles what is pending when it is called, each timer at
//   most once, and returns: a timer that comes due again meanwhile waits for
//   the next call, however long its handler took.
// - Handlers may call anything, processEvents() and modal boxes included.
// - Enter presses the window's default button and Escape asks the window to
//   close, unless the control with the focus takes the key (onKeyDown).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handler.h"

namespace platform {

// An HWND on Windows, a small number in the fake. 0 is no window.
using WindowHandle = std::uintptr_t;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct FontDef {
    std::string_view face;  // empty: the window's default (the system's message font)
    double points = 0;      // 0: the default size
    bool bold = false;
};

enum class ControlKind { Label, Button, TextBox, ListBox, CheckBox, OptionButton, Slider, Image, Canvas };
enum class Align { Left, Center, Right };

struct SliderDef {
    int min = 0, max = 10;
    int smallChange = 1, largeChange = 5;
    int tickFrequency = 0;  // 0: no tick marks
};

// One control of a window, as designed. Field order is the order of use in
// designated initialisers: kind, name, caption, toolTip, left, top, width, height, ...
// The tables are constant data: their texts are literals that live as long
// as the program, so a definition never owns a string.
struct ControlDef {
    ControlKind kind = ControlKind::Label;
    std::string_view name;
    std::string_view caption;  // caption of labels, buttons, check and option boxes; text of text boxes
    std::string_view toolTip;
    int left = 0, top = 0, width = 0, height = 0;  // twips, from the client area's top left
    bool visible = true;
    std::optional<Rgb> back;  // none: the system's colour
    std::optional<Rgb> fore;
    FontDef font;
    Align align = Align::Left;
    bool transparent = false;  // labels: no background of their own (drawn over the window's picture)
    bool wordWrap = true;      // labels: false breaks lines only at line breaks, a line too long ending in "..."
    SliderDef slider;          // sliders only
    std::string_view picture;  // images: resource name of a bitmap
    int index = -1;            // control arrays (option buttons): the element's index
    bool enabled = true;
    // List boxes: no item storage; the rows are drawn from the program's own
    // model (showRows), which is how a list of thousands of entries stays fast.
    bool rowsFromModel = false;
    // A control of a part of the window that the user opens: it gets its
    // window only when the window, shown or sized, first has it in its client
    // area (its top above the bottom). Until then it keeps what the program
    // sets, and no key reaches it.
    bool madeWhenReached = false;
    // What a screen reader names a control that no label just before it in
    // the table names (boxes, lists, sliders, canvases); empty: its tool tip.
    std::string_view accessibleName;
};

// The form's and the timers' tables are constant data too: their texts are
// literals, never owned.
struct TimerDef {
    std::string_view name;
    int interval = 0;  // ms
    bool enabled = false;
};

enum class BorderStyle { Fixed, None };

struct FormDef {
    std::string_view name;
    std::string_view caption;
    int clientWidth = 0, clientHeight = 0;  // twips
    BorderStyle border = BorderStyle::Fixed;
    bool taskbarButton = true;
    bool topLevelHidden = false;  // the hub window: never shown, owns the tray icon and the timers
    std::optional<Rgb> back;
    std::string_view picture;        // resource name of a bitmap painted as the background
    std::string_view icon;           // resource name of the window's icon
    std::string_view defaultButton;  // the button that Enter presses; none when empty
    bool escapeCloses = false;       // Escape asks the window to close, as its close box does
};

enum MouseButtons : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

// Virtual-key codes of the keys the logic looks at.
inline constexpr int kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeyDelete = 0x2E;
inline constexpr int kKeyHome = 0x24, kKeyUp = 0x26, kKeyDown = 0x28, kKeyEnd = 0x23;

class Control {
public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // A literal of the window's tables, as every name there is.
    std::string_view name() const { return name_; }
    int index() const { return index_; }
    ControlKind kind() const { return kind_; }
    // Which kinds a class stands for: control<T>() looks by kind, as the
    // programs carry no type information.
    static constexpr bool is(ControlKind) { return true; }

    // The caption of labels, buttons, check and option boxes; the text of a text box.
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual std::string toolTip() const = 0;
    virtual void setToolTip(const std::string& text) = 0;
    virtual void setBackColor(Rgb colour) = 0;
    virtual void setFocus() = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // A stop of the Tab key; every control that can take the focus is one as
    // designed. Tab passes by a control that is no stop, which still takes a
    // click or setFocus(); one that loses its stop while it has the focus
    // hands the focus on to the next stop.
    virtual bool tabStop() const = 0;
    virtual void setTabStop(bool stop) = 0;

    // Place and size in twips from the client area's top left. A control
    // moved at run time keeps its new place across DPI changes.
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void move(int left, int top, int width, int height) = 0;

    Handler<void()> onClick;
    // A key pressed while the control has the focus, before the window's own
    // keyboard handling (Tab, Enter, Escape); true when the handler took it.
    Handler<bool(int key)> onKeyDown;

protected:
    Control(ControlKind kind, std::string_view name, int index) : kind_(kind), name_(name), index_(index) {}

private:
    ControlKind kind_;
    std::string_view name_;
    int index_;
};

class Label : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::Label; }

protected:
    using Control::Control;
};

class Button : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::Button; }

protected:
    using Control::Control;
};

class Image : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::Image; }

protected:
    using Control::Control;
};

class TextBox : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::TextBox; }
    virtual void selectAll() = 0;
    Handler<void()> onChange;    // the text changed, by the user or by code
    Handler<void()> onValidate;  // the focus is leaving the box
protected:
    using Control::Control;
};

// Items are a text and a signed 32-bit datum each; indexes from 0; never sorted.
// A list box designed with rowsFromModel stores nothing: it shows the rows
// that showRows() gives it, and the item operations do nothing on it.
class ListBox : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::ListBox; }
    static constexpr int kMaxItems = 32767;

    virtual int count() const = 0;
    virtual void addItem(const std::string& text) = 0;  // appended, datum 0
    virtual void removeItem(int index) = 0;
    virtual std::string itemText(int index) const = 0;  // "" for an invalid index
    virtual void setItemText(int index, const std::string& text) = 0;
    virtual std::int32_t itemData(int index) const = 0;  // -1 (LB_ERR) for an invalid index
    virtual void setItemData(int index, std::int32_t data) = 0;
    virtual int listIndex() const = 0;  // -1: no selection

    // The list now has count rows, row(i) giving the text of each when it is
    // drawn or read. Call again whenever the model changed. The selection
    // stays on its index while that is still a row, and is cleared otherwise;
    // no click handling runs.
    virtual void showRows(int count, Handler<std::string(int)> row) = 0;

    // Selecting from code runs the click handling, as a user's click does.
    void setListIndex(int index) {
        select(index);
        if (onClick) onClick();
    }

    // The user asks for the row's context menu: a right click on a row,
    // which selects it first (its click handling run, as a left click's), or
    // the menu key (Shift+F10) for the selected row. Not run for a right
    // click outside the rows.
    Handler<void()> onContextMenu;

protected:
    using Control::Control;
    virtual void select(int index) = 0;
};

// Check box and option button: value 0 or 1.
class CheckBox : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::CheckBox || k == ControlKind::OptionButton; }
    virtual int value() const = 0;
    void setValue(int v) {
        if (v == value()) return;
        store(v);
        if (onClick) onClick();
    }

protected:
    using Control::Control;
    virtual void store(int v) = 0;
};

class OptionButton : public CheckBox {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::OptionButton; }

protected:
    using CheckBox::CheckBox;
};

class Slider : public Control {
public:
    static constexpr bool is(ControlKind k) { return k == ControlKind::Slider; }
    virtual int value() const = 0;
    // Clamped into the slider's range; onChange runs when the value changed.
    void setValue(int v) {
        int old = value();
        store(v);
        if (value() != old && onChange) onChange();
    }
    Handler<void()> onChange;  // also while the user drags the thumb
protected:
    using Control::Control;
    virtual void store(int v) = 0;
};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// What a canvas's paint handler draws with. Coordinates are device pixels
// from the canvas's top left, so that a drawing stays crisp at any DPI: the
// handler scales its own sizes by dpi(). Text is in the canvas's font.
class Painter {
public:
    virtual ~Painter() = default;
    virtual int width() const = 0;  // pixels
    virtual int height() const = 0;
    virtual int dpi() const = 0;  // 96 at 100 %
    virtual void fillRect(int x, int y, int width, int height, Rgb colour) = 0;
    // Lines of that many pixels; a one-pixel line has both its ends drawn.
    virtual void line(Point from, Point to, Rgb colour, int thickness = 1) = 0;
    virtual void polyline(std::span<const Point> points, Rgb colour, int thickness = 1) = 0;
    virtual void text(int x, int y, std::string_view text, Rgb colour) = 0;  // x, y: the top left
    virtual Point textExtent(std::string_view text) = 0;                     // width and height
};

// The system's colours that a drawing takes in high-contrast mode.
struct ContrastColours {
    Rgb window, windowText, highlight, highlightText;
    friend bool operator==(const ContrastColours&, const ContrastColours&) = default;
};

// Draws through another painter in the system's colours, as a canvas does
// in high-contrast mode where its colours are the program's choice: a light
// neutral fill (a background) in the window's colour, a light tinted one (a
// selection) in the highlight's, and every other fill, line and text in the
// text colour, or in the highlight's text colour over a highlight.
class ContrastPainter final : public Painter {
public:
    ContrastPainter(Painter& inner, const ContrastColours& colours) : inner_(inner), colours_(colours) {}
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    int dpi() const override { return inner_.dpi(); }
    void fillRect(int x, int y, int width, int height, Rgb colour) override;
    void line(Point from, Point to, Rgb colour, int thickness = 1) override;
    void polyline(std::span<const Point> points, Rgb colour, int thickness = 1) override;
    void text(int x, int y, std::string_view text, Rgb colour) override;
    Point textExtent(std::string_view text) override { return inner_.textExtent(text); }

private:
    // The text colour at that point: over a highlight drawn before, its own.
    Rgb ink(Point at) const;
    struct Box {
        int x, y, width, height;
    };
    Painter& inner_;
    ContrastColours colours_;
    std::vector<Box> highlights_;
};

// A control the program draws itself, from its onPaint handler, whenever
// the system asks (double-buffered: no flicker). The mouse positions are
// pixels, as the painter's. The tool tip follows what the program sets
// while the mouse is over the canvas (the row under it, say).
class Canvas : public Control {
public:
    // Asks for a new painting; it comes from the event loop.
    virtual void redraw() = 0;
    virtual bool hasFocus() const = 0;
    // A vertical scroll bar over rows, as the system's: position the first
    // row in sight, from 0; maximum the last row; page the rows in sight.
    // Hidden (its width given back to the painting) while every row is in
    // sight. The position is kept within 0 .. maximum - page + 1.
    virtual void setScroll(int position, int maximum, int page) = 0;
    virtual int scrollPosition() const = 0;
    Handler<void(int position)> onRowsScrolled;  // the user moved the bar or turned the wheel: the new position
    Handler<void(Painter&)> onPaint;
    Handler<void(int x, int y)> onMouseMove;
    Handler<void()> onMouseLeave;
    Handler<void(int x, int y)> onMouseDown;  // the left button; the canvas takes the focus first
    // onKeyDown sees the arrow keys, Home and End too. The canvas is painted
    // again when it gains or loses the focus.
    static constexpr bool is(ControlKind k) { return k == ControlKind::Canvas; }

    // What a screen reader reads of a drawing: its rows, one text each,
    // row(0), row(1) and so on up to the first empty text. Read whenever the
    // reader asks (it may ask while any handler runs), so the texts follow
    // the program's state without another call.
    virtual void setAccessibleRows(Handler<std::string(int)> row) = 0;
    static constexpr int kMaxAccessibleRows = 10000;

protected:
    using Control::Control;
};

// A timer of a window, or of none (Ui::createTimer). Enabling a disabled
// timer starts its count; changing the interval of an enabled timer starts
// its count again.
class Timer {
public:
    virtual ~Timer() = default;
    // A literal of the window's tables, as every name there is.
    std::string_view name() const { return name_; }
    virtual int interval() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    Handler<void()> onTick;

protected:
    explicit Timer(std::string_view name) : name_(name) {}

private:
    std::string_view name_;
};

class Form {
public:
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // A literal of the window's tables, as every name there is.
    std::string_view name() const { return name_; }
    virtual WindowHandle handle() const = 0;

    virtual void show() = 0;  // not modal; brings the window to the front
    virtual void hide() = 0;
    virtual bool visible() const = 0;

    // The outer frame, in twips, in screen coordinates.
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setLeft(int twips) = 0;
    virtual void setTop(int twips) = 0;
    virtual void setHeight(int twips) = 0;
    // The client area's height, whatever the frame around it.
    virtual int clientHeight() const = 0;
    virtual void setClientHeight(int twips) = 0;

    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;

    // What the window asks of the window manager; a window already
    // destroyed is left as it was, and no failure is reported.
    // Hands the mouse to the window manager, which moves the window as if the
    // user held its title bar, and returns once the button is released. Meant
    // for a mouse-move handler with the left button down.
    virtual void beginMove() = 0;
    // Into (true) or out of (false) the topmost band, above every window that
    // is not in it. The window keeps its place and size, and is activated.
    virtual void setTopmost(bool onTop) = 0;
    // From 0 (transparent) to 255 (opaque). The window becomes layered and
    // stays so, also at 255. False when the system has no layered windows:
    // the window is layered but its opacity could not be set.
    virtual bool setOpacity(std::uint8_t alpha) = 0;

    // Controls and timers made from the definitions the form was created with.
    virtual Control* findControl(std::string_view name, int index = -1) = 0;
    virtual Timer* findTimer(std::string_view name) = 0;

    template <class T>
    T& control(std::string_view name, int index = -1) {
        Control* c = findControl(name, index);
        if (!c || !T::is(c->kind())) missing(name);
        return static_cast<T&>(*c);
    }
    Timer& timer(std::string_view name) {
        auto* t = findTimer(name);
        if (!t) missing(name);
        return *t;
    }

    Handler<void()> onClick;                               // on the window's own surface
    Handler<void(int buttons, int x, int y)> onMouseMove;  // on its own surface; twips
    // The user (or the system) asks the window to close. The backend does
    // nothing else: the handler hides or unloads the window as it sees fit.
    Handler<void()> onCloseRequest;
    // Windows is ending the session: the process ends once this returns, so
    // this is the last moment to keep the user's work.
    Handler<void()> onEndSession;
    // Another program of this one's (the updater, the setup) asks it to end,
    // as Windows does at the end of a session. Reaches the hub window only
    // (topLevelHidden); the handler ends the program, or keeps it running
    // when the user's work cannot be kept.
    Handler<void()> onEndRequest;

protected:
    explicit Form(std::string_view name) : name_(name) {}
    [[noreturn]] static void missing(std::string_view name);

private:
    std::string_view name_;
};

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MenuEntry {
    std::string caption;
    bool checked = false;
    bool enabled = true;  // greyed when false: it cannot be chosen
};

// A rectangle of the screen, in twips.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Version {
    int major = 0, minor = 0, build = 0, revision = 0;
};

class Ui {
public:
    virtual ~Ui() = default;

    // Windows. A form is created hidden. dispose() destroys the window at
    // once and frees the object once the running handler has returned, so a
    // window may unload itself from one of its own handlers.
    virtual std::unique_ptr<Form> createForm(const FormDef& form, std::span<const ControlDef> controls,
                                             std::span<const TimerDef> timers) = 0;
    virtual void dispose(std::unique_ptr<Form> form) = 0;
    // A timer of no window: it fires from the same loops as a window's, so a
    // run that never shows anything needs no window for its waits.
    virtual std::unique_ptr<Timer> createTimer(const TimerDef& timer) = 0;

    // Modal; events go on being dispatched while the box is open.
    virtual MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                                 const Form* owner) = 0;
    // Pops up a menu at the mouse position; the index of the chosen entry, or -1.
    virtual int popupMenu(const Form& owner, const std::vector<MenuEntry>& entries) = 0;

    // --- context menus of controls ---
    // A control's context menu (from its onContextMenu): at the mouse when
    // it is over the selected row of a list box (a right click), dropping
    // from that row otherwise (the menu key). The index of the chosen entry, or -1.
    virtual int popupMenuFor(const Control& control, const std::vector<MenuEntry>& entries) = 0;

    // The system's file-open dialog, modal (events go on meanwhile): one
    // existing file, no read-only box, a single filter. The chosen file's full
    // path, or nullopt when the user cancels or the dialog fails.
    virtual std::optional<std::string> openFileDialog(const Form* owner, const std::string& filterName,
                                                      const std::string& filterPattern) = 0;

    // Dispatches every pending event (timer ticks included) and returns.
    virtual void processEvents() = 0;
    // Sleeps until an event is pending or timeoutMs have passed, whichever
    // comes first, then handles what is pending as processEvents() does. A
    // wait that wakes for events only: nothing runs while nothing happens.
    virtual void waitEvents(int timeoutMs) = 0;

    // Runs the event loop until endProgram().
    virtual int runEventLoop() = 0;
    // Ends the program at once: no window runs its closing handling.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;

    // The primary screen, in twips.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    // The primary screen's work area: the screen less the task bar and the
    // bars docked at its edges, where windows belong.
    virtual Rect workArea() const = 0;

    // What the program knows of itself.
    virtual std::string commandLine() const = 0;       // the argument text after the program's name
    virtual std::string decimalSeparator() const = 0;  // the user's, from the regional settings
    virtual std::string programFolder() const = 0;     // the executable's folder, no final backslash
    virtual std::string exeName() const = 0;           // the executable's file name without its extension
    virtual Version version() const = 0;               // from the version resource
    virtual bool elevated() const = 0;                 // runs with administrator rights
    // True when another copy of this program runs in this session. The first
    // call claims the program's marker for the life of the process.
    virtual bool anotherCopyRunning() = 0;
};

}  // namespace platform
