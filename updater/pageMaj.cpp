// The updater's reading of its command line and of the maker's page.
#include "updater/pageMaj.h"

#include <charconv>

namespace startivella::pageMaj {

namespace {

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// The characters an address carries as they are.
bool estNonReserve(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || estChiffre(c) || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

// A leading minus is accepted, a plus or a blank is not; a value beyond 32 bits gives nothing
// rather than a cut number.
std::optional<std::int32_t> entier32(std::string_view texte) {
    std::int32_t valeur = 0;
    const char* fin = texte.data() + texte.size();
    auto [p, err] = std::from_chars(texte.data(), fin, valeur);
    if (err != std::errc() || p != fin || texte.empty()) return std::nullopt;
    return valeur;
}

}  // namespace

// Yields one field more than there are tabs: an empty line gives one empty field, and a trailing
// tab adds an empty last one.
std::vector<std::string> decouperParametres(std::string_view ligne) {
    std::vector<std::string> champs;
    for (;;) {
        const std::size_t tab = ligne.find('\t');
        champs.emplace_back(ligne.substr(0, tab));
        if (tab == std::string_view::npos) return champs;
        ligne.remove_prefix(tab + 1);
    }
}

bool parametresValides(const std::vector<std::string>& argsMaj) {
    // Field 2 is argsMaj[1], counted from zero; the size test comes first so that the index
    // exists.
    return argsMaj.size() >= 4 && entier32(argsMaj[1]).has_value();
}

bool nomSur(std::string_view nom) {
    if (nom.empty() || nom.size() > kLongueurNomMax || nom.find("..") != std::string_view::npos) return false;
    for (const char c : nom)
        if (!estNonReserve(c) || c == '~') return false;
    return true;
}

std::string adresseSetup(const std::string& adresseBase, std::string_view nom) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string adresse = adresseBase;
    for (const char c : nom) {
        if (estNonReserve(c)) {
            adresse += c;
        } else {
            // Where char is signed, a byte above 127 would be negative and index outside kHex.
            // Made unsigned, the byte C3 gives "%C3"; a blank gives "%20".
            const auto b = static_cast<unsigned char>(c);
            adresse += '%';
            adresse += kHex[b >> 4];
            adresse += kHex[b & 15];
        }
    }
    return adresse;
}

Examen examinerPage(std::string_view html, const std::string& nomBase, const std::string& revisionAppelant) {
    Examen examen;
    const std::string marqueur = std::string("<A href=\"") + nomBase;
    const std::size_t lien = html.find(marqueur);
    if (lien == std::string_view::npos) return examen;
    const std::size_t debutNom = lien + 9;  // right after the quote
    const std::size_t exe = html.find(".exe", debutNom);
    if (exe == std::string_view::npos) return examen;
    const std::string_view nom = html.substr(debutNom, exe + 4 - debutNom);
    // The name is the whole of the link's address: it ends at its quote.
    if (!nomSur(nom) || exe + 4 >= html.size() || html[exe + 4] != '"') return examen;

    std::size_t debutRevision = exe;
    while (debutRevision > debutNom && exe - debutRevision < 6 && estChiffre(html[debutRevision - 1])) --debutRevision;
    if (debutRevision == exe) return examen;

    examen.nomFichier = std::string(nom);
    examen.revision = std::string(html.substr(debutRevision, exe - debutRevision));
    // Six digits at most: the page's revision always fits in 32 bits. A
    // version resource carries at most 65535: a setup offered above that can
    // never pass its check, so it is not even downloaded.
    const std::int32_t offerte = *entier32(examen.revision);
    if (offerte > kRevisionMax) return Examen{};
    const std::optional<std::int32_t> appelant = entier32(revisionAppelant);
    examen.verdict = appelant && *appelant >= offerte ? Verdict::RienDeNouveau : Verdict::Nouveau;
    return examen;
}

std::string texteNotice(const std::string& produit, const std::string& revision) {
    return std::string("Une nouvelle version de") + "\n" + produit + "  (révision " + revision + ")" + "\n" +
           "est disponible !" + "\n\n" + "Cliquez ici pour l'installer.";
}

}  // namespace startivella::pageMaj
