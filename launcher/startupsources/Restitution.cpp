#include "launcher/startupsources/Restitution.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "launcher/startupsources/RegEdit.h"

namespace startivella::Restitution {

namespace {

// Version 1 had no number nor rank: its records are linked by their order.
const char* const kEntete1 = "startivella-transferts 1";
const char* const kEntete = "startivella-transferts 2";
const char* const kApprouves = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
constexpr std::size_t kChamps1 = 11, kChamps = 13;

// Every field is written as hexadecimal digits: names, commands and bytes
// may hold anything, tabs and line breaks included.
std::string hex(std::string_view bytes) {
    static const char* const kChiffres = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned so that the shift gives an index from 0 to 15. 0xE9 gives 14
    // and 9, written "e9"; a negative char would index outside the digits.
    for (unsigned char c : bytes) {
        out += kChiffres[c >> 4];
        out += kChiffres[c & 15];
    }
    return out;
}

// Accepts just what hex writes: an even number of lower-case digits. Empty text is a valid empty
// string, not a failure, which matters because a Run value's trace has an empty folder and file
// bytes.
std::optional<std::string> deHex(std::string_view text) {
    const auto chiffre = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int h = chiffre(text[i]), l = chiffre(text[i + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        out += static_cast<char>(h * 16 + l);
    }
    return out;
}

// Gives at least one piece, and keeps empty ones, so that fields hold their positions: "a", two
// tabs and "b" make three pieces. The pieces are views into the caller's text and must not outlive
// it.
std::vector<std::string_view> couper(std::string_view ligne, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto p = ligne.find(sep);
        out.push_back(ligne.substr(0, p));
        if (p == std::string_view::npos) return out;
        ligne.remove_prefix(p + 1);
    }
}

std::string minuscules(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string sansBlancs(std::string_view text) {
    const auto debut = text.find_first_not_of(" \t");
    if (debut == std::string_view::npos) return {};
    return std::string(text.substr(debut, text.find_last_not_of(" \t") - debut + 1));
}

// Windows' flag back as it was: written, or deleted when there was none.
platform::RegStatus remettreDrapeau(platform::Registry& registry, const Trace& t,
                                    const std::optional<platform::RegRawValue>& drapeau) {
    const std::string cle = cleDrapeau(t.racine, t.sorte, t.vue);
    if (drapeau) return registry.regWriteRawIn(cle, t.nom, platform::RegView::Native, *drapeau);
    if (!registry.regReadRawIn(cle, t.nom, platform::RegView::Native).ok()) return {};
    return {RegEdit::DeleteValue(registry, cle, t.nom)};
}

// UTF-16LE up to its first zero, as UTF-8; a lone surrogate as U+FFFD.
std::string deUtf16(const std::string& octets) {
    std::string out;
    const auto unite = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i]) |
                                          (static_cast<unsigned char>(octets[i + 1]) << 8));
    };
    for (std::size_t i = 0; i + 1 < octets.size(); i += 2) {
        std::uint32_t cp = unite(i);
        if (cp == 0) break;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < octets.size() && unite(i + 2) >= 0xDC00 && unite(i + 2) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unite(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// A FILETIME: 100-nanosecond steps since 1 January 1601.
std::uint64_t fileTime(const platform::LocalDateTime& d) {
    // Days from the civil date (proleptic Gregorian), as in Howard Hinnant's algorithm.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    // The year is counted from March, which puts the leap day last. For 1 January 1970, y is 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives day 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long jours1970 = static_cast<long long>(era) * 146097 + doe - 719468;
    // 134774 is the number of days from 1601 to 1970. A date before 1601 would be negative and is
    // returned as 0 rather than wrapping to a huge unsigned number.
    const long long secondes = (jours1970 + 134774) * 86400LL + d.hour * 3600LL + d.minute * 60LL + d.second;
    return secondes < 0 ? 0 : static_cast<std::uint64_t>(secondes) * 10000000ULL;
}

}  // namespace

// "C:\a\liste.dat" gives "C:\a\datakeys_transferts.dat". A list path without a backslash gives the
// bare file name.
std::string cheminTraces(const std::string& cheminListe) {
    const auto p = cheminListe.rfind('\\');
    return (p == std::string::npos ? std::string() : cheminListe.substr(0, p + 1)) + "datakeys_transferts.dat";
}

// One line a record, its fields separated by tabs:
// kind (R or F), command, root, name, key, view (0 native, 1 32-bit), type,
// value bytes, folder, file bytes, flag ("-" for none, else type:bytes),
// then the number and the rank ("-" for none).
std::string encode(const std::vector<Trace>& traces) {
    std::string out = std::string(kEntete) + "\r\n";
    for (const Trace& t : traces) {
        const std::array<std::string, kChamps> champs{
            t.sorte == Trace::Sorte::Registre ? "R" : "F",
            hex(t.commande),
            hex(t.racine),
            hex(t.nom),
            hex(t.cle),
            t.vue == platform::RegView::Wow32 ? "1" : "0",
            std::to_string(t.valeur.type),
            hex(t.valeur.bytes),
            hex(t.dossier),
            hex(t.octets),
            t.drapeau ? std::to_string(t.drapeau->type) + ":" + hex(t.drapeau->bytes) : "-",
            std::to_string(t.numero),
            t.rang < 0 ? "-" : std::to_string(t.rang)};
        for (std::size_t i = 0; i < kChamps; ++i) out += (i ? "\t" : "") + champs[i];
        out += "\r\n";
    }
    return out;
}

std::optional<std::vector<Trace>> decode(std::string_view bytes) {
    // Every line ends with its line break: a file cut short, even inside its
    // last field, is no records file (a flag of 11 bytes would be written back).
    if (!bytes.ends_with('\n')) return std::nullopt;
    std::vector<std::string_view> lignes = couper(bytes, '\n');
    lignes.pop_back();
    for (auto& l : lignes)
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (lignes.empty() || (lignes[0] != kEntete && lignes[0] != kEntete1)) return std::nullopt;
    const bool v1 = lignes[0] == kEntete1;
    std::vector<Trace> traces;
    const auto nombre = [](std::string_view s) -> std::optional<std::uint32_t> {
        if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        unsigned long long v = 0;  // at most ten digits: no overflow
        for (const char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFULL) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    };
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        const auto f = couper(lignes[i], '\t');
        if (f.size() != (v1 ? kChamps1 : kChamps) || (f[0] != "R" && f[0] != "F") || (f[5] != "0" && f[5] != "1"))
            return std::nullopt;
        Trace t;
        t.sorte = f[0] == "R" ? Trace::Sorte::Registre : Trace::Sorte::Raccourci;
        const auto commande = deHex(f[1]), racine = deHex(f[2]), nom = deHex(f[3]), cle = deHex(f[4]),
                   octetsValeur = deHex(f[7]), dossier = deHex(f[8]), octets = deHex(f[9]);
        const auto type = nombre(f[6]);
        if (!commande || !racine || !nom || !cle || !octetsValeur || !dossier || !octets || !type) return std::nullopt;
        t.commande = *commande, t.racine = *racine, t.nom = *nom, t.cle = *cle;
        t.vue = f[5] == "1" ? platform::RegView::Wow32 : platform::RegView::Native;
        t.valeur = {*type, *octetsValeur};
        t.dossier = *dossier, t.octets = *octets;
        if (f[10] != "-") {
            const auto p = f[10].find(':');
            if (p == std::string_view::npos) return std::nullopt;
            const auto typeDrapeau = nombre(f[10].substr(0, p));
            const auto octetsDrapeau = deHex(f[10].substr(p + 1));
            if (!typeDrapeau || !octetsDrapeau) return std::nullopt;
            t.drapeau = platform::RegRawValue{*typeDrapeau, *octetsDrapeau};
        }
        if (v1) {
            // The k-th record of a command made the k-th entry of that text, as far as can be told.
            t.numero = static_cast<std::uint32_t>(i);
            t.rang = static_cast<std::int32_t>(
                std::count_if(traces.begin(), traces.end(), [&](const Trace& a) { return a.commande == t.commande; }));
        } else {
            const auto numero = nombre(f[11]);
            const auto rang = f[12] == "-" ? std::optional<std::uint32_t>(0) : nombre(f[12]);
            if (!numero || *numero == 0 || !rang || *rang > 0x7FFFFFFFu || trouver(traces, *numero))
                return std::nullopt;
            t.numero = *numero;
            t.rang = f[12] == "-" ? -1 : static_cast<std::int32_t>(*rang);
        }
        traces.push_back(std::move(t));
    }
    return traces;
}

