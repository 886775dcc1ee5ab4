#include "platform/win32/files_win32.h"

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <bcrypt.h>

#include <algorithm>
#include <iterator>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "platform/win32/write_all.h"

namespace platform::win32 {

namespace {

// The number in lowercase hexadecimal digits, no leading zeros.
void appendHex(std::wstring& out, unsigned long v) {
    wchar_t digits[2 * sizeof v];
    wchar_t* first = std::end(digits);
    do {
        *--first = L"0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    out.append(first, std::end(digits));
}

// 0 once every byte is written, else why not.
DWORD writeAll(HANDLE h, std::string_view bytes) {
    return win32::writeAll(
        bytes,
        [h](const char* data, std::uint32_t n, std::uint32_t& written) {
            DWORD done = 0;
            const BOOL ok = WriteFile(h, data, n, &done, nullptr);
            written = done;
            return ok != FALSE;
        },
        [] { return GetLastError(); });
}

// The code of the call that just failed; one that failed without saying why
// still fails.
DWORD lastCode(DWORD fallback = kWriteFault) {
    const DWORD code = GetLastError();
    return code ? code : fallback;
}

// The new files that saves of this file left behind when the process ended
// between their creation and the rename: nothing ever reads them. One that
// another save holds open is not removed (no sharing), nor is it ours.
void removeLeftovers(const std::wstring& target) {
    const auto slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    const std::wstring prefix = name + L".~";
    WIN32_FIND_DATAW fd;
    UniqueFind find(
        FindFirstFileExW((target + L".~*.tmp").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
    if (!find) return;
    do {
        std::wstring_view found = fd.cFileName;
        // The pattern also matches short names: only the long one counts.
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.size() <= prefix.size() + 4 ||
            CompareStringOrdinal(found.data(), static_cast<int>(prefix.size()), prefix.data(),
                                 static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL ||
            !found.ends_with(L".tmp"))
            continue;
        DeleteFileW((folder + std::wstring(found)).c_str());
    } while (FindNextFileW(find.get(), &fd));
}

}  // namespace

std::optional<std::string> Win32Files::read(const std::string& path) {
    UniqueFile f(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::string out(static_cast<size_t>(size.QuadPart), '\0');
    size_t got = 0;
    while (got < out.size()) {
        DWORD n = 0;
        if (!ReadFile(f.get(), out.data() + got, static_cast<DWORD>(out.size() - got), &n, nullptr))
            return std::nullopt;
        if (n == 0) break;
        got += n;
    }
    out.resize(got);
    return out;
}

bool Win32Files::writeReplace(const std::string& path, std::string_view bytes) {
    std::wstring target = widen(path);
    removeLeftovers(target);
    // A new file beside the old one, so that the final move stays on one volume.
    std::wstring temp;
    UniqueFile f;
    for (unsigned attempt = 0; attempt < 100 && !f; ++attempt) {
        temp = target;
        temp += L".~";
        appendHex(temp, GetCurrentProcessId());
        temp += L'-';
        appendHex(temp, GetTickCount() + attempt);
        temp += L".tmp";
        f.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!f && GetLastError() != ERROR_FILE_EXISTS) return fail(lastCode());
    }
    if (!f) return fail(ERROR_FILE_EXISTS);
    DWORD code = writeAll(f.get(), bytes);
    if (!code && !FlushFileBuffers(f.get())) code = lastCode();
    // The close may be where the system reports that the bytes did not all reach the disk.
    if (!CloseHandle(f.release()) && !code) code = lastCode();
    bool ok = code == 0;
    if (ok && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = lastCode();
        // Replacing a file that another program holds open is refused as an
        // access denial too; tell it apart from a lack of rights.
        if (code == ERROR_ACCESS_DENIED) {
            UniqueFile probe(CreateFileW(target.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!probe && GetLastError() == ERROR_SHARING_VIOLATION) code = ERROR_SHARING_VIOLATION;
        }
    }
    if (ok) return true;
    DeleteFileW(temp.c_str());
    return fail(code);
}

std::string Win32Files::tempFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0 || n > path.size()) return {};
    path.resize(n);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return narrow(path);
}

std::wstring userFolderPath() {
    UniqueCoTaskMem<wchar_t> base;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, base.put())) && base) {
        folder = base.get();
        folder += L"\\Startivella";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

std::string Win32Files::userFolder() { return narrow(userFolderPath()); }

bool Win32Files::fail(unsigned long code) {
    lastError_.code = code;
    lastError_.text.clear();
    UniqueLocal<wchar_t> text;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    if (text) {
        std::wstring w(text.get(), n);
        while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
        lastError_.text = narrow(w);
    }
    return false;
}

bool Win32Files::append(const std::string& path, std::string_view bytes) {
    // Shared for reading and deleting: a reader of the file never stops the
    // next append, and the rotation may delete a file another copy writes.
    UniqueFile f(CreateFileW(widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return fail(lastCode());
    if (const DWORD code = writeAll(f.get(), bytes)) return fail(code);
    return true;
}

bool Win32Files::createFolder(const std::string& path) {
    if (CreateDirectoryW(widen(path).c_str(), nullptr)) return true;
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    return fail(code);
}

bool Win32Files::exists(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Files::remove(const std::string& path) {
    return DeleteFileW(widen(path).c_str()) != FALSE || fail(GetLastError());
}

std::vector<DirEntry> Win32Files::list(const std::string& folder, unsigned attributeMask) {
    std::vector<DirEntry> out;
    std::wstring pattern = widen(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
    if (!find) return out;
    // As the classic Dir: plain files always; hidden, system and directory entries only when asked for.
    const unsigned special = kAttrHidden | kAttrSystem | kAttrDirectory;
    do {
        std::wstring_view name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        unsigned attr = fd.dwFileAttributes;
        if ((attr & special & ~attributeMask) != 0) continue;
        out.push_back({narrow(name), attr});
    } while (FindNextFileW(find.get(), &fd));
    return out;
}

std::optional<std::string> Win32Files::toAnsi(std::string_view utf8) const {
    if (utf8.empty()) return std::string();
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    if (GetACP() == CP_UTF8) {
        for (unsigned char c : utf8)
            if (c >= 0x80) return std::nullopt;
        return std::string(utf8);
    }
    std::wstring wide = widen(utf8);
    BOOL usedDefault = FALSE;
    int m = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, &usedDefault);
    if (m <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), m,
                        nullptr, &usedDefault);
    if (usedDefault) return std::nullopt;
    return out;
}

namespace {

// 8-bit text in UTF-8; with MB_ERR_INVALID_CHARS, nullopt for a byte the
// code page has no character for instead of U+FFFD.
std::optional<std::string> fromCodePage(UINT codePage, DWORD flags, std::string_view bytes) {
    if (bytes.empty()) return std::string();
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n) != n)
        return std::nullopt;
    return narrow(wide);
}

}  // namespace

std::string Win32Files::fromAnsi(std::string_view ansi) const {
    return fromCodePage(CP_ACP, 0, ansi).value_or(std::string());
}

std::optional<std::string> Win32Files::fromAnsiStrict(std::string_view ansi) const {
    return fromCodePage(CP_ACP, MB_ERR_INVALID_CHARS, ansi);
}

std::string Win32Files::fromWindows1252(std::string_view bytes) const {
    return fromCodePage(1252, 0, bytes).value_or(std::string());
}

namespace {

// bcrypt.dll is loaded on first use: under Wine it brings the whole TLS
// library with it (close to a megabyte a process keeps), for the one hash
// of a list handed to an elevated copy.
struct Cng {
    using Open = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
    using Create = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
    using Data = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using Finish = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using Destroy = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);
    using Close = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
    Open open = nullptr;
    Create create = nullptr;
    Data data = nullptr;
    Finish finish = nullptr;
    Destroy destroy = nullptr;
    Close close = nullptr;
    bool ready() const { return open && create && data && finish && destroy && close; }
};

const Cng& cng() {
    static const Cng c = [] {
        Cng f;
        HMODULE m = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!m) return f;
        auto get = [m]<class F>(F& fn, const char* name) {
            fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
        };
        get(f.open, "BCryptOpenAlgorithmProvider");
        get(f.create, "BCryptCreateHash");
        get(f.data, "BCryptHashData");
        get(f.finish, "BCryptFinishHash");
        get(f.destroy, "BCryptDestroyHash");
        get(f.close, "BCryptCloseAlgorithmProvider");
        return f;
    }();
    return c;
}

}  // namespace

// Through the system's own provider (CNG), as the setup's signature is checked.
std::string Win32Files::sha256(std::string_view bytes) const {
    const Cng& c = cng();
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!c.ready() || c.open(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return {};
    unsigned char digest[32];
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = c.create(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    // In pieces a ULONG can count.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ULONG n = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        ok = c.data(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), n, 0) == 0;
        done += n;
    }
    ok = ok && c.finish(hash, digest, sizeof digest, 0) == 0;
    if (hash) c.destroy(hash);
    c.close(algorithm, 0);
    if (!ok) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

}  // namespace platform::win32
