#pragma once
// The trace on Windows: OutputDebugStringW, and the file when the setting asks
// for it. Internal to the backend.

#include <string>
#include <string_view>

#include "platform/trace.h"

namespace platform::win32 {

class Win32Trace final : public platform::Trace {
public:
    explicit Win32Trace(std::string program);
    void line(std::string_view area, std::string_view text) override;

private:
    std::string program_;
};

// A failing system call the program goes on without: its name and its code
// ("<call> : code <n>"), the last error unless another code is given. The
// caller adds what it was about, never an address or another user's path.
void traceCall(std::string_view area, std::string_view call, std::string_view about = {});
void traceCall(std::string_view area, std::string_view call, unsigned long code, std::string_view about = {});
// A line of the backend's own, as it stands.
void traceText(std::string_view area, std::string_view text);
// A COM call's failure: its HRESULT in hexadecimal.
void traceHresult(std::string_view area, std::string_view call, long hr, std::string_view about = {});
// What the trace says of a code, as traceCall writes it: "<call> : code <n>".
std::string callText(std::string_view call, unsigned long code, std::string_view about);

// Memory exhausted: one line to the debugger that allocates nothing, just
// before the program ends.
void traceOutOfMemory() noexcept;

}  // namespace platform::win32
