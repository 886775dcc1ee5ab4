#pragma once
// The launch list: its data file and the routines that keep its three
// parallel lists. Stateless; the lists are the editor window's list boxes.
//
//   ListLancer      paths; item data = delays (seconds after the start)
//   ListSimple      display rows; item data = active flags (1 active)
//   ListLancerTemp  paths still to open in this run; item data = delays

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/ui.h"

namespace startivella::ListeLancement {

inline constexpr const char* kFileName = "datakeys_launch.dat";

struct Listes {
    platform::ListBox& lancer;
    platform::ListBox& simple;
    platform::ListBox& temp;
};

// The display row of an entry: the mark (blank when active, "*" otherwise),
// the delay text right-aligned in 8 columns, a blank, then the name: the part
// of the path after its last backslash (a final backslash does not count).
// The name starts at the 10th character whenever the delay text fits.
std::string Simple(std::string_view path, std::string_view delayText, std::int32_t flag);

// Reads the data file into the three lists, which are empty before. A
// missing, unreadable or malformed file loads what it can; nothing is reported.
void chargerListe(platform::Files& files, const std::string& path, const Listes& lists);

// Writes the whole list, replacing the file only once the new one is
// complete. False when it could not be written: the old file is then intact.
bool enregistrerListe(platform::Files& files, const std::string& path, const Listes& lists);

// The file's bytes for the list, and the list held by some bytes: the two
// halves of the above, apart from the file system.
std::string encode(platform::Files& files, const Listes& lists);
void decode(platform::Files& files, std::string_view bytes, const Listes& lists);

// Appends an entry: delay 20 s, active. Not added to the to-open list.
// Returns false (and does nothing) for an empty path, and when the list
// already holds as many entries as the file's count line can say.
bool Ajouter(const std::string& path, const Listes& lists);

}  // namespace startivella::ListeLancement
