#pragma once
// The file system. Paths are UTF-8 with backslashes, as on Windows.
// Content is raw bytes; the system's 8-bit code page is converted here too,
// since only the platform knows which code page that is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// File attribute bits, as Windows has them.
inline constexpr unsigned kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16, kAttrArchive = 32,
                          kAttrNormal = 0;

// Why the last failing file operation failed: the system's error code and its
// own description of it, in the user's language.
struct FileError {
    std::uint32_t code = 0;
    std::string text;
};
inline constexpr std::uint32_t kErrorAccessDenied = 5, kErrorSharingViolation = 32, kErrorLockViolation = 33,
                               kErrorDiskFull = 112;

struct DirEntry {
    std::string name;
    unsigned attributes = 0;
};

// The system's 8-bit code page, which only the platform knows.
class CodePage {
public:
    virtual ~CodePage() = default;
    // UTF-8 to the code page; nullopt when a character has no exact place in
    // it. Where the code page is UTF-8 itself, text beyond ASCII has none
    // either: 8-bit text reads so only on such a system, and the old lists of
    // the same user are in Windows-1252.
    virtual std::optional<std::string> toAnsi(std::string_view utf8) const = 0;
    // The code page's bytes in UTF-8; bytes it has no character for become U+FFFD.
    virtual std::string fromAnsi(std::string_view ansi) const = 0;
    // The same, but nullopt when any byte is not valid in the code page:
    // nothing is ever replaced.
    virtual std::optional<std::string> fromAnsiStrict(std::string_view ansi) const = 0;
    // Windows-1252 bytes in UTF-8, whatever the system's code page: every
    // byte has a character (its five holes are the C1 controls, as Windows
    // maps them).
    virtual std::string fromWindows1252(std::string_view bytes) const = 0;
};

class Files : public CodePage {
public:
    // The whole file; nullopt when it cannot be opened or read.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Replaces the file as a whole: the bytes go to a new file beside it,
    // which is flushed and then put in the old one's place. On false the old
    // file is as it was.
    virtual bool writeReplace(const std::string& path, std::string_view bytes) = 0;
    // Adds the bytes at the end of the file, made when missing (its folder
    // must exist), then closes it: nothing stays open between two calls.
    // On false part of the bytes may have gone in.
    virtual bool append(const std::string& path, std::string_view bytes) = 0;
    // Makes the folder (its parent must exist); true when it is there.
    virtual bool createFolder(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool remove(const std::string& path) = 0;
    // The entries of a folder whose attributes fit the mask (hidden, system
    // and directory entries only when asked for), "." and ".." left out.
    virtual std::vector<DirEntry> list(const std::string& folder, unsigned attributeMask) = 0;
    // The user's folder for temporary files, no final backslash.
    virtual std::string tempFolder() = 0;
    // The user's own folder for this program's files (%LOCALAPPDATA%\Startivella),
    // made when missing; no final backslash. For what the user must write
    // where the program's folder is the machine's.
    virtual std::string userFolder() = 0;
    // After a call that failed: why.
    virtual FileError lastError() const = 0;
    // The SHA-256 of some bytes, in 64 lower-case hexadecimal digits: what
    // a file handed to another process must still hash to when it is read.
    // Empty when the system cannot compute it.
    virtual std::string sha256(std::string_view bytes) const = 0;
};

}  // namespace platform
