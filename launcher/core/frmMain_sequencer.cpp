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

const Conditions::Entree* frmMain::conditionsDe(const ListeLancement::AOuvrir& item) const {
    const auto& jeu = app_.lancement.conditions.entrees;
    if (!sondes_ || (item.entree & ListeLancement::AOuvrir::kRetiree) != 0 || item.entree >= jeu.size()) return nullptr;
    return &jeu[item.entree];
}

// Only entries with conditions are asked about; the first due entry without
// any ends the scan, as it opens at this tick unless an earlier one does.
frmMain::Choix frmMain::choisir(double ecoule) {
    Choix choix;
    const auto& aOuvrir = app_.lancement.liste.aOuvrir;
    std::vector<Attente::Candidat> candidats, bientot;
    bool calme = false;
    for (const ListeLancement::AOuvrir& item : aOuvrir) {
        const Conditions::Entree* c = conditionsDe(item);
        if (c && !Conditions::aDesConditions(*c)) c = nullptr;
        if (ecoule > item.delai)
            candidats.push_back({item.entree, c});
        else if (c && ecoule + kPreavis > item.delai)
            bientot.push_back({item.entree, c});
        else
            continue;
        if (c) calme = calme || c->calme;
        if (!c && ecoule > item.delai) break;
    }
    // An entry without conditions opens exactly as it always did.
    if (!sondes_ || (!candidats.empty() && !candidats.front().conditions)) {
        if (!candidats.empty()) choix.ouvrir = candidats.front().cle;
        if (sondes_ && sondesEnService_ && !suivi_.attend() && bientot.empty()) {
            sondes_->repos();
            sondesEnService_ = false;
        }
        return choix;
    }
    sondes_->tic(calme);
    Attente::preparer(bientot, *sondes_);
    const Attente::Decision d = suivi_.decider(candidats, *sondes_, app_.p.clock.now());
    if (d.ouvrir) choix.ouvrir = candidats[*d.ouvrir].cle;
    for (const auto& [i, quoi] : d.commencent) choix.commencent[candidats[i].cle] = quoi;
    for (const auto& [i, suite] : d.expirees) {
        choix.depassees.insert(candidats[i].cle);
        if (suite != Conditions::AuBout::Ouvrir) choix.expirees.insert(candidats[i].cle);
    }
    for (const std::size_t i : d.passees) choix.passees.insert(candidats[i].cle);
    // Nothing waits any more, nothing is about to: the probes let go.
    const bool enService = suivi_.attend() || !bientot.empty();
    if (sondesEnService_ && !enService) sondes_->repos();
    sondesEnService_ = enService;
    return choix;
}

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

    const Choix choix = choisir(ecoule);
    bool vide = true;
    bool annonce = false;
    std::int32_t plusPetit = INT32_MAX;
    // A wait's notice comes after the tick's others, so that it is the one seen.
    std::string attente;
    std::size_t n = aOuvrir.size();
    for (std::size_t k = 0; k < n && k < aOuvrir.size(); ++k) {
        vide = false;
        const std::int32_t delai = aOuvrir[k].delai;
        const std::int64_t cle = aOuvrir[k].entree;
        plusPetit = std::min(plusPetit, delai);
        if (ecoule + kPreavis > delai) {
            annonce = true;
            app_.enregistreur.annonce(aOuvrir[k].journal, *heureDepart + ecoule);
            // A command's name is its program's, not its last argument's.
            const std::string& texte = ListeLancement::chemin(liste, aOuvrir[k]);
            const std::string ligne =
                ListeLancement::Simple(Commande::chemin(Commande::resoudre(app_.p, texte), texte), "", 0);
            const std::string nom = ligne.size() > kDebutNom ? ligne.substr(kDebutNom) : std::string();
            // A wait is told once, when it starts; its end once, when it ran out.
            if (choix.expirees.contains(cle)) {
                const Conditions::Entree* c = conditionsDe(aOuvrir[k]);
                attente = Attente::texteExpiree(c ? c->auBout : Conditions::AuBout::Prevenir) + "\r" + nom;
            } else if (const auto quoi = choix.commencent.find(cle); quoi != choix.commencent.end()) {
                attente = Attente::texteAttente(quoi->second) + "\r" + nom;
                attendent_[cle] = {app_.p.clock.now(), Attente::texteAttente(quoi->second)};
            } else if (!attendent_.contains(cle) || (choix.ouvrir == cle && ecoule > delai)) {
                afficheInfo("Lancement automatique :\r" + nom);
            }
        }
        if (ecoule > delai && choix.passees.contains(cle) && k < aOuvrir.size() && aOuvrir[k].entree == cle) {
            // Its wait ran out and the user chose to skip it: off the list, unopened.
            finAttente(aOuvrir[k], choix);
            ListeLancement::sortir(liste, k);
            app_.lancement.signaler(ListeProgramme::Partie::AOuvrir);
            --k;
            --n;
            continue;
        }
        if (ecoule > delai && choix.ouvrir == cle) {
            const Conditions::Entree* c = conditionsDe(aOuvrir[k]);
            const bool sansFocus = c && c->sansFocus;
            const bool pourRetraitee = (aOuvrir[k].entree & ListeLancement::AOuvrir::kRetiree) != 0;
            const std::size_t entree = aOuvrir[k].entree;
            const bool attendue = sondes_ && !pourRetraitee && Conditions::attendue(app_.lancement.conditions, entree);
            finAttente(aOuvrir[k], choix);
            // Off the list before the shell call: the shell may dispatch
            // messages while it opens the entry, this very tick among them.
            if (!attente.empty()) afficheInfo(attente);
            const std::int32_t rang = app_.enregistreur.ouvrir(aOuvrir[k].journal, *heureDepart + ecoule);
            std::string chemin = ListeLancement::sortir(liste, k);
            app_.lancement.signaler(ListeProgramme::Partie::AOuvrir);
            if (sondes_ && !pourRetraitee) sondes_->ouverte(entree, std::nullopt, false);
            const auto processus = autoExecuter(chemin, rang, sansFocus, attendue);
            if (sondes_ && !pourRetraitee && processus) sondes_->ouverte(entree, processus, attendue);
            return;
        }
    }
    if (!attente.empty()) afficheInfo(attente);
    // Only a scan that called nothing out saw the list as it is now.
    if (!annonce && !vide) liste.delaiMin = plusPetit;
    if (vide) {
        app_.sequence.finir();
        app_.enregistreur.marque(journal::Genre::Fin, "Tous les programmes ont été lancés.");
        afficheInfo(std::string("Tous les programmes") + "\n" + "ont été lancés.");
        Quitter();
    }
}

