#pragma once
// The fake platform's own parts that its source files share: the timer and
// the scheduler that orders due ticks in virtual time.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/fake/fake_platform.h"

namespace fake {

// Names the fake compares without regard to case, as Windows does (ASCII only).
inline std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

inline std::string asciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// One code point as UTF-8.
inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class FakeTimer;

// Due ticks keyed by (due time, kind, enable order): the map's order is the
// firing order. At equal due times posted input goes first, as Windows hands
// out input before WM_TIMER, then timers in the order they were enabled.
struct FakePlatform::Scheduler {
    using Key = std::tuple<std::int64_t, int, std::uint64_t>;
    std::map<Key, FakeTimer*> queue;
    std::uint64_t nextSeq = 1;
    std::uint64_t nextId = 1;
    int depth = 0;  // handlers running (nested loops included)
};

// A window's timer, or one the backend keeps for itself (the tray's retries).
class FakeTimer final : public platform::Timer {
public:
    // input: a posted event, which goes before timers due at the same moment.
    FakeTimer(FakePlatform& owner, std::string_view name, int interval, bool enabled, bool input = false);
    ~FakeTimer() override;

    int interval() const override { return interval_; }
    void setInterval(int ms) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // The window was destroyed: the timer never fires again.
    void kill();
    // Schedules the next tick at an exact time (the backend's own use).
    void scheduleAt(std::int64_t dueMs);

    std::uint64_t id() const { return id_; }

private:
    friend class FakePlatform;
    void schedule(std::int64_t dueMs, bool newSeq);
    void unschedule();

    FakePlatform& owner_;
    int interval_;
    bool enabled_ = false;
    bool dead_ = false;
    bool scheduled_ = false;
    FakePlatform::Scheduler::Key key_{};
    std::uint64_t seq_ = 0;
    std::uint64_t id_;
    int kind_;
};

// Counts a running handler, so that disposed windows are freed only once
// the outermost one has returned.
class DispatchDepth {
public:
    explicit DispatchDepth(int& depth) : depth_(depth) { ++depth_; }
    ~DispatchDepth() { --depth_; }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

private:
    int& depth_;
};

}  // namespace fake
