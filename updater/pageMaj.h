#pragma once
// The updater's reading of its command line and of the maker's page, plain
// text: the setup the page offers and the notice's text for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace startivella::pageMaj {

// The command line split at every tab, no quoting, no trimming.
std::vector<std::string> decouperParametres(std::string_view ligne);
// Four fields at least, and field 2 a decimal number of 32 bits.
bool parametresValides(const std::vector<std::string>& argsMaj);

// A setup file name that can only name a file of the updater's own folder,
// and stands as it is in an address, a path and a message: ASCII letters,
// digits, '.', '_' and '-', never "..", and at most kLongueurNomMax
// characters (a long name would push the user's folder past MAX_PATH).
inline constexpr std::size_t kLongueurNomMax = 64;
bool nomSur(std::string_view nom);

// The setup's address: the base followed by the name, percent-encoded.
std::string adresseSetup(const std::string& adresseBase, std::string_view nom);

// The largest revision a setup can carry: the fourth number of its version.
inline constexpr std::int32_t kRevisionMax = 65535;

enum class Verdict {
    NonConforme,    // no link, a refused name, no ".exe", no revision digits or above kRevisionMax
    RienDeNouveau,  // the page's revision is not above the caller's
    Nouveau,
};

struct Examen {
    Verdict verdict = Verdict::NonConforme;
    std::string nomFichier;  // "setup_startivella26.exe"
    std::string revision;    // "26", as the page writes it (at most its last six digits)
};

// The page's text against the setup base name (field 1) and the caller's
// revision (field 2, already checked by parametresValides).
Examen examinerPage(std::string_view html, const std::string& nomBase, const std::string& revisionAppelant);

// The notice's text for a newer revision of the product (field 3).
std::string texteNotice(const std::string& produit, const std::string& revision);

}  // namespace startivella::pageMaj
