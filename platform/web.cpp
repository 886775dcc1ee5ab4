// The address a redirect leads to.
#include "platform/web.h"

namespace platform {

namespace {

// "scheme:" at the start: letters, then letters, digits, '+', '-' or '.'.
bool hasScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isHttps(std::string_view address) {
    constexpr std::string_view kScheme = "https:";
    if (address.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kScheme[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> redirectTarget(std::string_view from, std::string_view location) {
    if (location.empty()) return std::nullopt;
    for (const char c : location)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    const std::size_t sep = from.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    const std::size_t pathStart = from.find_first_of("/?#", sep + 3);
    const std::string_view origin = from.substr(0, pathStart);  // scheme://authority

    std::string target;
    if (hasScheme(location)) {
        target = location;
    } else if (location.starts_with("//")) {
        target = std::string(from.substr(0, sep + 1)) + std::string(location);
    } else if (location.front() == '/') {
        target = std::string(origin) + std::string(location);
    } else {
        // Relative to from's folder; a query alone keeps from's path.
        std::string_view base = pathStart == std::string_view::npos ? std::string_view() : from.substr(pathStart);
        base = base.substr(0, base.find_first_of("?#"));
        if (location.front() != '?') base = base.substr(0, base.rfind('/') + 1);
        target = std::string(origin) + (base.empty() ? "/" : std::string(base)) + std::string(location);
    }
    target = target.substr(0, target.find('#'));
    if (!secureAddress(target)) return std::nullopt;
    // Never from https down to plain http, not even to this computer's.
    if (isHttps(from) && !isHttps(target)) return std::nullopt;
    return target;
}

}  // namespace platform
