/*
 * Keeps each entry's launch conditions in step with the launch list and stores them in a text file
 * of their own. In memory, conditions and the entries they wait for are found by index, so
 * insertions and removals renumber those links. In the file, an entry is named by its text and its
 * rank among equal texts, which is turned back into an index against the list given at load.
 * Reading is all or nothing for damaged content, while unknown lines and fields are carried
 * through to the next save. Saving needs the same list the conditions run parallel to.
 */
#include "launcher/conditions/Conditions.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace startivella::Conditions {

namespace {

constexpr std::string_view kChiffres = "0123456789abcdef";
constexpr int kVersion = 1;

// Texts go in the file as hexadecimal digits of their bytes, so that no
// character of a path or a host can break a line or a field.
std::string hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += kChiffres[c >> 4];
        out += kChiffres[c & 15];
    }
    return out;
}

// Accepts only what hex writes: an odd length, an upper-case digit or any other character gives
// nullopt.
std::optional<std::string> unhex(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const auto hi = kChiffres.find(digits[i]), lo = kChiffres.find(digits[i + 1]);
        if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
    }
    return out;
}

// The whole text must be the number: "12x" is refused, as is a value too large for T, such as
// 70000 for a 16-bit port. Unsigned types also refuse a minus sign.
template <typename T>
std::optional<T> nombre(std::string_view text) {
    T value{};
    if (text.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gives at least one part, even for an empty text, so callers may read the first without a check.
// Two separators in a row give an empty part. The parts are views into text and must not outlive
// it.
std::vector<std::string_view> couper(std::string_view text, char separateur) {
    std::vector<std::string_view> parts;
    std::size_t debut = 0;
    for (;;) {
        const std::size_t fin = text.find(separateur, debut);
        parts.push_back(text.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut));
        if (fin == std::string_view::npos) return parts;
        debut = fin + 1;
    }
}

// An entry's name in the file: its text and its rank among the entries of
// the same text, from 0 in list order.
std::size_t rang(const ListeLancement::Liste& liste, std::size_t index) {
    std::size_t r = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (liste.entrees[i].chemin == liste.entrees[index].chemin) ++r;
    return r;
}

// Both tables are indexed by the enum's value: encode writes the name at that position and parmi
// casts the position back. Their order must follow the enums, and a changed name makes existing
// files unreadable.
constexpr std::string_view kApres[] = {"", "ouverte", "fenetre", "terminee"};
constexpr std::string_view kAuBout[] = {"ouvrir", "passer", "prevenir"};

template <typename E, std::size_t N>
std::optional<E> parmi(const std::string_view (&noms)[N], std::string_view nom) {
    // Empty names in the table are passed over, so an empty field never matches one.
    for (std::size_t i = 0; i < N; ++i)
        if (!noms[i].empty() && noms[i] == nom) return static_cast<E>(i);
    return std::nullopt;
}

// Finds an entry by its name in the file.
class Index {
public:
    explicit Index(const ListeLancement::Liste& liste) {
        // Indexes are pushed in list order, so the position in each vector is the rank that rang
        // computes. This is a snapshot: the list must not change while the index is in use.
        for (std::size_t i = 0; i < liste.entrees.size(); ++i) parTexte_[liste.entrees[i].chemin].push_back(i);
    }
    std::optional<std::size_t> trouver(const std::string& texte, std::size_t r) const {
        const auto it = parTexte_.find(texte);
        if (it == parTexte_.end() || r >= it->second.size()) return std::nullopt;
        return it->second[r];
    }

private:
    std::map<std::string, std::vector<std::size_t>> parTexte_;
};

// One field of an entry's line into its conditions; false when a field of
// this version holds a value it never writes.
bool lireChamp(std::string_view champ, const Index& index, Entree& c) {
    const std::size_t egal = champ.find('=');
    const std::string_view nom = champ.substr(0, egal);
    const std::string_view valeur = egal == std::string_view::npos ? std::string_view() : champ.substr(egal + 1);
    if (nom == "apres") {
        // Three parts: the step, the rank and the text of the entry waited for. "fenetre:1:41"
        // means the second entry whose text is "A".
        const auto parts = couper(valeur, ':');
        if (parts.size() != 3) return false;
        const auto genre = parmi<Apres>(kApres, parts[0]);
        const auto r = nombre<std::size_t>(parts[1]);
        const auto texte = unhex(parts[2]);
        if (!genre || !r || !texte) return false;
        // An entry that is no longer in the list can never be waited for.
        if (const auto autre = index.trouver(*texte, *r)) {
            c.apres = *genre;
            c.autre = autre;
        }
    } else if (nom == "chemin") {
        const auto texte = unhex(valeur);
        if (!texte || texte->empty()) return false;
        c.chemin = *texte;
    } else if (nom == "internet") {
        if (valeur != "1") return false;
        c.reseau = Reseau::Internet;
    } else if (nom == "hote") {
        // The hexadecimal digits hold no colon, so the last one splits host from port: "6e6173:80"
        // is the host "nas" on port 80.
        const std::size_t deux = valeur.rfind(':');
        if (deux == std::string_view::npos) return false;
        const auto texte = unhex(valeur.substr(0, deux));
        const auto port = nombre<std::uint16_t>(valeur.substr(deux + 1));
        if (!texte || texte->empty() || !port || *port == 0) return false;
        c.reseau = Reseau::Hote;
        c.hote = *texte;
        c.port = *port;
    } else if (nom == "calme") {
        if (valeur != "1") return false;
        c.calme = true;
    } else if (nom == "inactivite") {
        const auto s = nombre<int>(valeur);
        if (!s || *s <= 0) return false;
        c.inactiviteS = *s;
    } else if (nom == "pas-plein-ecran") {
        if (valeur != "1") return false;
        c.pasPleinEcran = true;
    } else if (nom == "attente") {
        const auto s = nombre<int>(valeur);
        // Zero is valid here, unlike for inactivite: encode writes this field whenever a value is
        // set, but inactivite only above 0.
        if (!s || *s < 0) return false;
        c.attenteMaxS = *s;
    } else if (nom == "au-bout") {
        const auto suite = parmi<AuBout>(kAuBout, valeur);
        if (!suite) return false;
        c.auBout = *suite;
    } else if (nom == "sans-focus") {
        if (valeur != "1") return false;
        c.sansFocus = true;
    } else {
        if (nom.empty()) return false;
        // The whole field is kept, name and value, and encode writes it back unchanged.
        c.inconnus.emplace_back(champ);
    }
    return true;
}

// Tells whether an entry needs no line in the file. What follows a wait (auBout) does not count by
// itself, since an entry without conditions never waits; a longest wait that was set does count.
bool vide(const Entree& c) { return !aDesConditions(c) && !c.sansFocus && c.inconnus.empty() && !c.attenteMaxS; }

}  // namespace

