#pragma once
// The Win32 user interface: the forms' host, message boxes and menus, the
// event loops and what the program knows of itself. Internal to the backend.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

// Messages and timer ids of the backend's own, kept clear of the logic's timers.
inline constexpr UINT kMsgTrayCallback = WM_APP + 1;
// The code the event loops hand a message of no window to the thread's
// message filters with (the system's modal loops use their own MSGF_ codes).
inline constexpr int kMsgfEventLoop = MSGF_USER + 1;
inline constexpr UINT_PTR kTrayRetryTimerId = 0x7F00;

// DPI helpers; the newer calls are bound at run time so the program still starts without them.
UINT systemDpi();
UINT windowDpi(HWND hwnd);
int metricForDpi(int index, UINT dpi);
// The system's message font at the given DPI.
LOGFONTW messageFont(UINT dpi);
HINSTANCE instance();
// Registers one of the program's window classes: the arrow cursor, no background
// brush (each paints its own), extra window bytes as asked. 0 on failure.
ATOM registerWindowClass(const wchar_t* name, WNDPROC proc, UINT style = 0, int windowBytes = 0);
// The common controls' DLL loaded and its classes registered, once, before
// the first window of theirs (a tool tip, a slider) is made: false when the
// DLL cannot be had.
bool commonControls();

class Win32Form;
class ControlCore;

// A timer's interval and switch, whoever owns the system timer behind it:
// each change that counts starts it again. An interval of 0 keeps the timer
// enabled but silent. The owner calls setEnabled in its constructor and
// stop in its destructor.
class SwitchedTimer : public platform::Timer {
public:
    int interval() const override { return interval_; }
    void setInterval(int ms) override {
        interval_ = ms;
        if (enabled_) start();
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        if (enabled)
            start();
        else
            stop();
    }

protected:
    SwitchedTimer(std::string_view name, int interval) : Timer(name), interval_(interval) {}
    virtual void start() = 0;
    virtual void stop() = 0;

    int interval_;
    bool enabled_ = false;
};

// Makes a list box or a canvas. A program's platform hands the Ui the makers
// of the kinds it shows; a program that shows neither (the updater, labels
// only) links none of their code.
using ControlMaker = std::unique_ptr<ControlCore> (*)(Win32Form& form, const ControlDef& def, int id);
struct ControlMakers {
    ControlMaker listBox = nullptr;
    ControlMaker canvas = nullptr;
};

class Win32Ui final : public platform::Ui {
public:
    // copyMarker: the session-wide name (Local\...) that anotherCopyRunning claims.
    Win32Ui(const wchar_t* copyMarker, ControlMakers makers);
    ~Win32Ui() override;

    std::unique_ptr<Form> createForm(const FormDef& form, std::span<const ControlDef> controls,
                                     std::span<const TimerDef> timers) override;
    void dispose(std::unique_ptr<Form> form) override;
    std::unique_ptr<Timer> createTimer(const TimerDef& timer) override;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                         const Form* owner) override;
    int popupMenu(const Form& owner, const std::vector<MenuEntry>& entries) override;
    int popupMenuFor(const Control& control, const std::vector<MenuEntry>& entries) override;
    std::optional<std::string> openFileDialog(const Form* owner, const std::string& filterName,
                                              const std::string& filterPattern) override;
    void processEvents() override;
    void waitEvents(int timeoutMs) override;
    int runEventLoop() override;
    [[noreturn]] void endProgram(int exitCode) override;

    int screenWidth() const override;
    int screenHeight() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    Rect workArea() const override;

    std::string commandLine() const override;
    std::string decimalSeparator() const override;
    std::string programFolder() const override;
    std::string exeName() const override;
    Version version() const override;
    bool elevated() const override;
    bool anotherCopyRunning() override;

    // The hidden window that owns the forms without a task-bar button: an
    // owned window never gets one, whatever the shell's rules for tool windows.
    HWND ownerWindow();
    const ControlMakers& controlMakers() const { return makers_; }

    // Screen coordinates are converted at the primary screen's DPI.
    int toPixels(int twips) const { return MulDiv(twips, static_cast<int>(screenDpi_), 1440); }
    int toTwips(int pixels) const { return MulDiv(pixels, 1440, static_cast<int>(screenDpi_)); }

    // Window procedures count their depth so that disposed forms are freed
    // only once no handler of theirs can still be on the stack.
    struct Dispatching {
        explicit Dispatching(Win32Ui& ui) : ui_(ui) { ++ui_.depth_; }
        ~Dispatching() { --ui_.depth_; }
        Win32Ui& ui_;
    };

private:
    void dispatch(MSG& msg);
    void freeDisposed();

    UINT screenDpi_ = 96;
    int depth_ = 0;
    std::vector<std::unique_ptr<Form>> disposed_;
    const wchar_t* copyMarker_;
    ControlMakers makers_;
    UniqueKernelHandle mutex_;
    UniqueWindow owner_;
    std::optional<bool> another_;
};

}  // namespace platform::win32
