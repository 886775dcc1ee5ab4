// Ending a running program by its executable's file name.
#include "updater/modKillProcessGood.h"

namespace startivella::modKillProcessGood {

namespace {

std::string majuscules(std::string texte) {
    for (char& c : texte)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return texte;
}

}  // namespace

// Only the updater's own session: on a shared computer another user's
// launcher is theirs, and their session's setup is not ours to start.
std::uint32_t trouverProcessus(platform::Processes& processes, const std::string& name) {
    const auto liste = processes.snapshot();
    if (!liste) return 0;
    const std::uint32_t session = processes.currentSessionId();
    const std::string cherche = majuscules(name);
    for (const platform::ProcessEntry& p : *liste)
        if (p.sessionId == session && majuscules(p.exeFile) == cherche) return p.id;
    return 0;
}

bool terminerProcessus(platform::Processes& processes, std::uint32_t id) {
    // Whether the privilege came or not, a process of the same user can be ended.
    processes.enableDebugPrivilege();
    return processes.terminate(id, 0);
}

bool arreterProcessusNomme(platform::Processes& processes, const std::string& name) {
    const std::uint32_t id = trouverProcessus(processes, name);
    if (id == 0) return false;
    terminerProcessus(processes, id);
    return true;
}

}  // namespace startivella::modKillProcessGood
