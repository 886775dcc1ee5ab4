#pragma once
// What the organisation decided for Startivella, read once from the
// policies' keys (written by Group Policy or any management tool from the
// ADMX template): each setting either absent (the user's own choice stands)
// or set, and then it wins over the user's setting and over the program's
// defaults. A value of the wrong type or out of range is no policy: it is
// traced and ignored, so that a mistyped policy never turns a feature off.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/trace.h"

namespace startivella::politique {

// The machine's key wins over the user's where both hold a value.
inline constexpr const char* kCleMachine = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Startivella";
inline constexpr const char* kCleUtilisateur = "HKEY_CURRENT_USER\\SOFTWARE\\Policies\\Startivella";

// The values' names, as the template writes them.
inline constexpr const char* kMiseAJour = "VerificationMiseAJour";          // REG_DWORD 0 off, 1 on
inline constexpr const char* kAdresseMiseAJour = "AdresseMiseAJour";        // REG_SZ, the add-ons folder
inline constexpr const char* kJournal = "Journal";                          // REG_DWORD 0 off, 1 on
inline constexpr const char* kPassagesGardes = "PassagesGardes";            // REG_DWORD, runs kept
inline constexpr const char* kEditeurLectureSeule = "EditeurLectureSeule";  // REG_DWORD 1 read-only, 0 open
inline constexpr const char* kTransfertDemarrage = "TransfertDemarrage";    // REG_DWORD 1 allowed, 0 not
inline constexpr const char* kListePersonnelle = "ListePersonnelle";        // REG_DWORD 1 allowed, 0 not
inline constexpr const char* kJournalEvenements = "JournalEvenements";      // REG_DWORD 1 on, 0 off

// The runs the journal may be told to keep.
inline constexpr std::uint32_t kPassagesMin = 1, kPassagesMax = 1000;

// The text a window shows beside a setting it may not change.
inline constexpr const char* kGere = "Géré par votre organisation";

struct Politiques {
    // The daily update check: false = never started; an address replaces
    // the built-in one and updater.ini's.
    std::optional<bool> miseAJour;
    std::optional<std::string> adresseMiseAJour;
    // The journal: false = nothing recorded; a number of runs kept.
    std::optional<bool> journal;
    std::optional<std::uint32_t> passagesGardes;
    std::optional<bool> editeurLectureSeule;
    std::optional<bool> transfertDemarrage;
    std::optional<bool> listePersonnelle;
    std::optional<bool> journalEvenements;
};

// Every policy, the machine's first, then the user's where the machine sets
// none (the update check and the event log are the machine's only: they
// act for every user).
Politiques lire(platform::Registry& registre, platform::Trace& trace);

// The rules of the build's update address: https://, or http:// to this
// computer, ending in "/", without blanks, quotes, backslashes or control
// characters.
bool adresseValide(std::string_view adresse);

}  // namespace startivella::politique
