#pragma once
// What the code-signature check of a downloaded program found. The backend
// reports facts; whether they make a setup of the maker's is the updater's
// decision.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file held open from its check to its start and beyond: as long as this
// object lives, no program can write, replace, rename or delete the file, nor
// move a folder on the way to it. Reading stays open to all, so the system
// can load the program, and a setup can read its own payload from it.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    // The path that reaches the held file, read from the held handle. The
    // folders on the way are held with the file (none can be renamed, moved
    // or deleted meanwhile), so the program started by this path is the held
    // file, whatever the path it was opened by leads to now. Empty when the
    // path cannot be read, no longer leads to the held file, or has a link,
    // a junction or another reparse point on the way.
    virtual std::string startPath() = 0;
};

struct Signer {
    // The common names (CN) of the signer certificate's subject, in order:
    // a subject may carry several.
    std::vector<std::string> commonNames;
    // SHA-256 of the certificate's public key (its DER SubjectPublicKeyInfo),
    // in lower-case hexadecimal.
    std::string publicKeySha256;
};

struct Verification {
    // Held when the file could be opened, whatever else was found.
    std::unique_ptr<HeldFile> file;
    // The signature matches the file and its chain, built by the machine's own
    // engine, leads to a root the machine trusts for code signing, at the
    // time of a trusted timestamp when the signature carries one, else now.
    bool chainTrusted = false;
    // The signer, when the signature could be read.
    std::optional<Signer> signer;
    // The four numbers of the file's version resource (its fixed file
    // version), when it has one.
    std::optional<std::array<std::uint16_t, 4>> version;
};

// The four numbers of the fixed file version in the version resource of a
// program's image (its bytes as on the disk); nullopt when it has none or
// the image is not whole.
std::optional<std::array<std::uint16_t, 4>> imageFileVersion(std::string_view image);

}  // namespace platform
