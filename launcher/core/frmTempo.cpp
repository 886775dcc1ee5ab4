// The start-up delay window (stub, to be written).
#include "launcher/core/frmTempo.h"

#include "launcher/core/Launcher.h"

namespace startivella {

frmTempo::frmTempo(Launcher& app) : app_(app) {}
frmTempo::~frmTempo() = default;
void frmTempo::load() {}
void frmTempo::show() {}
void frmTempo::unload() {}
double frmTempo::lireTempo() { return 5; }
bool frmTempo::ecrireTempo() { return false; }
void frmTempo::Form_Load() {}
void frmTempo::Slider1_Change() {}
void frmTempo::cmdOk_Click() {}

}  // namespace startivella
