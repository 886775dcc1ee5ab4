#pragma once
// The in-memory platform of the unit tests. Time is virtual: it moves only
// when a test advances it, or when the logic sleeps, waits in processEvents()
// loops, or sits in a modal box or menu whose scripted answer takes time.
// Timers fire at their exact due times in virtual time, in due order; equal
// due times fire in the order the timers were enabled.
//
// Tests can also post user events (a click, a tray notification) for a
// moment of virtual time: whichever event loop runs then delivers them, the
// idle loop, processEvents(), or the loop of a box, a menu or a shell call,
// exactly as Windows delivers input that arrives under a modal box.
//
// Ending the program (Ui::endProgram) throws ProgramEnded, which unwinds to
// the test's entry point (run(), advance(), or the test itself) just as
// ExitProcess leaves nothing of the program running. From then on no timer
// fires and advance() only moves the clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_eventlog.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_readiness.h"
#include "platform/fake/fake_web.h"
#include "platform/platform.h"
#include "platform/tray_keeper.h"

namespace fake {

struct ProgramEnded {
    int exitCode = 0;
};

class FakePlatform;

// What a fake window is, as the window manager sees it.
struct WindowState {
    platform::WindowHandle handle = 0;
    std::string formName;
    bool layered = false;         // an opacity was asked for: it stays layered
    bool opacityApplied = false;  // an opacity was ever set
    int alpha = 255;              // the opacity set (255 until one is)
    bool topmost = false;
    int movesBegun = 0;  // the mouse handed to the window manager's move
    bool alive = true;
};

struct MessageBoxCall {
    double at = 0;  // virtual seconds
    std::string text, title;
    platform::MsgButtons buttons{};
    platform::MsgIcon icon{};
    std::string ownerName;  // empty: no owner
    platform::MsgAnswer answer{};
};

struct ShellCall {
    double at = 0;  // virtual seconds
    platform::WindowHandle owner = 0;
    std::optional<std::string> verb;
    std::string file, parameters;
    std::optional<std::string> directory;
    int showCommand = 0;
};

struct MenuCall {
    double at = 0;
    std::vector<platform::MenuEntry> entries;
    int chosen = -1;
    std::string control;  // the control whose context menu it is; empty for a window's
};

// One drawing call of a canvas's paint handler, as the fake's painter took it.
struct DrawCall {
    enum Kind { Fill, Line, Polyline, Text } kind = Fill;
    // Fill: the rectangle; Text: the top left and the extent; Line and Polyline: width is the thickness.
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<platform::Point> points;  // Line (both ends) and Polyline
    platform::Rgb colour;
    std::string text;
};

struct TrayState {
    bool present = false;  // shown in the notification area
    std::string tip;
    int image = 0;
    int adds = 0, modifies = 0, removes = 0;
};

class FakeUi;
class FakeForm;
class FakeTimer;

// The monotonic clock counts seconds since the system started, and the
// system started at the midnight before the local start: now() and
// localNow() are one timeline, so logic that took the time of day for
// elapsed time would fail a run that crosses midnight.
class FakeClock final : public platform::Clock {
public:
    double now() const override;
    void sleep(int ms) override;  // moves virtual time, dispatches nothing
    platform::LocalDateTime localNow() const override;

