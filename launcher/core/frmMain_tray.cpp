// Tray icon, menu and shutdown (stub, to be written).
#include "launcher/core/Launcher.h"

namespace startivella {

void frmMain::ApplicIcone(int&) {}
void frmMain::menuQuit_Click() {}
void frmMain::Quitter() {}
void frmMain::TimerSplash_Timer() {}
void frmMain::TimerClick_Timer() {}
void frmMain::TimerEnd_Timer() {}
void frmMain::trayIcon_Event(int) {}
void frmMain::menuAbout_Click() {}
void frmMain::menuTempo_Click() {}
void frmMain::menuLancer_Click() {}
void frmMain::menuActiver_Click() {}
void frmMain::verifMiseAJour() {}

}  // namespace startivella
