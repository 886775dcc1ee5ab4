#pragma once
// The update notice's animation, plain numbers: it waits, slides up at the
// bottom right of the screen, is held, then slides out.

namespace startivella::noticeMaj {

enum class Phase {
    Attente,  // the setup is not shown yet
    Montee,
    Tenue,
    Descente,
};

// The timer's interval in each phase (ms): the wait before the notice may
// come, one step of each slide, one second held.
int intervalle(Phase phase);
inline constexpr int kAttente = 2000, kMontee = 10, kTenue = 1000, kDescente = 11;
// Seconds the notice is held on the screen.
inline constexpr int kSecondesTenue = 15;

struct Notice {
    Phase phase = Phase::Attente;
    int gauche = 0, haut = 0;  // twips
    int compteurAttente = 0;   // seconds held so far
};

struct Ecran {
    int largeur = 0, hauteur = 0;                // the screen, twips
    int largeurFenetre = 0, hauteurFenetre = 0;  // the window, twips
};

enum class Action { Rien, Montrer, Finir };

struct Pas {
    Notice notice;
    Action action = Action::Rien;
};

// One tick of the notice's timer. Waiting, the notice comes once the setup
// is on the disk (setupPret); until then the wait goes on.
Pas pas(const Notice& avant, const Ecran& ecran, bool setupPret);

}  // namespace startivella::noticeMaj
