#pragma once
// Every transfer given back at once: what the uninstaller asks of the
// installed launcher, since without Startivella the launch list no longer
// starts what it took from Windows' start-up.

#include "launcher/ListeProgramme.h"
#include "platform/platform.h"

namespace startivella::RendreTout {

// The launcher's argument for it; the run does that and ends.
inline constexpr const char* kArgument = "/rendre-tout";

// The exit codes.
inline constexpr int kFait = 0;       // every record given back, or there was none
inline constexpr int kEnPartie = 1;   // some could not be: they stay in the records and the list
inline constexpr int kIllisible = 2;  // the records could not be read, or written: nothing changed

// Gives back every record as "Rendre à Windows" does, each one's entry
// leaving the launch list; the records and the list are written once.
int toutRendre(platform::Platform& p, ListeProgramme& lancement);

}  // namespace startivella::RendreTout
