#pragma once
// What the system says of the moment: whether a path is there, the network,
// the user, a program that was opened. Every call returns at once: the slow
// checks (a share that does not answer, a host that does not reply) run off
// this thread, and the calls only read the last answer they gave.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// A program opened by the launcher, as far as the system can tell.
enum class ProcessState {
    Unknown,      // no such process could be opened
    Starting,     // running, no window yet
    ShowsWindow,  // waits for input, or shows a visible top-level window
    Ended,
};

// What the user is doing, as the shell says.
enum class UserState {
    Unknown,  // the shell cannot say
    Free,
    Busy,  // full screen, presenting, or quiet time
};

class Readiness {
public:
    virtual ~Readiness() = default;

    // Starts a check of the path (a file, a folder, a drive "E:\" or a
    // share) unless one for it is still running; its answer comes later.
    virtual void askPath(const std::string& path) = 0;
    // The last finished check of the path; nullopt before the first.
    virtual std::optional<bool> pathAnswer(const std::string& path) = 0;

    // Starts a TCP connection to host:port that gives up after timeoutMs,
    // unless one to it is still running.
    virtual void askTcp(const std::string& host, std::uint16_t port, int timeoutMs) = 0;
    // Whether the last finished attempt was accepted; nullopt before the first.
    virtual std::optional<bool> tcpAnswer(const std::string& host, std::uint16_t port) = 0;

    // Whether Windows says the Internet is reachable; nullopt when it cannot say.
    virtual std::optional<bool> internet() = 0;
    // Milliseconds since the session's last keyboard or mouse input.
    virtual std::optional<std::int64_t> idleMs() = 0;
    virtual UserState userState() = 0;
    // Holds the process of that identifier for the rest of the run, so that
    // the identifier cannot pass to another program: right after the
    // opening, for a program that an entry may wait for.
    virtual void watch(std::uint32_t processId) = 0;
    // A process watched; Unknown for one that was not, or had already ended
    // when it was to be watched.
    virtual ProcessState processState(std::uint32_t processId) = 0;

    // Nothing waits any more: the answers and the system's notifications
    // are let go (the processes watched stay: an entry due later may wait
    // for one).
    virtual void forget() = 0;
};

}  // namespace platform
