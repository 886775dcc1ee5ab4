#pragma once
// The Application event log through the system's event-source calls.
// Internal to the backend.

#include "platform/eventlog.h"

namespace platform::win32 {

class Win32EventLog final : public platform::EventLog {
public:
    bool sourceRegistered() override;
    bool report(const LoggedEvent& event) override;
};

}  // namespace platform::win32
