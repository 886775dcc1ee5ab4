#pragma once
// One run of the launcher: its windows, each created once, over the program
// they share (the platform, the launch list, the launcher-wide variables).

#include <string>

#include "launcher/Programme.h"
#include "launcher/core/frmMain.h"
#include "launcher/journal/Enregistreur.h"
#include "launcher/journal/frmJournal.h"
#include "launcher/windows/frmTempo.h"
#include "launcher/editor/frmLancer.h"
#include "launcher/windows/frmInfo.h"
#include "launcher/windows/frmSplash.h"
#include "platform/platform.h"

namespace startivella {

struct Launcher : Programme {
    explicit Launcher(platform::Platform& platform);

    journal::Enregistreur enregistreur;  // before the windows, which tell it what they do
    frmMain main;
    frmLancer lancer;
    frmTempo tempo;
    frmInfo info;
    frmSplash splash;
    frmJournal vueJournal;

    void quitter() override;
    void demanderFin() override;
    std::string ouvrirFichier() override;
    void autoExecuter(const std::string& path) override;
    void afficheInfo(const std::string& text) override;
    void afficheJournal() override;
    platform::WindowHandle fenetrePrincipale() override;
    journal::Enregistreur& journal() override { return enregistreur; }
};

// The whole life of the launcher process: start-up, then the event loop
// until the program ends. Returns the exit code.
int runLauncher(platform::Platform& platform);

}  // namespace startivella
