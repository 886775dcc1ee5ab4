// The update notice's animation.
#include "updater/noticeMaj.h"

namespace startivella::noticeMaj {

int intervalle(Phase phase) {
    switch (phase) {
        case Phase::Attente:
            return kAttente;
        case Phase::Montee:
            return kMontee;
        case Phase::Tenue:
            return kTenue;
        case Phase::Descente:
            return kDescente;
    }
    return kAttente;
}

// The comparisons are those of single-precision numbers in twips.
Pas pas(const Notice& avant, const Ecran& ecran, bool setupPret) {
    // Starts from a copy of the notice, so what a phase doesn't change carries over; the caller
    // has to pass the returned notice to the next tick.
    Pas pas{avant, Action::Rien};
    Notice& n = pas.notice;
    const float hauteurEcran = static_cast<float>(ecran.hauteur);
    switch (avant.phase) {
        case Phase::Attente:
            if (!setupPret) break;
            pas.action = Action::Montrer;
            n.phase = Phase::Montee;
            n.gauche = ecran.largeur - ecran.largeurFenetre - 50;
            n.haut = ecran.hauteur + 100;
            break;
        case Phase::Montee:
            n.haut -= 15;
            // With a screen 11520 high and a window 1500 high, the limit is 9520: from 11620 the
            // notice climbs 141 steps of 15 and stops at 9505.
            if (hauteurEcran - static_cast<float>(ecran.hauteurFenetre) - 500.0f > static_cast<float>(n.haut)) {
                n.phase = Phase::Tenue;
                n.compteurAttente = 0;
            }
            break;
        case Phase::Tenue:
            // The count rises before the test, so the fifteenth tick starts the descent.
            if (++n.compteurAttente == kSecondesTenue) n.phase = Phase::Descente;
            break;
        case Phase::Descente:
            n.haut += 15;
            // The phase stays Descente, so each further tick would answer Finir again.
            if (static_cast<float>(n.haut) > hauteurEcran) pas.action = Action::Finir;
            break;
    }
    return pas;
}

}  // namespace startivella::noticeMaj
