// The launch sequencer (stub, to be written).
#include "launcher/core/Launcher.h"

namespace startivella {

void frmMain::TimerLancer_Timer() {}
void frmMain::autoExecuter(const std::string&) {}
void frmMain::afficheInfo(const std::string&) {}
void frmMain::afficheFrmInfo(bool) {}

}  // namespace startivella
