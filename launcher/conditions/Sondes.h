#pragma once
// What the waits ask, answered from the system's probes: each answer is the
// last one the probes gave, and a slow probe is asked again only after a
// pause, so that a tick costs little and a host sees one attempt every few
// seconds at most, however many entries wait on it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "launcher/conditions/Attente.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/readiness.h"

namespace startivella::Attente {

class Sondes final : public Mesures {
public:
    static constexpr double kPauseChemin = 2.0, kPauseHote = 5.0;
    static constexpr int kDelaiHoteMs = 3000;

    Sondes(platform::Readiness& readiness, platform::Machine& machine, platform::Clock& clock)
        : r_(readiness), machine_(machine), clock_(clock) {}

    // Entry `entree` of the list was handed to the shell; processId is the
    // program it started, when the shell gave one (a document handed to a
    // program already running gives none: nothing is then left to wait
    // for). Its program is watched only when an entry waits for it
    // (Conditions::attendue).
    void ouverte(std::size_t entree, std::optional<std::uint32_t> processId, bool attendue);
    // A test run: nothing is opened yet.
    void effacer();
    // The tick, before the rule: the machine's counters are read only while
    // an entry waits on the machine's calm.
    void tic(bool attendCalme);
    // Nothing waits: the probes let everything go.
    void repos();

    bool atteint(std::size_t entree, Conditions::Apres etape) override;
    std::optional<bool> chemin(const std::string& path) override;
    std::optional<bool> internet() override { return r_.internet(); }
    std::optional<bool> hote(const std::string& host, std::uint16_t port) override;
    bool calme() override { return calme_.atteint(); }
    std::optional<double> inactifDepuis() override;
    bool occupe() override { return r_.userState() == platform::UserState::Busy; }

private:
    platform::Readiness& r_;
    platform::Machine& machine_;
    platform::Clock& clock_;
    std::map<std::size_t, std::optional<std::uint32_t>> ouvertes_;
    std::map<std::string, double> cheminsDemandes_;
    std::map<std::pair<std::string, std::uint16_t>, double> hotesDemandes_;
    Calme calme_;
};

}  // namespace startivella::Attente