// sansFocus, the longest wait and unknown fields are left out because they hold nothing back. A
// step to wait for counts only with an entry to wait on.
bool aDesConditions(const Entree& c) {
    return (c.apres != Apres::Rien && c.autre) || !c.chemin.empty() || c.reseau != Reseau::Rien || c.calme ||
           c.inactiviteS > 0 || c.pasPleinEcran;
}

// An unset value takes the default, while a 0 that was set stays 0.
int attenteMax(const Entree& c) { return c.attenteMaxS.value_or(kAttenteParDefaut); }

void inserer(Jeu& jeu, std::size_t index) {
    // An index past the end appends.
    index = std::min(index, jeu.entrees.size());
    // Links at or after the insertion point move up with their entries: inserting at 1 turns a
    // wait on 1 into a wait on 2 and leaves a wait on 0 alone.
    for (Entree& c : jeu.entrees)
        if (c.autre && *c.autre >= index) ++*c.autre;
    jeu.entrees.insert(jeu.entrees.begin() + static_cast<std::ptrdiff_t>(index), Entree{});
}

// Renumbers the links of the remaining entries. After removing 1, a wait on 3 becomes a wait on 2,
// and a wait on 1 is cleared, since its number would now name another entry.
void supprimer(Jeu& jeu, std::size_t index) {
    if (index >= jeu.entrees.size()) return;
    jeu.entrees.erase(jeu.entrees.begin() + static_cast<std::ptrdiff_t>(index));
    for (Entree& c : jeu.entrees) {
        if (!c.autre) continue;
        if (*c.autre == index) {
            c.autre.reset();
            c.apres = Apres::Rien;
        } else if (*c.autre > index) {
            --*c.autre;
        }
    }
}

