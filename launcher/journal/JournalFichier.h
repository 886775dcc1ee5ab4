#pragma once
// The journal's files: one per run, in the user's own folder, as text a
// person reads and a spreadsheet opens (UTF-8 with its byte order mark,
// fields separated by ";", one header line, then one line per event; a big
// list's run refers to its list's own file and packs what went as planned).
// Appended event by event, never rewritten; the last 20 runs are kept (or
// as many as a policy says).
// Stateless.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/journal/Journal.h"
#include "platform/platform.h"

namespace startivella::JournalFichier {

inline constexpr std::size_t kPassagesGardes = 20;

// The events' names in the file's second column.
namespace evenement {
inline constexpr const char* kDebut = "debut";            // texte: the local start time
inline constexpr const char* kSession = "session";        // the user's log-on, at a time before 0
inline constexpr const char* kEntree = "entree";          // an entry to open: its delay and text
inline constexpr const char* kAnnonce = "annonce";        // its first notice
inline constexpr const char* kOuverture = "ouverture";    // handed to the shell, and the result
inline constexpr const char* kProcesseur = "processeur";  // the load since the sample before
inline constexpr const char* kDisque = "disque";
// An entry's wait on its conditions: delai the moment it began, t its end,
// texte what it waited for, resultat 1 when met, 0 when it ran out.
inline constexpr const char* kAttente = "attente";
// A big list's run keeps its file small with these. A reader that does not
// know them passes over them, and still has the run's marks.
inline constexpr const char* kListe = "liste";              // texte: the list's own file, beside the runs
inline constexpr const char* kOuvertures = "ouvertures";    // rows texte "P-D :" opened, as planned
inline constexpr const char* kAnnonces = "annonces";        // rows texte "P-D :" first announced
inline constexpr const char* kProcesseurs = "processeurs";  // samples: charge the loads, texte the steps
inline constexpr const char* kDisques = "disques";
inline constexpr const char* kPassage = "passage";  // in a list's file: texte a run that refers to it
}  // namespace evenement

// One line of the file. Empty optionals are empty fields.
struct Ligne {
    journal::Instant t = 0;
    std::string evenement;
    std::optional<std::int64_t> entree, delai;
    std::string texte, programme, arguments;
    std::optional<std::int64_t> resultat;
    std::string raison;
    std::optional<std::int64_t> charge;
};

// The file's first bytes: the byte order mark and the header line.
std::string entete();
// The line with its CRLF; a field holding ";", a double quote or a line
// break goes between double quotes, its quotes doubled.
std::string ligne(const Ligne& l);
// The name of a mark's event ("icone", "arret", ...) and back.
const char* nomDe(journal::Genre genre);
std::optional<journal::Genre> genreDe(std::string_view nom);

// Whole numbers as a text of blank-separated values, a run of equal values
// written once as "v*n": the times and loads of a packed line.
class Suite {
public:
    void ajouter(std::int64_t v);
    std::string texte() const;
    std::size_t taille() const { return taille_; }

private:
    void jeton(std::string& s) const;
    std::string fait_;
    std::int64_t v_ = 0, n_ = 0;
    std::size_t taille_ = 0;
};
// Its values back, at most max of them; nullopt for a text that is no Suite.
std::optional<std::vector<std::int64_t>> valeurs(std::string_view texte, std::size_t max);

// The program and arguments that the text itself gives: a quoted first
// part or the text up to its first blank, then what follows that blank.
// An opening that resolved to exactly that needs neither written down.
struct Repartition {
    std::string programme, arguments;
    bool operator==(const Repartition&) const = default;
};
Repartition repartir(std::string_view texte);
// In a packed openings' line, programme says the program is the whole text.
inline constexpr std::string_view kTexteEntier = "texte";

// The file beside the runs that holds a list's lines (header, then its
// entree lines), named after its contents: liste_<16 hex digits>.csv.
std::string nomListe(platform::Platform& p, std::string_view octets);
bool estNomListe(std::string_view nom);
// Deletes the lists' files that no kept run refers to any more (each notes
// in a passage line the runs that refer to it); the run being made counts
// as kept.
void rangerListes(platform::Platform& p, std::string_view enCours);

// The runs' folder, journal under the user's folder.
std::string dossier(platform::Platform& p);
// The file of a run started then, AAAA-MM-JJ_HH-MM-SS.csv in the folder.
std::string chemin(platform::Platform& p, const platform::LocalDateTime& debut);
// A new run's file: the folder made, the oldest runs deleted so that
// `gardes` remain with this one, a free name taken (a second run in the
// same second gets _2, ...). The path; empty when the folder cannot be made.
std::string nouveau(platform::Platform& p, const platform::LocalDateTime& debut, std::size_t gardes = kPassagesGardes);

// The runs' files, newest first.
std::vector<std::string> passages(platform::Platform& p);
// A run read back; what a cut file holds up to its last whole line. nullopt
// when the file cannot be read or is no journal.
std::optional<journal::Passage> lire(platform::Platform& p, const std::string& chemin);
// The list a run refers to comes from liste (given its file's name).
using LireListe = std::function<std::optional<std::string>(const std::string&)>;
std::optional<journal::Passage> decoder(std::string_view octets, const LireListe& liste = {});

}  // namespace startivella::JournalFichier