std::optional<std::vector<Trace>> lire(platform::Files& files, const std::string& chemin) {
    // The two outcomes must stay distinct for callers: an empty vector can be added to and
    // written, whereas writing after nullopt would replace records that could not be read.
    if (!files.exists(chemin)) return std::vector<Trace>{};
    const auto octets = files.read(chemin);
    if (!octets) return std::nullopt;
    return decode(*octets);
}

bool ecrire(platform::Files& files, const std::string& chemin, const std::vector<Trace>& traces) {
    return files.writeReplace(chemin, encode(traces));
}

const Trace* trouver(const std::vector<Trace>& traces, std::uint32_t numero) {
    if (numero == 0) return nullptr;
    const auto it = std::find_if(traces.begin(), traces.end(), [&](const Trace& t) { return t.numero == numero; });
    return it == traces.end() ? nullptr : &*it;
}

std::uint32_t numeroLibre(const std::vector<Trace>& traces) {
    std::uint32_t n = 0;
    for (const Trace& t : traces) n = std::max(n, t.numero);
    return n + 1;
}

void lier(const std::vector<Trace>& traces, ListeLancement::Liste& liste) {
    for (const Trace& t : traces) {
        if (t.rang < 0) continue;
        std::int32_t rang = 0;
        for (ListeLancement::Entree& e : liste.entrees) {
            if (e.chemin != t.commande) continue;
            if (rang++ != t.rang) continue;
            if (e.transfert == 0) e.transfert = t.numero;
            break;
        }
    }
}

