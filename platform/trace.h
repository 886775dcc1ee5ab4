#pragma once
// The trace: what went wrong where the program says nothing on purpose (an
// entry that did not open, a list that did not read whole, a download, a
// refused setup, the tray icon's retries). Every line goes to the debugger's
// output (OutputDebugStringW: DebugView, Wine's +debugstr); to a file as well
// when the user asked for it. Nothing secret is ever traced, and a line that
// cannot be written is lost without harm to anything.

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

// What cannot happen: checked in the native build, where the unit tests run.
#define STARTIVELLA_ASSERT(condition) assert(condition)

namespace platform {

class Trace {
public:
    virtual ~Trace() = default;
    // One line: the area it concerns ("lancement", "liste", ...) and what happened.
    virtual void line(std::string_view area, std::string_view text) = 0;
};

// The setting that sends the trace to a file too: a REG_DWORD other than 0.
inline constexpr const char* kTraceSetting = "HKEY_CURRENT_USER\\Software\\Startivella\\Trace";
// The file, in the user's own folder (%LOCALAPPDATA%\Startivella).
inline constexpr const char* kTraceFileName = "trace.log";
// Its bound: a line that would take it past kTraceFileMax bytes first makes
// it the old copy, in place of the one before, and starts a new file.
inline constexpr std::uint64_t kTraceFileMax = std::uint64_t{1} << 20;
inline constexpr const char* kTraceOldFileName = "trace.old.log";

// What the trace's file needs of the file system: the backend's own calls,
// which leave the program's last error as it was.
class TraceFiles {
public:
    virtual ~TraceFiles() = default;
    // The file's size; nullopt when there is none.
    virtual std::optional<std::uint64_t> size(const std::string& path) = 0;
    // Moves the file in place of another, which may exist.
    virtual bool replace(const std::string& from, const std::string& to) = 0;
    // Adds the bytes at the file's end in one write, made when missing.
    virtual bool append(const std::string& path, std::string_view bytes) = 0;
};

// Adds one line (traceFileLine's) to the file in folder, within its bound.
void appendTraceLine(TraceFiles& files, const std::string& folder, std::string_view fileLine);

// The line as the debugger shows it: "Startivella <program> [<area>] <text>",
// control characters turned into blanks, so that one line stays one line.
std::string traceLine(std::string_view program, std::string_view area, std::string_view text);
// The line as the file holds it: the local time first, CR-LF at its end.
std::string traceFileLine(const LocalDateTime& at, std::string_view line);

}  // namespace platform