// Only waits on Fenetre or Terminee count. An empty autre never equals an index.
bool attendue(const Jeu& jeu, std::size_t index) {
    return std::any_of(jeu.entrees.begin(), jeu.entrees.end(), [&](const Entree& c) {
        return c.autre == index && (c.apres == Apres::Fenetre || c.apres == Apres::Terminee);
    });
}

// Shrinks through supprimer, not a plain resize, so that waits on the dropped entries are cleared
// too.
void ajuster(Jeu& jeu, std::size_t entrees) {
    while (jeu.entrees.size() > entrees) supprimer(jeu, jeu.entrees.size() - 1);
    // Only growth is left to do here; the new entries have no conditions.
    jeu.entrees.resize(entrees);
}

// Writes a header, the unknown lines, then one line per entry that has something to keep, for
// instance "E", "41", "0", "calme=1" separated by tabs. Values that lireChamp would refuse are
// left out or clamped, because a single refused field makes the whole file count as damaged.
std::string encode(const Jeu& jeu, const ListeLancement::Liste& liste) {
    std::string out = std::string(kEntete) + " " + std::to_string(kVersion) + "\r\n";
    for (const std::string& ligne : jeu.lignesInconnues) out += ligne + "\r\n";
    const std::size_t n = std::min(jeu.entrees.size(), liste.entrees.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Entree& c = jeu.entrees[i];
        if (vide(c)) continue;
        out += "E\t" + hex(liste.entrees[i].chemin) + "\t" + std::to_string(rang(liste, i));
        if (c.apres != Apres::Rien && c.autre && *c.autre < liste.entrees.size())
            out += "\tapres=" + std::string(kApres[static_cast<int>(c.apres)]) + ":" +
                   std::to_string(rang(liste, *c.autre)) + ":" + hex(liste.entrees[*c.autre].chemin);
        if (!c.chemin.empty()) out += "\tchemin=" + hex(c.chemin);
        if (c.reseau == Reseau::Internet) out += "\tinternet=1";
        if (c.reseau == Reseau::Hote && !c.hote.empty() && c.port != 0)
            out += "\thote=" + hex(c.hote) + ":" + std::to_string(c.port);
        if (c.calme) out += "\tcalme=1";
        if (c.inactiviteS > 0) out += "\tinactivite=" + std::to_string(c.inactiviteS);
        if (c.pasPleinEcran) out += "\tpas-plein-ecran=1";
        if (c.attenteMaxS) out += "\tattente=" + std::to_string(std::max(0, *c.attenteMaxS));
        if (c.auBout != AuBout::Ouvrir) out += "\tau-bout=" + std::string(kAuBout[static_cast<int>(c.auBout)]);
        if (c.sansFocus) out += "\tsans-focus=1";
        for (const std::string& champ : c.inconnus) out += "\t" + champ;
        out += "\r\n";
    }
    return out;
}

