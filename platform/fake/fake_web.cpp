// The fake web.
#include "platform/fake/fake_web.h"

#include <algorithm>

#include "platform/fake/fake_internal.h"
#include "platform/fake/fake_platform.h"

namespace fake {

// An operation under way: a backend timer that reports once. Destroying it
// abandons the report, as the Win32 backend drops a result nobody waits for.
class FakeWeb::Operation final : public platform::WebOperation {
public:
    Operation(FakeWeb& web, int afterMs, std::function<void()> report)
        : web_(web), timer_(web.owner_, "web", std::max(afterMs, 1), afterMs >= 0), report_(std::move(report)) {
        web_.live_.push_back(this);
        timer_.onTick = [this] {
            timer_.setEnabled(false);
            done_ = true;
            auto report = std::move(report_);
            report();  // may destroy this operation
        };
    }
    ~Operation() override { std::erase(web_.live_, this); }
    bool done() const { return done_; }

private:
    FakeWeb& web_;
    FakeTimer timer_;
    std::function<void()> report_;
    bool done_ = false;
};

FakeWeb::~FakeWeb() = default;

std::unique_ptr<platform::WebOperation> FakeWeb::later(int afterMs, std::function<void()> report) {
    return std::make_unique<Operation>(*this, afterMs, std::move(report));
}

int FakeWeb::pending() const {
    return static_cast<int>(std::count_if(live_.begin(), live_.end(), [](Operation* o) { return !o->done(); }));
}

void FakeWeb::serve(const std::string& address, std::optional<std::string> content, int afterMs) {
    answers_[address] = {std::move(content), afterMs, false};
}

void FakeWeb::redirect(const std::string& address, const std::string& location) {
    answers_[address] = {std::nullopt, 0, false, location};
}

void FakeWeb::serveBroken(const std::string& address, int afterMs) { answers_[address] = {"MZ", afterMs, true}; }

void FakeWeb::sign(const std::string& bytes, const std::string& publisher) {
    sign(bytes, platform::Signer{{publisher}, kMakerKeySha256});
}

void FakeWeb::sign(const std::string& bytes, platform::Signer signer, bool chainTrusted) {
    signatures_[bytes] = {std::move(signer), chainTrusted};
}

void FakeWeb::setVersion(const std::string& bytes, std::array<std::uint16_t, 4> version) { versions_[bytes] = version; }

namespace {

class HeldFile final : public platform::HeldFile {
public:
    HeldFile(FakeFiles& files, std::string path, bool linked) : files_(files), path_(std::move(path)), linked_(linked) {
        files_.hold(path_);
    }
    ~HeldFile() override { files_.release(path_); }
    // The fake's folders cannot be moved: the file is where it was opened.
    std::string startPath() override { return linked_ ? std::string() : path_; }

private:
    FakeFiles& files_;
    std::string path_;
    bool linked_;
};

}  // namespace

// As the Win32 backend: an address that is not secure is refused without a
// connection, a redirect is followed only to a secure address and only so
// many times, and an address nobody serves fails after a moment.
FakeWeb::Answer FakeWeb::answerFor(const std::string& address) const {
    Answer none{std::nullopt, 50, false};
    std::string current = address;
    for (int hop = 0;; ++hop) {
        auto it = answers_.find(current);
        if (it == answers_.end() || !platform::secureAddress(current)) return none;
        if (!it->second.location) return it->second;
        const std::optional<std::string> next = platform::redirectTarget(current, *it->second.location);
        if (!next || hop == platform::kMaxRedirects) return none;
        current = *next;
    }
}

std::unique_ptr<platform::WebOperation> FakeWeb::fetchPage(const std::string& address,
                                                           std::function<void(std::optional<std::string>)> onDone) {
    calls_.push_back({owner_.now(), "page", address, {}});
    const Answer a = answerFor(address);
    std::optional<std::string> page = a.broken ? std::nullopt : a.content;
    return later(a.afterMs, [onDone = std::move(onDone), page] { onDone(page); });
}

std::unique_ptr<platform::WebOperation> FakeWeb::download(const std::string& address, const std::string& path,
                                                          const platform::DownloadLimits& limits,
                                                          std::function<void(bool)> onDone) {
    calls_.push_back({owner_.now(), "download", address, path, limits});
    Answer a = answerFor(address);
    // A transfer still running at the deadline is given up then, as one
    // larger than allowed is; neither leaves anything.
    if (a.afterMs < 0 || a.afterMs > limits.deadlineMs) {
        a.afterMs = limits.deadlineMs;
        a.broken = true;
    }
    if (a.content && a.content->size() > limits.maxBytes) a.broken = true;
    return later(a.afterMs, [this, a, path, onDone = std::move(onDone)] {
        // Only a complete transfer is renamed into place; a broken one leaves nothing.
        const bool complete = a.content && !a.broken && owner_.files().writeReplace(path, *a.content);
        onDone(complete);
    });
}

std::unique_ptr<platform::WebOperation> FakeWeb::verifySignature(const std::string& path,
                                                                 std::function<void(platform::Verification)> onDone) {
    calls_.push_back({owner_.now(), "verify", path, {}});
    // As the backend's thread: the file is opened and held when the check
    // starts, and what is judged is what it held then.
    auto found = std::make_shared<platform::Verification>();
    if (const std::optional<std::string> bytes = owner_.files().get(path)) {
        found->file = std::make_unique<HeldFile>(owner_.files(), path, linked_.contains(path));
        if (auto it = signatures_.find(*bytes); it != signatures_.end()) {
            found->signer = it->second.signer;
            found->chainTrusted = it->second.chainTrusted;
        }
        if (auto it = versions_.find(*bytes); it != versions_.end()) found->version = it->second;
    }
    return later(verifyMs_, [found, onDone = std::move(onDone)] { onDone(std::move(*found)); });
}

}  // namespace fake