    // The wall clock at virtual time 0 (default 2026-03-07 09:00:00); it runs
    // with virtual time, so a run can be started just before midnight.
    void setLocalStart(platform::LocalDateTime start);
    // now() at virtual time 0: the local start's time of day, in seconds.
    double origin() const;

private:
    friend class FakePlatform;
    explicit FakeClock(FakePlatform& owner) : owner_(owner) {}
    FakePlatform& owner_;
    platform::LocalDateTime localStart_{2026, 3, 7, 9, 0, 0};
};

class FakeFiles final : public platform::Files {
public:
    std::optional<std::string> read(const std::string& path) override;
    bool writeReplace(const std::string& path, std::string_view bytes) override;
    bool append(const std::string& path, std::string_view bytes) override;
    bool createFolder(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool remove(const std::string& path) override;
    std::vector<platform::DirEntry> list(const std::string& folder, unsigned attributeMask) override;
    platform::FileError lastError() const override { return lastError_; }
    std::string tempFolder() override { return "C:\\Users\\Marie\\AppData\\Local\\Temp"; }
    std::string userFolder() override {
        makeFolder("C:\\Users\\Marie\\AppData\\Local\\Startivella");
        return "C:\\Users\\Marie\\AppData\\Local\\Startivella";
    }
    // Code page 1252 unless set to UTF-8 (65001), as Windows has them:
    // characters outside the code page have no place (nullopt).
    std::optional<std::string> toAnsi(std::string_view utf8) const override;
    std::string fromAnsi(std::string_view ansi) const override;
    std::optional<std::string> fromAnsiStrict(std::string_view ansi) const override;
    std::string fromWindows1252(std::string_view bytes) const override;
    // The system's code page: 1252, or 65001 ("Use Unicode UTF-8 for worldwide language support").
    void setAnsiCodePage(unsigned codePage) { utf8Ansi_ = codePage == 65001; }
    std::string sha256(std::string_view bytes) const override;

    // Test set-up and inspection. Paths compare without regard to ASCII case.
    void put(const std::string& path, std::string bytes, unsigned attributes = platform::kAttrArchive);
    std::optional<std::string> get(const std::string& path) const;
    void discard(const std::string& path);  // gone, with no failure of its own
    void makeFolder(const std::string& path);
    // Failure injection.
    void failRead(const std::string& path, bool fail = true);       // exists, but cannot be read
    void failWriteIn(const std::string& folder, bool fail = true);  // no file can be written there
    void setDiskFull(bool full);  // writes fail after part of the bytes went to the new file
    // Another program holds the file open without sharing: it cannot be replaced.
    void lock(const std::string& path, bool locked = true);
    // A program of ours holds the file open, sharing reading only, until it
    // lets go: neither writes nor removes pass meanwhile. Holds add up.
    void hold(const std::string& path);
    void release(const std::string& path);
    bool held(const std::string& path) const;
    int writes() const { return writes_; }
    int lookups() const { return lookups_; }  // exists() asked so far

private:
    struct Entry {
        std::string bytes;
        unsigned attributes = 0;
    };
    std::map<std::string, Entry> files_;        // key: lower-cased path
    std::map<std::string, std::string> names_;  // key: lower-cased path -> path as given
    std::set<std::string> folders_, unreadable_, unwritableFolders_, locked_;
    std::multiset<std::string> held_;
    bool diskFull_ = false;
    bool utf8Ansi_ = false;
    platform::FileError lastError_;
    bool refused(const std::string& path);
    int writes_ = 0;
    int lookups_ = 0;
};

// Values keep the order in which they were first set, as Windows keeps its
// own order; names compare without regard to case. Keys exist once a value
// or a key below them was set, or once made.
class FakeRegistry final : public platform::Registry {
public:
    std::optional<std::string> regRead(const std::string& valuePath,
                                       platform::RegView view = platform::RegView::Native) override;
    platform::RegResult<std::string> regReadString(const std::string& valuePath, platform::RegView view) override;
    platform::RegStatus regWrite(const std::string& valuePath, const std::string& data,
                                 const std::string& type) override;
    // A value set as text comes back as Windows stores it (UTF-16 with its
    // zero, a number's four or eight bytes); one written raw, byte for byte.
    platform::RegResult<platform::RegRawValue> regReadRaw(const std::string& valuePath,
                                                          platform::RegView view) override;
    platform::RegStatus regWriteRaw(const std::string& valuePath, platform::RegView view,
                                    const platform::RegRawValue& value) override;
    platform::RegResult<platform::RegRawValue> regReadRawIn(const std::string& keyPath, const std::string& name,
                                                            platform::RegView view) override;
    platform::RegStatus regWriteRawIn(const std::string& keyPath, const std::string& name, platform::RegView view,
                                      const platform::RegRawValue& value) override;
    platform::RegResult<std::unique_ptr<platform::RegKey>> openKey(std::uint32_t root, const std::string& subKey,
                                                                   platform::RegView view) override;
    std::string describe(std::int32_t code) const override;

