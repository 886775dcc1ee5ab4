// Ending the running launcher.
#include "updater/modKillProcessGood.h"

namespace startivella::modKillProcessGood {

namespace {

std::string majuscules(std::string texte) {
    for (char& c : texte)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return texte;
}

std::string nomDeFichier(const std::string& chemin) {
    const auto barre = chemin.rfind('\\');
    return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}

}  // namespace

// The list only names the candidates. What decides is read on the opened
// process, which stays the same process whatever becomes of its identifier:
// its program file (a program of the same name elsewhere is not ours) and
// its session (on a shared computer another user's launcher is theirs).
std::unique_ptr<platform::Process> trouverProcessus(platform::Processes& processes, const std::string& chemin) {
    const auto liste = processes.snapshot();
    if (!liste) return nullptr;
    const std::uint32_t session = processes.currentSessionId();
    const std::string nom = majuscules(nomDeFichier(chemin));
    const std::string cherche = majuscules(chemin);
    for (const platform::ProcessEntry& p : *liste) {
        if (majuscules(p.exeFile) != nom) continue;
        auto processus = processes.open(p.id);
        if (!processus || processus->sessionId() != session || majuscules(processus->imagePath()) != cherche) continue;
        return processus;
    }
    return nullptr;
}

bool terminerProcessus(platform::Processes& processes, platform::Process& processus) {
    // Whether the privilege came or not, a process of the same user can be ended.
    processes.enableDebugPrivilege();
    return processus.terminate(0);
}

bool arreterProcessusNomme(platform::Processes& processes, const std::string& chemin) {
    const auto processus = trouverProcessus(processes, chemin);
    if (!processus) return false;
    if (processus->askToEnd(kDelaiFinMs) == platform::EndAnswer::NoAnswer) terminerProcessus(processes, *processus);
    return true;
}

}  // namespace startivella::modKillProcessGood
