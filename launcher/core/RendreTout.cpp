#include "launcher/core/RendreTout.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "launcher/startupsources/Restitution.h"

namespace startivella::RendreTout {

int toutRendre(platform::Platform& p, ListeProgramme& lancement) {
    const std::string chemin = Restitution::cheminTraces(lancement.cheminDonnees());
    const auto traces = Restitution::lire(p.files, chemin);
    if (!traces) return kIllisible;
    // Read first: the entries learn their records' numbers from the file as
    // it is, before the records given back leave it.
    lancement.charger();
    std::vector<std::pair<Restitution::Trace, Restitution::EnPlace>> rendues;
    std::vector<Restitution::Trace> restent;
    for (const Restitution::Trace& t : *traces) {
        // As "Rendre à Windows": only where a transfer takes items from, and
        // never over what Windows has there now; with no one to ask, what is
        // there stays and so does the record.
        auto raison = Restitution::horsDePlace(t, Restitution::dossierDeDemarrage(p, t.racine));
        const Restitution::EnPlace avant = Restitution::enPlace(p, t);
        if (!raison && Restitution::autreEnPlace(t, avant)) raison = "autre chose est en place";
        if (!raison) raison = Restitution::rendre(p, t);
        if (raison) {
            p.trace.line("rendre", Restitution::visible(t.nom) + " : " + *raison);
            restent.push_back(t);
        } else {
            rendues.emplace_back(t, avant);
        }
    }
    if (rendues.empty()) return restent.empty() ? kFait : kEnPartie;
    // Kept in the records, an item would be given back twice.
    if (!Restitution::ecrire(p.files, chemin, restent)) {
        for (const auto& [t, avant] : rendues) Restitution::annulerRendre(p, t, avant);
        return kIllisible;
    }
    // Windows starts them again: the list must not start them too. Only the
    // entry each transfer made goes, not one the user added with its text.
    auto& entrees = lancement.liste.entrees;
    for (const auto& rendue : rendues) {
        const std::uint32_t numero = rendue.first.numero;
        const auto e = std::find_if(entrees.begin(), entrees.end(),
                                    [&](const auto& x) { return numero != 0 && x.transfert == numero; });
        if (e != entrees.end()) lancement.supprimer(static_cast<std::size_t>(e - entrees.begin()));
    }
    if (!lancement.enregistrer()) return kEnPartie;
    return restent.empty() ? kFait : kEnPartie;
}

}  // namespace startivella::RendreTout