    // Test set-up and inspection (value paths, case-insensitive). The 32-bit
    // view of HKEY_LOCAL_MACHINE\SOFTWARE is its WOW6432Node sub-key. Data is
    // held as text whatever the type ("5" for a REG_DWORD of 5); regRead gives
    // none for the types Windows gives none for (REG_BINARY, REG_MULTI_SZ, ...).
    void set(const std::string& valuePath, const std::string& data, const std::string& type = "REG_SZ");
    std::optional<std::string> get(const std::string& valuePath) const;
    std::optional<std::string> typeOf(const std::string& valuePath) const;
    void erase(const std::string& valuePath);
    void makeKey(const std::string& keyPath);
    void failRead(const std::string& valuePath, bool fail = true);
    // Writes to any value path starting with prefix fail (no right to write there).
    void denyWrite(const std::string& prefix, bool deny = true);
    // Deleting a value of a key starting with prefix is refused (access denied).
    void denyDelete(const std::string& prefix, bool deny = true);
    // The enumeration of that key answers code at that index.
    void failEnum(const std::string& keyPath, std::uint32_t index, std::int32_t code);
    // The enumeration of that key fails past its last value, never saying "no more items".
    void endlessEnum(const std::string& keyPath);
    // How many keys are open now: those handed out and not yet gone.
    int openKeys() const { return openKeys_; }

private:
    struct Value {
        std::string path;  // as first given
        std::string data, type;
        std::optional<std::string> raw;  // the bytes of a raw write, as written
        // Where the name starts in path, for a name given apart from its key
        // (it may hold backslashes); npos: after the last backslash.
        std::size_t nom = std::string::npos;
    };
    class Key;
    std::vector<Value>::iterator find(const std::string& valuePath);
    std::vector<Value>::const_iterator find(const std::string& valuePath) const;
    std::vector<Value>::iterator findIn(const std::string& upperKey, const std::string& name);
    platform::RegRawValue rawOf(const Value& v) const;
    // What an opened key's calls do, by its upper-cased path in its view.
    platform::RegResult<std::string> enumValueOf(const std::string& keyPath, std::uint32_t index) const;
    platform::RegStatus deleteValueOf(const std::string& keyPath, const std::string& name);
    std::vector<Value> values_;
    std::set<std::string> keys_;  // upper-cased key paths
    std::map<std::pair<std::string, std::uint32_t>, std::int32_t> enumFailures_;
    std::set<std::string> unreadable_, deniedPrefixes_, deniedDeletes_, endless_;
    int openKeys_ = 0;
};

class FakeTray;

class FakeShell final : public platform::Shell {
public:
    std::intptr_t execute(platform::WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                          const std::string& parameters, const std::optional<std::string>& directory,
                          int showCommand) override;
    // Recorded as execute's calls are; with keepProcess, the program that
    // setProcess gave the file (none by default, as for a document).
    platform::Opened open(platform::WindowHandle owner, const std::string& file, const std::string& parameters,
                          const std::optional<std::string>& directory, int showCommand, bool keepProcess) override;
    void setProcess(const std::string& file, std::uint32_t processId);
    std::unique_ptr<platform::TrayIcon> createTrayIcon(const platform::Form& owner) override;
    std::optional<int> runElevated(const platform::Form* owner, const std::string& file,
                                   const std::string& parameters) override;
    // What the elevated program does: given its file and parameters, its
    // exit code, or nullopt for a user who refuses; none set: refused.
    std::function<std::optional<int>(const std::string& file, const std::string& parameters)> onRunElevated;
    struct ElevatedCall {
        std::string ownerName, file, parameters;
    };
    const std::vector<ElevatedCall>& elevatedCalls() const { return elevated_; }
    std::optional<std::string> startupFolder(bool allUsers) override {
        return allUsers ? commonStartup_ : userStartup_;
    }

