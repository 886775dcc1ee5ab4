#pragma once
// The web: loading a page's text, downloading a file, and checking that a
// downloaded program is signed by its publisher. Used by the updater.
//
// Every operation works in the background and reports once, later, as an
// event of the user-interface thread (as a timer tick does), so a window
// keeps answering meanwhile. Destroying the returned operation abandons it:
// its report never comes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/trust.h"

namespace platform {

class WebOperation {
public:
    virtual ~WebOperation() = default;
};

// An address the program may load: https, or plain http to this computer
// only (the loopback interface), whose traffic never leaves it.
inline bool secureAddress(std::string_view address) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    const std::size_t sep = address.find("://");
    if (sep == std::string_view::npos) return false;
    const std::string scheme = lower(address.substr(0, sep));
    const std::string_view rest = address.substr(sep + 3);
    const std::string authority = lower(rest.substr(0, rest.find_first_of("/?#")));
    // No user part: "http://127.0.0.1@elsewhere/" goes elsewhere.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority, port;
    if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos && authority.back() != ']') {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
    }
    if (host.empty()) return false;
    if (scheme == "https") return true;
    return scheme == "http" && (host == "localhost" || host == "127.0.0.1" || host == "[::1]");
}

class Web {
public:
    virtual ~Web() = default;

    // Loads the page at the address, following redirects (never from https
    // to http). onDone gets the response's text as UTF-8, or nullopt when no
    // page came: no connection, an error status, an address that is not
    // secureAddress(), or no answer within the backend's own time-outs.
    virtual std::unique_ptr<WebOperation> fetchPage(const std::string& address,
                                                    std::function<void(std::optional<std::string> html)> onDone) = 0;

    // Downloads the resource at the address to path. The bytes go to a
    // temporary file beside path, which is renamed into place only once the
    // transfer completed (with the announced length, where one was announced);
    // a file already at path is replaced then. onDone(true) when the file is
    // at path; on failure nothing is left of the transfer.
    virtual std::unique_ptr<WebOperation> download(const std::string& address, const std::string& path,
                                                   std::function<void(bool complete)> onDone) = 0;

    // Opens the file, holds it (see HeldFile) and checks its code signature
    // through the held handle; onDone gets what was found, the hold with it.
    virtual std::unique_ptr<WebOperation> verifySignature(const std::string& path,
                                                          std::function<void(Verification)> onDone) = 0;
};

}  // namespace platform
