// Virtual time, the timers and the event loops of the fake platform.
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <set>

#include "platform/fake/fake_internal.h"

namespace fake {

// --- FakeTimer ---

FakeTimer::FakeTimer(FakePlatform& owner, std::string_view name, int interval, bool enabled, bool input)
    : platform::Timer(name), owner_(owner), interval_(interval), id_(owner.scheduler_->nextId++), kind_(input ? 0 : 1) {
    // enabled_ starts false, so passing true gets past setEnabled's no-change test and queues the
    // first tick one interval ahead.
    setEnabled(enabled);
}

FakeTimer::~FakeTimer() { unschedule(); }

void FakeTimer::schedule(std::int64_t dueMs, bool newSeq) {
    // The old entry has to go before key_ is overwritten, since unschedule() finds it by that key.
    unschedule();
    if (dead_) return;
    auto& s = *owner_.scheduler_;
    // A kept seq_ holds the timer's place among equal due times when fire() re-arms it; 0 means
    // none was given yet, as nextSeq starts at 1.
    if (newSeq || seq_ == 0) seq_ = s.nextSeq++;
    key_ = {dueMs, kind_, seq_};
    s.queue.emplace(key_, this);
    scheduled_ = true;
}

void FakeTimer::unschedule() {
    if (!scheduled_) return;
    owner_.scheduler_->queue.erase(key_);
    scheduled_ = false;
}

void FakeTimer::setEnabled(bool enabled) {
    // Enabling a timer that is already enabled does not restart its interval.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_ && interval_ > 0)
        schedule(owner_.nowMs_ + interval_, true);
    else
        unschedule();
}

// Restarts the wait from now, even when the value is the same; 0 leaves the timer enabled but out
// of the queue until a positive interval is set.
void FakeTimer::setInterval(int ms) {
    interval_ = ms;
    if (!enabled_) return;
    if (ms > 0)
        schedule(owner_.nowMs_ + ms, true);
    else
        unschedule();
}

void FakeTimer::kill() {
    unschedule();
    // From here on schedule() returns before queuing, whatever is set on the timer.
    dead_ = true;
}

void FakeTimer::scheduleAt(std::int64_t dueMs) { schedule(dueMs, true); }

// --- FakeClock ---

double FakeClock::now() const { return origin() + static_cast<double>(owner_.nowMs_) / 1000.0; }

// A start at 09:00:00 gives 32400, so now() reads 32401.5 after 1500 ms.
double FakeClock::origin() const { return localStart_.hour * 3600.0 + localStart_.minute * 60.0 + localStart_.second; }

void FakeClock::sleep(int ms) {
    // Ticks that fall due during the sleep stay queued and fire late, at the next dispatch.
    if (ms > 0) owner_.nowMs_ += ms;
}

void FakeClock::setLocalStart(platform::LocalDateTime start) { localStart_ = start; }

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts a leap day at the end of one. 1970-01-01 becomes
    // year 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Division truncates towards zero, so a negative count is shifted first to round down to its
    // era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

platform::LocalDateTime FakeClock::localNow() const {
    const auto& s = localStart_;
    std::int64_t total = daysFromCivil(s.year, s.month, s.day) * 86400 + std::int64_t{s.hour} * 3600 +
                         std::int64_t{s.minute} * 60 + s.second + owner_.nowMs_ / 1000;
    std::int64_t days = total / 86400, secs = total % 86400;
    // Before 1970 the remainder can be negative: a total of -1 gives day 0 and -1 second, turned
    // here into day -1 and second 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    platform::LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

// --- FakeMachine ---

// A millisecond is 10000 of the counters' units.
platform::BusyTimes FakeMachine::integrate(const std::vector<Load>& loads) const {
    platform::BusyTimes t;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        // The last load runs up to the present and the others end where the next begins, so the
        // list must stay in time order.
        const std::int64_t end = i + 1 < loads.size() ? loads[i + 1].fromMs : owner_.nowMs_;
        const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, end - loads[i].fromMs));
        t.total += ms * 10000;
        // 1000 ms at 25 % adds 10000000 to total and 7500000 to idle.
        t.idle += ms * 100 * static_cast<std::uint64_t>(100 - loads[i].percent);
    }
    return t;
}

std::optional<platform::BusyTimes> FakeMachine::processorTimes() {
    // Counted ahead of the failure test, so failed reads count too.
    ++processorReads_;
    if (processorFails_) return std::nullopt;
    return integrate(processor_);
}

std::optional<platform::BusyTimes> FakeMachine::diskTimes() {
    if (disk_.empty()) return std::nullopt;
    return integrate(disk_);
}

std::optional<std::int64_t> FakeMachine::sinceLogon() {
    if (!logonBefore_) return std::nullopt;
    return *logonBefore_ + owner_.nowMs_;
}

