#pragma once
// The Win32 user interface: top-level windows built from FormDef tables, their
// controls and timers, and the event loops. Internal to the backend.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui.h"

namespace platform::win32 {

// Messages and timer ids of the backend's own, kept clear of the logic's timers.
inline constexpr UINT kMsgTrayCallback = WM_APP + 1;
inline constexpr UINT_PTR kTrayRetryTimerId = 0x7F00;

// DPI helpers; the newer calls are bound at run time so the program still starts without them.
UINT systemDpi();
UINT windowDpi(HWND hwnd);
int metricForDpi(int index, UINT dpi);
// The system's message font at the given DPI.
LOGFONTW messageFont(UINT dpi);
HINSTANCE instance();

class ControlCore;
class Win32Timer;
class Win32Ui;

class Win32Form final : public platform::Form {
public:
    Win32Form(Win32Ui& ui, const FormDef& def, std::span<const ControlDef> controls,
              std::span<const TimerDef> timers);
    ~Win32Form() override;

    WindowHandle handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    UINT dpi() const { return dpi_; }

    void show() override;
    void hide() override;
    bool visible() const override;
    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    void setLeft(int twips) override;
    void setTop(int twips) override;
    void setHeight(int twips) override;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    Control* findControl(const std::string& name, int index) override;
    Timer* findTimer(const std::string& name) override;

    // A hook sees each message first; a value means it handled the message.
    using Hook = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;
    int addHook(Hook hook);
    void removeHook(int id);

    bool hasControls() const { return !controls_.empty(); }
    void destroyWindow();

    // Shared with the controls.
    HFONT font(const FontDef& def);
    HBRUSH backBrush() const;
    COLORREF backColour() const;
    bool hasPicture() const { return picture_ != nullptr; }
    HWND toolTips();
    int px(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }
    // The option buttons of one group are the ones that share a name.
    void uncheckGroup(const std::string& name, const ControlCore* except);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void layout();
    void paintBackground(HDC dc);
    void applyIcon();
    RECT outerRect() const;
    void moveTo(int x, int y);

    Win32Ui& ui_;
    FormDef def_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    DWORD style_ = 0, exStyle_ = 0;
    HBRUSH back_ = nullptr;
    HBITMAP picture_ = nullptr;
    HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
    HWND tips_ = nullptr;
    std::vector<std::unique_ptr<ControlCore>> controls_;
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    std::map<std::tuple<std::wstring, int, bool>, HFONT> fonts_;
    std::vector<std::pair<int, Hook>> hooks_;
    int nextHook_ = 1;
};

class Win32Ui final : public platform::Ui {
public:
    Win32Ui();
    ~Win32Ui() override;

    std::unique_ptr<Form> createForm(const FormDef& form, std::span<const ControlDef> controls,
                                     std::span<const TimerDef> timers) override;
    void dispose(std::unique_ptr<Form> form) override;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                         const Form* owner) override;
    int popupMenu(const Form& owner, const std::vector<MenuEntry>& entries) override;
    void processEvents() override;
    int runEventLoop() override;
    [[noreturn]] void endProgram(int exitCode) override;

    int screenWidth() const override;
    int screenHeight() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;

    std::string commandLine() const override;
    std::string programFolder() const override;
    Version version() const override;
    bool anotherCopyRunning() override;

    void releaseCapture() override;
    std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    bool setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override;
    long getWindowLong(WindowHandle window, int index) override;
    long setWindowLong(WindowHandle window, int index, long value) override;
    std::optional<bool> setLayeredWindowAttributes(WindowHandle window, std::uint32_t colourKey, std::uint8_t alpha,
                                                   std::uint32_t flags) override;

    // The hidden window that owns the forms without a task-bar button: an
    // owned window never gets one, whatever the shell's rules for tool windows.
    HWND ownerWindow();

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
    HANDLE mutex_ = nullptr;
    HWND owner_ = nullptr;
    std::optional<bool> another_;
};

}  // namespace platform::win32
