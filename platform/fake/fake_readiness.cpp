/*
 * Answers path and TCP checks on the clock passed in, with no threads or real I/O. An ask fixes
 * the answer at once and stores it as pending with the time it falls due; settle later moves it to
 * the answers, where pathAnswer and tcpAnswer read it. Nothing runs in between, so each ask and
 * each read settles first. An earlier answer stays readable while a repeat check is pending.
 */
#include "platform/fake/fake_readiness.h"

#include <limits>

namespace fake {

template <typename K>
void FakeReadiness::settle(std::map<K, Pending>& pending, std::map<K, bool>& answers) {
    const double now = clock_.now();
    for (auto it = pending.begin(); it != pending.end();) {
        // Inclusive: a check due at 10.05 is settled when the clock reads exactly 10.05.
        if (it->second.readyAt <= now) {
            answers[it->first] = it->second.answer;
            // erase returns the next entry; stepping the erased iterator would be undefined.
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
}

void FakeReadiness::askPath(const std::string& path) {
    // Must come before the pending test, or a check already due but not yet read would block a new
    // one.
    settle(pathPending_, pathAnswers_);
    if (pathPending_.count(path)) return;
    ++pathChecks_[path];
    ++probes_;
    const bool hangs = hanging_.count(path) != 0;
    const auto it = paths_.find(path);
    // A path never set counts as absent. Infinity is never reached by the clock, so a hung check
    // stays pending and turns away further asks.
    pathPending_[path] = {it != paths_.end() && it->second,
                          hangs ? std::numeric_limits<double>::infinity() : clock_.now() + latency_};
}

std::optional<bool> FakeReadiness::pathAnswer(const std::string& path) {
    settle(pathPending_, pathAnswers_);
    const auto it = pathAnswers_.find(path);
    if (it == pathAnswers_.end()) return std::nullopt;
    return it->second;
}

void FakeReadiness::setPathHangs(const std::string& path, bool hangs) {
    if (hangs) {
        hanging_.insert(path);
        return;
    }
    hanging_.erase(path);
    // The share answers at last: the check that hung gives its answer.
    const auto it = pathPending_.find(path);
    // Only the time changes; the answer is still the one fixed when the check was asked.
    if (it != pathPending_.end()) it->second.readyAt = clock_.now() + latency_;
}

void FakeReadiness::setListening(const std::string& host, std::uint16_t port, bool listening) {
    listening_[{host, port}] = listening;
}

void FakeReadiness::setSilent(const std::string& host, std::uint16_t port, bool silent) {
    if (silent)
        silent_.insert({host, port});
    else
        silent_.erase({host, port});
}

void FakeReadiness::askTcp(const std::string& host, std::uint16_t port, int timeoutMs) {
    settle(tcpPending_, tcpAnswers_);
    const Endpoint e{host, port};
    if (tcpPending_.count(e)) return;
    ++tcpAttempts_[e];
    ++probes_;
    if (silent_.count(e)) {
        // Silence wins over listening. With the clock at 10 and a timeoutMs of 1500, the answer
        // false falls due at 11.5; latency_ plays no part.
        tcpPending_[e] = {false, clock_.now() + timeoutMs / 1000.0};
        return;
    }
    const auto it = listening_.find(e);
    tcpPending_[e] = {it != listening_.end() && it->second, clock_.now() + latency_};
}

std::optional<bool> FakeReadiness::tcpAnswer(const std::string& host, std::uint16_t port) {
    settle(tcpPending_, tcpAnswers_);
    const auto it = tcpAnswers_.find({host, port});
    if (it == tcpAnswers_.end()) return std::nullopt;
    return it->second;
}

int FakeReadiness::tcpAttempts(const std::string& host, std::uint16_t port) const {
    return count(tcpAttempts_, Endpoint{host, port});
}

std::optional<std::int64_t> FakeReadiness::idleMs() {
    // Seconds to whole milliseconds, the fraction dropped: input at 10, now 12.5, gives 2500.
    return static_cast<std::int64_t>((clock_.now() - lastInput_) * 1000.0);
}

platform::ProcessState FakeReadiness::processState(std::uint32_t processId) {
    // As on the system: only a process held since its opening can be told apart.
    const auto it = processes_.find(processId);
    if (!watched_.count(processId) || it == processes_.end()) return platform::ProcessState::Unknown;
    return it->second;
}

// Like the system's side, the answers go; checks already running still end.
void FakeReadiness::forget() {
    // Pending checks, watched processes and the counters are kept.
    ++forgets_;
    pathAnswers_.clear();
    tcpAnswers_.clear();
}

}  // namespace fake