// Fills lu and hands it over only at the end, so a false return leaves jeu with one empty set of
// conditions per entry, never half a file.
bool decode(std::string_view bytes, const ListeLancement::Liste& liste, Jeu& jeu) {
    jeu = Jeu{};
    jeu.entrees.resize(liste.entrees.size());
    Jeu lu = jeu;
    std::vector<std::string_view> lignes = couper(bytes, '\n');
    if (!lignes.empty() && lignes.back().empty()) lignes.pop_back();  // the last line's end
    // Lines are accepted with or without the carriage return that encode writes.
    for (std::string_view& l : lignes)
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // The header must match exactly, number included; kinds of lines and fields unknown here are
    // kept only under this same number.
    if (lignes.empty() || lignes[0] != std::string(kEntete) + " " + std::to_string(kVersion)) return false;

    const Index index(liste);
    std::vector<bool> vu(liste.entrees.size(), false);
    for (std::size_t k = 1; k < lignes.size(); ++k) {
        const std::string_view ligne = lignes[k];
        const auto champs = couper(ligne, '\t');
        if (champs[0] != "E") {
            // A kind of line of a later version: kept as it is.
            if (!ligne.empty()) lu.lignesInconnues.emplace_back(ligne);
            continue;
        }
        if (champs.size() < 3) return false;
        const auto texte = unhex(champs[1]);
        const auto r = nombre<std::size_t>(champs[2]);
        if (!texte || !r) return false;
        Entree c;
        for (std::size_t f = 3; f < champs.size(); ++f)
            if (!lireChamp(champs[f], index, c)) return false;
        const auto i = index.trouver(*texte, *r);
        if (!i) continue;  // an entry taken out of the list by hand
        // Two lines for the same entry make the file damaged, as neither could be preferred.
        if (vu[*i]) return false;
        vu[*i] = true;
        lu.entrees[*i] = std::move(c);
    }
    jeu = std::move(lu);
    return true;
}

Lecture charger(platform::Files& files, const std::string& path, const ListeLancement::Liste& liste, Jeu& jeu,
                std::string* bytesRead) {
    jeu = Jeu{};
    jeu.entrees.resize(liste.entrees.size());
    if (!files.exists(path)) return Lecture::Absent;
    const auto bytes = files.read(path);
    // Handed out before decoding, so the caller has the bytes of a damaged file to set aside. When
    // the read itself fails, bytesRead is left untouched and the result is Abime.
    if (bytes && bytesRead) *bytesRead = *bytes;
    if (bytes && decode(*bytes, liste, jeu)) return Lecture::Lu;
    return Lecture::Abime;
}

bool enregistrer(platform::Files& files, const std::string& path, const Jeu& jeu, const ListeLancement::Liste& liste) {
    const std::size_t n = std::min(jeu.entrees.size(), liste.entrees.size());
    const bool rien = jeu.lignesInconnues.empty() &&
                      std::all_of(jeu.entrees.begin(), jeu.entrees.begin() + static_cast<std::ptrdiff_t>(n), vide);
    // With nothing to keep, the file is removed and not written with a header alone; having no
    // file already counts as success.
    if (rien) return !files.exists(path) || files.remove(path);
    return files.writeReplace(path, encode(jeu, liste));
}

// An empty text means the proposal is accepted. The proposal is not in jeu yet: the other entries'
// links are read there, and the entry's own old ones are never followed.
std::string refus(const Jeu& jeu, std::size_t index, const Entree& proposees) {
    if (proposees.apres == Apres::Rien || !proposees.autre) return {};
    if (*proposees.autre == index) return "Un programme ne peut pas attendre sur lui-même.";
    // Follow the chain of waits from the entry waited for: reaching this
    // entry again means both would wait until their longest wait ends.
    std::vector<bool> vu(jeu.entrees.size(), false);
    std::optional<std::size_t> k = proposees.autre;
    // Each entry waits on at most one other, so there is a single path to follow. If 0 would wait
    // on 2, 2 waits on 1 and 1 on 0, the walk visits 2, then 1, and refuses. Marking visited
    // entries ends the walk on a loop that does not pass through index.
    while (k && *k < jeu.entrees.size() && !vu[*k]) {
        vu[*k] = true;
        const Entree& c = jeu.entrees[*k];
        if (c.apres == Apres::Rien || !c.autre) break;
        if (*c.autre == index)
            return "Ces deux programmes s'attendraient l'un l'autre : aucun des deux ne serait lancé à temps.";
        k = c.autre;
    }
    return {};
}

}  // namespace startivella::Conditions