    std::string expandEnvironment(const std::string& text) override;
    // As Windows: the program's folder, the current folder, then
    // "C:\Windows\system32", "C:\Windows\System", "C:\Windows" and the
    // folders of the environment's Path.
    std::vector<std::string> programSearchFolders() override;
    std::optional<platform::ShellLink> readShortcut(const std::string& path) override;

    const std::vector<ShellCall>& calls() const { return calls_; }
    // An environment string's value (names compare without regard to ASCII
    // case); an empty value is set, as Windows allows none.
    void setEnvironment(const std::string& name, std::string value);
    // What the shortcut file at path starts. The shell reads it only while
    // the file is there: put it in the files too.
    void setShortcut(const std::string& path, platform::ShellLink link);
    // The process's current folder (default "C:\Windows\system32", where
    // a program started at log-on finds itself).
    void setCurrentFolder(std::string folder) { currentFolder_ = std::move(folder); }
    void setStartupFolders(std::optional<std::string> common, std::optional<std::string> user) {
        commonStartup_ = std::move(common);
        userStartup_ = std::move(user);
    }
    // The result execute() gives for a file (default 42, success).
    void setResult(const std::string& file, std::intptr_t result);
    // Every later execute() runs the event loop for ms of virtual time before
    // it returns, as ShellExecute does while it talks to the program it opens.
    void setCallDuration(int ms) { callMs_ = ms; }

    // The tray as the user sees it.
    const TrayState& tray() const { return tray_; }
    // The task bar refuses the next n adds (right after log-on); the icon
    // shows once a retry succeeds, retries coming from the backend's own timer.
    void refuseTrayAdds(int n);
    // Explorer restarted: the icon is gone until the backend puts it back.
    void recreateTaskbar();
    // The user acts on the icon: onEvent(code) runs as a dispatched event
    // (nothing happens while the task bar does not show the icon).
    void trayEvent(int code);
    // The same, posted for a moment afterMs of virtual time from now.
    void postTrayEvent(int code, int afterMs);

private:
    friend class FakeTray;
    friend class FakePlatform;
    explicit FakeShell(FakePlatform& owner) : owner_(owner) {}
    // The task bar's side of the icon.
    bool shellAdd();
    bool shellModify();
    void shellDelete();

    FakePlatform& owner_;
    std::vector<ShellCall> calls_;
    std::map<std::string, std::intptr_t> results_;
    std::map<std::string, std::uint32_t> processIds_;       // key: lower-cased file
    std::map<std::string, std::string> environment_;        // key: lower-cased name
    std::map<std::string, platform::ShellLink> shortcuts_;  // key: lower-cased path
    int callMs_ = 0;
    std::optional<std::string> commonStartup_, userStartup_;
    std::string currentFolder_ = "C:\\Windows\\system32";
    std::vector<ElevatedCall> elevated_;
    TrayState tray_;
    FakeTray* trayIcon_ = nullptr;
    int refuseAdds_ = 0;
};

class FakeUi final : public platform::Ui {
public:
    ~FakeUi() override;
    std::unique_ptr<platform::Form> createForm(const platform::FormDef& form,
                                               std::span<const platform::ControlDef> controls,
                                               std::span<const platform::TimerDef> timers) override;
    void dispose(std::unique_ptr<platform::Form> form) override;
    std::unique_ptr<platform::Timer> createTimer(const platform::TimerDef& timer) override;
    platform::MsgAnswer messageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                   platform::MsgIcon icon, const platform::Form* owner) override;
    int popupMenu(const platform::Form& owner, const std::vector<platform::MenuEntry>& entries) override;
    int popupMenuFor(const platform::Control& control, const std::vector<platform::MenuEntry>& entries) override;
    std::optional<std::string> openFileDialog(const platform::Form* owner, const std::string& filterName,
                                              const std::string& filterPattern) override;
    void processEvents() override;
    void waitEvents(int timeoutMs) override;  // virtual time to the first due event or the timeout
    int runEventLoop() override;              // advances until the program ends (at most one virtual day)
    [[noreturn]] void endProgram(int exitCode) override;

