// The fake process list and the fake settings files.
#include "platform/fake/fake_processes.h"

#include <algorithm>

#include "platform/fake/fake_internal.h"

namespace fake {

namespace {

// Blanks around a value go, as GetPrivateProfileString drops them.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::vector<platform::ProcessEntry>> FakeProcesses::snapshot() {
    if (failSnapshot_) return std::nullopt;
    return list_;
}

bool FakeProcesses::enableDebugPrivilege() {
    ++privilegeRequests_;
    return holdsPrivilege_;
}

bool FakeProcesses::terminate(std::uint32_t id, std::uint32_t exitCode) {
    auto it = std::find_if(list_.begin(), list_.end(), [&](const auto& p) { return p.id == id; });
    if (it == list_.end() || std::count(denied_.begin(), denied_.end(), id)) return false;
    list_.erase(it);
    terminations_.push_back({id, exitCode});
    return true;
}

void FakeProcesses::start(std::uint32_t id, const std::string& exeFile, std::uint32_t sessionId) {
    list_.push_back({id, exeFile, sessionId});
}

bool FakeProcesses::running(std::uint32_t id) const {
    return std::any_of(list_.begin(), list_.end(), [&](const auto& p) { return p.id == id; });
}

std::optional<std::string> FakeProfile::readString(const std::string& file, const std::string& section,
                                                   const std::string& key) {
    auto it = values_.find({asciiLower(file), asciiLower(section), asciiLower(key)});
    if (it == values_.end()) return std::nullopt;
    return trimmed(it->second);
}

void FakeProfile::set(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
    values_[{asciiLower(file), asciiLower(section), asciiLower(key)}] = value;
}

}  // namespace fake
