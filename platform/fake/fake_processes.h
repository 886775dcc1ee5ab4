#pragma once
// The fake process list and the fake settings files.

#include <cstdint>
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

class FakeProcesses final : public platform::Processes {
public:
    std::optional<std::vector<platform::ProcessEntry>> snapshot() override;
    std::uint32_t currentSessionId() override { return session_; }
    bool enableDebugPrivilege() override;
    bool terminate(std::uint32_t id, std::uint32_t exitCode) override;

    // --- test set-up ---
    // A running process, listed after those already there (session 1 is this program's).
    void start(std::uint32_t id, const std::string& exeFile, std::uint32_t sessionId = 1);
    void setCurrentSession(std::uint32_t session) { session_ = session; }
    void failSnapshot(bool fail = true) { failSnapshot_ = fail; }
    void denyTerminate(std::uint32_t id) { denied_.push_back(id); }  // access denied
    void holdPrivilege(bool holds) { holdsPrivilege_ = holds; }

    // --- inspection ---
    bool running(std::uint32_t id) const;
    const std::vector<Termination>& terminations() const { return terminations_; }
    int privilegeRequests() const { return privilegeRequests_; }

private:
    std::vector<platform::ProcessEntry> list_;
    std::vector<std::uint32_t> denied_;
    std::vector<Termination> terminations_;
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
