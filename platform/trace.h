#pragma once
// The trace: what went wrong where the program says nothing on purpose (an
// entry that did not open, a list that did not read whole, a download, a
// refused setup, the tray icon's retries). Every line goes to the debugger's
// output (OutputDebugStringW: DebugView, Wine's +debugstr); to a file as well
// when the user asked for it. Nothing secret is ever traced, and a line that
// cannot be written is lost without harm to anything.

#include <cassert>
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

// The line as the debugger shows it: "Startivella <program> [<area>] <text>",
// control characters turned into blanks, so that one line stays one line.
std::string traceLine(std::string_view program, std::string_view area, std::string_view text);
// The line as the file holds it: the local time first, CR-LF at its end.
std::string traceFileLine(const LocalDateTime& at, std::string_view line);

}  // namespace platform