// The clamp keeps 100 - percent from going negative before integrate() casts it to unsigned.
void FakeMachine::setProcessorLoad(int percent) { processor_.push_back({owner_.nowMs_, std::clamp(percent, 0, 100)}); }
void FakeMachine::setDiskLoad(int percent) { disk_.push_back({owner_.nowMs_, std::clamp(percent, 0, 100)}); }

// --- FakePlatform ---

FakePlatform::FakePlatform()
    : scheduler_(std::make_unique<Scheduler>()),
      ui_(*this),
      clock_(*this),
      shell_(*this),
      platform_{ui_, clock_, shell_, registry_, files_, web_, processes_, trace_, machine_, events_, &readiness_} {}

FakePlatform::~FakePlatform() = default;

void FakePlatform::fire(FakeTimer& timer) {
    timer.unschedule();
    // Counted from the present rather than from the missed due time, so a late tick shifts the
    // later ones instead of letting them pile up.
    if (timer.enabled_ && timer.interval_ > 0) timer.schedule(nowMs_ + timer.interval_, false);
    // A copy: the handler may destroy the timer, and the function with it.
    platform::Handler<void()> tick = timer.onTick;
    if (!tick) return;
    DispatchDepth d(scheduler_->depth);
    tick();
}

// What is pending when the call begins, once each: a handler that takes
// longer than its timer's interval makes the timer due again, and that tick
// waits for the next call, or processEvents() would never return.
void FakePlatform::dispatchDue() {
    const std::int64_t pendingUntil = nowMs_;
    // Ids rather than pointers: a handler may destroy a timer, and a new one may take its address.
    std::set<std::uint64_t> fired;
    while (!ui_.ended_) {
        FakeTimer* next = nullptr;
        // The search starts again from the front after each tick, since the handler may have
        // changed the queue.
        for (auto& [key, timer] : scheduler_->queue) {
            if (std::get<0>(key) > pendingUntil) break;
            if (!fired.count(timer->id())) {
                next = timer;
                break;
            }
        }
        if (!next) break;
        fired.insert(next->id());
        fire(*next);
    }
    if (scheduler_->depth == 0) freeDisposed();
}

void FakePlatform::runUntil(std::int64_t targetMs) {
    while (!ui_.ended_ && nowMs_ <= targetMs) {
        auto it = scheduler_->queue.begin();
        if (it == scheduler_->queue.end() || std::get<0>(it->first) > targetMs) {
            nowMs_ = targetMs;
            return;
        }
        // A handler that slept may have left the clock past this due time, and it must not go
        // back.
        nowMs_ = std::max(nowMs_, std::get<0>(it->first));
        fire(*it->second);
    }
}

void FakePlatform::freeDisposed() {
    // Posted events that have fired are gone too.
    std::erase_if(posted_, [](const std::unique_ptr<FakeTimer>& t) { return !t->enabled(); });
    // Destroying a window may dispose others (their owners' destructors):
    // take them out first.
    while (!ui_.disposed_.empty()) {
        auto batch = std::move(ui_.disposed_);
        ui_.disposed_.clear();
        batch.clear();
    }
}

bool FakePlatform::guarded(const std::function<void()>& fn) {
    if (ui_.ended_) return false;
    try {
        // The guard sits inside the try so that the depth is back down before the test below, also
        // when ProgramEnded unwinds.
        DispatchDepth d(scheduler_->depth);
        fn();
    } catch (const ProgramEnded&) {
    }
    if (scheduler_->depth == 0) freeDisposed();
    return !ui_.ended_;
}

bool FakePlatform::advance(std::int64_t ms) {
    if (ms < 0) ms = 0;
    if (ui_.ended_) {
        nowMs_ += ms;
        return false;
    }
    const std::int64_t target = nowMs_ + ms;
    try {
        runUntil(target);
    } catch (const ProgramEnded&) {
    }
    if (scheduler_->depth == 0) freeDisposed();
    return !ui_.ended_;
}

bool FakePlatform::run(const std::function<void()>& fn) { return guarded(fn); }

bool FakePlatform::userEvent(const std::function<void()>& fn) {
    if (scheduler_->depth == 0) return guarded(fn);
    if (ui_.ended_) return false;
    DispatchDepth d(scheduler_->depth);
    fn();
    return !ui_.ended_;
}

void FakePlatform::post(std::int64_t afterMs, std::function<void()> fn) {
    auto event = std::make_unique<FakeTimer>(*this, "posted", 1, false, true);
    FakeTimer* t = event.get();
    t->onTick = [t, fn = std::move(fn)] {
        // Disabled before fn runs: a loop nested in fn cannot fire the event again, and
        // freeDisposed() erases it by that state.
        t->setEnabled(false);
        fn();
    };
    // Set directly, since setEnabled(true) would queue the event 1 ms ahead rather than at the
    // requested time.
    t->enabled_ = true;
    t->scheduleAt(nowMs_ + std::max<std::int64_t>(afterMs, 0));
    posted_.push_back(std::move(event));
}

}  // namespace fake
