#pragma once
// Whether a checked setup is one the maker published for this update: its
// signer, and the version it carries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/trust.h"

namespace startivella::modAuthenticite {

struct Attendu {
    std::string editeur;           // the signer's one common name, in full
    std::string empreinte;         // SHA-256 of the signer's public key in hex; empty: any key
    std::string revisionPage;      // the revision the page offers ("26")
    std::string revisionAppelant;  // the caller's own revision (field 2)
};

// The subject carries exactly one common name and it is editeur, exactly;
// with a pin, the signer's key is the pinned one (hex digits in either
// case, colons and blanks between them allowed). A pin that is no SHA-256
// lets no signer through.
bool editeurReconnu(const platform::Signer& signataire, const std::string& editeur, const std::string& empreinte);

// The version's fourth number is the page's revision and above the caller's:
// a signed older setup offered under a newer name is no update.
bool versionAttendue(const std::optional<std::array<std::uint16_t, 4>>& version, const std::string& revisionPage,
                     const std::string& revisionAppelant);

// All of it: a valid signature whose chain is trusted, the publisher, the version.
bool setupAuthentique(const platform::Verification& verification, const Attendu& attendu);

// Why setupAuthentique refuses it, in a few words for the trace; empty when it does not.
std::string raisonRefus(const platform::Verification& verification, const Attendu& attendu);

}  // namespace startivella::modAuthenticite