bool placer(std::vector<Trace>& traces, const ListeLancement::Liste& liste) {
    bool change = false;
    for (Trace& t : traces) {
        std::int32_t rang = -1, avant = 0;
        for (const ListeLancement::Entree& e : liste.entrees) {
            if (e.chemin != t.commande) continue;
            if (e.transfert == t.numero) {
                rang = avant;
                break;
            }
            ++avant;
        }
        change = change || rang != t.rang;
        t.rang = rang;
    }
    return change;
}

void lierTraces(platform::Files& files, const std::string& cheminListe, ListeLancement::Liste& liste) {
    if (const auto traces = lire(files, cheminTraces(cheminListe))) lier(*traces, liste);
}

void placerTraces(platform::Files& files, const std::string& cheminListe, const ListeLancement::Liste& liste) {
    const std::string chemin = cheminTraces(cheminListe);
    auto traces = lire(files, chemin);
    if (traces && placer(*traces, liste)) ecrire(files, chemin, *traces);
}

// --- where a record may write ---

namespace {

bool egauxSansCasse(std::string_view a, std::string_view b) { return minuscules(a) == minuscules(b); }

bool controle(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A folder path as compared: case aside, with one final backslash.
std::string dossierNormal(std::string_view d) {
    std::string out = minuscules(d);
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out + "\\";
}

}  // namespace

std::optional<std::string> dossierDeDemarrage(platform::Platform& p, const std::string& racine,
                                              const std::string& cleShellFolders) {
    const bool tous = racine == "HKEY_LOCAL_MACHINE";
    if (auto dossier = p.registry.regRead(racine + cleShellFolders + (tous ? "Common Startup" : "Startup")))
        return dossier;
    return p.shell.startupFolder(tous);
}

bool nomDeRaccourciSur(std::string_view nom) {
    if (nom.size() <= 4 || !minuscules(nom).ends_with(".lnk") || nom.find("..") != std::string_view::npos) return false;
    // No folder, drive, stream or wildcard: the name names a file of the folder itself.
    for (const char c : nom)
        if (controle(static_cast<unsigned char>(c)) ||
            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    // CON, NUL, COM1... name a device whatever follows their first dot or blanks.
    std::string base = minuscules(nom.substr(0, nom.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kPeripheriques[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* r : kPeripheriques)
        if (base == r) return false;
    if (base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' && base[3] <= '9')
        return false;
    // COM¹ to COM³ and LPT¹ to LPT³ (superscript digits, in UTF-8) are devices too.
    if (base.size() == 5 && (base.starts_with("com") || base.starts_with("lpt")) &&
        (base.substr(3) == "\xc2\xb9" || base.substr(3) == "\xc2\xb2" || base.substr(3) == "\xc2\xb3"))
        return false;
    return true;
}

std::optional<std::string> horsDePlace(const Trace& t, const std::optional<std::string>& dossierDemarrage) {
    const bool hklm = t.racine == "HKEY_LOCAL_MACHINE";
    if (!hklm && t.racine != "HKEY_CURRENT_USER") return "Ce transfert ne vient pas du démarrage de Windows.";
    if (t.sorte == Trace::Sorte::Registre) {
        if (!egauxSansCasse(t.cle, t.racine + kCleRun) || (t.vue == platform::RegView::Wow32 && !hklm))
            return "Ce transfert ne désigne pas une valeur d'une clé Run du démarrage de Windows.";
        return std::nullopt;
    }
    if (!nomDeRaccourciSur(t.nom)) return "Ce transfert ne désigne pas un raccourci (.lnk) du dossier de démarrage.";
    if (!dossierDemarrage) return "Le dossier de démarrage de Windows est introuvable.";
    if (dossierNormal(t.dossier) != dossierNormal(*dossierDemarrage))
        return "Ce transfert ne désigne pas le dossier de démarrage de Windows.";
    return std::nullopt;
}

std::string visible(std::string_view texte) {
    std::string out;
    const auto debut = texte.find_first_not_of(' '), fin = texte.find_last_not_of(' ');
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto c = static_cast<unsigned char>(texte[i]);
        const bool bord = debut == std::string_view::npos || i < debut || i > fin;
        if (c == ' ' && bord)
            out += "\u00b7";  // a middle dot: every font of the system has one
        else if (c < 0x20 || c == 0x7F)
            out += std::string{'^', static_cast<char>(c ^ 0x40)};  // ^I for a tab, ^J a line feed, ^? DEL
        else
            out += static_cast<char>(c);
    }
    return out;
}

// --- Windows' flags ---

std::string cleDrapeau(const std::string& racine, Trace::Sorte sorte, platform::RegView vue) {
    const char* sousCle = sorte == Trace::Sorte::Raccourci  ? "StartupFolder"
                          : vue == platform::RegView::Wow32 ? "Run32"
                                                            : "Run";
    return racine + kApprouves + sousCle;
}

bool estDesactive(const std::optional<platform::RegRawValue>& drapeau) {
    if (!drapeau || drapeau->type != platform::kRegBinary || drapeau->bytes.size() != 12) return false;
    const auto premier = static_cast<unsigned char>(drapeau->bytes[0]);
    return premier == 0x03 || premier == 0x07;
}

platform::RegRawValue drapeauDesactive(const platform::LocalDateTime& quand) {
    // Built from a list of characters, since a plain string literal would end at its first zero.
    std::string octets{'\x03', '\0', '\0', '\0'};
    const std::uint64_t ft = fileTime(quand);
    // The time goes in lowest byte first, eight bytes after the four above, which makes the twelve
    // that estDesactive requires.
    for (int i = 0; i < 8; ++i) octets += static_cast<char>((ft >> (8 * i)) & 0xFF);
    return {platform::kRegBinary, octets};
}

std::optional<platform::RegRawValue> lireDrapeau(platform::Registry& registry, const std::string& racine,
                                                 Trace::Sorte sorte, platform::RegView vue, const std::string& nom) {
    auto r = registry.regReadRawIn(cleDrapeau(racine, sorte, vue), nom, platform::RegView::Native);
    if (!r.ok()) return std::nullopt;
    return std::move(r.value);
}

// --- the give-back ---

std::optional<std::string> rendre(platform::Platform& p, const Trace& t) {
    if (t.sorte == Trace::Sorte::Registre) {
        const auto r = p.registry.regWriteRawIn(t.cle, t.nom, t.vue, t.valeur);
        if (!r.ok()) {
            if (r.code == platform::kRegAccessDenied)
                return "Il faut les droits d'administrateur pour modifier le démarrage de tous les utilisateurs.";
            return p.registry.describe(r.code);
        }
    } else if (!p.files.writeReplace(t.dossier + t.nom, t.octets)) {
        const platform::FileError e = p.files.lastError();
        if (e.code == platform::kErrorAccessDenied)
            return "Il faut les droits d'administrateur pour modifier le démarrage de tous les utilisateurs.";
        return e.text.empty() ? "Erreur " + std::to_string(e.code) + "." : e.text;
    }
    // The flag the guard may have set since goes with the give-back.
    remettreDrapeau(p.registry, t, t.drapeau);
    return std::nullopt;
}

EnPlace enPlace(platform::Platform& p, const Trace& t) {
    EnPlace e;
    if (t.sorte == Trace::Sorte::Registre) {
        if (auto r = p.registry.regReadRawIn(t.cle, t.nom, t.vue); r.ok()) e.valeur = std::move(r.value);
    } else if (p.files.exists(t.dossier + t.nom)) {
        e.octets = p.files.read(t.dossier + t.nom);
        e.illisible = !e.octets;
    }
    e.drapeau = lireDrapeau(p.registry, t.racine, t.sorte, t.vue, t.nom);
    return e;
}

bool autreEnPlace(const Trace& t, const EnPlace& e) {
    if (t.sorte == Trace::Sorte::Registre) return e.valeur && *e.valeur != t.valeur;
    return e.illisible || (e.octets && *e.octets != t.octets);
}

std::string texteDe(const platform::RegRawValue& v) {
    if (v.type != platform::kRegSz && v.type != platform::kRegExpandSz)
        return "(type " + std::to_string(v.type) + ", " + std::to_string(v.bytes.size()) + " octets)";
    return visible(deUtf16(v.bytes));
}

std::optional<std::string> commandeDe(platform::Platform& p, const platform::RegRawValue& v) {
    if (v.type == platform::kRegSz) return deUtf16(v.bytes);
    if (v.type == platform::kRegExpandSz) return p.shell.expandEnvironment(deUtf16(v.bytes));
    return std::nullopt;
}

void annulerRendre(platform::Platform& p, const Trace& t, const EnPlace& avant) {
    if (t.sorte == Trace::Sorte::Registre) {
        if (avant.valeur)
            p.registry.regWriteRawIn(t.cle, t.nom, t.vue, *avant.valeur);
        else
            RegEdit::DeleteValue(p.registry, t.cle, t.nom, t.vue);
    } else if (avant.octets) {
        p.files.writeReplace(t.dossier + t.nom, *avant.octets);
    } else {
        p.files.remove(t.dossier + t.nom);
    }
    remettreDrapeau(p.registry, t, avant.drapeau);
}

// --- the guard ---

std::string programmeDe(std::string_view commande) {
    const std::string texte = sansBlancs(commande);
    if (!texte.empty() && texte[0] == '"') {
        const auto fin = texte.find('"', 1);
        // The text starts after the opening quote, so fin - 1 is the length up to the closing one.
        // Without a closing quote the rest of the text is taken.
        return sansBlancs(texte.substr(1, fin == std::string::npos ? std::string::npos : fin - 1));
    }
    // Lower-casing keeps the length, so the position also holds in the original: C:\Apps\Foo.EXE
    // -min gives C:\Apps\Foo.EXE, in its own case.
    const auto exe = minuscules(texte).find(".exe");
    return exe == std::string::npos ? texte : sansBlancs(texte.substr(0, exe + 4));
}

bool memeProgramme(std::string_view a, std::string_view b) {
    const std::string pa = minuscules(programmeDe(a));
    // An empty program matches nothing, not even another empty one, so a blank command is never
    // taken for the transferred program.
    return !pa.empty() && pa == minuscules(programmeDe(b));
}

bool aDesactiver(const Trace& t, const std::optional<std::string>& commandeActuelle,
                 const std::optional<platform::RegRawValue>& drapeau) {
    // A value already disabled is left alone, which keeps the time recorded in its flag. A
    // different program under the same name is left alone too.
    return t.sorte == Trace::Sorte::Registre && commandeActuelle && memeProgramme(*commandeActuelle, t.commande) &&
           !estDesactive(drapeau);
}

std::vector<std::string> garder(platform::Platform& p, const std::vector<Trace>& traces,
                                std::vector<std::string>* desactives) {
    std::vector<std::string> echecs;
    for (const Trace& t : traces) {
        if (t.sorte != Trace::Sorte::Registre || horsDePlace(t, std::nullopt)) continue;
        const auto brute = p.registry.regReadRawIn(t.cle, t.nom, t.vue);
        const auto drapeau = lireDrapeau(p.registry, t.racine, t.sorte, t.vue, t.nom);
        if (!aDesactiver(t, brute.ok() ? commandeDe(p, brute.value) : std::nullopt, drapeau)) continue;
        if (!p.registry
                 .regWriteRawIn(cleDrapeau(t.racine, t.sorte, t.vue), t.nom, platform::RegView::Native,
                                drapeauDesactive(p.clock.localNow()))
                 .ok())
            echecs.push_back(t.nom);
        else if (desactives)
            desactives->push_back(t.nom);
    }
    return echecs;
}

std::string cheminDoublons(platform::Files& files) { return files.userFolder() + "\\demarrages_doubles.txt"; }

}  // namespace startivella::Restitution
