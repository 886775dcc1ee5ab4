#pragma once
// The machine's load counters and the session's log-on time. Internal to the backend.

#include "platform/machine.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

class Win32Machine final : public platform::Machine {
public:
    std::optional<BusyTimes> processorTimes() override;
    std::optional<BusyTimes> diskTimes() override;
    std::optional<std::int64_t> sinceLogon() override;

private:
    // The system volume, opened with no access at the first reading and
    // kept: its counters need no rights. Given up once it fails.
    UniqueFile volume_;
    bool diskTried_ = false;
};

}  // namespace platform::win32
