/*
 * Reads an organisation's settings from the registry and checks each one before it counts. lire
 * asks a Lecteur for the values; nombre, oui and adresse decode them, while premier walks the
 * keys, machine before user, until one value decodes. A value refused for its type, range or form
 * is traced and treated as absent, so the caller gets either an empty optional or a checked value.
 * Nothing is written to the registry.
 */
#include "launcher/politique/Politique.h"

namespace startivella::politique {

namespace {

constexpr std::string_view kZone = "politique";

enum class Portee { Machine, MachineEtUtilisateur };

struct Lecteur {
    platform::Registry& registre;
    platform::Trace& trace;

    void ignorer(const std::string& chemin, std::string_view pourquoi) {
        trace.line(kZone, chemin + " ignorée : " + std::string(pourquoi));
    }

    // The first key's value that reads and decodes; one that does not is
    // ignored (traced), as if it were not there.
    template <class Decoder>
    auto premier(const char* nom, Portee portee, Decoder decoder) -> decltype(decoder(std::string())) {
        for (const char* cle : {kCleMachine, kCleUtilisateur}) {
            // This compares pointers, not text, which works because the loop runs over these very
            // constants.
            if (cle == kCleUtilisateur && portee == Portee::Machine) break;
            // The test is for a value being present, not for its content: a machine value of 0
            // ends the search and the user's key is not read.
            if (auto v = decoder(std::string(cle) + "\\" + nom)) return v;
        }
        return std::nullopt;
    }

    // A value that does not exist is silent; any other failure code is traced.
    bool absente(const std::string& chemin, std::int32_t code) {
        if (code == platform::kRegFileNotFound) return true;
        ignorer(chemin, "illisible (" + std::to_string(code) + ")");
        return false;
    }

    std::optional<std::uint32_t> nombre(const char* nom, Portee portee, std::uint32_t min, std::uint32_t max) {
        return premier(nom, portee, [&](const std::string& chemin) -> std::optional<std::uint32_t> {
            const auto lu = registre.regReadRaw(chemin, platform::RegView::Native);
            if (!lu.ok()) {
                absente(chemin, lu.code);
                return std::nullopt;
            }
            if (lu.value.type != platform::kRegDword || lu.value.bytes.size() != 4) {
                ignorer(chemin, "pas un REG_DWORD");
                return std::nullopt;
            }
            std::uint32_t n = 0;
            // The bytes are stored lowest first, so they are folded in from the last: F4 01 00 00
            // gives 0x1F4, or 500. The cast keeps a byte such as F4 from being sign-extended.
            for (std::size_t i = 4; i-- > 0;) n = n << 8 | static_cast<unsigned char>(lu.value.bytes[i]);
            if (n < min || n > max) {
                ignorer(chemin, "hors limites (" + std::to_string(n) + ")");
                return std::nullopt;
            }
            return n;
        });
    }

    // Limited to 0 and 1, so a 2 is refused as out of range and not read as true.
    std::optional<bool> oui(const char* nom, Portee portee) {
        const auto n = nombre(nom, portee, 0, 1);
        if (!n) return std::nullopt;
        return *n == 1;
    }

    // An update address: a string by the build's rules; an empty one is no policy.
    std::optional<std::string> adresse(const char* nom, Portee portee) {
        return premier(nom, portee, [&](const std::string& chemin) -> std::optional<std::string> {
            const auto lu = registre.regReadString(chemin, platform::RegView::Native);
            if (!lu.ok()) {
                if (lu.code == platform::kRegUnsupportedType)
                    ignorer(chemin, "pas un REG_SZ");
                else
                    absente(chemin, lu.code);
                return std::nullopt;
            }
            // Dropped without a trace, since an empty address is not a mistake.
            if (lu.value.empty()) return std::nullopt;
            if (!adresseValide(lu.value)) {
                ignorer(chemin, "adresse refusée");
                return std::nullopt;
            }
            return lu.value;
        });
    }
};

}  // namespace

bool adresseValide(std::string_view adresse) {
    std::string_view reste;
    if (adresse.starts_with("https://")) {
        reste = adresse.substr(8);
    } else {
        for (std::string_view local : {"http://localhost", "http://127.0.0.1"}) {
            // The host name must be followed at once by a port or a path, so a longer name that
            // merely begins with "localhost" is refused. The size is tested first so that the
            // index stays in range.
            if (adresse.starts_with(local) && adresse.size() > local.size() &&
                (adresse[local.size()] == ':' || adresse[local.size()] == '/')) {
                reste = adresse.substr(local.size());
                break;
            }
        }
        if (reste.empty()) return false;
    }
    if (!adresse.ends_with('/')) return false;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // pass for control characters.
    for (const char c : reste)
        if (c == '"' || c == ' ' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

Politiques lire(platform::Registry& registre, platform::Trace& trace) {
    Lecteur l{registre, trace};
    Politiques p;
    p.miseAJour = l.oui(kMiseAJour, Portee::Machine);
    // The address is read unless the update check is turned off; an absent policy counts as on.
    // The number of runs kept depends on the journal's policy in the same way.
    if (p.miseAJour.value_or(true)) p.adresseMiseAJour = l.adresse(kAdresseMiseAJour, Portee::Machine);
    p.journal = l.oui(kJournal, Portee::MachineEtUtilisateur);
    if (p.journal.value_or(true))
        p.passagesGardes = l.nombre(kPassagesGardes, Portee::MachineEtUtilisateur, kPassagesMin, kPassagesMax);
    p.editeurLectureSeule = l.oui(kEditeurLectureSeule, Portee::MachineEtUtilisateur);
    p.transfertDemarrage = l.oui(kTransfertDemarrage, Portee::MachineEtUtilisateur);
    p.listePersonnelle = l.oui(kListePersonnelle, Portee::MachineEtUtilisateur);
    p.journalEvenements = l.oui(kJournalEvenements, Portee::Machine);
    return p;
}

}  // namespace startivella::politique