    int screenWidth() const override { return screenWidthPx_ * 15; }
    int screenHeight() const override { return screenHeightPx_ * 15; }
    double twipsPerPixelX() const override { return 15; }
    double twipsPerPixelY() const override { return 15; }
    platform::Rect workArea() const override;

    std::string commandLine() const override { return commandLine_; }
    std::string decimalSeparator() const override { return decimalSeparator_; }
    std::string programFolder() const override { return programFolder_; }
    std::string exeName() const override { return "_startivella"; }
    platform::Version version() const override { return version_; }
    bool elevated() const override { return elevated_; }
    void setElevated(bool e) { elevated_ = e; }
    bool anotherCopyRunning() override { return anotherCopy_; }

    // --- test set-up ---
    void setScreenPixels(int width, int height);  // default 1280 x 800 at 96 dpi
    // Default: the screen less a task bar 40 pixels high along its bottom.
    void setWorkArea(platform::Rect twips) { workArea_ = twips; }
    static constexpr int kTaskBarPx = 40;
    void setCommandLine(std::string text) { commandLine_ = std::move(text); }
    void setDecimalSeparator(std::string sep) { decimalSeparator_ = std::move(sep); }  // default ",".
    void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }  // default "C:\Startivella"
    void setVersion(platform::Version v) { version_ = v; }                             // default 1.2.0.25
    void setAnotherCopyRunning(bool running) { anotherCopy_ = running; }
    void setLayeredSupported(bool supported) { layeredSupported_ = supported; }
    // The DPI the canvases paint at (default 96): their size in pixels, and
    // the text extents (6 x 13 pixels a character at 96), grow with it.
    void setDpi(int dpi) { dpi_ = dpi; }
    // High-contrast mode on, with its colours (nullopt: off, the default):
    // canvases paint in them, through platform::ContrastPainter.
    void setHighContrast(std::optional<platform::ContrastColours> colours) { highContrast_ = colours; }
    // Scripted answers, taken in order; each box or menu stays open for
    // afterMs of virtual time (events dispatched meanwhile) before it answers.
    // Without a scripted answer a box answers with its first button at once
    // and a menu is dismissed (-1).
    void answerNext(platform::MsgAnswer answer, int afterMs = 0);
    void chooseNext(int menuIndex, int afterMs = 0);
    // The next open dialog gives this path (nullopt: the user cancels) after
    // afterMs; without one scripted, the dialog is cancelled at once.
    void pickNext(std::optional<std::string> path, int afterMs = 0);

