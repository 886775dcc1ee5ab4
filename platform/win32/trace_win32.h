#pragma once
// The trace on Windows: OutputDebugStringW, and the file when the setting asks
// for it. Internal to the backend.

#include <string>

#include "platform/trace.h"

namespace platform::win32 {

class Win32Trace final : public platform::Trace {
public:
    explicit Win32Trace(std::string program) : program_(std::move(program)) {}
    void line(std::string_view area, std::string_view text) override;

private:
    std::string program_;
};

}  // namespace platform::win32
