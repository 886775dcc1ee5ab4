// The notice window (stub, to be written).
#include "launcher/windows/frmInfo.h"

#include "launcher/core/Launcher.h"

namespace startivella {

frmInfo::frmInfo(Launcher& app) : app_(app) {}
frmInfo::~frmInfo() = default;
void frmInfo::load() {}
void frmInfo::show() {}
void frmInfo::Form_Load() {}
void frmInfo::Image1_Click() {}
void frmInfo::Label1_Click() {}
void frmInfo::Timer1_Timer() {}
void frmInfo::arreterLancement() {}

}  // namespace startivella
