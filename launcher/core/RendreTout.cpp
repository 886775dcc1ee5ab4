#include "launcher/core/RendreTout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/startupsources/Restitution.h"

namespace startivella::RendreTout {

int toutRendre(platform::Platform& p, ListeProgramme& lancement) {
    const std::string chemin = Restitution::cheminTraces(lancement.cheminDonnees());
    const auto traces = Restitution::lire(p.files, chemin);
    if (!traces) return kIllisible;
    std::vector<Restitution::Trace> rendues, restent;
    for (const Restitution::Trace& t : *traces) {
        if (const auto raison = Restitution::rendre(p, t)) {
            p.trace.line("rendre", t.nom + " : " + *raison);
            restent.push_back(t);
        } else {
            rendues.push_back(t);
        }
    }
    if (rendues.empty()) return restent.empty() ? kFait : kEnPartie;
    // Kept in the records, an item would be given back twice.
    if (!Restitution::ecrire(p.files, chemin, restent)) {
        for (const Restitution::Trace& t : rendues) Restitution::annulerRendre(p, t);
        return kIllisible;
    }
    // Windows starts them again: the list must not start them too.
    lancement.charger();
    auto& entrees = lancement.liste.entrees;
    for (const Restitution::Trace& t : rendues) {
        const auto e =
            std::find_if(entrees.begin(), entrees.end(), [&](const auto& x) { return x.chemin == t.commande; });
        if (e != entrees.end())
            ListeLancement::Supprimer(lancement.liste, static_cast<std::size_t>(e - entrees.begin()));
    }
    if (!lancement.enregistrer()) return kEnPartie;
    return restent.empty() ? kFait : kEnPartie;
}

}  // namespace startivella::RendreTout
