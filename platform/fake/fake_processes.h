#pragma once
// The fake process list and the fake settings files.

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/processes.h"
#include "platform/profile.h"

namespace fake {

struct Termination {
    std::uint32_t id = 0;
    std::uint32_t exitCode = 0;
};

struct EndRequest {
    std::uint32_t id = 0;
    int timeoutMs = 0;
};

class FakeProcesses final : public platform::Processes {
public:
    std::optional<std::vector<platform::ProcessEntry>> snapshot() override;
    std::uint32_t currentSessionId() override { return session_; }
    bool enableDebugPrivilege() override;
    std::unique_ptr<platform::Process> open(std::uint32_t id) override;

    // --- test set-up ---
    // A running process, listed after those already there (session 1 is
    // this program's), its program file in folder.
    void start(std::uint32_t id, const std::string& exeFile, std::uint32_t sessionId = 1,
               const std::string& folder = "C:\\Startivella");
    void setCurrentSession(std::uint32_t session) { session_ = session; }
    void failSnapshot(bool fail = true) { failSnapshot_ = fail; }
    void denyTerminate(std::uint32_t id) { denied_.push_back(id); }  // access denied
    void denyOpen(std::uint32_t id) { unopenable_.push_back(id); }
    void holdPrivilege(bool holds) { holdsPrivilege_ = holds; }
    // How the process takes a request to end; a process that knows none
    // does not answer. An Ended answer ends it.
    void answerEnd(std::uint32_t id, platform::EndAnswer answer) { answers_[id] = answer; }
    // Or decided by the test when asked (another fake program, say).
    std::function<platform::EndAnswer(std::uint32_t id)> onAskToEnd;

    // --- inspection ---
    bool running(std::uint32_t id) const;
    const std::vector<Termination>& terminations() const { return terminations_; }
    // Each request to end: the process asked and the time it was given.
    const std::vector<EndRequest>& endRequests() const { return endRequests_; }
    int privilegeRequests() const { return privilegeRequests_; }

private:
    friend class FakeProcess;
    void erase(std::uint32_t id);
    struct Running {
        platform::ProcessEntry entry;
        std::string imagePath;
    };
    std::vector<Running> list_;
    std::vector<std::uint32_t> denied_, unopenable_;
    std::map<std::uint32_t, platform::EndAnswer> answers_;
    std::vector<Termination> terminations_;
    std::vector<EndRequest> endRequests_;
    std::uint32_t session_ = 1;
    bool failSnapshot_ = false;
    bool holdsPrivilege_ = true;
    int privilegeRequests_ = 0;
};

class FakeProfile final : public platform::Profile {
public:
    std::optional<std::string> readString(const std::string& file, const std::string& section,
                                          const std::string& key) override;
    // Test set-up: one key of one file; names compare without regard to case,
    // as the system's profile functions compare them.
    void set(const std::string& file, const std::string& section, const std::string& key, const std::string& value);

private:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

}  // namespace fake
