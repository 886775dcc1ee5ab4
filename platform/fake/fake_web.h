#pragma once
// The fake web: pages and files served from memory after a scripted delay of
// virtual time, and code signatures that tests assign to file contents. Each
// report comes as a dispatched event, as the Win32 backend posts it to the
// user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web.h"

namespace fake {

class FakePlatform;

struct WebCall {
    double at = 0;                  // virtual seconds
    std::string kind;               // "page", "download", "verify"
    std::string address;            // the address, or the verified file's path
    std::string path;               // downloads: the target; checks: the publisher asked for
    platform::DownloadLimits limits{};  // downloads: what the caller allowed
};

class FakeWeb final : public platform::Web {
public:
    explicit FakeWeb(FakePlatform& owner) : owner_(owner) {}
    ~FakeWeb() override;

    std::unique_ptr<platform::WebOperation> fetchPage(
        const std::string& address, std::function<void(std::optional<std::string>)> onDone) override;
    std::unique_ptr<platform::WebOperation> download(const std::string& address, const std::string& path,
                                                     const platform::DownloadLimits& limits,
                                                     std::function<void(bool)> onDone) override;
    std::unique_ptr<platform::WebOperation> verifySignature(const std::string& path, const std::string& publisher,
                                                            std::function<void(bool)> onDone) override;

    // --- test set-up ---
    // What the server gives for an address (addresses compare exactly).
    // nullopt content: no answer that counts (no connection, an error status).
    // afterMs < 0: the server takes the connection and never answers. A
    // download fails at its deadline when its answer would come later.
    void serve(const std::string& address, std::optional<std::string> content, int afterMs = 200);
    // The address answers with a redirect whose Location header is location.
    void redirect(const std::string& address, const std::string& location);
    // A transfer that breaks off: part of the bytes came, then the connection dropped.
    void serveBroken(const std::string& address, int afterMs = 200);
    // File contents signed by a publisher, with a chain trusted for code signing.
    void sign(const std::string& bytes, const std::string& publisher);
    void setVerifyMs(int ms) { verifyMs_ = ms; }    // how long a check takes (default 500)

    // --- inspection ---
    const std::vector<WebCall>& calls() const { return calls_; }
    int pending() const;            // operations still under way and not abandoned

private:
    struct Answer {
        std::optional<std::string> content;
        int afterMs = 200;
        bool broken = false;
        std::optional<std::string> location;    // a redirect
    };
    // The answer at the end of the redirects, as the backend follows them.
    Answer answerFor(const std::string& address) const;
    class Operation;
    friend class Operation;
    std::unique_ptr<platform::WebOperation> later(int afterMs, std::function<void()> report);

    FakePlatform& owner_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, std::string> signatures_;     // content -> publisher
    std::vector<WebCall> calls_;
    std::vector<Operation*> live_;
    int verifyMs_ = 500;
};

}  // namespace fake
