#pragma once
// One run of the launcher: its windows, each created once, and the few
// launcher-wide variables. The windows reach each other through it.

#include <string>

#include "launcher/core/frmMain.h"
#include "launcher/core/frmTempo.h"
#include "launcher/launchlist/frmLancer.h"
#include "launcher/windows/frmInfo.h"
#include "launcher/windows/frmSplash.h"
#include "platform/platform.h"

namespace startivella {

struct Launcher {
    explicit Launcher(platform::Platform& platform);
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    platform::Platform& p;

    // Launcher-wide variables.
    std::string baseRegistre;       // "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\", set at start-up
    std::string racineRegistre;     // root key of the start-up sources shown in the editor
    bool editeurAffiche = false;    // the editor is on screen for the user

    frmMain main;
    frmLancer lancer;
    frmTempo tempo;
    frmInfo info;
    frmSplash splash;
};

// The version as the windows show it: major.minor.revision ("1.2.25" for 1.2.0.25).
std::string numeroVersion(const platform::Version& v);

// The whole life of the launcher process: start-up, then the event loop
// until the program ends. Returns the exit code.
int runLauncher(platform::Platform& platform);

}  // namespace startivella
