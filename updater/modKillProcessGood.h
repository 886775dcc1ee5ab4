#pragma once
// Ending the running launcher: the one of this session that runs the program
// file the updater was told of.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/processes.h"

namespace startivella::modKillProcessGood {

// How long the launcher is given to answer and end: its editor may have a
// list to save first.
inline constexpr int kDelaiFinMs = 10000;

// The first process of this session whose program file is chemin (a full
// path), letter case aside, held open; nullptr when none.
std::unique_ptr<platform::Process> trouverProcessus(platform::Processes& processes, const std::string& chemin);
// Ends the process outright with exit code 0, the debug privilege tried first.
bool terminerProcessus(platform::Processes& processes, platform::Process& processus);
// Asks the launcher running chemin to end, as at the end of a Windows
// session (a shown editor saves its list first); ends it outright only when
// it does not answer within kDelaiFinMs. One that answers and stays (its
// list could not be saved) is left running. True when such a process was
// found, whatever came of it.
bool arreterProcessusNomme(platform::Processes& processes, const std::string& chemin);

}  // namespace startivella::modKillProcessGood
