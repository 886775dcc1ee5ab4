#pragma once
// The web: loading a page's text, downloading a file, and checking that a
// downloaded program is signed by its publisher. Used by the updater.
//
// Every operation works in the background and reports once, later, as an
// event of the user-interface thread (as a timer tick does), so a window
// keeps answering meanwhile. Destroying the returned operation abandons it:
// its report never comes.

#include <cstdint>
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

// A redirect is followed by hand, each hop held to secureAddress(), and
// only so many times: a server that keeps sending elsewhere gives no page.
inline constexpr int kMaxRedirects = 5;

// Where a redirect from the address "from" leads, its Location header
// resolved against it (absolute, "//host/...", "/path" or relative to
// from's folder), the fragment dropped; nullopt when that is no
// secureAddress(), when it leads from https to plain http (even on this
// computer), or when the header holds a blank or a control character.
std::optional<std::string> redirectTarget(std::string_view from, std::string_view location);

// The value of a Content-Length header: decimal digits, leading zeros
// allowed, blanks around; nullopt when it is no such number or does not fit
// in 64 bits.
std::optional<std::uint64_t> contentLength(std::string_view header);

// What one download may take. Past either bound the transfer fails and
// leaves nothing: a server can neither fill the disk nor hold the program.
struct DownloadLimits {
    std::uint64_t maxBytes = 0;  // announced or received
    int deadlineMs = 0;          // from the call until the file is in place
};

class Web {
public:
    virtual ~Web() = default;

    // Loads the page at the address, following at most kMaxRedirects
    // redirects, each to a secureAddress(). onDone gets the response's text
    // as UTF-8, or nullopt when no page came: no connection, an error
    // status, an address that is not secureAddress() (the first one or a
    // hop), or no answer within the backend's own time-outs.
    virtual std::unique_ptr<WebOperation> fetchPage(const std::string& address,
                                                    std::function<void(std::optional<std::string> html)> onDone) = 0;

    // Downloads the resource at the address to path, redirects followed as
    // for pages. The bytes go to a temporary file beside path, which is
    // renamed into place only once the transfer completed (with the
    // announced length, where one was announced) within the limits; a file
    // already at path is replaced then. onDone(true) when the file is at
    // path; on failure nothing is left of the transfer. onDone comes by the
    // deadline at the latest (give or take a second).
    virtual std::unique_ptr<WebOperation> download(const std::string& address, const std::string& path,
                                                   const DownloadLimits& limits,
                                                   std::function<void(bool complete)> onDone) = 0;

    // Opens the file, holds it (see HeldFile) and checks its code signature
    // through the held handle; onDone gets what was found, the hold with it.
    virtual std::unique_ptr<WebOperation> verifySignature(const std::string& path,
                                                          std::function<void(Verification)> onDone) = 0;
};

}  // namespace platform
