#pragma once
// Processes through Tool Help and the process and token functions. Internal to the backend.

#include "platform/processes.h"

namespace platform::win32 {

class Win32Processes final : public platform::Processes {
public:
    std::optional<std::vector<ProcessEntry>> snapshot() override;
    std::uint32_t currentSessionId() override;
    bool enableDebugPrivilege() override;
    std::unique_ptr<platform::Process> open(std::uint32_t id) override;
};

// How long an ended process is waited for, so that its files are free when
// the next program starts.
inline constexpr unsigned kEndWaitMs = 2000;

}  // namespace platform::win32
