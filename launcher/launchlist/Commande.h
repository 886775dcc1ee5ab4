#pragma once
// How an entry's text opens: a path as it stands, or a command read as
// Windows reads the ones it starts at log-on (a program, then its
// arguments). The entry keeps its text as typed: only the opening reads it.
// Stateless.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace startivella::Commande {

enum class Sorte {
    Rien,       // names nothing that exists
    Chemin,     // a file or folder, opened through the shell as it stands
    Programme,  // a program with its arguments, started in its own folder
};

struct Ouverture {
    Sorte sorte = Sorte::Rien;
    std::string fichier;    // the path (quotes around it removed) or the program
    std::string arguments;  // Programme only
    std::string dossier;    // Programme only: the program's folder
};

// The text, quotes around it removed, when it names an existing file or
// folder: a Chemin. Otherwise, with its environment strings expanded: a
// quoted first part is the program; an unquoted text is cut at the first
// blank from the left before which the text names an existing file (the
// whole text the last one tried); what follows, blanks around it removed,
// is the arguments. A program named without a folder is looked for as
// CreateProcess looks for it: in each folder of recherche in turn (""
// stands for the current folder as a relative path), ".exe" added to a name
// without an extension; found so, it keeps the current folder as its own
// (no dossier), as Windows starts it. A program that does not exist: Rien.
Ouverture resoudre(std::string_view texte, const std::function<bool(const std::string&)>& existe,
                   const std::function<std::string(const std::string&)>& expand,
                   const std::vector<std::string>& recherche = {""});
// The same, with the platform's files, environment and search folders.
Ouverture resoudre(platform::Platform& p, std::string_view texte);

// Whether the text is a single name that the shell can be handed as it
// stands (an address, a name it knows): not empty, without a blank or a
// control character, and quoted whole or not at all. Anything else is a
// command whose program must be found for it to open.
bool unSeulNom(std::string_view texte);

// The path the entry stands for: its file or program, or for Rien the text
// itself. Its name is the one the notice shows, its folder the one "Voir" opens.
std::string chemin(const Ouverture& ouverture, std::string_view texte);

// Opens the entry through the shell; what resolves to nothing goes to the
// shell as it stands, as a path (which finds a bare program name such as
// "notepad" on the search path, and opens nothing else). The shell's result.
std::intptr_t ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte);
// The same for a text already resolved (by resoudre): who needs the
// resolution as well searches the path once.
std::intptr_t ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte,
                     const Ouverture& resolue);
// The same, shown with that command (platform::kSwShowNoActivate: without
// taking the focus); with keepProcess, the program it started comes back too.
platform::Opened ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte,
                        const Ouverture& resolue, int showCommand, bool keepProcess);

}  // namespace startivella::Commande