void frmMain::finAttente(const ListeLancement::AOuvrir& item, const Choix& choix) {
    const auto it = attendent_.find(item.entree);
    if (it == attendent_.end()) return;
    const EnAttente fin = it->second;
    attendent_.erase(it);
    app_.enregistreur.attente(item.journal, fin.depuis, app_.p.clock.now(), fin.quoi,
                              !choix.depassees.contains(item.entree));
}

// The waits follow the run: a stop holds their clocks, a resume lets them
// run on, a test makes every entry wait anew.
void frmMain::suivreAttentes() {
    const EtatLancement::Etat etat = app_.sequence.etat();
    if (etat == etatSuivi_) return;
    etatSuivi_ = etat;
    const double maintenant = app_.p.clock.now();
    switch (etat) {
        case EtatLancement::Etat::Arrete:
            suivi_.arreter(maintenant);
            break;
        case EtatLancement::Etat::EnCours:
            suivi_.reprendre(maintenant);
            break;
        case EtatLancement::Etat::Test:
            suivi_.reprendre(maintenant);
            suivi_.effacer();
            attendent_.clear();
            if (sondes_) sondes_->effacer();
            break;
        default:
            break;
    }
}

// An entry that cannot be opened is dropped like any other: only the trace
// and the journal (for the sequencer's entries, of a row) say so.
std::optional<std::uint32_t> frmMain::autoExecuter(const std::string& path, std::int32_t rang, bool sansFocus,
                                                   bool garder) {
    // One search of the path: the journal writes down what was opened.
    const Commande::Ouverture ouverture = Commande::resoudre(app_.p, path);
    const platform::Opened ouvert =
        Commande::ouvrir(app_.p, loaded() ? form().handle() : 0, path, ouverture,
                         sansFocus ? platform::kSwShowNoActivate : platform::kSwShowNormal, garder);
    app_.enregistreur.resultat(rang, path, ouverture, ouvert.result);
    if (ouvert.result <= kShellReussite)
        app_.p.trace.line("lancement", "non ouvert (code " + std::to_string(ouvert.result) + ") : " + path);
    return ouvert.result > kShellReussite ? ouvert.processId : std::nullopt;
}

void frmMain::afficheInfo(const std::string& text) {
    ++noticesAffichees_;
    app_.info.annoncer(text);
}

}  // namespace startivella
