// The About window (stub, to be written).
#include "launcher/windows/frmSplash.h"

#include "launcher/core/Launcher.h"

namespace startivella {

frmSplash::frmSplash(Launcher& app) : app_(app) {}
frmSplash::~frmSplash() = default;
void frmSplash::load() {}
void frmSplash::show() {}
void frmSplash::unload() {}
void frmSplash::Form_Load() {}
void frmSplash::Form_Click() {}
void frmSplash::Timer1_Timer() {}

}  // namespace startivella
