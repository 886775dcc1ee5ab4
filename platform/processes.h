#pragma once
// Processes: the running programs as the system lists them, and ending one.
// Used by the updater.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::uint32_t id = 0;
    std::string exeFile;          // the executable's file name, no folder, in its on-disk case
    std::uint32_t sessionId = 0;  // the log-on session the process runs in
};

// How a program of ours answered the request to end.
enum class EndAnswer {
    Ended,     // it ended within the time given
    Stayed,    // it took the request but runs on: the user's work could not be kept
    NoAnswer,  // it did not take the request (hung, or too old to know it)
};

// A process held open: whatever happens to its identifier meanwhile, the
// calls reach this same process.
class Process {
public:
    virtual ~Process() = default;
    // The full path of its program file; empty when it cannot be read.
    virtual std::string imagePath() = 0;
    // Its log-on session; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> sessionId() = 0;
    // Asks the program (a launcher, through its hidden main window) to end
    // as at the end of a Windows session, and waits at most timeoutMs for it.
    virtual EndAnswer askToEnd(int timeoutMs) = 0;
    // Ends it outright with the exit code and waits for its end; false when
    // it cannot be ended. Its notification-area icon is taken away once it
    // has ended, so that no dead icon stays behind.
    virtual bool terminate(std::uint32_t exitCode) = 0;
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
    // The process of that identifier, held open; nullptr when it has ended
    // or cannot be opened.
    virtual std::unique_ptr<Process> open(std::uint32_t id) = 0;
};

}  // namespace platform
