#include "launcher/journal/Journal.h"

#include <algorithm>

namespace startivella::journal {

namespace {

bool ouverte(const Ouverture& o) { return o.ouverture && o.resultat && !o.echec(); }

// The average load of the whole seconds before t, when the run sampled them.
std::optional<double> chargeAvant(const Passage& p, Instant t) {
    const Instant fin = std::min<Instant>(t / 1000, static_cast<Instant>(p.processeur.size()));
    const Instant debut = std::max<Instant>(0, t / 1000 - kSecondesAvant);
    if (fin <= debut) return std::nullopt;
    double somme = 0;
    for (Instant s = debut; s < fin; ++s) somme += p.processeur[static_cast<std::size_t>(s)];
    return somme / static_cast<double>(fin - debut);
}

// The name the user knows the entry by: its program's or file's, no folder.
std::string nom(const Ouverture& o) {
    std::string chemin = o.programme.empty() ? o.texte : o.programme;
    while (chemin.ends_with('\\')) chemin.pop_back();
    const auto barre = chemin.rfind('\\');
    return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}

// "a", "a et b", "a, b et c", "a, b, c et 1 autre".
std::string enumeration(const Passage& p, const std::vector<std::size_t>& rangs) {
    constexpr std::size_t kNommes = 3;
    std::vector<std::string> noms;
    for (std::size_t i = 0; i < rangs.size() && i < kNommes; ++i) noms.push_back(nom(p.entrees[rangs[i]]));
    if (const std::size_t reste = rangs.size() - std::min(rangs.size(), kNommes); reste > 0)
        noms.push_back(std::to_string(reste) + (reste == 1 ? " autre" : " autres"));
    std::string out;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        if (i > 0) out += i + 1 == noms.size() ? " et " : ", ";
        out += noms[i];
    }
    return out;
}

}  // namespace

Bilan bilan(const Passage& p) {
    Bilan b;
    std::optional<Instant> precedente;
    // In the order they opened, whatever their rows.
    std::vector<std::size_t> ordre;
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (p.entrees[i].ouverture) ordre.push_back(i);
    // Ties in their rows' order: a stable sort, without the library's merge
    // machinery that std::stable_sort would bring along.
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t c) {
        const Instant ta = *p.entrees[a].ouverture, tc = *p.entrees[c].ouverture;
        return ta != tc ? ta < tc : a < c;
    });
    for (std::size_t i : ordre) {
        const Ouverture& o = p.entrees[i];
        b.duree = std::max(b.duree.value_or(0), *o.ouverture);
        if (!ouverte(o)) continue;
        const Instant t = *o.ouverture;
        if (precedente && t - *precedente < kEcartMax) {
            if (const auto c = chargeAvant(p, t); c && *c >= kChargeSaturee) b.surProcesseurPlein.push_back(i);
        }
        precedente = t;
    }
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (p.entrees[i].echec()) b.echecs.push_back(i);
    if (!b.duree) b.duree = p.fin;
    return b;
}

std::vector<std::string> lignesBilan(const Passage& p) {
    const Bilan b = bilan(p);
    std::vector<std::string> lignes;
    std::string premiere = b.duree
                               ? "Démarrage en " + std::to_string(arrondi(static_cast<double>(*b.duree) / 1000)) + " s"
                               : std::string("Aucun programme ouvert");
    if (b.echecs.empty())
        premiere += " ; aucun échec.";
    else
        premiere += " ; " + std::to_string(b.echecs.size()) + (b.echecs.size() == 1 ? " échec : " : " échecs : ") +
                    enumeration(p, b.echecs) + ".";
    lignes.push_back(premiere);
    if (!b.surProcesseurPlein.empty()) {
        const bool un = b.surProcesseurPlein.size() == 1;
        lignes.push_back(enumeration(p, b.surProcesseurPlein) +
                         (un ? " s'est ouvert sur un processeur saturé : donnez-lui un délai plus long."
                             : " se sont ouverts sur un processeur saturé : donnez-leur un délai plus long."));
    }
    return lignes;
}

}  // namespace startivella::journal
