/*
 * Turns the probes' raw answers into the measures a wait reads, and keeps which entries were
 * opened and when each path or host was last asked for. An entry must go through `ouverte` before
 * `atteint` can be true of it, and `tic` has to run for the calm measure to receive readings.
 * `repos` drops the request times, the calm and the probes' state but keeps the opened entries,
 * which `effacer` alone clears.
 */
#include "launcher/conditions/Sondes.h"

namespace startivella::Attente {

void Sondes::ouverte(std::size_t entree, std::optional<std::uint32_t> processId, bool attendue) {
    ouvertes_[entree] = processId;
    // Held from now on, before its identifier can go to another program.
    if (processId && attendue) r_.watch(*processId);
}

void Sondes::effacer() { ouvertes_.clear(); }

void Sondes::tic(bool attendCalme) {
    if (!attendCalme) {
        calme_.effacer();
        return;
    }
    calme_.lecture(clock_.now(), machine_.processorTimes(), machine_.diskTimes());
}

void Sondes::repos() {
    cheminsDemandes_.clear();
    hotesDemandes_.clear();
    calme_.effacer();
    r_.forget();
}

bool Sondes::atteint(std::size_t entree, Conditions::Apres etape) {
    const auto it = ouvertes_.find(entree);
    if (it == ouvertes_.end()) return false;
    if (etape == Conditions::Apres::Ouverte || !it->second) return true;
    switch (r_.processState(*it->second)) {
        case platform::ProcessState::Starting:
            return false;
        case platform::ProcessState::ShowsWindow:
            // A window satisfies a wait for Fenetre; a wait for Terminee goes on until the program
            // ends.
            return etape == Conditions::Apres::Fenetre;
        // A program that ended has shown what it would; one that cannot be
        // watched is not waited for.
        case platform::ProcessState::Ended:
        case platform::ProcessState::Unknown:
            return true;
    }
    return true;
}

std::optional<bool> Sondes::chemin(const std::string& path) {
    const double maintenant = clock_.now();
    const auto it = cheminsDemandes_.find(path);
    // A path asked for at 10.0 s is asked for again from 12.0 s on; between the two, the last
    // answer is returned as it stands.
    if (it == cheminsDemandes_.end() || maintenant - it->second >= kPauseChemin) {
        cheminsDemandes_[path] = maintenant;
        r_.askPath(path);
    }
    return r_.pathAnswer(path);
}

std::optional<bool> Sondes::hote(const std::string& host, std::uint16_t port) {
    const double maintenant = clock_.now();
    const auto cle = std::make_pair(host, port);
    const auto it = hotesDemandes_.find(cle);
    if (it == hotesDemandes_.end() || maintenant - it->second >= kPauseHote) {
        hotesDemandes_[cle] = maintenant;
        r_.askTcp(host, port, kDelaiHoteMs);
    }
    return r_.tcpAnswer(host, port);
}

std::optional<double> Sondes::inactifDepuis() {
    const auto ms = r_.idleMs();
    if (!ms) return std::nullopt;
    return static_cast<double>(*ms) / 1000.0;
}

}  // namespace startivella::Attente
