// The launch sequencer and the notices it shows.
#include <algorithm>
#include <cstdint>
#include <string>

#include "launcher/Launcher.h"
#include "launcher/launchlist/Commande.h"

namespace startivella {

namespace {
constexpr double kPreavis = 5;                // seconds of announcement before an entry is due
constexpr std::size_t kDebutNom = 9;          // a display row's name starts at its 10th character
constexpr std::intptr_t kShellReussite = 32;  // the shell's results above it are successes
}  // namespace

// At most one entry opens per tick, so entries due together open a tick apart.
void frmMain::TimerLancer_Timer() {
    if (!heureDepart) return;
    auto& liste = app_.lancement.liste;
    auto& aOuvrir = liste.aOuvrir;
    const double ecoule = app_.p.clock.now() - *heureDepart;
    app_.enregistreur.tic(*heureDepart + ecoule);
    // Before the smallest delay's announcement nothing is shown nor opened: a
    // long list costs a tick no more than a short one.
    if (!aOuvrir.empty() && liste.delaiMin && ecoule + kPreavis <= *liste.delaiMin) return;

    bool vide = true;
    bool annonce = false;
    std::int32_t plusPetit = INT32_MAX;
    const std::size_t n = aOuvrir.size();
    for (std::size_t k = 0; k < n && k < aOuvrir.size(); ++k) {
        vide = false;
        const std::int32_t delai = aOuvrir[k].delai;
        plusPetit = std::min(plusPetit, delai);
        if (ecoule + kPreavis > delai) {
            annonce = true;
            app_.enregistreur.annonce(aOuvrir[k].journal, *heureDepart + ecoule);
            // A command's name is its program's, not its last argument's.
            const std::string& texte = ListeLancement::chemin(liste, aOuvrir[k]);
            const std::string ligne =
                ListeLancement::Simple(Commande::chemin(Commande::resoudre(app_.p, texte), texte), "", 0);
            afficheInfo(std::string("Lancement automatique :") + "\r" +
                        (ligne.size() > kDebutNom ? ligne.substr(kDebutNom) : std::string()));
        }
        if (ecoule > delai) {
            // Off the list before the shell call: the shell may dispatch
            // messages while it opens the entry, this very tick among them.
            const std::int32_t rang = app_.enregistreur.ouvrir(aOuvrir[k].journal, *heureDepart + ecoule);
            std::string chemin = ListeLancement::sortir(liste, k);
            app_.lancement.signaler(ListeProgramme::Partie::AOuvrir);
            autoExecuter(chemin, rang);
            return;
        }
    }
    // Only a scan that called nothing out saw the list as it is now.
    if (!annonce && !vide) liste.delaiMin = plusPetit;
    if (vide) {
        app_.sequence.finir();
        app_.enregistreur.marque(journal::Genre::Fin, "Tous les programmes ont été lancés.");
        afficheInfo(std::string("Tous les programmes") + "\n" + "ont été lancés.");
        Quitter();
    }
}

// An entry that cannot be opened is dropped like any other: only the trace
// and the journal (for the sequencer's entries, of a row) say so.
void frmMain::autoExecuter(const std::string& path, std::int32_t rang) {
    // One search of the path: the journal writes down what was opened.
    const Commande::Ouverture ouverture = Commande::resoudre(app_.p, path);
    const std::intptr_t resultat = Commande::ouvrir(app_.p, loaded() ? form().handle() : 0, path, ouverture);
    app_.enregistreur.resultat(rang, path, ouverture, resultat);
    if (resultat <= kShellReussite)
        app_.p.trace.line("lancement", "non ouvert (code " + std::to_string(resultat) + ") : " + path);
}

void frmMain::afficheInfo(const std::string& text) {
    ++noticesAffichees_;
    app_.info.annoncer(text);
}

}  // namespace startivella
