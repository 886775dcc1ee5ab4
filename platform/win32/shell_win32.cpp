#include "platform/win32/shell_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/text.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

namespace {

// The icon as the shell knows it: the hub window's icon number 1, with
// classic callbacks (the mouse message arrives as the callback's lParam).
class Win32TrayIcon final : public TrayIcon {
public:
    explicit Win32TrayIcon(Win32Form& owner) : hwnd_(owner.hwnd()) {
        taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
        // Run as administrator, the program would not hear Explorer (a lower
        // integrity level) announce a new task bar unless it lets the message in.
        if (taskbarCreated_) ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
        hook_ = owner.addHook([this](UINT msg, WPARAM wp, LPARAM lp) { return onMessage(msg, wp, lp); });
        loadIcons();
    }
    ~Win32TrayIcon() override {
        remove();
        if (Win32Form* owner = form()) owner->removeHook(hook_);
        freeIcons();
    }

    void add(const std::string& tip, int image) override {
        remember(tip, image);
        wanted_ = true;
        if (shown_) call(NIM_MODIFY);
        else tryAdd();
    }

    void modify(const std::string& tip, int image) override {
        remember(tip, image);
        if (shown_) call(NIM_MODIFY);
    }

    void remove() override {
        wanted_ = false;
        stopRetries();
        if (shown_) call(NIM_DELETE);
        shown_ = false;
    }

private:
    // The owner through its window: once the window is gone, no message can reach the hook.
    Win32Form* form() const {
        return IsWindow(hwnd_) ? reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA)) : nullptr;
    }

    void remember(const std::string& tip, int image) {
        // The tip breaks lines on LF; the logic writes CR between its lines.
        std::wstring w = widen(tip), clean;
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i] == L'\r') {
                clean += L'\n';
                if (i + 1 < w.size() && w[i + 1] == L'\n') ++i;
            } else {
                clean += w[i];
            }
        }
        size_t keep = std::min<size_t>(clean.size(), 127);
        if (keep == 127 && IS_HIGH_SURROGATE(clean[126])) keep = 126;
        tip_ = clean.substr(0, keep);
        image_ = image == 2 ? 2 : 1;
    }

    NOTIFYICONDATAW data() const {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd_;
        nid.uID = 1;
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = kMsgTrayCallback;
        nid.hIcon = image_ == 2 ? inactive_ : active_;
        lstrcpynW(nid.szTip, tip_.c_str(), ARRAYSIZE(nid.szTip));
        return nid;
    }

    bool call(DWORD what) {
        NOTIFYICONDATAW nid = data();
        return Shell_NotifyIconW(what, &nid) != FALSE;
    }

    void tryAdd() {
        if (!wanted_ || shown_) return;
        // An add refused because the icon is still there (a spurious
        // "TaskbarCreated") is as good as a success.
        if (call(NIM_ADD) || call(NIM_MODIFY)) {
            shown_ = true;
            stopRetries();
        } else if (!retrying_ && IsWindow(hwnd_)) {
            // Right after log-on the task bar may not take icons yet.
            retrying_ = SetTimer(hwnd_, kTrayRetryTimerId, 1000, nullptr) != 0;
        }
    }

    void stopRetries() {
        if (retrying_ && IsWindow(hwnd_)) KillTimer(hwnd_, kTrayRetryTimerId);
        retrying_ = false;
    }

    std::optional<LRESULT> onMessage(UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kMsgTrayCallback) {
            if (onEvent) onEvent(LOWORD(lp));
            return 0;
        }
        if (msg == WM_TIMER && wp == kTrayRetryTimerId) {
            tryAdd();
            return 0;
        }
        if (taskbarCreated_ && msg == taskbarCreated_) {
            // Explorer restarted: the old icon is gone.
            shown_ = false;
            tryAdd();
            return 0;
        }
        if (msg == WM_DPICHANGED || msg == WM_SETTINGCHANGE) {
            loadIcons();
            if (shown_) call(NIM_MODIFY);
        }
        return std::nullopt;
    }

    void loadIcons() {
        freeIcons();
        int size = metricForDpi(SM_CXSMICON, systemDpi());
        active_ = static_cast<HICON>(LoadImageW(instance(), L"TRAY_ACTIVE", IMAGE_ICON, size, size, 0));
        inactive_ = static_cast<HICON>(LoadImageW(instance(), L"TRAY_INACTIVE", IMAGE_ICON, size, size, 0));
    }

    void freeIcons() {
        if (active_) DestroyIcon(active_);
        if (inactive_) DestroyIcon(inactive_);
        active_ = inactive_ = nullptr;
    }

    HWND hwnd_;
    int hook_ = 0;
    UINT taskbarCreated_ = 0;
    HICON active_ = nullptr, inactive_ = nullptr;
    std::wstring tip_;
    int image_ = 1;
    bool wanted_ = false, shown_ = false, retrying_ = false;
};

const wchar_t* optionalText(const std::optional<std::string>& text, std::wstring& store) {
    if (!text) return nullptr;
    store = widen(*text);
    return store.c_str();
}

}  // namespace

std::intptr_t Win32Shell::execute(WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                                  const std::string& parameters, const std::optional<std::string>& directory,
                                  int showCommand) {
    std::wstring v, d;
    auto r = ShellExecuteW(reinterpret_cast<HWND>(owner), optionalText(verb, v), widen(file).c_str(),
                           widen(parameters).c_str(), optionalText(directory, d), showCommand);
    return reinterpret_cast<std::intptr_t>(r);
}

std::unique_ptr<TrayIcon> Win32Shell::createTrayIcon(const Form& owner) {
    auto* form = reinterpret_cast<Win32Form*>(
        GetWindowLongPtrW(reinterpret_cast<HWND>(owner.handle()), GWLP_USERDATA));
    if (!form) return nullptr;
    return std::make_unique<Win32TrayIcon>(*form);
}

}  // namespace platform::win32
