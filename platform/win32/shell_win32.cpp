#include "platform/win32/trace_win32.h"
#include "platform/win32/shell_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <shobjidl.h>

#include <algorithm>

#include "platform/tray_keeper.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "platform/win32/form_win32.h"

namespace platform::win32 {

namespace {

// The icon as the shell knows it: the hub window's icon number 1, with
// classic callbacks (the mouse message arrives as the callback's lParam).
// When to add, modify or retry is the keeper's to decide; this is the shell
// side of it.
class Win32TrayIcon final : public KeptTrayIcon {
public:
    Win32TrayIcon(Win32Form& owner, Trace& trace) : KeptTrayIcon(&trace), hwnd_(owner.hwnd()) {
        taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
        // Run as administrator, the program would not hear Explorer (a lower
        // integrity level) announce a new task bar unless it lets the message in.
        if (taskbarCreated_) ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
        hook_ = owner.addHook([this](UINT msg, WPARAM wp, LPARAM lp) { return onMessage(msg, wp, lp); });
        loadIcons();
    }
    ~Win32TrayIcon() override {
        // Done here and not left to the base class: once this destructor has ended, a virtual call
        // no longer reaches shellDelete. The hook captures this, so it has to go as well while the
        // form lives.
        keeper().remove();
        if (Win32Form* owner = form()) owner->removeHook(hook_);
    }

private:
    // The owner through its window: once the window is gone, no message can reach the hook.
    Win32Form* form() const {
        return IsWindow(hwnd_) ? reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA)) : nullptr;
    }

    // The tip breaks lines on LF; the logic writes CR between its lines.
    static std::wstring shellTip(const std::string& tip) {
        std::wstring w = widen(tip), clean;
        for (size_t i = 0; i < w.size(); ++i) {
            // CR LF and a lone CR both become one LF, so the two never show as an empty line
            // between.
            if (w[i] == L'\r') {
                clean += L'\n';
                if (i + 1 < w.size() && w[i + 1] == L'\n') ++i;
            } else {
                clean += w[i];
            }
        }
        // szTip holds 128 characters with its terminator. If the 127th is the first half of a
        // surrogate pair, the cut would part it from its second half, so it is dropped too.
        size_t keep = std::min<size_t>(clean.size(), 127);
        if (keep == 127 && IS_HIGH_SURROGATE(clean[126])) keep = 126;
        return clean.substr(0, keep);
    }

    NOTIFYICONDATAW data() const {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd_;
        // Window and number together identify the icon to the shell. removeTrayIcons in
        // processes_win32.cpp deletes number 1 as well, so the two must change together.
        nid.uID = 1;
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = kMsgTrayCallback;
        // Image 2 is the inactive icon; any other number shows the active one.
        nid.hIcon = image() == 2 ? inactive_.get() : active_.get();
        lstrcpynW(nid.szTip, shellTip(tip()).c_str(), ARRAYSIZE(nid.szTip));
        return nid;
    }

    bool call(DWORD what) {
        NOTIFYICONDATAW nid = data();
        return Shell_NotifyIconW(what, &nid) != FALSE;
    }

    // TrayShell.
    bool shellAdd() override { return call(NIM_ADD); }
    bool shellModify() override { return call(NIM_MODIFY); }
    void shellDelete() override { call(NIM_DELETE); }
    void startRetries() override {
        // Ticks once a second and comes back through onMessage as WM_TIMER. Setting the same id
        // again restarts the timer and adds no second one.
        if (IsWindow(hwnd_)) SetTimer(hwnd_, kTrayRetryTimerId, 1000, nullptr);
    }
    void stopRetries() override {
        if (IsWindow(hwnd_)) KillTimer(hwnd_, kTrayRetryTimerId);
    }

    std::optional<LRESULT> onMessage(UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kMsgTrayCallback) {
            if (onEvent) {
                // Run from a copy, so that a handler which replaces or clears onEvent does not
                // destroy the function being run.
                auto handler = onEvent;
                handler(LOWORD(lp));
            }
            return 0;
        }
        if (msg == WM_TIMER && wp == kTrayRetryTimerId) {
            keeper().retry();
            return 0;
        }
        // The number is 0 if registering the message failed, and without the first test WM_NULL,
        // also 0, would match.
        if (taskbarCreated_ && msg == taskbarCreated_) {
            keeper().taskbarCreated();
            return 0;
        }
        if (msg == WM_DPICHANGED || msg == WM_SETTINGCHANGE) {
            // Loaded before modify, because data() takes the handles from these members. Unlike
            // the icon's own messages, these two end in the empty result and not in 0.
            loadIcons();
            keeper().modify();
        }
        return std::nullopt;
    }

    void loadIcons() {
        int size = metricForDpi(SM_CXSMICON, systemDpi());
        active_.reset(static_cast<HICON>(LoadImageW(instance(), L"TRAY_ACTIVE", IMAGE_ICON, size, size, 0)));
        if (!active_) traceCall("images", "LoadImageW", "TRAY_ACTIVE");
        inactive_.reset(static_cast<HICON>(LoadImageW(instance(), L"TRAY_INACTIVE", IMAGE_ICON, size, size, 0)));
        if (!inactive_) traceCall("images", "LoadImageW", "TRAY_INACTIVE");
    }

    HWND hwnd_;
    int hook_ = 0;
    UINT taskbarCreated_ = 0;
    UniqueIcon active_, inactive_;
};

