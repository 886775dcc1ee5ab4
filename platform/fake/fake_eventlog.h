#pragma once
// The event log of the unit tests: the source registered or not, as the
// test says, and every event written kept in order.

#include <vector>

#include "platform/eventlog.h"

namespace fake {

class FakeEventLog final : public platform::EventLog {
public:
    bool sourceRegistered() override { return registered; }
    // As the system does, an unregistered source's events are still taken:
    // it is the caller's part to look first.
    bool report(const platform::LoggedEvent& event) override;

    bool registered = true;
    bool refuse = false;  // the log is full, or refuses the writer
    std::vector<platform::LoggedEvent> events;
};

}  // namespace fake