    // --- inspection ---
    const std::vector<MessageBoxCall>& messageBoxes() const { return boxes_; }
    const std::vector<MenuCall>& menus() const { return menus_; }
    struct OpenDialogCall {
        double at = 0;
        std::string ownerName, filterName, filterPattern;
    };
    const std::vector<OpenDialogCall>& openDialogs() const { return dialogs_; }
    // The live form of that name (nullptr when none is loaded).
    FakeForm* form(const std::string& name) const;
    // How many forms of that name were ever created, the unloaded ones included.
    int formsCreated(const std::string& name) const;
    WindowState* window(platform::WindowHandle handle);
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }

    // --- the user ---
    // Each runs a control's or window's handler as a dispatched event: at
    // once from a test, or from a loop when posted (FakePlatform::post).
    void click(platform::Control& control);
    void click(platform::Form& form);
    void closeByUser(platform::Form& form);
    void mouseMove(platform::Form& form, int buttons, int x = 0, int y = 0);
    void select(platform::ListBox& list, int index);  // a user click on an item
    // A right click on an item (selected first, as Windows' list box is
    // made to select it), or on no item (index -1): onContextMenu for an item only.
    void rightClick(platform::ListBox& list, int index);
    void menuKey(platform::ListBox& list);  // the menu key: onContextMenu
    void type(platform::TextBox& box, const std::string& text);
    void leave(platform::TextBox& box);  // focus leaves: onValidate
    void drag(platform::Slider& slider, int value);
    // A key pressed in the control that has the focus: its onKeyDown first;
    // a key it leaves, Enter presses the window's default button and Escape
    // asks a window that allows it to close.
    void key(platform::Control& control, int key);
    // A canvas painted as the system asks: what its handler drew.
    std::vector<DrawCall> paint(platform::Canvas& canvas);
    // The mouse over a canvas (pixels), leaving it, and the left button on it
    // (the canvas takes the focus first).
    void hover(platform::Canvas& canvas, int x, int y);
    void leave(platform::Canvas& canvas);
    void press(platform::Canvas& canvas, int x, int y);
    // What a screen reader reads as the canvas's rows (setAccessibleRows).
    std::vector<std::string> accessibleRows(platform::Canvas& canvas);
    // The canvas's scroll bar moved by that many rows (the wheel, the
    // arrows, a drag of the thumb), as far as it goes: onRowsScrolled.
    void scroll(platform::Canvas& canvas, int rows);
    // Tab (Shift+Tab when backwards) in the window: the focus goes on to the next stop.
    void tab(platform::Form& form, bool backwards = false);
    // Windows ends the session: every live window's onEndSession runs.
    void endSession();
    // Another program asks this one to end: the hub window's onEndRequest runs.
    void requestEnd(platform::Form& hub);

private:
    friend class FakePlatform;
    friend class FakeForm;
    friend class FakeShell;
    friend struct FakeFormAccess;
    explicit FakeUi(FakePlatform& owner) : owner_(owner) {}
    void idle(const std::function<void()>& loop);
    bool tabStopOf(const FakeForm& form, std::size_t index) const;
    void tabFrom(FakeForm& form, const platform::Control* from, bool backwards);
    FakePlatform& owner_;
    int screenWidthPx_ = 1280, screenHeightPx_ = 800;
    std::optional<platform::Rect> workArea_;
    std::string commandLine_;
    std::string programFolder_ = "C:\\Startivella";
    platform::Version version_{1, 2, 0, 25};
    bool anotherCopy_ = false;
    bool elevated_ = false;
    bool layeredSupported_ = true;
    int dpi_ = 96;
    std::optional<platform::ContrastColours> highContrast_;
    bool ended_ = false;
    int exitCode_ = 0;
    std::deque<std::pair<platform::MsgAnswer, int>> answers_;
    std::deque<std::pair<int, int>> choices_;
    std::deque<std::pair<std::optional<std::string>, int>> picks_;
    std::vector<OpenDialogCall> dialogs_;
    std::string decimalSeparator_ = ",";
    std::vector<MessageBoxCall> boxes_;
    std::vector<MenuCall> menus_;
    int menu(std::vector<platform::MenuEntry> entries, std::string control);
    std::map<platform::WindowHandle, WindowState> windows_;
    std::map<std::string, FakeForm*> live_;
    std::map<std::string, int> created_;
    std::vector<std::unique_ptr<platform::Form>> disposed_;
    platform::WindowHandle nextHandle_ = 0x100;
};

