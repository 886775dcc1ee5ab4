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

constexpr Instant kAttentePaquet = 60000;     // ms an opening or sample waits at most in a pack
constexpr std::size_t kRangsCompacts = 1000;  // a list this long gets the compact file

std::uint32_t empreinte(std::string_view texte) {
    std::uint32_t h = 2166136261u;
    for (const char c : texte) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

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
    compact_ = compact_ || rangs_.size() >= kRangsCompacts;
    return premier;
}

// Each row's own line, in the rows' order: those still to open from the
// list itself, those that opened before the file was made from what their
// opening kept.
void Enregistreur::lignesListe(std::size_t premier, Instant t, std::string& out) {
    const auto entree = [&](std::int32_t rang, std::int32_t delai, const std::string& texte) {
        if (static_cast<std::size_t>(rang) < rangs_.size())
            rangs_[static_cast<std::size_t>(rang)].empreinte = empreinte(texte);
        out +=
            JournalFichier::ligne({.t = t, .evenement = ev::kEntree, .entree = rang, .delai = delai, .texte = texte});
    };
    // They opened in time order, not their rows'.
    std::sort(ouvertesAvant_.begin(), ouvertesAvant_.end(),
              [](const Avant& a, const Avant& b) { return a.rang < b.rang; });
    auto avant = ouvertesAvant_.begin();
    const auto jusqua = [&](std::int64_t rang) {
        for (; avant != ouvertesAvant_.end() && avant->rang < rang; ++avant)
            entree(avant->rang, avant->delai, avant->texte);
    };
    for (const ListeLancement::AOuvrir& a : liste_.aOuvrir)
        if (a.journal >= 0 && static_cast<std::size_t>(a.journal) >= premier) {
            jusqua(a.journal);
            entree(a.journal, a.delai, ListeLancement::chemin(liste_, a));
        }
    jusqua(INT64_MAX);
    ouvertesAvant_.clear();
    ouvertesAvant_.shrink_to_fit();
}

// A big list's lines go in a file of their own beside the runs, written once
// for all the runs of that same list: the run's file refers to it, and the
// list's file notes each run, so that it stays while a kept run refers to it.
void Enregistreur::lister(std::size_t premier, Instant t) {
    if (!compact_ || premier != 0 || fichier_.empty()) {
        if (!attendDepuis_) attendDepuis_ = t < 0 ? 0 : t;
        lignesListe(premier, t, enAttente_);
        return;
    }
    std::string lignes = JournalFichier::entete();
    lignesListe(premier, t, lignes);
    const std::string nom = JournalFichier::nomListe(p_, lignes);
    const std::string chemin = JournalFichier::dossier(p_) + "\\" + nom;
    const std::string passage = fichier_.substr(fichier_.rfind('\\') + 1);
    // A list's file cut short is written again.
    bool ecrite = p_.files.read(chemin).value_or(std::string()).starts_with(lignes);
    if (!ecrite) ecrite = p_.files.writeReplace(chemin, lignes);
    ecrite =
        ecrite && p_.files.append(chemin, JournalFichier::ligne({.t = t, .evenement = ev::kPassage, .texte = passage}));
    if (!ecrite) {
        // The run's own file holds them, then.
        p_.trace.line("journal", "liste non écrite : " + chemin + " (" + p_.files.lastError().text + ")");
        if (!attendDepuis_) attendDepuis_ = t < 0 ? 0 : t;
        enAttente_.append(lignes, JournalFichier::entete().size());
        return;
    }
    std::string().swap(lignes);
    ajouter({.t = t, .evenement = ev::kListe, .texte = nom});
    JournalFichier::rangerListes(p_, passage);
}

void Enregistreur::vider() {
    empaqueter();
    ecrire();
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
        echantillon(ev::kProcesseur, processeurs_, t, *c);
    if (disque_)
        if (const auto c = charge(p_.machine.diskTimes(), disque_)) echantillon(ev::kDisque, disques_, t, *c);
    if (paquetDepuis_ && t - *paquetDepuis_ >= kAttentePaquet) empaqueter();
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
    const Instant t = instant(heure);
    if (!compact_) {
        ajouter({.t = t, .evenement = ev::kAnnonce, .entree = rang});
        return;
    }
    // A tick announces the rows that come due together: a run of rows.
    if (annonces_ && rang == annonces_->dernier + 1) {
        annonces_->pas.ajouter(t - annonces_->precedent);
        annonces_->dernier = rang;
        annonces_->precedent = t;
        return;
    }
    if (annonces_) ajouter(ligne(*annonces_, ev::kAnnonces));
    annonces_ = Paquet{.premier = rang, .dernier = rang, .t = t, .precedent = t};
    if (!paquetDepuis_) paquetDepuis_ = t;
}

