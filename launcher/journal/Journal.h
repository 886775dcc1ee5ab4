#pragma once
// The log-on journal: what each run of the launcher did and when, and how
// busy the machine was meanwhile. The recorder fills a `Passage` as the run
// goes and appends each event to the journal file; the journal window reads
// the file back into `Passage`s and draws one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace startivella::journal {

// Every time is in milliseconds since the launcher started.
using Instant = std::int64_t;

// The nearest whole number, halves away from zero, as std::llround gives it,
// without the C library's routine: the journal's values are finite and far
// inside the range of the result.
constexpr std::int64_t arrondi(double x) {
    const auto entier = static_cast<std::int64_t>(x);      // towards zero
    const double reste = x - static_cast<double>(entier);  // exact
    return entier + (reste >= 0.5 ? 1 : 0) - (reste <= -0.5 ? 1 : 0);
}

// One entry of the launch list, as the run treated it.
struct Ouverture {
    std::int32_t rang = 0;             // its row in the run's journal, from 0
    std::string texte;                 // the entry as the list holds it
    std::int32_t delai = 0;            // its delay, in seconds
    std::optional<Instant> annonce;    // first announced
    std::optional<Instant> ouverture;  // handed to the shell
    std::string programme;             // what the command resolved to
    std::string arguments;
    std::optional<std::int64_t> resultat;  // the shell's result; above 32 is a success
    std::string raison;                    // on failure, the system's reason, in French
    // Its wait on its conditions, when it had one: from, until, for what.
    std::optional<Instant> attente, finAttente;
    std::string attendu;
    bool attenteDepassee = false;  // it ran out before they held

    bool echec() const { return resultat && *resultat <= 32; }
};

// What happened to the run as a whole, besides the entries' openings.
enum class Genre {
    Icone,    // the tray icon came up
    Arret,    // the user stopped the run (the tray icon's toggle)
    Reprise,  // the user resumed it
    Test,     // a test run from the editor ("Tester")
    Garde,    // the start-up guard acted (texte says on what)
    Fin,      // the end of the run
};

struct Marque {
    Instant t = 0;
    Genre genre = Genre::Fin;
    std::string texte;
};

// One run of the launcher, from its start to its end.
struct Passage {
    std::string debut;                      // local start time, "2026-12-18 08:01:02"
    std::optional<Instant> apresOuverture;  // how long after the user's log-on it started
    std::optional<Instant> icone;           // the tray icon came up
    std::optional<Instant> fin;             // the run ended
    std::vector<Ouverture> entrees;         // in list order
    std::vector<Marque> marques;            // in time order
    std::vector<std::uint8_t> processeur;   // the whole machine's load, in %, second by second from the start
    std::vector<std::uint8_t> disque;       // the disk's busy time, in %, second by second (may be empty)
    bool tronque = false;                   // its file was longer than a run writes: only its start was read
};

// What the journal window says of a run at a glance.
struct Bilan {
    std::optional<Instant> duree;                 // from the start to the last opening (or the end)
    std::vector<std::size_t> echecs;              // indices into `entrees`
    std::vector<std::size_t> surProcesseurPlein;  // opened while the processor was still saturated
    std::size_t ouvertes = 0, nonOuvertes = 0;    // entries handed to the shell, and the others
    bool enCours = false;                         // no end noted: still under way (or cut short)
    std::optional<Instant> arret;                 // the launches stopped then, and not resumed after
    bool test = false;                            // a test from the editor ("Tester") ran
    std::vector<std::size_t> gardes;              // indices into `marques`: what the start-up guard did
    std::vector<std::size_t> attentes;            // the entries that waited on conditions, longest first
};

// An entry opened on a saturated processor: the machine was at least
// kChargeSaturee % busy on average over the kSecondesAvant whole seconds
// before its opening, and another entry had opened less than kEcartMax ms
// earlier (so the load was most likely that one's start). Only entries the
// shell opened count, on either side.
inline constexpr int kChargeSaturee = 90;
inline constexpr int kSecondesAvant = 2;
inline constexpr Instant kEcartMax = 10000;

Bilan bilan(const Passage& p);

// Each row's label: the program's or file's name; where rows share a name,
// with their arguments and their row's number; a row whose text the file
// lost, by its number alone.
std::vector<std::string> libelles(const Passage& p);

// A few short French lines for the window, from the bilan: what became of
// the run (done, stopped, ended early, under way; a test said so), its
// failures, then the saturated openings, the guard's doings and the
// longest waits on conditions, if any.
std::vector<std::string> lignesBilan(const Passage& p);

}  // namespace startivella::journal