// A fake window; its controls are fake controls whose state tests read
// through the platform interfaces (caption(), itemText(), value(), ...).
// Its outer size is the client size, plus 120 x 345 twips of frame and
// caption bar for a fixed border. It starts hidden at 0, 0.
class FakeForm final : public platform::Form {
    // Only the fake's Ui makes windows, through make_unique.
    struct Made {
        explicit Made() = default;
    };

public:
    FakeForm(Made, FakeUi& ui, const platform::FormDef& def, platform::WindowHandle handle);
    ~FakeForm() override;
    platform::WindowHandle handle() const override { return handle_; }
    void show() override;
    void hide() override;
    bool visible() const override { return visible_; }
    int left() const override { return left_; }
    int top() const override { return top_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void setLeft(int twips) override { left_ = twips; }
    void setTop(int twips) override { top_ = twips; }
    void setHeight(int twips) override;
    int clientHeight() const override { return height_ - frameHeight(); }
    void setClientHeight(int twips) override;
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& text) override { caption_ = text; }
    platform::Control* findControl(std::string_view name, int index = -1) override;
    platform::Timer* findTimer(std::string_view name) override;
    // Recorded in the window's WindowState (FakeUi::window).
    void beginMove() override;
    void setTopmost(bool onTop) override;
    bool setOpacity(std::uint8_t alpha) override;

    const platform::FormDef& def() const { return def_; }
    // What a fixed border adds to the client area's height.
    int frameHeight() const;
    // As Windows keeps a framed window's height within its largest tracking
    // size: the screen's height and a little (14 pixels under Wine).
    int trackedHeight(int twips) const;
    static constexpr int kTrackExtraPx = 14;
    int showCalls() const { return showCalls_; }
    // The control's design (position, colours, font) as declared.
    const platform::ControlDef* controlDef(const std::string& name, int index = -1) const;
    platform::Rgb backColorOf(const std::string& name, int index = -1) const;
    // The controls, in the table's order.
    std::vector<platform::Control*> controls() const;
    // The name a screen reader reads for the control, as the Win32 backend
    // answers it: the caption of a label, button, check or option box; for
    // any other kind the caption of a label declared just before it, or else
    // the name its table gives it, or else its tool tip; a picture without
    // either takes its window's caption.
    std::string accessibleName(const platform::Control& control) const;
    // Whether the control has its window: a control declared madeWhenReached
    // gets it once the window, shown or sized, has the control's top in its
    // client area.
    bool made(const platform::Control& control) const;
    // Which control has the keyboard focus, and whether its text is all selected.
    std::string focused() const { return focused_; }
    const platform::Control* focusedControl() const { return focusedControl_; }
    bool focusedAllSelected() const { return allSelected_; }

private:
    void makeReached();
    friend class FakeUi;
    friend struct FakeFormAccess;  // the fake controls
    FakeUi& ui_;
    platform::FormDef def_;
    platform::WindowHandle handle_;
    bool visible_ = false;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int showCalls_ = 0;
    std::string caption_;
    std::string focused_;
    const platform::Control* focusedControl_ = nullptr;
    bool allSelected_ = false;
    struct Impl;
    std::unique_ptr<Impl> impl_;  // controls and timers
};

// The trace as Windows takes it: every line as the debugger would show it,
// and the file in the user's folder only while the setting asks for it.
class FakeTrace final : public platform::Trace {
public:
    void line(std::string_view area, std::string_view text) override;
    const std::vector<std::string>& lines() const { return lines_; }
    // Whether a line holds that text.
    bool has(std::string_view part) const;
    std::string filePath() const;

private:
    friend class FakePlatform;
    explicit FakeTrace(FakePlatform& owner) : owner_(owner) {}
    FakePlatform& owner_;
    std::vector<std::string> lines_;
};

// The machine's counters run with virtual time, at the loads the test
// scripts: each load holds from the moment it is set until the next one.
// Until then the processors are idle; the disk has no counters, as when
// they are off, unless a load is set for it; the user logged on 20 seconds
// before virtual time 0.
class FakeMachine final : public platform::Machine {
public:
    std::optional<platform::BusyTimes> processorTimes() override;
    std::optional<platform::BusyTimes> diskTimes() override;
    std::optional<std::int64_t> sinceLogon() override;