void Enregistreur::attente(std::int32_t rang, double debut, double fin, const std::string& quoi, bool atteinte) {
    if (rang < 0 || static_cast<std::size_t>(rang) >= rangs_.size()) return;
    ajouter({.t = instant(fin),
             .evenement = ev::kAttente,
             .entree = rang,
             .delai = instant(debut),
             .texte = quoi,
             .resultat = atteinte ? 1 : 0});
    // Written at once, as an opening is: a skipped entry has no opening to carry it.
    ecrire();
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
    if (!garde_) return;
    // Opened as planned: the list's text, which gives the program and
    // arguments it resolved to, and a success.
    const std::string programme = Commande::chemin(ouverture, texte);
    const bool entier = programme == texte && ouverture.arguments.empty();
    const bool prevue =
        resultat > 32 && (!pret_ || r.empreinte == empreinte(texte)) &&
        (entier || JournalFichier::repartir(texte) == JournalFichier::Repartition{programme, ouverture.arguments});
    if (compact_) {
        if (prevue && paquet_ && rang == paquet_->dernier + 1 && resultat == paquet_->resultat &&
            entier == paquet_->entier) {
            paquet_->pas.ajouter(quand - paquet_->precedent);
            paquet_->dernier = rang;
            paquet_->precedent = quand;
            ecrire();
            return;
        }
        if (paquet_) empaqueter();
    }
    if (prevue && compact_) {
        paquet_ = Paquet{
            .premier = rang, .dernier = rang, .t = quand, .precedent = quand, .resultat = resultat, .entier = entier};
        if (!paquetDepuis_) paquetDepuis_ = quand;
        ecrire();
        return;
    }
    ajouter({.t = quand,
             .evenement = ev::kOuverture,
             .entree = rang,
             .delai = r.delai,
             .texte = texte,
             .programme = programme,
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
    // What waits in packs goes before the mark.
    empaqueter();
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

void Enregistreur::echantillon(const char* evenement, std::optional<Serie>& serie, Instant t, std::uint8_t c) {
    if (!garde_) return;
    if (!compact_) {
        ajouter({.t = t, .evenement = evenement, .charge = c});
        return;
    }
    const std::int64_t seconde = (t + 500) / 1000;
    if (!serie) {
        serie = Serie{.t = t, .seconde = seconde};
    } else {
        serie->pas.ajouter(seconde - serie->seconde);
        serie->seconde = seconde;
    }
    serie->charges.ajouter(c);
    if (!paquetDepuis_) paquetDepuis_ = t;
}

JournalFichier::Ligne Enregistreur::ligne(const Paquet& q, const char* evenement) {
    const std::string pas = q.pas.texte();
    JournalFichier::Ligne l{
        .t = q.t,
        .evenement = evenement,
        .texte = std::to_string(q.premier) + "-" + std::to_string(q.dernier) + " :" + (pas.empty() ? "" : " " + pas)};
    if (evenement == ev::kOuvertures) {
        if (q.entier) l.programme = JournalFichier::kTexteEntier;
        l.resultat = q.resultat;
    }
    return l;
}

void Enregistreur::empaqueter() {
    if (!garde_) return;
    if (annonces_) ajouter(ligne(*annonces_, ev::kAnnonces));
    annonces_.reset();
    if (paquet_) ajouter(ligne(*paquet_, ev::kOuvertures));
    paquet_.reset();
    for (auto [serie, nom] : {std::pair{&processeurs_, ev::kProcesseurs}, std::pair{&disques_, ev::kDisques}}) {
        if (!*serie) continue;
        // The loads go in the load's column, which a reader that knows only
        // single samples finds no number in.
        JournalFichier::Ligne l{.t = (*serie)->t, .evenement = nom, .texte = (*serie)->pas.texte()};
        const std::string charges = (*serie)->charges.texte();
        serie->reset();
        std::string ligne = JournalFichier::ligne(l);
        ligne.insert(ligne.size() - 2, charges);
        if (!attendDepuis_) attendDepuis_ = l.t < 0 ? 0 : l.t;
        enAttente_ += ligne;
    }
    paquetDepuis_.reset();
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
