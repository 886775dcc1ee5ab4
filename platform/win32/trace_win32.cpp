#include "platform/win32/trace_win32.h"

#include <windows.h>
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

// Appended whole by one write; the launcher and the updater may share the file.
void appendToFile(const std::string& bytes) {
    std::wstring path = userFolderPath();
    if (path.empty()) return;
    path += L"\\";
    path += widen(kTraceFileName);
    UniqueFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void Win32Trace::line(std::string_view area, std::string_view text) {
    // The caller may read its own failure's code after it traced it.
    const DWORD lastError = GetLastError();
    const std::string line = traceLine(program_, area, text);
    OutputDebugStringW(widen(line + "\n").c_str());
    if (fileAsked()) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        appendToFile(traceFileLine({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}, line));
    }
    SetLastError(lastError);
}

}  // namespace platform::win32