// Keeps absent text apart from empty text: null lets the shell choose its default. The pointer is
// into store, which must outlive its use and serve one text at a time.
const wchar_t* optionalText(const std::optional<std::string>& text, std::wstring& store) {
    if (!text) return nullptr;
    store = widen(*text);
    return store.c_str();
}

}  // namespace

void enterComApartment() {
    static const bool entered = [] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (FAILED(hr)) traceHresult("shell", "CoInitializeEx", hr);
        return SUCCEEDED(hr);
    }();
    (void)entered;
}

std::intptr_t Win32Shell::execute(WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                                  const std::string& parameters, const std::optional<std::string>& directory,
                                  int showCommand) {
    enterComApartment();
    std::wstring v, d;
    auto r = ShellExecuteW(reinterpret_cast<HWND>(owner), optionalText(verb, v), widen(file).c_str(),
                           widen(parameters).c_str(), optionalText(directory, d), showCommand);
    return reinterpret_cast<std::intptr_t>(r);
}

Opened Win32Shell::open(WindowHandle owner, const std::string& file, const std::string& parameters,
                        const std::optional<std::string>& directory, int showCommand, bool keepProcess) {
    if (!keepProcess) return {execute(owner, std::nullopt, file, parameters, directory, showCommand), std::nullopt};
    enterComApartment();
    std::wstring f = widen(file), p = widen(parameters), d;
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.hwnd = reinterpret_cast<HWND>(owner);
    sei.lpFile = f.c_str();
    sei.lpParameters = p.c_str();
    sei.lpDirectory = optionalText(directory, d);
    sei.nShow = showCommand;
    lastProcess_.reset();
    const BOOL ok = ShellExecuteExW(&sei);
    Opened opened{reinterpret_cast<std::intptr_t>(sei.hInstApp), std::nullopt};
    if (ok && opened.result <= 32) opened.result = 33;
    if (sei.hProcess) {
        lastProcess_.reset(sei.hProcess);
        const DWORD id = GetProcessId(sei.hProcess);
        if (id != 0) opened.processId = id;
    }
    return opened;
}

