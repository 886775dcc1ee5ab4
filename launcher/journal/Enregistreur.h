#pragma once
// The recorder of the log-on journal: told by the sequencer, the tray and
// the editor what the run does, it appends each event to the run's file,
// which the journal window reads back as a `Passage`. It keeps no more in
// memory than a few bytes per entry: a long list costs it little. Cheap by design: a tick costs one reading
// of the processor's counters at most, an entry's notice a test and a few
// bytes in memory; the file is written at each opening and mark, and the
// load samples with them or every ten seconds (a big list's packed lines a
// minute apart at most). A write that fails is never
// the run's failure: nothing is shown, the lines wait for the next write.
// The organisation may turn the journal off (no file at all, whatever the
// run) and say how many runs are kept; a log-on run's end also goes to the
// Application log, unless its policy turns that off.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/journal/Journal.h"
#include "launcher/journal/JournalFichier.h"
#include "launcher/launchlist/Commande.h"
#include "launcher/launchlist/ListeLancement.h"
#include "launcher/politique/Politique.h"
#include "platform/platform.h"

namespace startivella::journal {

// The reason, in French, of a shell result at or below 32 (the shell's own
// codes, which are the system's for the first few); empty above 32.
std::string raisonEchec(std::int64_t resultat);

class Enregistreur {
public:
    // No policy: the journal kept, its runs and events as by default.
    Enregistreur(platform::Platform& p, ListeLancement::Liste& liste, const politique::Politiques& politiques = {});
    Enregistreur(const Enregistreur&) = delete;
    Enregistreur& operator=(const Enregistreur&) = delete;

    // A log-on run begins: its file, how long after the log-on, the entries
    // still to open (each gets its row, which the entry carries).
    void commencer();
    // The sequencer's tick, with the clock's reading of that tick: the
    // processor's load since the last sample, once a second at most.
    void tic(double maintenant);
    // The entry of that row: its first notice, its hand-over to the shell
    // (before the call), then the shell's result for the text it opened.
    void annonce(std::int32_t rang, double maintenant);
    std::int32_t ouvrir(std::int32_t rang, double maintenant);  // the row, for the result
    // The opening's resolution of the text is the one written down.
    void resultat(std::int32_t rang, const std::string& texte, const Commande::Ouverture& ouverture,
                  std::intptr_t resultat);
    // The entry of that row waited on its conditions from debut to fin
    // (clock seconds), for quoi; atteinte when they came true in time.
    void attente(std::int32_t rang, double debut, double fin, const std::string& quoi, bool atteinte);
    // What happened to the run as a whole. A resume or a test starts the
    // journal of a run that had none (an editing run); the other marks of
    // such a run are not kept.
    void marque(Genre genre, const std::string& texte = {});
    // A test run ("Tester"): every entry again, each on a new row.
    void test();
    // What the start-up guard did: the Run values it disabled again, and
    // those it could not.
    void garde(const std::vector<std::string>& desactives, const std::vector<std::string>& echecs);

    // The openings and samples a big list's run packs go to the file now
    // (the journal window calls it before it reads the run).
    void vider();

    bool commence() const { return origine_.has_value(); }
    const std::string& fichier() const { return fichier_; }

private:
    Instant instant(double maintenant) const;
    Instant maintenant() const;
    std::size_t numeroter();  // rows for the entries to open; the first one's
    void lister(std::size_t premier, Instant t);
    void preparer();
    void ajouter(const JournalFichier::Ligne& l);
    void ecrire();
    void signaler();  // the log-on run's events
    std::optional<std::uint8_t> charge(const std::optional<platform::BusyTimes>& lecture,
                                       std::optional<platform::BusyTimes>& precedente);

    platform::Platform& p_;
    ListeLancement::Liste& liste_;
    std::optional<double> origine_;  // clock seconds at the start
    // What the recorder must remember of each row between its events: a
    // few bytes, never its text, which the list holds.
    struct Rang {
        std::int32_t delai = 0;
        bool annonce = false;
        std::uint32_t empreinte = 0;  // of the text the file lists for it
    };
    std::vector<Rang> rangs_;
    // The openings handed to the shell and not yet answered (the shell may
    // dispatch a tick that opens another), with their times.
    std::vector<std::pair<std::int32_t, Instant>> enCours_;
    // The rows that opened before the file was made: their own lines, which
    // the list no longer holds, go in with the others'.
    struct Avant {
        std::int32_t rang;
        std::int32_t delai;
        std::string texte;
    };
    std::vector<Avant> ouvertesAvant_;
    bool fin_ = false;  // the end is noted, and nothing opened since
    std::string fichier_;
    std::string enAttente_;                // lines not yet in the file
    std::optional<Instant> attendDepuis_;  // the oldest of them
    bool pret_ = false;                    // the file is made (or could not be), its first lines given
    platform::LocalDateTime debutLocal_;
    bool icone_ = false;
    bool echantillonne_ = false;  // the load is sampled while openings may come
    double dernierEchantillon_ = 0;
    std::optional<platform::BusyTimes> processeur_, disque_;  // the last readings
    bool echecSignale_ = false;
    // A big list's run writes its list once in a file of its own and packs
    // the openings that went as planned, and the samples, into a line each
    // a minute at most; a small list's run writes a line per event.
    bool compact_ = false;
    struct Paquet {
        std::int32_t premier = -1, dernier = -1;
        Instant t = 0, precedent = 0;
        std::int64_t resultat = 0;
        bool entier = false;  // the program is the whole text
        JournalFichier::Suite pas;
    };
    std::optional<Paquet> paquet_, annonces_;
    static JournalFichier::Ligne ligne(const Paquet& q, const char* evenement);
    struct Serie {
        Instant t = 0;
        std::int64_t seconde = 0;
        JournalFichier::Suite charges, pas;
    };
    std::optional<Serie> processeurs_, disques_;
    std::optional<Instant> paquetDepuis_;  // the oldest opening or sample not yet in a line
    void empaqueter();                     // the packs into lines
    void echantillon(const char* evenement, std::optional<Serie>& serie, Instant t, std::uint8_t c);
    void lignesListe(std::size_t premier, Instant t, std::string& out);
    const bool garde_;          // the journal is kept
    const std::size_t gardes_;  // runs kept
    const std::optional<bool> evenements_;
    bool edition_ = false;  // started by the user's gesture, not by the log-on
    bool signale_ = false;  // the run's events are written
    // What the run's events tell: the openings, the failed ones' own
    // lines (few), and when the last one opened.
    std::uint32_t ouvertes_ = 0;
    std::vector<Ouverture> echecs_;
    std::optional<Instant> derniere_;
};

}  // namespace startivella::journal
