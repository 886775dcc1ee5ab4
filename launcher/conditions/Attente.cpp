/*
 * Decides, tick by tick, which due entry opens and which ones still wait. The decision walks the
 * candidates in order, has each one's conditions checked against the system's answers, and keeps
 * the start of each wait under the candidate's key until it opens or is skipped. Stopping and
 * resuming shift those starts, so stopped time does not count. Separately, successive counter
 * readings are added up into the length of time the machine has been calm.
 */
#include "launcher/conditions/Attente.h"

#include <algorithm>

namespace startivella::Attente {

namespace {

// Whether the counters were less than kSeuil % busy between two readings;
// nullopt when they do not say. In whole numbers: 20 % is not under 20 %.
std::optional<bool> auCalme(const std::optional<platform::BusyTimes>& avant,
                            const std::optional<platform::BusyTimes>& apres) {
    // Counters that stand still or run backwards give no answer; the unsigned subtractions below
    // would wrap round on the latter.
    if (!avant || !apres || apres->total <= avant->total || apres->idle < avant->idle) return std::nullopt;
    const std::uint64_t total = apres->total - avant->total;
    // Idle time may advance more than the total; capped, the busy share stops at 0 instead of
    // wrapping. With a total of 1000 and 800 idle, 20000 < 20000 fails; with 801 idle, 19900
    // passes.
    const std::uint64_t repos = std::min(apres->idle - avant->idle, total);
    return (total - repos) * 100 < total * static_cast<std::uint64_t>(Calme::kSeuil);
}

}  // namespace

// Returns at the first condition that fails, so the probes after it are not asked in this call.
// Comparing with true makes an unknown answer (nullopt) count as a failure.
Attendu manque(const Conditions::Entree& c, Mesures& m) {
    using Conditions::Apres;
    using Conditions::Reseau;
    if (c.apres != Apres::Rien && c.autre && !m.atteint(*c.autre, c.apres)) return Attendu::Entree;
    if (!c.chemin.empty() && m.chemin(c.chemin) != true) return Attendu::Chemin;
    if (c.reseau == Reseau::Internet && m.internet() != true) return Attendu::Internet;
    if (c.reseau == Reseau::Hote && m.hote(c.hote, c.port) != true) return Attendu::Hote;
    if (c.calme && !m.calme()) return Attendu::Calme;
    if (c.inactiviteS > 0) {
        const auto inactif = m.inactifDepuis();
        if (!inactif || *inactif < c.inactiviteS) return Attendu::Inactivite;
    }
    if (c.pasPleinEcran && m.occupe()) return Attendu::PleinEcran;
    return Attendu::Rien;
}

std::string texteAttente(Attendu quoi) {
    switch (quoi) {
        case Attendu::Rien:
            return {};
        case Attendu::Entree:
            return "En attente d'un autre programme :";
        case Attendu::Chemin:
            return "En attente du fichier ou du lecteur :";
        case Attendu::Internet:
        case Attendu::Hote:
            return "En attente du réseau :";
        case Attendu::Calme:
            return "En attente d'une machine au calme :";
        case Attendu::Inactivite:
        case Attendu::PleinEcran:
            return "En attente de l'utilisateur :";
    }
    return {};
}

std::string texteExpiree(Conditions::AuBout suite) {
    return suite == Conditions::AuBout::Passer ? "Attente dépassée, non lancé :" : "Attente dépassée, lancement :";
}

// The result of manque is dropped: the call is made for the questions it puts to m. Since it stops
// at the first failure, a later probe is asked only once the earlier conditions hold.
void preparer(const std::vector<Candidat>& bientot, Mesures& m) {
    for (const Candidat& c : bientot)
        if (c.conditions && Conditions::aDesConditions(*c.conditions)) manque(*c.conditions, m);
}

// Indexes in the decision refer to candidats as passed in, so they stop matching as soon as the
// caller removes one. One call can skip several expired entries and still open a later one.
Decision Suivi::decider(const std::vector<Candidat>& candidats, Mesures& m, double maintenant) {
    Decision d;
    if (arret_) return d;
    for (std::size_t i = 0; i < candidats.size(); ++i) {
        const Candidat& candidat = candidats[i];
        if (!candidat.conditions || !Conditions::aDesConditions(*candidat.conditions)) {
            d.ouvrir = i;
            // A wait may remain from an earlier tick when the entry still had conditions; erasing
            // an absent key does nothing.
            attentes_.erase(candidat.cle);
            return d;
        }
        const Conditions::Entree& c = *candidat.conditions;
        auto it = attentes_.find(candidat.cle);
        // Once its wait ran out, an entry opens at its turn whatever its
        // conditions say by then.
        if (it == attentes_.end() || !it->second.expiree) {
            const Attendu quoi = manque(c, m);
            if (quoi == Attendu::Rien) {
                d.ouvrir = i;
                if (it != attentes_.end()) attentes_.erase(it);
                return d;
            }
            if (it == attentes_.end()) {
                it = attentes_.emplace(candidat.cle, Attente{maintenant, false}).first;
                d.commencent.emplace_back(i, quoi);
            }
            // The limit itself still waits: begun at 100 with a longest wait of 30, an entry is
            // held at 130 and runs out at the first tick after it.
            if (maintenant - it->second.depuis <= Conditions::attenteMax(c)) continue;
            it->second.expiree = true;
            d.expirees.emplace_back(i, c.auBout);
            if (c.auBout == Conditions::AuBout::Passer) {
                d.passees.push_back(i);
                attentes_.erase(it);
                continue;
            }
        }
        d.ouvrir = i;
        d.ouvrirExpiree = true;
        attentes_.erase(candidat.cle);
        return d;
    }
    return d;
}

void Suivi::arreter(double maintenant) {
    // A second stop keeps the first time, otherwise the seconds between the two would count as
    // waiting.
    if (!arret_) arret_ = maintenant;
}

void Suivi::reprendre(double maintenant) {
    if (!arret_) return;
    const double arrete = maintenant - *arret_;
    // Moving the starts forward leaves the time already waited unchanged: begun at 10, stopped at
    // 15, resumed at 40, a wait now starts at 35 and still has 5 seconds behind it.
    for (auto& [cle, attente] : attentes_) attente.depuis += arrete;
    arret_.reset();
}

void Suivi::effacer() { attentes_.clear(); }

// The first reading only sets the base. Six quiet readings one second apart make five windows and
// reach kDuree; a single busy window puts the sum back to 0.
void Calme::lecture(double maintenant, const std::optional<platform::BusyTimes>& processeur,
                    const std::optional<platform::BusyTimes>& disque) {
    const Lecture nouvelle{maintenant, processeur, disque};
    if (!base_) {
        base_ = nouvelle;
        return;
    }
    const double duree = maintenant - base_->t;
    if (duree < kFenetre) return;  // the window is not over: the same base
    const auto proc = auCalme(base_->processeur, processeur);
    const auto disk = auCalme(base_->disque, disque);
    // Without the processors' counters nothing says the machine is calm;
    // without the disk's, the processors alone say it.
    if (proc == true && disk != false)
        calmeDepuis_ += duree;
    else
        calmeDepuis_ = 0;
    // Taken even when counters are missing, in which case the next window has no answer for them
    // either.
    base_ = nouvelle;
}

}  // namespace startivella::Attente
