#pragma once
// The journal's files: one per run, in the user's own folder, as text a
// person reads and a spreadsheet opens (UTF-8 with its byte order mark,
// fields separated by ";", one header line, then one line per event).
// Appended event by event, never rewritten; the last 20 runs are kept (or
// as many as a policy says).
// Stateless.

#include <cstdint>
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
std::optional<journal::Passage> decoder(std::string_view octets);

}  // namespace startivella::JournalFichier
