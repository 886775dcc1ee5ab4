// Whether a checked setup is the maker's update.
#include "updater/modAuthenticite.h"

#include <charconv>

namespace startivella::modAuthenticite {

namespace {

// The pin's hex digits in lower case, separators dropped; empty when it is
// not 64 hex digits.
std::string empreinteNormale(const std::string& texte) {
    // Pin and signer's key both pass through here, so "AB:CD" and "abcd" would come out alike
    // before the length is checked. One foreign character empties the whole result.
    std::string out;
    for (char c : texte) {
        if (c == ':' || c == ' ' || c == '\t') continue;
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
        out += c;
    }
    return out.size() == 64 ? out : std::string();
}

// The whole text must be digits: "26" gives 26, while an empty text, "26a", " 26", "-1" or a
// number too large gives nothing.
std::optional<unsigned long> nombre(const std::string& texte) {
    unsigned long n = 0;
    const char* fin = texte.data() + texte.size();
    const auto [p, erreur] = std::from_chars(texte.data(), fin, n);
    if (texte.empty() || erreur != std::errc() || p != fin) return std::nullopt;
    return n;
}

}  // namespace

bool editeurReconnu(const platform::Signer& signataire, const std::string& editeur, const std::string& empreinte) {
    // An empty expected name is refused first, else a signer whose one common name is empty would
    // match it.
    if (editeur.empty() || signataire.commonNames.size() != 1 || signataire.commonNames[0] != editeur) return false;
    if (empreinte.empty()) return true;
    const std::string attendue = empreinteNormale(empreinte);
    // A malformed pin normalises to empty. Without the test for that, it would equal a signer's
    // key that is malformed too, and the signer would pass.
    return !attendue.empty() && attendue == empreinteNormale(signataire.publicKeySha256);
}

bool versionAttendue(const std::optional<std::array<std::uint16_t, 4>>& version, const std::string& revisionPage,
                     const std::string& revisionAppelant) {
    const std::optional<unsigned long> page = nombre(revisionPage), appelant = nombre(revisionAppelant);
    // With page "26" and caller "25", a version ending in 26 passes; with caller "26" it doesn't.
    // A missing version or an unreadable number refuses.
    return version && page && appelant && (*version)[3] == *page && *page > *appelant;
}

// Acceptance is the absence of a reason, so each refusal in raisonRefus must return a text that
// isn't empty.
bool setupAuthentique(const platform::Verification& verification, const Attendu& attendu) {
    return raisonRefus(verification, attendu).empty();
}

std::string raisonRefus(const platform::Verification& verification, const Attendu& attendu) {
    if (!verification.file) return "le fichier n'a pas pu être ouvert";
    if (!verification.chainTrusted) return "signature absente ou non approuvée par cet ordinateur";
    // Must come before the publisher check, which dereferences the signer.
    if (!verification.signer) return "signataire illisible";
    // editeurReconnu only answers yes or no, so the name is compared again to tell a wrong key
    // from a wrong publisher.
    if (!editeurReconnu(*verification.signer, attendu.editeur, attendu.empreinte))
        return verification.signer->commonNames.size() == 1 && verification.signer->commonNames[0] == attendu.editeur
                   ? "clé du signataire autre que l'empreinte attendue"
                   : "signataire autre que l'éditeur attendu";
    if (!versionAttendue(verification.version, attendu.revisionPage, attendu.revisionAppelant))
        return "version du setup autre que la révision attendue";
    return {};
}

}  // namespace startivella::modAuthenticite
