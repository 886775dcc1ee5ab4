// The address a redirect leads to; the version a program's image carries.
#include "platform/web.h"

#include <algorithm>
#include <cstdint>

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
        // A '/', '?' or '#' met before the colon means a relative address: "page?t=1:2" has no
        // scheme.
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

std::optional<std::uint64_t> contentLength(std::string_view header) {
    const std::size_t first = header.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    header = header.substr(first, header.find_last_not_of(" \t") + 1 - first);
    std::uint64_t value = 0;
    for (const char c : header) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

// Little-endian reads that fail past the end instead of reading there.
struct Image {
    std::string_view bytes;
    bool u16(std::uint64_t at, std::uint32_t& out) const {
        if (at > bytes.size() || bytes.size() - at < 2) return false;
        out = static_cast<std::uint8_t>(bytes[at]) |
              static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
        return true;
    }
    bool u32(std::uint64_t at, std::uint32_t& out) const {
        std::uint32_t low = 0, high = 0;
        if (!u16(at, low) || !u16(at + 2, high)) return false;
        out = low | high << 16;
        return true;
    }
};

constexpr std::uint32_t kResourceVersion = 16;  // RT_VERSION
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectory = 0x80000000;

}  // namespace

std::optional<std::array<std::uint16_t, 4>> imageFileVersion(std::string_view bytes) {
    const Image image{bytes};
    std::uint32_t v = 0, pe = 0, sections = 0, optionalSize = 0, magic = 0;
    if (!image.u16(0, v) || v != 0x5A4D || !image.u32(0x3C, pe) || !image.u32(pe, v) || v != 0x4550 ||
        !image.u16(pe + 6ull, sections) || !image.u16(pe + 20ull, optionalSize) || !image.u16(pe + 24ull, magic))
        return std::nullopt;
    const std::uint64_t optional = pe + 24ull;
    std::uint64_t directories = 0;
    if (magic == 0x10B)
        directories = optional + 92;
    else if (magic == 0x20B)
        directories = optional + 108;
    else
        return std::nullopt;
    std::uint32_t count = 0, resourceRva = 0;
    // The resource table is the third data directory, of 8 bytes each after their count.
    constexpr std::uint64_t kResourceEntry = 4 + 16, kEntriesEnd = 4 + 24;
    if (!image.u32(directories, count) || count < 3 || directories + kEntriesEnd > optional + optionalSize ||
        !image.u32(directories + kResourceEntry, resourceRva) || resourceRva == 0)
        return std::nullopt;

    // An address of the loaded image as an offset in the file.
    const std::uint64_t table = optional + optionalSize;
    auto offsetOf = [&](std::uint32_t rva) -> std::optional<std::uint64_t> {
        for (std::uint32_t i = 0; i < sections; ++i) {
            const std::uint64_t s = table + 40ull * i;
            std::uint32_t virtualSize = 0, address = 0, rawSize = 0, raw = 0;
            if (!image.u32(s + 8, virtualSize) || !image.u32(s + 12, address) || !image.u32(s + 16, rawSize) ||
                !image.u32(s + 20, raw))
                return std::nullopt;
            if (rva >= address && rva - address < rawSize && rva - address < std::max(virtualSize, rawSize))
                return static_cast<std::uint64_t>(raw) + (rva - address);
        }
        return std::nullopt;
    };
    const std::optional<std::uint64_t> root = offsetOf(resourceRva);
    if (!root) return std::nullopt;

    // Type, then name, then language: the version's entry at the first, its
    // first name and first language after it, as the system's own reading does.
    std::uint64_t directory = *root;
    std::uint32_t entry = 0;
    for (int level = 0; level < 3; ++level) {
        std::uint32_t named = 0, ids = 0;
        if (!image.u16(directory + 12, named) || !image.u16(directory + 14, ids)) return std::nullopt;
        std::optional<std::uint32_t> found;
        for (std::uint32_t i = 0; i < named + ids && !found; ++i) {
            std::uint32_t id = 0, target = 0;
            if (!image.u32(directory + 16 + 8ull * i, id) || !image.u32(directory + 20 + 8ull * i, target))
                return std::nullopt;
            if (level > 0 || (!(id & kSubdirectory) && id == kResourceVersion)) found = target;
        }
        if (!found || ((*found & kSubdirectory) != 0) != (level < 2)) return std::nullopt;
        entry = *found & ~kSubdirectory;
        directory = *root + entry;
    }
    std::uint32_t dataRva = 0, dataSize = 0;
    if (!image.u32(directory, dataRva) || !image.u32(directory + 4, dataSize)) return std::nullopt;
    const std::optional<std::uint64_t> block = offsetOf(dataRva);
    // VS_VERSIONINFO: its length, its value's length, its type, the key
    // "VS_VERSION_INFO" in UTF-16 and its NUL, padding to 32 bits, then the
    // fixed file information.
    constexpr std::string_view kKey = "VS_VERSION_INFO";
    constexpr std::uint64_t kFixed = 6 + 2 * (kKey.size() + 1) + 2;
    std::uint32_t valueLength = 0, signature = 0, high = 0, low = 0;
    if (!block || dataSize < kFixed + 52 || !image.u16(*block + 2, valueLength) || valueLength < 52)
        return std::nullopt;
    for (std::size_t i = 0; i <= kKey.size(); ++i) {
        std::uint32_t c = 0;
        if (!image.u16(*block + 6 + 2 * i, c) || c != (i < kKey.size() ? static_cast<std::uint32_t>(kKey[i]) : 0))
            return std::nullopt;
    }
    if (!image.u32(*block + kFixed, signature) || signature != kFixedSignature ||
        !image.u32(*block + kFixed + 8, high) || !image.u32(*block + kFixed + 12, low))
        return std::nullopt;
    return std::array<std::uint16_t, 4>{
        static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high & 0xFFFF),
        static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low & 0xFFFF)};
}

}  // namespace platform
