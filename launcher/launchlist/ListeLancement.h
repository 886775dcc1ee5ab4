#pragma once
// The launch list: the entries in memory, their data file, and the routines
// that keep them. The editor window's three lists are views of this model:
//
//   ListLancer      the entries' paths
//   ListSimple      their display rows
//   ListLancerTemp  the to-open list: paths still to open in this run
//
// Nothing here reaches a window, so the sequencer reads the list at no cost
// whatever its length.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace startivella::ListeLancement {

inline constexpr const char* kFileName = "datakeys_launch.dat";
// The file's count line is a 16-bit number.
inline constexpr int kMaxEntrees = 32767;

struct Entree {
    std::string chemin;
    std::int32_t delai = 0;
    std::int32_t actif = 1;  // the flag digit: 1 active, any other kept but not opened
    std::string texteDelai;  // the delay as the row shows it: the file's line as read, or as last set
    // The number of the transfer's record that made it (Restitution); 0: none.
    std::uint32_t transfert = 0;
};

// An item of the to-open list: an entry as it stood when the item was made.
// The path is the entry's own string, never a copy: the item names the entry
// by its index, which a removal from the list keeps right (Supprimer). The
// delay is the item's: re-timing the entry leaves the run as it was.
struct AOuvrir {
    static constexpr std::uint32_t kRetiree = 0x8000'0000u;
    // The entry's index in entrees; with kRetiree, the index in retirees of
    // the path of an entry removed before it opened.
    std::uint32_t entree = 0;
    std::int32_t delai = 0;
    std::int32_t journal = -1;  // its row in the run's journal; -1: none yet
};

struct Liste {
    std::vector<Entree> entrees;
    std::vector<AOuvrir> aOuvrir;  // the active entries not yet opened in this run, in list order
    // The paths of the entries removed from the list while still to open:
    // the run opens them as it would have.
    std::vector<std::string> retirees;
    // At most the smallest delay in aOuvrir, when known: the sequencer's ticks
    // look at no entry before it is near. Whoever adds to aOuvrir or lowers a
    // delay in it resets it; taking entries off leaves it true.
    std::optional<std::int32_t> delaiMin;
};

// The path of a to-open item. Valid until the list next changes.
const std::string& chemin(const Liste& liste, const AOuvrir& item);

// Takes item k off the to-open list and gives its path.
std::string sortir(Liste& liste, std::size_t k);

// The to-open list made again of every entry, active or not, in list order.
void toutAOuvrir(Liste& liste);

// Removes entry index from the list. Its to-open item, if any, stays: it
// opens the path as the entry had it.
void Supprimer(Liste& liste, std::size_t index);

// The display row of an entry: the mark (blank when active, "*" otherwise),
// the delay text right-aligned in 8 columns, a blank, then the name: the part
// of the path after its last backslash (a final backslash does not count).
// The name starts at the 10th character whenever the delay text fits.
std::string Simple(std::string_view path, std::string_view delayText, std::int32_t flag);
std::string ligne(const Entree& entree);

// The file's bytes for the list, and the list held by some bytes (which
// replaces the list's entries and its to-open list). decode is true when it
// took the bytes in whole: false for a count line that is no count, fewer or
// more entries than counted, anything left after them, an entry line with no
// flag digit or a delay that is no 32-bit number (both read as 0): what a
// save of the list would lose or change.
std::string encode(const platform::CodePage& codePage, const Liste& liste);
bool decode(const platform::CodePage& codePage, std::string_view bytes, Liste& liste);

// Reads the data file into the list. A missing, unreadable or malformed file
// loads what it can, without a word; the result is decode's (true when there
// is no file), and the bytes read go to bytesRead when given.
bool chargerListe(platform::Files& files, const std::string& path, Liste& liste, std::string* bytesRead = nullptr);

// Writes the whole list, replacing the file only once the new one is
// complete. False when it could not be written: the old file is then intact.
bool enregistrerListe(platform::Files& files, const std::string& path, const Liste& liste);

// The list handed to an elevated copy of the launcher, which writes it to the
// machine's data file. The file at source passes through a folder that any
// program of the user may write to while the elevation prompt is open: it
// must hash to the SHA-256 the editor computed (empreinte, as
// Files::sha256 gives it), and read as a list in the form the save writes,
// every path one the file can hold and in valid UTF-8 (anything else is not
// a list this program handed over).
// 0 when written; kPasUneListe, kEcritureRefusee or kIllisible otherwise.
inline constexpr int kPasUneListe = 1, kEcritureRefusee = 2, kIllisible = 3;
int recopier(platform::Files& files, const std::string& source, const std::string& empreinte,
             const std::string& target);

// A path the data file can hold: one line, so no control character (below
// 32: a line feed would split the entry, a NUL cut it).
bool cheminValide(std::string_view path);

// Whether the list has room for one entry more.
bool placeLibre(const Liste& liste);

// Appends an entry: delay 20 s, active. Not added to the to-open list.
// Returns false (and does nothing) for an empty path, one the file cannot
// hold (cheminValide), and when the list already holds as many entries as
// the file's count line can say.
bool Ajouter(const std::string& path, Liste& liste);

// The delay as the user typed it: blanks around it, a sign, the user's
// decimal separator; halves go to the even neighbour. nullopt for anything
// else, a value out of the 32-bit range, or a text longer than the row's
// delay column.
std::optional<std::int32_t> lireDelai(std::string_view text, std::string_view decimalSeparator);

// The folder part of a path: what stands before its last backslash.
std::string dossierDe(std::string_view path);

}  // namespace startivella::ListeLancement
