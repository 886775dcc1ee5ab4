#pragma once
// Ending a running program by its executable's file name.

#include <cstdint>
#include <string>

#include "platform/processes.h"

namespace startivella::modKillProcessGood {

// The identifier of the first process of this session whose executable name
// is name, letter case aside; 0 when none.
std::uint32_t trouverProcessus(platform::Processes& processes, const std::string& name);
// Ends the process with exit code 0, the debug privilege tried first.
bool terminerProcessus(platform::Processes& processes, std::uint32_t id);
// True when a process of that name was found, whether or not it could be ended.
bool arreterProcessusNomme(platform::Processes& processes, const std::string& name);

}  // namespace startivella::modKillProcessGood
