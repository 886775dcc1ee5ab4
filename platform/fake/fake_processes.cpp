// The fake process list and the fake settings files.
#include "platform/fake/fake_processes.h"

#include <algorithm>

#include "platform/fake/fake_internal.h"

namespace fake {

namespace {

// Blanks around a value go, as GetPrivateProfileString drops them.
std::string trimmed(const std::string& text) {
    // Only spaces and tabs count as blanks, and those inside the text stay. For "  on " first is 2
    // and the last non-blank is at 3, so two characters are taken. Text of nothing but blanks
    // gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::vector<platform::ProcessEntry>> FakeProcesses::snapshot() {
    // The forced failure is nullopt, which a caller can tell from a list that is merely empty.
    if (failSnapshot_) return std::nullopt;
    std::vector<platform::ProcessEntry> out;
    for (const Running& r : list_) out.push_back(r.entry);
    return out;
}

bool FakeProcesses::enableDebugPrivilege() {
    // Counted even when the privilege is refused, so a test can see that it was asked for.
    ++privilegeRequests_;
    return holdsPrivilege_;
}

// Held open, a process keeps its path and session after it has ended, as a
// Windows handle does; it is only asked or ended while it runs.
class FakeProcess final : public platform::Process {
public:
    // Id, session and path are copied, so they outlast the list entry. The owner is held by
    // reference and must outlive this object.
    FakeProcess(FakeProcesses& owner, const FakeProcesses::Running& r)
        : owner_(owner), id_(r.entry.id), session_(r.entry.sessionId), path_(r.imagePath) {}
    std::string imagePath() override { return path_; }
    std::optional<std::uint32_t> sessionId() override { return session_; }
    platform::EndAnswer askToEnd(int timeoutMs) override {
        // A process that is already gone answers Ended, and no request is recorded for it.
        if (!owner_.running(id_)) return platform::EndAnswer::Ended;
        // Recorded before the answer is worked out, so onAskToEnd already finds its own request in
        // endRequests().
        owner_.endRequests_.push_back({id_, timeoutMs});
        auto answer = platform::EndAnswer::NoAnswer;
        // The callback wins over an answer set with answerEnd(); with neither, NoAnswer stands.
        if (owner_.onAskToEnd) {
            answer = owner_.onAskToEnd(id_);
        } else if (auto it = owner_.answers_.find(id_); it != owner_.answers_.end()) {
            answer = it->second;
        }
        // Only Ended takes the process off the list. Erasing by id does nothing if the callback
        // has already removed it.
        if (answer == platform::EndAnswer::Ended) owner_.erase(id_);
        return answer;
    }
    bool terminate(std::uint32_t exitCode) override {
        // A refused or pointless termination leaves no entry in terminations().
        if (!owner_.running(id_) || std::count(owner_.denied_.begin(), owner_.denied_.end(), id_)) return false;
        owner_.erase(id_);
        owner_.terminations_.push_back({id_, exitCode});
        return true;
    }

private:
    FakeProcesses& owner_;
    std::uint32_t id_;
    std::uint32_t session_;
    std::string path_;
};

std::unique_ptr<platform::Process> FakeProcesses::open(std::uint32_t id) {
    // A refused open and an unknown id both give a null pointer.
    if (std::count(unopenable_.begin(), unopenable_.end(), id)) return nullptr;
    auto it = std::find_if(list_.begin(), list_.end(), [&](const Running& r) { return r.entry.id == id; });
    if (it == list_.end()) return nullptr;
    return std::make_unique<FakeProcess>(*this, *it);
}

void FakeProcesses::erase(std::uint32_t id) {
    // Removes each entry with this id, since start() does not look for duplicates.
    std::erase_if(list_, [&](const Running& r) { return r.entry.id == id; });
}

void FakeProcesses::start(std::uint32_t id, const std::string& exeFile, std::uint32_t sessionId,
                          const std::string& folder) {
    list_.push_back({{id, exeFile, sessionId}, folder + "\\" + exeFile});
}

bool FakeProcesses::running(std::uint32_t id) const {
    return std::any_of(list_.begin(), list_.end(), [&](const Running& r) { return r.entry.id == id; });
}

std::optional<std::string> FakeProfile::readString(const std::string& file, const std::string& section,
                                                   const std::string& key) {
    // The three names are lower-cased here just as in set(), so the two must change together. The
    // value is stored as given and trimmed only on reading.
    auto it = values_.find({asciiLower(file), asciiLower(section), asciiLower(key)});
    if (it == values_.end()) return std::nullopt;
    return trimmed(it->second);
}

void FakeProfile::set(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
    values_[{asciiLower(file), asciiLower(section), asciiLower(key)}] = value;
}

}  // namespace fake
