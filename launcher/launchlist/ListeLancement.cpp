// The launch list and its data file.
//
// The file is a count line, then per entry a line "<flag digit><path>" and a
// delay line, every line ending in CR-LF. It is written in the 8-bit code page
// as long as every path fits there; a list holding any other character is
// written as UTF-8 behind a byte-order mark instead, so that no path is
// silently changed. The load takes either form.
#include "launcher/launchlist/ListeLancement.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace startivella::ListeLancement {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kEol = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view sansBlancs(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number as the file holds it: digits with an optional sign, blanks allowed
// around them and nothing else. nullopt when the text is anything more, or
// when the value does not fit the type.
template <class Int>
std::optional<Int> lireNombre(std::string_view text) {
    text = sansBlancs(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !isDigit(text.front())) return std::nullopt;
    // Parsed with its sign so that the type's lowest value still reads.
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<Int>::max()} + 1) return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) return std::nullopt;
    return static_cast<Int>(value);
}

// Eight bytes at a time: every line of the file goes through here.
bool ascii(std::string_view text) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        bits |= word;
    }
    for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080u) == 0;
}

// The lines of the file, LF or CR-LF ended; a last line may lack its end.
// Lines of an 8-bit file are handed out in UTF-8: ASCII reads the same in
// every 8-bit code page, so only a line holding other bytes is converted,
// and a line feed is never part of a double-byte character.
class Lignes {
public:
    enum class Forme { Utf8, CodePage, Windows1252 };
    Lignes(const platform::CodePage& codePage, std::string_view bytes, Forme forme)
        : codePage_(codePage), rest_(bytes), forme_(forme) {}

    // The line stays valid until the next call with the same buffer. False at
    // the end, and for a line the code page has no characters for (invalid()).
    bool suivante(std::string_view& line, std::string& buffer) {
        if (rest_.empty()) return false;
        auto end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            rest_ = {};
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (forme_ != Forme::Utf8 && !ascii(line)) {
            if (forme_ == Forme::Windows1252) {
                buffer = codePage_.fromWindows1252(line);
            } else if (auto converted = codePage_.fromAnsiStrict(line)) {
                buffer = std::move(*converted);
            } else {
                invalid_ = true;
                return false;
            }
            line = buffer;
        }
        return true;
    }
    bool invalid() const { return invalid_; }
    // Whether what is left holds anything but line ends and blanks.
    bool resteQuelqueChose() const {
        for (char c : rest_)
            if (c != '\r' && c != '\n' && !isBlank(c)) return true;
        return false;
    }

private:
    const platform::CodePage& codePage_;
    std::string_view rest_;
    Forme forme_;
    bool invalid_ = false;
};

// Length in characters of UTF-8 text: the row's columns count characters.
std::size_t longueur(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Bytes of the first UTF-8 character.
std::size_t premierCaractere(std::string_view utf8) {
    std::size_t n = 1;
    while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) ++n;
    return n;
}

void ajouterNombre(std::string& out, std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Simple's row, into a buffer the load reuses from entry to entry.
void construireLigne(std::string& row, std::string_view path, std::string_view delayText, std::int32_t flag) {
    row.clear();
    if (path.empty()) return;
    // A quoted command shows its program's name, then its arguments.
    std::string_view arguments;
    if (path.front() == '"') {
        const auto fin = path.find('"', 1);
        arguments = fin == std::string_view::npos ? std::string_view() : path.substr(fin + 1);
        while (!arguments.empty() && (arguments.front() == ' ' || arguments.front() == '\t'))
            arguments.remove_prefix(1);
        path = path.substr(1, fin == std::string_view::npos ? std::string_view::npos : fin - 1);
    }
    // A final backslash (a folder, a drive root) belongs to the name.
    auto slash = path.empty() ? std::string_view::npos : path.substr(0, path.size() - 1).rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);

    // A delay text longer than the column widens it: the name then starts later.
    std::size_t width = longueur(delayText);
    std::size_t pad = width < 7 ? 7 - width : 0;

    row.reserve(1 + pad + delayText.size() + 1 + name.size() + 1 + arguments.size());
    row += flag == 1 ? ' ' : '*';
    row.append(pad, ' ');
    row += delayText;
    row += ' ';
    row += name;
    if (!arguments.empty()) {
        if (!name.empty()) row += ' ';
        row += arguments;
    }
}

}  // namespace

std::string Simple(std::string_view path, std::string_view delayText, std::int32_t flag) {
    std::string row;
    construireLigne(row, path, delayText, flag);
    return row;
}

std::string ligne(const Entree& entree) { return Simple(entree.chemin, entree.texteDelai, entree.actif); }

