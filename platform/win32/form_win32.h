#pragma once
// A top-level window built from a FormDef table, with its controls and
// timers. Internal to the backend.

#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/win32/handles.h"
#include "platform/win32/picture_win32.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

class ControlCore;
class Win32Timer;

class Win32Form final : public platform::Form {
public:
    Win32Form(Win32Ui& ui, const FormDef& def, std::span<const ControlDef> controls, std::span<const TimerDef> timers);
    ~Win32Form() override;

    WindowHandle handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    UINT dpi() const { return dpi_; }
    Win32Ui& ui() { return ui_; }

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
    int clientHeight() const override;
    void setClientHeight(int twips) override;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    Control* findControl(std::string_view name, int index) override;
    Timer* findTimer(std::string_view name) override;
    // With the window manager (window_manager_win32.cpp).
    void beginMove() override;
    void setTopmost(bool onTop) override;
    bool setOpacity(std::uint8_t alpha) override;

    // A hook sees each message first; a value means it handled the message.
    using Hook = Handler<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;
    int addHook(Hook hook);
    void removeHook(int id);

    // For the event loop, before it dispatches a message: a key for one of
    // our forms with controls moves between them as in a dialog. Whether the
    // form took the message.
    static bool preTranslate(MSG& msg);
    // The control declared just before this one, if any.
    const ControlCore* controlBefore(const ControlCore& control) const;
    void destroyWindow();

    // Shared with the controls.
    HFONT font(const FontDef& def);
    int lineHeight(const FontDef& def);  // of the font at the window's DPI, in pixels
    HBRUSH backBrush() const;
    COLORREF backColour() const;
    bool designedBack() const { return def_.back.has_value(); }
    // Made at the first call; the controls' tips are added then.
    HWND toolTips();
    HWND madeToolTips() const { return tips_; }
    int px(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }
    int twips(int pixels) const { return MulDiv(pixels, 1440, static_cast<int>(dpi_)); }
    // WS_GROUP for the control being made when it starts a group of arrow-key moves.
    DWORD groupStyle() const { return groupStyle_; }
    // The option buttons of one group are the ones that share a name; the
    // checked one is the group's Tab stop, as in a dialog.
    void optionChecked(const std::string& name, const ControlCore* checked);
    // Keyboard as in a dialog: a control took the focus; a key that a
    // control's own handler left (Enter, Escape) goes to the window.
    void focusChanged(HWND control);
    void dialogKey(WPARAM key);
    void focusNextFrom(HWND control);

    // The window class's procedure.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    static Win32Form* fromWindow(HWND hwnd);
    // The hooks, then each family of messages in turn; the first that
    // answers ends it, else the default handling.
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onSession(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onFocus(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onLook(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onMouse(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onControl(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> onTimer(UINT msg, WPARAM wp, LPARAM lp);
    void layout(const POINT* at = nullptr);
    SIZE outerSize() const;
    void paintBackground(HDC dc);
    void applyIcon();
    RECT outerRect() const;
    void moveTo(int x, int y);
    void restoreFocus();
    HWND firstTabStop() const;
    void setDefaultLook(HWND button);
    void makeReached();
    HWND defaultButtonWindow() const;

    Win32Ui& ui_;
    FormDef def_;
    std::string caption_;  // as designed, then as the program sets it
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    DWORD style_ = 0, exStyle_ = 0;
    DWORD groupStyle_ = 0;
    // The client area in twips: the designed one until the program sets the
    // window's height, kept across DPI changes.
    int clientWidth_ = 0, clientHeight_ = 0;
    UniqueBrush back_;
    Picture picture_;
    UniqueIcon bigIcon_, smallIcon_;
    HWND tips_ = nullptr;         // owned by the window, destroyed with it
    HWND lastFocus_ = nullptr;    // the control to give the focus back to
    HWND defaultLook_ = nullptr;  // the push button that shows as the default now
    std::vector<std::unique_ptr<ControlCore>> controls_;
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    // The window's few fonts, by face, tenths of a point and weight.
    struct CachedFont {
        std::wstring face;
        int tenths;
        bool bold;
        UniqueFont font;
    };
    std::vector<CachedFont> fonts_;
    std::vector<std::pair<int, Hook>> hooks_;
    int nextHook_ = 1;
};

}  // namespace platform::win32
