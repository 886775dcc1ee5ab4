/*
 * Wraps Win32, WinHTTP and CryptoAPI resources so that leaving a scope gives them back. One
 * template does the holding and moving, and a small traits struct tells it which value means
 * "nothing held" and which call frees the rest. The aliases pair each handle type with its traits,
 * so choosing the alias chooses the free function. Two scope guards cover what is returned or
 * restored instead of destroyed: a window's DC and a DC's selected object. Locals die in reverse
 * order, so declare a guard after whatever it depends on.
 */
#pragma once
// Handles that free themselves: each has one owner, can be moved and never
// copied, so that no early return leaks one and none is freed twice.

#include <windows.h>
#include <objbase.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <utility>

namespace platform::win32 {

template <class T, class Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    // Takes ownership: from here on the caller must not close h.
    explicit UniqueHandle(T h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    T get() const { return h_; }
    // Compares with the traits' invalid value, not with null: a UniqueFile holding
    // INVALID_HANDLE_VALUE is false, but one holding nullptr is true.
    explicit operator bool() const { return h_ != Traits::invalid(); }
    // Gives up ownership without closing; the caller must now free the result.
    T release() { return std::exchange(h_, Traits::invalid()); }
    // Stores the new handle before closing the old one. Don't pass the handle already held: it
    // would be closed and then kept.
    void reset(T h = Traits::invalid()) {
        T old = std::exchange(h_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }
    // For the calls that hand a new handle back through a pointer.
    T* put() {
        // Closes what is held first, since the callee's write through the pointer would otherwise
        // overwrite an open handle and leak it.
        reset();
        return &h_;
    }

private:
    T h_ = Traits::invalid();
};

namespace traits {
struct Kernel {
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { CloseHandle(h); }
};
// CreateFile and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE, not null.
struct File {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
// FindFirstFile also fails with INVALID_HANDLE_VALUE, but its handles need FindClose, not
// CloseHandle.
struct Find {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
struct Key {
    static HKEY invalid() { return nullptr; }
    static void close(HKEY h) { RegCloseKey(h); }
};
// DeleteObject fails on a font, brush or bitmap still selected into a DC, so the selection must
// end before the owner does.
template <class T>
struct Gdi {
    static T invalid() { return nullptr; }
    static void close(T h) { DeleteObject(h); }
};
struct Icon {
    static HICON invalid() { return nullptr; }
    static void close(HICON h) { DestroyIcon(h); }
};
struct Menu {
    static HMENU invalid() { return nullptr; }
    static void close(HMENU h) { DestroyMenu(h); }
};
struct MemoryDc {
    static HDC invalid() { return nullptr; }
    static void close(HDC h) { DeleteDC(h); }
};
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct Window {
    static HWND invalid() { return nullptr; }
    static void close(HWND h) { DestroyWindow(h); }
};
struct Internet {
    static HINTERNET invalid() { return nullptr; }
    static void close(HINTERNET h) { WinHttpCloseHandle(h); }
};
struct CertStore {
    static HCERTSTORE invalid() { return nullptr; }
    // With flag 0, certificate contexts still held from the store stay usable until they are
    // freed.
    static void close(HCERTSTORE h) { CertCloseStore(h, 0); }
};
struct CertContext {
    static PCCERT_CONTEXT invalid() { return nullptr; }
    // Drops one reference; the context goes away with the last.
    static void close(PCCERT_CONTEXT c) { CertFreeCertificateContext(c); }
};
struct CertChain {
    static PCCERT_CHAIN_CONTEXT invalid() { return nullptr; }
    static void close(PCCERT_CHAIN_CONTEXT c) { CertFreeCertificateChain(c); }
};
struct CryptMsg {
    static HCRYPTMSG invalid() { return nullptr; }
    static void close(HCRYPTMSG h) { CryptMsgClose(h); }
};
// Memory the system allocated for the caller, by the kind of free it wants.
template <class T>
struct CoTaskMem {
    static T* invalid() { return nullptr; }
    static void close(T* p) { CoTaskMemFree(p); }
};
template <class T>
struct Local {
    static T* invalid() { return nullptr; }
    static void close(T* p) { LocalFree(p); }
};
}  // namespace traits

using UniqueKernelHandle = UniqueHandle<HANDLE, traits::Kernel>;
using UniqueFile = UniqueHandle<HANDLE, traits::File>;
using UniqueFind = UniqueHandle<HANDLE, traits::Find>;
using UniqueKey = UniqueHandle<HKEY, traits::Key>;
using UniqueFont = UniqueHandle<HFONT, traits::Gdi<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, traits::Gdi<HBRUSH>>;
using UniqueBitmap = UniqueHandle<HBITMAP, traits::Gdi<HBITMAP>>;
using UniqueIcon = UniqueHandle<HICON, traits::Icon>;
using UniqueMenu = UniqueHandle<HMENU, traits::Menu>;
using UniqueMemoryDc = UniqueHandle<HDC, traits::MemoryDc>;  // CreateCompatibleDC
using UniqueWindow = UniqueHandle<HWND, traits::Window>;
using UniqueInternet = UniqueHandle<HINTERNET, traits::Internet>;  // WinHTTP sessions, connections, requests
using UniqueCertStore = UniqueHandle<HCERTSTORE, traits::CertStore>;
using UniqueCertContext = UniqueHandle<PCCERT_CONTEXT, traits::CertContext>;
using UniqueCertChain = UniqueHandle<PCCERT_CHAIN_CONTEXT, traits::CertChain>;
using UniqueCryptMsg = UniqueHandle<HCRYPTMSG, traits::CryptMsg>;
template <class T>
using UniqueCoTaskMem = UniqueHandle<T*, traits::CoTaskMem<T>>;  // SHGetKnownFolderPath and the COM allocator
// T is the pointed-to type: UniqueLocal<wchar_t> holds a wchar_t*, and put() yields a wchar_t**.
template <class T>
using UniqueLocal = UniqueHandle<T*, traits::Local<T>>;  // FORMAT_MESSAGE_ALLOCATE_BUFFER, *_ALLOC_FLAG

// A window's DC from GetDC, released to its window.
class ScopedGetDc {
public:
    // A null hwnd gets the DC of the whole screen, which is why the destructor tests dc_ and not
    // hwnd_.
    explicit ScopedGetDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~ScopedGetDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    ScopedGetDc(const ScopedGetDc&) = delete;
    ScopedGetDc& operator=(const ScopedGetDc&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// An object selected into a DC for a scope; the DC gets its old one back.
class ScopedSelect {
public:
    // With a null DC or object nothing is selected and old_ stays null, so the destructor leaves
    // the DC alone.
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    // Borrowed, not owned: the DC must outlive this guard.
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace platform::win32
