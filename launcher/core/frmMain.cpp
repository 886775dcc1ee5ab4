// Start-up of the launcher (stub, to be written).
#include "launcher/core/frmMain.h"

#include "launcher/core/Launcher.h"

namespace startivella {

frmMain::frmMain(Launcher& app) : app_(app) {}
frmMain::~frmMain() = default;
void frmMain::load() {}
void frmMain::Form_Load() {}
std::string frmMain::ouvrirFichier() { return {}; }

}  // namespace startivella
