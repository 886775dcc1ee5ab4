#pragma once
// What a transfer took out of Windows' start-up, kept so that it can be
// given back as it was; Windows' own "disabled" flags (the StartupApproved
// keys); and the guard against a program that writes its Run value back
// after its transfer. The decisions are plain functions; the operations
// reach the registry and the files through the platform only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/launchlist/ListeLancement.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/registry.h"

namespace startivella::Restitution {

// One transfer: the list entry it made, and exactly what it removed.
struct Trace {
    enum class Sorte { Registre, Raccourci };
    Sorte sorte = Sorte::Registre;
    // The record's own number, which the entry it made carries in memory
    // (Entree::transfert), and the entry's rank among the entries of the
    // same text as the list's file last held them (-1: the entry is gone).
    // The list's file knows nothing of transfers: this rank is the link
    // from one run to the next, so that an entry the user added with the
    // same text is never taken for the transfer's.
    std::uint32_t numero = 0;
    std::int32_t rang = -1;
    std::string commande;  // the entry's text in the launch list
    std::string racine;    // "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER": whose start-up it was
    std::string nom;       // the Run value's name, or the shortcut's file name
    // A Run value: its key (a full key path) and view, type and bytes.
    std::string cle;
    platform::RegView vue = platform::RegView::Native;
    platform::RegRawValue valeur;
    // A Startup shortcut: its folder (with a final backslash) and bytes.
    std::string dossier, octets;
    // Windows' flag for the item at the transfer; nullopt: there was none.
    std::optional<platform::RegRawValue> drapeau;
    friend bool operator==(const Trace&, const Trace&) = default;
};

// The records file: its path beside the list's, its bytes, and reading it
// back (nullopt for bytes that are no such file).
std::string cheminTraces(const std::string& cheminListe);
std::string encode(const std::vector<Trace>& traces);
std::optional<std::vector<Trace>> decode(std::string_view bytes);
// A missing file is no record; nullopt for a file that cannot be read as one.
std::optional<std::vector<Trace>> lire(platform::Files& files, const std::string& chemin);
bool ecrire(platform::Files& files, const std::string& chemin, const std::vector<Trace>& traces);

// The record of that number, if any (0 is no record's).
const Trace* trouver(const std::vector<Trace>& traces, std::uint32_t numero);
// A number no record of the file holds.
std::uint32_t numeroLibre(const std::vector<Trace>& traces);
// The entries of a list just read get the numbers of their records, by rank.
void lier(const std::vector<Trace>& traces, ListeLancement::Liste& liste);
// The records' ranks as the list now stands; false when none changed.
bool placer(std::vector<Trace>& traces, const ListeLancement::Liste& liste);
// Both, with the records file beside the list's: after its load, after its save.
void lierTraces(platform::Files& files, const std::string& cheminListe, ListeLancement::Liste& liste);
void placerTraces(platform::Files& files, const std::string& cheminListe, const ListeLancement::Liste& liste);

// --- where a record may write ---
// A record is an instruction to write the registry and the disk, and anyone
// who can write the records file can write one: it is put back only where a
// transfer takes items from. A Run value goes back only into the Run key
// the browser lists for its root (all users, in either view, or the current
// user's), under a name that names a value of that key; a shortcut only into
// the Startup folder of its root as it stands now, under a plain ".lnk" name.
inline constexpr const char* kCleRun = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
// The Startup folder of a root ("HKEY_LOCAL_MACHINE": all users'): its
// setting under the root's Shell Folders key, or where the shell says it is
// when the setting cannot be read.
inline constexpr const char* kCleShellFolders =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
std::optional<std::string> dossierDeDemarrage(platform::Platform& p, const std::string& racine,
                                              const std::string& cleShellFolders = kCleShellFolders);
bool nomDeRaccourciSur(std::string_view nom);
// Why the record may not be given back; nullopt when it may. dossierDemarrage:
// the Startup folder of the record's root now (nullopt: it cannot be found).
std::optional<std::string> horsDePlace(const Trace& trace, const std::optional<std::string>& dossierDemarrage);

// A name as a box or a row shows it: control characters in caret notation
// (a tab as ^I, a line feed as ^J), blanks at either end as middle dots, so
// that two names that differ only there never look the same.
std::string visible(std::string_view texte);

// --- Windows' "disabled" flags ---
// The key of an item's flag: StartupApproved\Run, \Run32 (a Run value of
// the 32-bit view) or \StartupFolder, under the item's own root. The flag
// is the value of the item's own name there.
std::string cleDrapeau(const std::string& racine, Trace::Sorte sorte, platform::RegView vue);
// Twelve bytes: the flag (0x03 or 0x07 disabled, 0x02 or 0x06 enabled),
// three zeros, then the time it was set as a FILETIME. Disabled only with
// that layout and one of those two bytes; anything else, as no flag, enabled.
bool estDesactive(const std::optional<platform::RegRawValue>& drapeau);
platform::RegRawValue drapeauDesactive(const platform::LocalDateTime& quand);
// Windows' flag for an item as it stands; nullopt when it has none.
std::optional<platform::RegRawValue> lireDrapeau(platform::Registry& registry, const std::string& racine,
                                                 Trace::Sorte sorte, platform::RegView vue, const std::string& nom);
inline constexpr const char* kMarqueDesactive = " (désactivé)";

// --- the give-back ---
// What stands now where a give-back would write: the Run value or the
// shortcut (nullopt: none), and Windows' flag for it.
struct EnPlace {
    std::optional<platform::RegRawValue> valeur;
    std::optional<std::string> octets;
    bool illisible = false;  // a shortcut stands there, but cannot be read
    std::optional<platform::RegRawValue> drapeau;
    friend bool operator==(const EnPlace&, const EnPlace&) = default;
};
EnPlace enPlace(platform::Platform& p, const Trace& trace);
// Whether something else than what the transfer removed stands there now
// (a program that registered itself anew, the user, a second transfer of
// the same name given back first): then only the user may say to replace it.
bool autreEnPlace(const Trace& trace, const EnPlace& e);
// A registry value as a box shows it: its text for a string, else its type and size.
std::string texteDe(const platform::RegRawValue& valeur);
// The command a Run value holds: the text of a string, an expandable one
// expanded; nullopt for anything else (a number, bytes, a list of strings).
std::optional<std::string> commandeDe(platform::Platform& p, const platform::RegRawValue& valeur);
// Puts the value or the shortcut back byte for byte where it was, and
// Windows' flag as it was then. nullopt once done; otherwise why not, and
// nothing has changed.
std::optional<std::string> rendre(platform::Platform& p, const Trace& trace);
// Takes a give-back away again (the records could not be written): what
// stood there before it, as enPlace read it, stands again.
void annulerRendre(platform::Platform& p, const Trace& trace, const EnPlace& avant);

// --- a program that registers itself again ---
// The program a start-up command runs: the quoted first part, or the text
// up to its first ".exe", blanks around it removed; the whole text otherwise.
std::string programmeDe(std::string_view commande);
// Whether two commands start the same program (case aside).
bool memeProgramme(std::string_view a, std::string_view b);
// Whether a transferred Run value that stands again (its command now) must
// be disabled: the same program, and Windows would start it.
bool aDesactiver(const Trace& trace, const std::optional<std::string>& commandeActuelle,
                 const std::optional<platform::RegRawValue>& drapeau);
// At a log-on run: every transferred value back for its program gets
// Windows' flag. The names of those whose flag could not be written; those
// whose flag was written go to desactives when given.
std::vector<std::string> garder(platform::Platform& p, const std::vector<Trace>& traces,
                                std::vector<std::string>* desactives = nullptr);

// Where the guard leaves, for the next editor, the names it could not
// disable (the user's folder: the program folder is not the user's to write).
std::string cheminDoublons(platform::Files& files);

}  // namespace startivella::Restitution
