#include "launcher/journal/Enregistreur.h"

#include <algorithm>
#include <array>
#include <climits>

#include "launcher/launchlist/Commande.h"
#include "launcher/politique/Evenements.h"

namespace startivella::journal {

namespace {

namespace ev = JournalFichier::evenement;

constexpr double kPasEchantillon = 0.9;         // seconds: a tick a little early still samples
constexpr Instant kAttenteMax = 10000;          // ms a line waits at most for the next write
constexpr std::size_t kEnAttenteMax = 4 << 20;  // bytes kept for a file that cannot be written

struct Raison {
    std::int64_t code;
    const char* texte;
};
// ShellExecute's results below 33, fixed here rather than asked of the
// system: the same French text on every machine, whatever its language.
constexpr std::array kRaisons{
    Raison{0, "Le système manque de mémoire ou de ressources."},
    Raison{2, "Fichier introuvable."},
    Raison{3, "Chemin d'accès introuvable."},
    Raison{5, "Accès refusé."},
    Raison{8, "Mémoire insuffisante."},
    Raison{11, "Ce fichier n'est pas un programme valide."},
    Raison{26, "Le fichier est utilisé par un autre programme."},
    Raison{27, "L'association de ce type de fichier est incomplète."},
    Raison{28, "Le programme n'a pas répondu à temps (DDE)."},
    Raison{29, "L'échange avec le programme a échoué (DDE)."},
    Raison{30, "Le programme était occupé par un autre échange (DDE)."},
    Raison{31, "Aucun programme n'est associé à ce type de fichier."},
    Raison{32, "Une bibliothèque nécessaire est introuvable."},
};

std::string heureLocale(const platform::LocalDateTime& d) { return platform::dateTimeText(d); }

}  // namespace

std::string raisonEchec(std::int64_t resultat) {
    if (resultat > 32) return {};
    for (const Raison& r : kRaisons)
        if (r.code == resultat) return r.texte;
    return "Ouverture impossible (code " + std::to_string(resultat) + ").";
}

Enregistreur::Enregistreur(platform::Platform& p, ListeLancement::Liste& liste, const politique::Politiques& politiques)
    : p_(p),
      liste_(liste),
      garde_(politiques.journal.value_or(true)),
      gardes_(politiques.passagesGardes.value_or(JournalFichier::kPassagesGardes)),
      evenements_(politiques.journalEvenements) {}

Instant Enregistreur::instant(double heure) const { return arrondi((heure - origine_.value_or(heure)) * 1000); }
Instant Enregistreur::maintenant() const { return instant(p_.clock.now()); }

std::size_t Enregistreur::numeroter() {
    const std::size_t premier = rangs_.size();
    rangs_.reserve(premier + liste_.aOuvrir.size());
    for (ListeLancement::AOuvrir& a : liste_.aOuvrir) {
        a.journal = static_cast<std::int32_t>(rangs_.size());
        rangs_.push_back({.delai = a.delai});
    }
    return premier;
}

// Each row's own line, in the rows' order: those still to open from the
// list itself, those that opened before the file was made from what their
// opening kept.
void Enregistreur::lister(std::size_t premier, Instant t) {
    // They opened in time order, not their rows'.
    std::sort(ouvertesAvant_.begin(), ouvertesAvant_.end(),
              [](const Avant& a, const Avant& b) { return a.rang < b.rang; });
    auto avant = ouvertesAvant_.begin();
    const auto jusqua = [&](std::int64_t rang) {
        for (; avant != ouvertesAvant_.end() && avant->rang < rang; ++avant)
            ajouter({.t = t,
                     .evenement = ev::kEntree,
                     .entree = avant->rang,
                     .delai = avant->delai,
                     .texte = avant->texte});
    };
    for (const ListeLancement::AOuvrir& a : liste_.aOuvrir)
        if (a.journal >= 0 && static_cast<std::size_t>(a.journal) >= premier) {
            jusqua(a.journal);
            ajouter({.t = t,
                     .evenement = ev::kEntree,
                     .entree = a.journal,
                     .delai = a.delai,
                     .texte = ListeLancement::chemin(liste_, a)});
        }
    jusqua(INT64_MAX);
    ouvertesAvant_.clear();
    ouvertesAvant_.shrink_to_fit();
}

void Enregistreur::preparer() {
    if (pret_ || !origine_) return;
    pret_ = true;
    if (!garde_) return;
    fichier_ = JournalFichier::nouveau(p_, debutLocal_, gardes_);
    disque_ = p_.machine.diskTimes();
    // The run's first lines go before those that waited meanwhile, all in
    // time order: the log-on, the start, the list as the start took it.
    std::string suite = std::move(enAttente_);
    enAttente_ = JournalFichier::entete();
    const Instant t = maintenant();
    if (const auto session = p_.machine.sinceLogon(); session && *session >= t)
        ajouter({.t = t - *session, .evenement = ev::kSession});
    ajouter({.t = 0, .evenement = ev::kDebut, .texte = heureLocale(debutLocal_)});
    lister(0, 0);
    enAttente_ += suite;
}

std::optional<std::uint8_t> Enregistreur::charge(const std::optional<platform::BusyTimes>& lecture,
                                                 std::optional<platform::BusyTimes>& precedente) {
    std::optional<std::uint8_t> out;
    if (lecture && precedente && lecture->total > precedente->total && lecture->idle >= precedente->idle) {
        const double total = static_cast<double>(lecture->total - precedente->total);
        const double libre = std::min(total, static_cast<double>(lecture->idle - precedente->idle));
        out = static_cast<std::uint8_t>(arrondi(100 * (1 - libre / total)));
    }
    precedente = lecture;
    return out;
}

void Enregistreur::tic(double heure) {
    if (!echantillonne_ || heure - dernierEchantillon_ < kPasEchantillon) return;
    dernierEchantillon_ = heure;
    const Instant t = instant(heure);
    // Each sample is the load of the time since the one before.
    if (const auto c = charge(p_.machine.processorTimes(), processeur_))
        ajouter({.t = t, .evenement = ev::kProcesseur, .charge = *c});
    if (disque_)
        if (const auto c = charge(p_.machine.diskTimes(), disque_))
            ajouter({.t = t, .evenement = ev::kDisque, .charge = *c});
    // The first tick after the tray icon (or ten seconds in) makes the file.
    if (!pret_ && (icone_ || t >= kAttenteMax)) {
        preparer();
        ecrire();
    } else if (attendDepuis_ && t - *attendDepuis_ >= kAttenteMax) {
        ecrire();
    }
}

void Enregistreur::annonce(std::int32_t rang, double heure) {
    if (rang < 0 || static_cast<std::size_t>(rang) >= rangs_.size()) return;
    Rang& r = rangs_[static_cast<std::size_t>(rang)];
    if (r.annonce) return;
    r.annonce = true;
    ajouter({.t = instant(heure), .evenement = ev::kAnnonce, .entree = rang});
}

std::int32_t Enregistreur::ouvrir(std::int32_t rang, double heure) {
    if (rang < 0 || static_cast<std::size_t>(rang) >= rangs_.size()) return -1;
    enCours_.push_back({rang, instant(heure)});
    return rang;
}

void Enregistreur::resultat(std::int32_t rang, const std::string& texte, const Commande::Ouverture& ouverture,
                            std::intptr_t resultat) {
    if (rang < 0 || static_cast<std::size_t>(rang) >= rangs_.size()) return;
    const Rang& r = rangs_[static_cast<std::size_t>(rang)];
    Instant quand = maintenant();
    for (auto it = enCours_.begin(); it != enCours_.end(); ++it)
        if (it->first == rang) {
            quand = it->second;
            enCours_.erase(it);
            break;
        }
    // Its own line comes with the list's, once the file is made.
    if (!pret_ && garde_) ouvertesAvant_.push_back({rang, r.delai, texte});
    // The run lasts until its last opening, failed or not, as the journal's
    // summary counts it.
    derniere_ = std::max(derniere_.value_or(quand), quand);
    if (resultat > 32) {
        ++ouvertes_;
    } else {
        echecs_.push_back({.rang = rang,
                           .texte = texte,
                           .programme = Commande::chemin(ouverture, texte),
                           .arguments = ouverture.arguments,
                           .resultat = resultat,
                           .raison = raisonEchec(resultat)});
    }
    ajouter({.t = quand,
             .evenement = ev::kOuverture,
             .entree = rang,
             .delai = r.delai,
             .texte = texte,
             .programme = Commande::chemin(ouverture, texte),
             .arguments = ouverture.arguments,
             .resultat = resultat,
             .raison = raisonEchec(resultat)});
    ecrire();
}

void Enregistreur::marque(Genre genre, const std::string& texte) {
    const bool relance = genre == Genre::Reprise || genre == Genre::Test;
    if (!origine_) {
        // A journal turned off starts no run either.
        if (!relance || !garde_) return;
        // The user's own gesture: no start-up to keep clear of.
        commencer();
        edition_ = true;
        preparer();
    }
    // The end is kept once, unless openings came again since.
    if (genre == Genre::Fin && fin_) return;
    if (genre == Genre::Fin) {
        fin_ = true;
        preparer();
    }
    if (genre == Genre::Icone) icone_ = true;
    if (relance) fin_ = false;
    echantillonne_ = genre == Genre::Fin ? false : echantillonne_ || relance;
    const Instant t = maintenant();
    ajouter({.t = t, .evenement = JournalFichier::nomDe(genre), .texte = texte});
    ecrire();
    if (genre == Genre::Fin) signaler();
}

// Once per log-on run, at its first end: what an editing run did is the
// user's own business.
void Enregistreur::signaler() {
    if (edition_ || signale_ || !origine_) return;
    signale_ = true;
    evenements::Resume r{.debut = heureLocale(debutLocal_), .dureeMs = derniere_, .ouvertures = ouvertes_};
    Passage echecs;
    echecs.entrees = std::move(echecs_);
    const std::vector<std::string> noms = libelles(echecs);
    for (std::size_t i = 0; i < noms.size(); ++i) r.echecs.push_back({noms[i], echecs.entrees[i].raison});
    evenements::ecrire(p_.events, r, evenements_);
}

void Enregistreur::test() {
    const bool nouveau = !origine_;
    marque(Genre::Test, "Tester");
    // A run that starts with the test has its rows already.
    if (nouveau) return;
    preparer();
    lister(numeroter(), maintenant());
    ecrire();
}

void Enregistreur::garde(const std::vector<std::string>& desactives, const std::vector<std::string>& echecs) {
    for (const std::string& nom : desactives) marque(Genre::Garde, nom + " : réinscrit au démarrage, désactivé");
    for (const std::string& nom : echecs) marque(Genre::Garde, nom + " : réinscrit au démarrage, non désactivé");
}

void Enregistreur::ajouter(const JournalFichier::Ligne& l) {
    if (!garde_) return;
    if (!attendDepuis_) attendDepuis_ = l.t < 0 ? 0 : l.t;
    enAttente_ += JournalFichier::ligne(l);
}

void Enregistreur::ecrire() {
    if (!pret_ || enAttente_.empty()) return;
    if (fichier_.empty()) {
        // No file could be made: nothing to keep the lines for.
        enAttente_.clear();
        attendDepuis_.reset();
        if (!echecSignale_) p_.trace.line("journal", "dossier non créé : " + JournalFichier::dossier(p_));
        echecSignale_ = true;
        return;
    }
    if (p_.files.append(fichier_, enAttente_)) {
        // The list's lines are written once: their room goes back.
        std::string().swap(enAttente_);
        attendDepuis_.reset();
        return;
    }
    if (!echecSignale_) {
        echecSignale_ = true;
        p_.trace.line("journal", "non écrit : " + fichier_ + " (" + p_.files.lastError().text + ")");
    }
    // The header waits in the lines until a write passes.
    if (enAttente_.size() > kEnAttenteMax) {
        enAttente_ = enAttente_.starts_with(JournalFichier::entete()) ? JournalFichier::entete() : std::string();
        attendDepuis_.reset();
    }
}

}  // namespace startivella::journal
