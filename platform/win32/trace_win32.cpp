#include "platform/win32/trace_win32.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/win32/files_win32.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// Read at every line: the trace is rare, and a setting changed while the
// program runs counts from its next line.
bool fileAsked() {
    DWORD value = 0, size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Startivella", L"Trace", RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS &&
           value != 0;
}

// The trace's own calls: whatever they meet is lost with the line, and the
// caller's last error is put back once the line is written.
class Fichiers final : public platform::TraceFiles {
public:
    std::optional<std::uint64_t> size(const std::string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
        return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    }
    bool replace(const std::string& from, const std::string& to) override {
        return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    // Appended whole by one write; the launcher and the updater may share
    // the file, and either may move it away while the other holds it.
    bool append(const std::string& path, std::string_view bytes) override {
        UniqueFile file(CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
};

// The line memory exhaustion leaves, made ready while memory lasts.
wchar_t outOfMemoryLine[160] = L"Startivella [m\u00e9moire] m\u00e9moire \u00e9puis\u00e9e : fin du programme\n";

std::string moduleName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring_view name(path, n < MAX_PATH ? n : 0);
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
    return narrow(std::wstring(name));
}

// The backend's own failures go through one trace, made at the first.
Win32Trace& backendTrace() {
    static Win32Trace trace{moduleName()};
    return trace;
}

}  // namespace

Win32Trace::Win32Trace(std::string program) : program_(std::move(program)) {
    const std::wstring line = widen(traceLine(program_, "mémoire", "mémoire épuisée : fin du programme") + "\n");
    if (line.size() < std::size(outOfMemoryLine)) wcsncpy(outOfMemoryLine, line.c_str(), std::size(outOfMemoryLine));
}

std::string callText(std::string_view call, unsigned long code, std::string_view about) {
    std::string text(call);
    text += " : code " + std::to_string(code);
    if (!about.empty()) {
        text += " (";
        text += about;
        text += ')';
    }
    return text;
}

void traceCall(std::string_view area, std::string_view call, std::string_view about) {
    traceCall(area, call, GetLastError(), about);
}

void traceCall(std::string_view area, std::string_view call, unsigned long code, std::string_view about) {
    backendTrace().line(area, callText(call, code, about));
}

void traceText(std::string_view area, std::string_view text) { backendTrace().line(area, text); }

void traceHresult(std::string_view area, std::string_view call, long hr, std::string_view about) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string text(call);
    text += " : HRESULT ";
    text += code;
    if (!about.empty()) {
        text += " (";
        text += about;
        text += ')';
    }
    backendTrace().line(area, text);
}

void traceOutOfMemory() noexcept { OutputDebugStringW(outOfMemoryLine); }

void Win32Trace::line(std::string_view area, std::string_view text) {
    // The caller may read its own failure's code after it traced it.
    const DWORD lastError = GetLastError();
    const std::string line = traceLine(program_, area, text);
    OutputDebugStringW(widen(line + "\n").c_str());
    if (fileAsked()) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        const std::wstring folder = userFolderPath();
        Fichiers fichiers;
        if (!folder.empty())
            appendTraceLine(fichiers, narrow(folder),
                            traceFileLine({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}, line));
    }
    SetLastError(lastError);
}

}  // namespace platform::win32
