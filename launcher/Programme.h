#pragma once
// What the launcher's windows reach of the running program: the platform,
// the launch list, the launcher-wide variables, and the few operations of
// the hidden main window they call. The assembly of the run provides it.

#include <string>

#include "launcher/EtatLancement.h"
#include "launcher/ListeProgramme.h"
#include "launcher/politique/Politique.h"
#include "platform/platform.h"

namespace startivella {

namespace journal {
class Enregistreur;
}

struct Programme {
    explicit Programme(platform::Platform& platform)
        : p(platform), politiques(politique::lire(platform.registry, platform.trace)), lancement(platform) {}
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;
    virtual ~Programme() = default;

    platform::Platform& p;
    politique::Politiques politiques;  // the organisation's, read once at the start
    ListeProgramme lancement;          // the launch list of the run
    EtatLancement sequence;            // whether the launches run

    // Launcher-wide variables.
    std::string baseRegistre;     // "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\", set at start-up
    std::string racineRegistre;   // root key of the start-up sources shown in the editor
    bool editeurAffiche = false;  // the editor is on screen for the user

    // The main window's operations.
    virtual void quitter() = 0;                              // the end, five seconds later
    virtual void demanderFin() = 0;                          // asks the user whether to quit
    virtual std::string ouvrirFichier() = 0;                 // the open dialog; empty when cancelled
    virtual void autoExecuter(const std::string& path) = 0;  // opens an entry's text, as a path or as a command
    virtual void afficheInfo(const std::string& text) = 0;   // a notice
    virtual void afficheJournal() = 0;                       // the log-on journal's window
    virtual platform::WindowHandle fenetrePrincipale() = 0;  // the hidden main window, owner of the shell's windows
    virtual journal::Enregistreur& journal() = 0;            // the run's log-on journal
};

// The version as the windows show it: major.minor.revision ("1.2.25" for 1.2.0.25).
std::string numeroVersion(const platform::Version& v);

}  // namespace startivella
