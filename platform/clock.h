#pragma once
// The clock: a monotonic count of seconds that never jumps (not at midnight,
// not when the user sets the date), and the local calendar date and time.

#include <cstdint>
#include <string>

namespace platform {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// The date and time as "%04d-%02d-%02d %02d:%02d:%02d" writes them, with the
// given separators between the date's fields, between date and time, and
// between the time's fields. The programs carry no printf of their own.
std::string dateTimeText(const LocalDateTime& at, char dateSep = '-', char middle = ' ', char timeSep = ':');

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds with fractions since an arbitrary origin (on Windows, the
    // system's start); only differences mean anything.
    virtual double now() const = 0;
    // Blocks the thread for ms milliseconds. Dispatches nothing.
    virtual void sleep(int ms) = 0;
    virtual LocalDateTime localNow() const = 0;
};

}  // namespace platform