std::optional<int> Win32Shell::runElevated(const Form* owner, const std::string& file, const std::string& parameters) {
    HWND ownerWnd = owner ? reinterpret_cast<HWND>(owner->handle()) : nullptr;
    if (ownerWnd && !IsWindow(ownerWnd)) ownerWnd = nullptr;
    enterComApartment();
    std::wstring f = widen(file), p = widen(parameters);
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    sei.hwnd = ownerWnd;
    sei.lpVerb = L"runas";
    sei.lpFile = f.c_str();
    sei.lpParameters = p.c_str();
    sei.nShow = SW_HIDE;
    if (!ShellExecuteExW(&sei) || !sei.hProcess) {
        traceCall("shell", "ShellExecuteExW", "runas");
        return std::nullopt;
    }
    UniqueKernelHandle process(sei.hProcess);
    // As a modal dialog would: the owner takes no input, the rest goes on.
    const bool disabled = ownerWnd && !EnableWindow(ownerWnd, FALSE);
    for (;;) {
        DWORD r = MsgWaitForMultipleObjectsEx(1, &sei.hProcess, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (disabled) EnableWindow(ownerWnd, TRUE);
    DWORD code = 1;
    if (!GetExitCodeProcess(process.get(), &code)) {
        traceCall("shell", "GetExitCodeProcess");
        return std::nullopt;
    }
    return static_cast<int>(code);
}

std::optional<std::string> Win32Shell::startupFolder(bool allUsers) {
    UniqueCoTaskMem<wchar_t> path;
    HRESULT hr = SHGetKnownFolderPath(allUsers ? FOLDERID_CommonStartup : FOLDERID_Startup, 0, nullptr, path.put());
    std::optional<std::string> out;
    if (SUCCEEDED(hr) && path)
        out = narrow(path.get());
    else
        traceHresult("shell", "SHGetKnownFolderPath", hr, allUsers ? "CommonStartup" : "Startup");
    return out;
}

std::string Win32Shell::expandEnvironment(const std::string& text) {
    const std::wstring w = widen(text);
    std::wstring out(256, L'\0');
    for (;;) {
        const DWORD n = ExpandEnvironmentStringsW(w.c_str(), out.data(), static_cast<DWORD>(out.size()));
        // On failure the caller gets its text back unexpanded.
        if (n == 0) return text;
        // A result of 300 characters makes n 301, too much for 256; the buffer grows to 301 and
        // the second turn fits.
        if (n <= out.size()) {
            out.resize(n - 1);  // n counts the final NUL
            return narrow(out);
        }
        out.assign(n, L'\0');
    }
}

std::vector<std::string> Win32Shell::programSearchFolders() {
    // CreateProcess's own order, current folder second: SearchPathW's safe
    // mode would move it after the Windows folder, where CreateProcess does not.
    std::vector<std::string> out;
    auto ajouter = [&out](const std::wstring& dossier) {
        if (!dossier.empty()) out.push_back(narrow(dossier));
    };
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n > 0 && n < buf.size()) {
        std::wstring module(buf.data(), n);
        const auto fin = module.find_last_of(L"\\/");
        if (fin != std::wstring::npos) ajouter(module.substr(0, fin == 2 && module[1] == L':' ? 3 : fin));
    }
    if (NeedCurrentDirectoryForExePathW(L"x.exe") != FALSE) {
        n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n > 0 && n < buf.size()) ajouter(std::wstring(buf.data(), n));
    }
    n = GetSystemDirectoryW(buf.data(), static_cast<DWORD>(buf.size()));
    if (n > 0 && n < buf.size()) ajouter(std::wstring(buf.data(), n));
    n = GetWindowsDirectoryW(buf.data(), static_cast<DWORD>(buf.size()));
    if (n > 0 && n < buf.size()) {
        std::wstring windows(buf.data(), n);
        if (windows.back() != L'\\') windows += L'\\';
        ajouter(windows + L"System");
        if (windows.size() > 3) windows.pop_back();  // "C:\\" keeps its backslash
        ajouter(windows);
    }
    n = GetEnvironmentVariableW(L"PATH", buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 || n >= buf.size()) return out;
    const std::wstring path(buf.data(), n);
    std::size_t debut = 0;
    for (;;) {
        const std::size_t fin = path.find(L';', debut);
        std::wstring dossier = path.substr(debut, fin == std::wstring::npos ? fin : fin - debut);
        if (dossier.size() >= 2 && dossier.front() == L'"' && dossier.back() == L'"')
            dossier = dossier.substr(1, dossier.size() - 2);
        ajouter(dossier);
        if (fin == std::wstring::npos) return out;
        debut = fin + 1;
    }
}

std::optional<ShellLink> Win32Shell::readShortcut(const std::string& path) {
    enterComApartment();
    IShellLinkW* link = nullptr;
    if (const HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                            reinterpret_cast<void**>(&link));
        FAILED(hr)) {
        traceHresult("shell", "CoCreateInstance", hr, "ShellLink");
        return std::nullopt;
    }
    std::optional<ShellLink> out;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (const HRESULT hr = file->Load(widen(path).c_str(), STGM_READ); FAILED(hr)) {
            traceHresult("shell", "IPersistFile::Load", hr, path);
        } else {
            // Arguments may run to the length of a command line.
            std::wstring buffer(32768, L'\0');
            const int size = static_cast<int>(buffer.size());
            const auto texte = [&buffer] { return narrow(std::wstring(buffer.c_str())); };
            ShellLink l;
            // No Resolve: a moved target would have the shell search, and show windows.
            buffer[0] = L'\0';
            if (link->GetPath(buffer.data(), size, nullptr, 0) == S_OK) l.target = texte();
            buffer[0] = L'\0';
            if (SUCCEEDED(link->GetArguments(buffer.data(), size))) l.arguments = texte();
            buffer[0] = L'\0';
            if (SUCCEEDED(link->GetWorkingDirectory(buffer.data(), size))) l.workingFolder = texte();
            out = std::move(l);
        }
        file->Release();
    }
    link->Release();
    return out;
}

std::unique_ptr<TrayIcon> Win32Shell::createTrayIcon(const Form& owner) {
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(reinterpret_cast<HWND>(owner.handle()), GWLP_USERDATA));
    // The form is found through its window, so an owner without one gets no icon.
    if (!form) return nullptr;
    return std::make_unique<Win32TrayIcon>(*form, trace_);
}

}  // namespace platform::win32