namespace {

// The list the lines hold; true when they were taken in whole.
bool lire(Lignes& lignes, Liste& liste) {
    liste.entrees.clear();
    liste.aOuvrir.clear();
    liste.retirees.clear();
    liste.delaiMin.reset();
    std::string entryBuffer, delayBuffer;
    std::string_view line;
    if (!lignes.suivante(line, entryBuffer)) return !lignes.invalid();
    const auto compte = lireNombre<std::int16_t>(line);
    const int count = compte.value_or(0);
    if (count > 0) liste.entrees.reserve(static_cast<std::size_t>(count));

    // A count line that is no count (the list then reads as empty) loses
    // nothing only when it is blank, and so is the rest (judged at the end).
    bool entiere = compte || sansBlancs(line).empty();
    for (int k = 0; k < count; ++k) {
        std::string_view entry, delayLine;
        if (!lignes.suivante(entry, entryBuffer)) {
            entiere = false;
            break;
        }
        // The entry whose delay line the file lacks keeps its path, with no delay.
        const bool hasDelay = lignes.suivante(delayLine, delayBuffer);

        Entree& e = liste.entrees.emplace_back();
        e.actif = 0;
        // A line with no flag digit reads as inactive, which the save would
        // write as a 0 of its own: the file then did not read as it stands.
        if (entry.empty() || !isDigit(entry.front())) entiere = false;
        if (!entry.empty()) {
            std::size_t debut = 1;
            if (isDigit(entry.front()))
                e.actif = entry.front() - '0';
            else
                debut = premierCaractere(entry);
            if (entry.data() == entryBuffer.data()) {
                // A converted line is a string of its own already: take it.
                entryBuffer.erase(0, debut);
                e.chemin = std::move(entryBuffer);
                entryBuffer.clear();
            } else {
                e.chemin.assign(entry.substr(debut));
            }
        }
        // Nor does a delay that is no 32-bit number, which reads as 0.
        const auto delai = hasDelay ? lireNombre<std::int32_t>(delayLine) : std::nullopt;
        if (hasDelay && !delai) entiere = false;
        e.delai = delai.value_or(0);
        e.texteDelai.assign(delayLine);
        if (e.actif == 1) liste.aOuvrir.push_back({static_cast<std::uint32_t>(k), e.delai});
        if (!hasDelay) {
            entiere = false;
            break;
        }
    }
    return entiere && !lignes.invalid() && !lignes.resteQuelqueChose();
}

}  // namespace

bool decode(const platform::CodePage& codePage, std::string_view bytes, Liste& liste) {
    using Forme = Lignes::Forme;
    if (bytes.starts_with(kBom)) {
        Lignes lignes(codePage, bytes.substr(kBom.size()), Forme::Utf8);
        return lire(lignes, liste);
    }
    Lignes lignes(codePage, bytes, Forme::CodePage);
    const bool entiere = lire(lignes, liste);
    if (!lignes.invalid()) return entiere;
    // Bytes the system's code page has no characters for (a list of the old
    // 8-bit code page on a system switched to UTF-8): read as Windows-1252,
    // the code page of every list this program wrote in 8 bits, so that no
    // byte is replaced.
    Lignes enWindows1252(codePage, bytes, Forme::Windows1252);
    return lire(enWindows1252, liste);
}

namespace {

// The file's text, in the code page when `ansi` (false as soon as a path does
// not fit there), else in UTF-8. Everything but the paths is ASCII.
bool ecrire(std::string& out, const platform::CodePage& codePage, const Liste& liste, bool ansi) {
    out.reserve(out.size() + 8 + liste.entrees.size() * 64);
    ajouterNombre(out, static_cast<std::int32_t>(liste.entrees.size()));
    out += kEol;
    for (const Entree& e : liste.entrees) {
        ajouterNombre(out, e.actif);
        if (!ansi || ascii(e.chemin)) {
            out += e.chemin;
        } else if (auto converted = codePage.toAnsi(e.chemin)) {
            out += *converted;
        } else {
            return false;
        }
        out += kEol;
        ajouterNombre(out, e.delai);
        out += kEol;
    }
    return true;
}

}  // namespace

std::string encode(const platform::CodePage& codePage, const Liste& liste) {
    std::string text;
    if (ecrire(text, codePage, liste, true)) return text;
    text.assign(kBom);
    ecrire(text, codePage, liste, false);
    return text;
}

bool chargerListe(platform::Files& files, const std::string& path, Liste& liste, std::string* bytesRead) {
    auto bytes = files.read(path);
    if (!bytes) return true;
    const bool entiere = decode(files, *bytes, liste);
    if (bytesRead) *bytesRead = std::move(*bytes);
    return entiere;
}

