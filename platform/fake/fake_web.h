#pragma once
// The fake web: pages and files served from memory after a scripted delay of
// virtual time, and code signatures that tests assign to file contents. Each
// report comes as a dispatched event, as the Win32 backend posts it to the
// user-interface thread.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/web.h"

namespace fake {

class FakePlatform;

// The public key's hash of the signatures that sign(bytes, publisher) makes.
inline constexpr const char* kMakerKeySha256 = "6b1c0f6a4d3e2f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a";

struct WebCall {
    double at = 0;                      // virtual seconds
    std::string kind;                   // "page", "download", "verify"
    std::string address;                // the address, or the verified file's path
    std::string path;                   // downloads: the target
    platform::DownloadLimits limits{};  // downloads: what the caller allowed
};

class FakeWeb final : public platform::Web {
public:
    explicit FakeWeb(FakePlatform& owner) : owner_(owner) {}
    ~FakeWeb() override;

    std::unique_ptr<platform::WebOperation> fetchPage(const std::string& address,
                                                      std::function<void(std::optional<std::string>)> onDone) override;
    std::unique_ptr<platform::WebOperation> download(const std::string& address, const std::string& path,
                                                     const platform::DownloadLimits& limits,
                                                     std::function<void(bool)> onDone) override;
    std::unique_ptr<platform::WebOperation> verifySignature(
        const std::string& path, std::function<void(platform::Verification)> onDone) override;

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
    // File contents signed by a publisher (its one common name, the maker's
    // key kMakerKeySha256), with a chain trusted for code signing.
    void sign(const std::string& bytes, const std::string& publisher);
    // File contents with a signature as given.
    void sign(const std::string& bytes, platform::Signer signer, bool chainTrusted = true);
    // The version resource of file contents (none unless given).
    void setVersion(const std::string& bytes, std::array<std::uint16_t, 4> version);
    void setVerifyMs(int ms) { verifyMs_ = ms; }  // how long a check takes (default 500)
    // A link lies on the way to the file: once held, it gives no path to start it by.
    void linkOnTheWay(const std::string& path) { linked_.insert(path); }

    // --- inspection ---
    const std::vector<WebCall>& calls() const { return calls_; }
    int pending() const;  // operations still under way and not abandoned

private:
    struct Answer {
        std::optional<std::string> content;
        int afterMs = 200;
        bool broken = false;
        std::optional<std::string> location;  // a redirect
    };
    // The answer at the end of the redirects, as the backend follows them.
    Answer answerFor(const std::string& address) const;
    class Operation;
    friend class Operation;
    std::unique_ptr<platform::WebOperation> later(int afterMs, std::function<void()> report);

    FakePlatform& owner_;
    std::map<std::string, Answer> answers_;
    struct Signature {
        platform::Signer signer;
        bool chainTrusted = true;
    };
    std::map<std::string, Signature> signatures_;  // content -> its signature
    std::map<std::string, std::array<std::uint16_t, 4>> versions_;
    std::vector<WebCall> calls_;
    std::set<std::string> linked_;
    std::vector<Operation*> live_;
    int verifyMs_ = 500;
};

}  // namespace fake
