#pragma once
// Processes: the running programs as the system lists them, and ending one.
// Used by the updater.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::uint32_t id = 0;
    std::string exeFile;            // the executable's file name, no folder, in its on-disk case
    std::uint32_t sessionId = 0;    // the log-on session the process runs in
};

class Processes {
public:
    virtual ~Processes() = default;
    // The running processes in the system's order; nullopt when the list
    // cannot be taken.
    virtual std::optional<std::vector<ProcessEntry>> snapshot() = 0;
    // The session of this program's own process.
    virtual std::uint32_t currentSessionId() = 0;
    // Enables the debug privilege of this program's process; false when the
    // account does not hold it (its own processes can still be ended).
    virtual bool enableDebugPrivilege() = 0;
    // Ends the process with the exit code; false when it cannot be opened
    // or ended. Its notification-area icons are taken away with it, so no
    // dead icon stays behind.
    virtual bool terminate(std::uint32_t id, std::uint32_t exitCode) = 0;
};

}  // namespace platform
