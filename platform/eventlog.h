#pragma once
// The Application event log, where an administrator's tools gather what the
// machines' programs report. An event is its type, its ID and its inserts:
// the text lives in the message table of the program's resources, which the
// setup names under the source's key; the inserts fill its %1, %2, ...

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The source's key, written by the setup and removed by the uninstaller.
inline constexpr const char* kEventSource = "Startivella";
inline constexpr const char* kEventSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Startivella";

enum class EventType { Information, Warning, Error };

struct LoggedEvent {
    EventType type = EventType::Information;
    std::uint32_t id = 0;
    std::vector<std::string> inserts;
    friend bool operator==(const LoggedEvent&, const LoggedEvent&) = default;
};

class EventLog {
public:
    virtual ~EventLog() = default;
    // The source's key exists under HKEY_LOCAL_MACHINE: without it the log
    // would show each event as one it cannot describe, so none is written.
    [[nodiscard]] virtual bool sourceRegistered() = 0;
    // Writes one event under the source; false when the log refused it.
    virtual bool report(const LoggedEvent& event) = 0;
};

}  // namespace platform
