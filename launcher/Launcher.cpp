/*
 * Builds the recorder and the windows around one shared program object, whose requests are passed
 * on to the window that carries them out, then loads the main window and runs the event loop.
 */
#include "launcher/Launcher.h"

namespace startivella {

// The base is built first, since the recorder takes its list. info gets the address of splash
// before splash is constructed, so its constructor can store that pointer but must not use it.
Launcher::Launcher(platform::Platform& platform)
    : Programme(platform),
      enregistreur(platform, lancement.liste, politiques),
      main(*this),
      lancer(*this),
      tempo(*this),
      info(*this, &splash),
      splash(*this),
      vueJournal(*this) {}

void Launcher::quitter() { main.Quitter(); }
void Launcher::demanderFin() { main.menuQuit_Click(); }
std::string Launcher::ouvrirFichier() { return main.ouvrirFichier(); }
void Launcher::autoExecuter(const std::string& path) { main.autoExecuter(path); }
void Launcher::afficheInfo(const std::string& text) { main.afficheInfo(text); }
void Launcher::afficheJournal() { vueJournal.show(); }
platform::WindowHandle Launcher::fenetrePrincipale() { return main.loaded() ? main.form().handle() : 0; }

std::string numeroVersion(const platform::Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

int runLauncher(platform::Platform& platform) {
    Launcher app(platform);
    app.main.load();
    return platform.ui.runEventLoop();
}

}  // namespace startivella