bool enregistrerListe(platform::Files& files, const std::string& path, const Liste& liste) {
    return files.writeReplace(path, encode(files, liste));
}

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool utf8Valide(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= text.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

int recopier(platform::Files& files, const std::string& source, const std::string& empreinte,
             const std::string& target) {
    const auto bytes = files.read(source);
    if (!bytes) return kIllisible;
    const std::string calculee = files.sha256(*bytes);
    if (calculee.empty() || calculee != empreinte) return kPasUneListe;
    Liste liste;
    decode(files, *bytes, liste);
    if (encode(files, liste) != *bytes) return kPasUneListe;
    for (const Entree& e : liste.entrees)
        if (!cheminValide(e.chemin) || !utf8Valide(e.chemin)) return kPasUneListe;
    return files.writeReplace(target, *bytes) ? 0 : kEcritureRefusee;
}

bool cheminValide(std::string_view path) {
    for (unsigned char c : path)
        if (c < 32) return false;
    return true;
}

bool placeLibre(const Liste& liste) { return liste.entrees.size() < static_cast<std::size_t>(kMaxEntrees); }

const std::string& chemin(const Liste& liste, const AOuvrir& item) {
    if (item.entree & AOuvrir::kRetiree) return liste.retirees[item.entree & ~AOuvrir::kRetiree];
    return liste.entrees[item.entree].chemin;
}

std::string sortir(Liste& liste, std::size_t k) {
    const AOuvrir item = liste.aOuvrir[k];
    std::string path = item.entree & AOuvrir::kRetiree ? std::move(liste.retirees[item.entree & ~AOuvrir::kRetiree])
                                                       : liste.entrees[item.entree].chemin;
    liste.aOuvrir.erase(liste.aOuvrir.begin() + static_cast<std::ptrdiff_t>(k));
    if (liste.aOuvrir.empty()) liste.retirees.clear();
    return path;
}

void toutAOuvrir(Liste& liste) {
    liste.aOuvrir.clear();
    liste.retirees.clear();
    liste.delaiMin.reset();
    liste.aOuvrir.reserve(liste.entrees.size());
    for (std::size_t k = 0; k < liste.entrees.size(); ++k)
        liste.aOuvrir.push_back({static_cast<std::uint32_t>(k), liste.entrees[k].delai});
}

void Supprimer(Liste& liste, std::size_t index) {
    const auto i = static_cast<std::uint32_t>(index);
    std::optional<std::uint32_t> place;  // the path's in retirees, once moved there
    for (AOuvrir& item : liste.aOuvrir) {
        if (item.entree & AOuvrir::kRetiree || item.entree < i) continue;
        if (item.entree > i) {
            --item.entree;
            continue;
        }
        if (!place) {
            place = AOuvrir::kRetiree | static_cast<std::uint32_t>(liste.retirees.size());
            liste.retirees.push_back(std::move(liste.entrees[index].chemin));
        }
        item.entree = *place;
    }
    liste.entrees.erase(liste.entrees.begin() + static_cast<std::ptrdiff_t>(index));
}

bool Ajouter(const std::string& path, Liste& liste) {
    if (path.empty() || !cheminValide(path)) return false;
    // The file's count line is a 16-bit number: one entry more would be
    // written as a count the next load cannot read, losing the whole list.
    if (!placeLibre(liste)) return false;
    liste.entrees.push_back({path, 20, 1, "20"});
    return true;
}

std::optional<std::int32_t> lireDelai(std::string_view text, std::string_view decimalSeparator) {
    // The row's delay column holds 7 characters: a longer text would shift
    // the entry's name, which the notices and the removal read from it.
    if (longueur(text) > 7) return std::nullopt;
    // Nor can the row or the file take a control character (a pasted tab or line end).
    if (!cheminValide(text)) return std::nullopt;
    text = sansBlancs(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::size_t digits = 0;
    while (!text.empty() && isDigit(text.front())) {
        whole = whole * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    // The fraction decides the rounding only: above, at or below one half.
    int half = -1;
    if (!decimalSeparator.empty() && text.starts_with(decimalSeparator)) {
        text.remove_prefix(decimalSeparator.size());
        bool first = true, rest = false;
        while (!text.empty() && isDigit(text.front())) {
            const int d = text.front() - '0';
            if (first)
                half = d < 5 ? -1 : (d > 5 ? 1 : 0);
            else
                rest = rest || d != 0;
            first = false;
            text.remove_prefix(1);
            ++digits;
        }
        if (half == 0 && rest) half = 1;
    }
    if (!text.empty() || digits == 0) return std::nullopt;
    if (half > 0 || (half == 0 && whole % 2 != 0)) ++whole;
    const std::int64_t value = negative ? -whole : whole;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string dossierDe(std::string_view path) {
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

}  // namespace startivella::ListeLancement
