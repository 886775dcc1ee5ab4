#pragma once
// The machine as a whole: how busy its processors and its system disk have
// been, and when the user's session began. Counters only grow; only the
// differences between two readings mean anything.

#include <cstdint>
#include <optional>

namespace platform {

// Time counts in 100-nanosecond units since an arbitrary origin.
struct BusyTimes {
    std::uint64_t idle = 0;   // time spent doing nothing
    std::uint64_t total = 0;  // time counted altogether (idle included)
};

class Machine {
public:
    virtual ~Machine() = default;
    // Every processor's times added up; nullopt when the system cannot say.
    virtual std::optional<BusyTimes> processorTimes() = 0;
    // The system disk's idle time against the time elapsed; nullopt when it
    // cannot be read cheaply (no counters, or they need more rights).
    virtual std::optional<BusyTimes> diskTimes() = 0;
    // Milliseconds since the user of this session logged on; nullopt when
    // the system does not say.
    virtual std::optional<std::int64_t> sinceLogon() = 0;
};

}  // namespace platform
