#pragma once
// The probes in virtual time. The test sets what is true from a moment on;
// a check asked for sees the truth of the moment it is asked and answers
// after its latency, as a check on another thread would: never within the
// call that asked. A path that hangs (a share that does not answer) never
// answers, and no other check of it starts while it hangs.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/readiness.h"

namespace fake {

class FakeReadiness final : public platform::Readiness {
public:
    // The user's last input was at the moment it is made.
    explicit FakeReadiness(const platform::Clock& clock) : clock_(clock), lastInput_(clock.now()) {}

    void askPath(const std::string& path) override;
    std::optional<bool> pathAnswer(const std::string& path) override;
    void askTcp(const std::string& host, std::uint16_t port, int timeoutMs) override;
    std::optional<bool> tcpAnswer(const std::string& host, std::uint16_t port) override;
    std::optional<bool> internet() override { return internet_; }
    std::optional<std::int64_t> idleMs() override;
    platform::UserState userState() override { return userState_; }
    void watch(std::uint32_t processId) override { watched_.insert(processId); }
    platform::ProcessState processState(std::uint32_t processId) override;
    void forget() override;

    // From now on.
    void setPath(const std::string& path, bool exists) { paths_[path] = exists; }
    void setPathHangs(const std::string& path, bool hangs = true);
    void setListening(const std::string& host, std::uint16_t port, bool listening);
    // A host that drops the attempts: each gives up at its time limit.
    void setSilent(const std::string& host, std::uint16_t port, bool silent = true);
    void setInternet(std::optional<bool> reachable) { internet_ = reachable; }
    void input() { lastInput_ = clock_.now(); }
    void setUserState(platform::UserState state) { userState_ = state; }
    // A program the shell started: what it does from now on.
    void setProcess(std::uint32_t processId, platform::ProcessState state) { processes_[processId] = state; }
    void setLatency(double seconds) { latency_ = seconds; }

    int pathChecks(const std::string& path) const { return count(pathChecks_, path); }
    int tcpAttempts(const std::string& host, std::uint16_t port) const;
    int probes() const { return probes_; }  // checks and attempts started
    int forgets() const { return forgets_; }

private:
    struct Pending {
        bool answer = false;
        double readyAt = 0;
    };
    template <typename K>
    static int count(const std::map<K, int>& m, const K& k) {
        const auto it = m.find(k);
        return it == m.end() ? 0 : it->second;
    }
    template <typename K>
    void settle(std::map<K, Pending>& pending, std::map<K, bool>& answers);

    const platform::Clock& clock_;
    double latency_ = 0.05;
    std::map<std::string, bool> paths_;
    std::set<std::string> hanging_;
    std::map<std::string, Pending> pathPending_;
    std::map<std::string, bool> pathAnswers_;
    std::map<std::string, int> pathChecks_;
    using Endpoint = std::pair<std::string, std::uint16_t>;
    std::map<Endpoint, bool> listening_;
    std::set<Endpoint> silent_;
    std::map<Endpoint, Pending> tcpPending_;
    std::map<Endpoint, bool> tcpAnswers_;
    std::map<Endpoint, int> tcpAttempts_;
    std::optional<bool> internet_;
    double lastInput_ = 0;
    platform::UserState userState_ = platform::UserState::Free;
    std::map<std::uint32_t, platform::ProcessState> processes_;
    std::set<std::uint32_t> watched_;
    int probes_ = 0;
    int forgets_ = 0;
};

}  // namespace fake
