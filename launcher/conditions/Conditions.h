#pragma once
// The conditions of the launch list's entries: what must hold, once an
// entry's delay has passed, before it opens, and how long it may wait. They
// live beside the list in a file of their own, so that the list's file stays
// as every version reads it.
//
// In memory the conditions are a list parallel to the launch list (item i
// belongs to entry i); in the file an entry is named by its text and, among
// entries of the same text, by its rank: a list edited by hand keeps each
// entry's conditions while its text stays the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/launchlist/ListeLancement.h"
#include "platform/files.h"

namespace startivella::Conditions {

inline constexpr const char* kFileName = "datakeys_conditions.dat";
inline constexpr const char* kEntete = "startivella-conditions";
// The longest wait after the delay when the user set none.
inline constexpr int kAttenteParDefaut = 120;

// What another entry of the list must have reached.
enum class Apres { Rien, Ouverte, Fenetre, Terminee };
// What the entry waits for of the network.
enum class Reseau { Rien, Internet, Hote };
// What happens once the longest wait has passed.
enum class AuBout { Ouvrir, Passer, Prevenir };

// The conditions of one entry. Every one is optional; all that are set must
// hold at once.
struct Entree {
    Apres apres = Apres::Rien;
    std::optional<std::size_t> autre;  // the entry waited for: its index in the launch list
    std::string chemin;                // a file, a folder, a drive ("E:\") or a share; empty: none
    Reseau reseau = Reseau::Rien;
    std::string hote;  // for Reseau::Hote
    std::uint16_t port = 0;
    bool calme = false;              // the machine has settled
    int inactiviteS = 0;             // seconds without keyboard or mouse input; 0: none
    bool pasPleinEcran = false;      // not in full screen nor presenting
    std::optional<int> attenteMaxS;  // seconds after the delay; unset: kAttenteParDefaut
    AuBout auBout = AuBout::Ouvrir;
    bool sansFocus = false;  // open without taking the focus (not a condition)
    // Fields of later versions, as read ("name=value"): written back as they were.
    std::vector<std::string> inconnus;
};

// Whether anything makes the entry wait (sansFocus does not).
bool aDesConditions(const Entree& c);
// The longest wait in seconds.
int attenteMax(const Entree& c);

// The conditions of the whole list, parallel to its entries, and what the
// file held that this version does not know: lines kept as they were.
struct Jeu {
    std::vector<Entree> entrees;
    std::vector<std::string> lignesInconnues;
};

// The editor's commands keep the set in step with the list. An entry
// inserted at index gets no condition; a removed entry's conditions go, and
// so does any wait on it by another entry (which would never end).
void inserer(Jeu& jeu, std::size_t index);
void supprimer(Jeu& jeu, std::size_t index);
// Whether an entry waits for entry index's program to show a window or to
// end: its program must then be watched from its opening on.
bool attendue(const Jeu& jeu, std::size_t index);
// The set sized to the list: an entry beyond the end has no condition.
void ajuster(Jeu& jeu, std::size_t entrees);

// The file's bytes for the set and the list it belongs to: only entries
// with conditions (or kept unknown fields) take a line.
std::string encode(const Jeu& jeu, const ListeLancement::Liste& liste);
// The set that the bytes give for the list. False for bytes that do not
// read as such a file: the set is then empty (every entry opens by its
// delay alone). Lines of entries the list no longer holds are dropped.
bool decode(std::string_view bytes, const ListeLancement::Liste& liste, Jeu& jeu);

// What reading the file found.
enum class Lecture { Absent, Lu, Abime };
// Reads the file beside the list into the set. A damaged (or unreadable)
// file leaves the set empty; its bytes go to bytesRead when given, for the
// editor to keep aside before its next save and to tell the user once, as
// for a list read in part. Nothing is written here: a log-on run only reads.
Lecture charger(platform::Files& files, const std::string& path, const ListeLancement::Liste& liste, Jeu& jeu,
                std::string* bytesRead = nullptr);
// Writes the whole file, or nothing: false when it could not be written
// (the old one is intact). A set without any condition removes the file.
bool enregistrer(platform::Files& files, const std::string& path, const Jeu& jeu, const ListeLancement::Liste& liste);

// Why the conditions that the user is setting for entry index cannot be
// kept: the wait on the entry itself, or on an entry that waits, directly or
// through others, on this one (they would both wait until the end). Empty
// when they can be kept.
std::string refus(const Jeu& jeu, std::size_t index, const Entree& proposees);

}  // namespace startivella::Conditions
