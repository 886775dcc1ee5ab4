/*
 * Lists the files of a folder and extracts a program's path from raw bytes. The two functions are
 * independent and keep no state.
 */
#include "launcher/startupsources/fileManip.h"

namespace startivella::fileManip {

namespace {

constexpr int kMaxNoms = 32767;  // a 16-bit count

std::string minuscules(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes an unsigned char so that bytes from 0x80 up, as in accented names, are not negative and
// mistaken for control characters.
bool impossibleDansUnChemin(unsigned char c) {
    return c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?';
}

}  // namespace

// Adds the backslash to the caller's own folder string and appends to names without clearing it.
// Past 32767 files it returns 0, though the names already added remain.
int ListFiles(platform::Files& files, std::string& folder, bool hidden, bool system, std::vector<std::string>& names) {
    unsigned attributes = 0;
    if (hidden) attributes |= platform::kAttrHidden;
    if (system) attributes |= platform::kAttrSystem;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    int count = 0;
    for (const platform::DirEntry& e : files.list(folder, attributes)) {
        if (e.attributes & platform::kAttrDirectory) continue;
        if (count == kMaxNoms) return 0;
        names.push_back(e.name);
        ++count;
    }
    return count;
}

std::optional<std::string> cheminProgramme(std::string_view bytes) {
    const auto p1 = bytes.find(":\\");
    const auto p2 = bytes.find(":\\", p1 == std::string_view::npos ? 0 : p1 + 1);
    if (p1 == std::string_view::npos || p2 == std::string_view::npos || p2 == 0) return std::nullopt;
    const std::string bas = minuscules(bytes);
    const auto p3 = bas.find(".exe", p2 + 2);
    if (p3 == std::string::npos) return std::nullopt;
    // Starts at the drive letter before the second ":\". In "C:\x D:\a\b.exe", p2 is 6 and p3 is
    // 11, giving ten characters from position 5: D:\a\b.exe.
    const std::string_view piece = bytes.substr(p2 - 1, p3 + 4 - (p2 - 1));
    for (unsigned char c : piece)
        if (impossibleDansUnChemin(c)) return std::nullopt;
    return std::string(piece);
}

}  // namespace startivella::fileManip