    // From now on, that much of the time is busy (0 to 100 %).
    void setProcessorLoad(int percent);
    void setDiskLoad(int percent);
    void failProcessorTimes(bool fail = true) { processorFails_ = fail; }
    // The log-on that many milliseconds before virtual time 0; nullopt: the
    // system does not say.
    void setLogonBeforeStart(std::optional<std::int64_t> ms) { logonBefore_ = ms; }
    int processorReads() const { return processorReads_; }

private:
    friend class FakePlatform;
    explicit FakeMachine(FakePlatform& owner) : owner_(owner) {}
    struct Load {
        std::int64_t fromMs = 0;
        int percent = 0;
    };
    platform::BusyTimes integrate(const std::vector<Load>& loads) const;
    FakePlatform& owner_;
    std::vector<Load> processor_{{0, 0}}, disk_;
    bool processorFails_ = false;
    std::optional<std::int64_t> logonBefore_ = 20000;
    int processorReads_ = 0;
};

class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    platform::Platform& platform() { return platform_; }
    FakeUi& ui() { return ui_; }
    FakeClock& clock() { return clock_; }
    FakeShell& shell() { return shell_; }
    FakeRegistry& registry() { return registry_; }
    FakeFiles& files() { return files_; }
    FakeWeb& web() { return web_; }
    FakeProcesses& processes() { return processes_; }
    FakeTrace& trace() { return trace_; }
    FakeMachine& machine() { return machine_; }
    FakeEventLog& events() { return events_; }
    FakeReadiness& readiness() { return readiness_; }

    // Virtual time in seconds and in whole milliseconds.
    double now() const { return static_cast<double>(nowMs_) / 1000.0; }
    std::int64_t nowMs() const { return nowMs_; }

    // The idle event loop for ms of virtual time: every timer fires at its
    // due time. Returns false when the program ended meanwhile (or had ended);
    // the clock then stays at the moment it ended.
    bool advance(std::int64_t ms);
    // Runs fn as a dispatched event (a load handler, say). False when the
    // program ended inside it.
    bool run(const std::function<void()>& fn);
    // Posts fn as an event for afterMs of virtual time from now: the loop
    // that runs at that moment dispatches it (input comes before timers due
    // at the same moment).
    void post(std::int64_t afterMs, std::function<void()> fn);

private:
    friend class FakeClock;
    friend class FakeUi;
    friend class FakeForm;
    friend class FakeShell;
    friend class FakeTray;
    friend class FakeTimer;
    friend class FakeTrace;
    friend class FakeMachine;
    struct Scheduler;

    // Fires the timers and events due when it is called, once each, then
    // frees forms disposed meanwhile.
    void dispatchDue();
    // A user's event: guarded when it comes from the test itself, run as it
    // is from inside a loop, where the end of the program must unwind on.
    bool userEvent(const std::function<void()>& fn);
    // Moves the clock to the target, firing each due timer at its own time.
    void runUntil(std::int64_t targetMs);
    // One tick: the next one is scheduled before the handler runs, so the
    // handler may disable, re-time or destroy its own timer.
    void fire(FakeTimer& timer);
    // Runs fn as the outermost kind of event: the end of the program stops
    // here, and windows disposed meanwhile are freed afterwards.
    bool guarded(const std::function<void()>& fn);
    void freeDisposed();

    std::int64_t nowMs_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<FakeTimer>> posted_;
    FakeUi ui_;
    FakeClock clock_;
    FakeShell shell_;
    FakeRegistry registry_;
    FakeFiles files_;
    FakeWeb web_{*this};
    FakeProcesses processes_;
    FakeTrace trace_{*this};
    FakeMachine machine_{*this};
    FakeEventLog events_;
    platform::Platform platform_;
    FakeReadiness readiness_{clock_};
};

}  // namespace fake
