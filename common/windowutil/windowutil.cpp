// Window utilities (stub, to be written).
#include "common/windowutil/windowutil.h"

namespace startivella {

void modMoveForm::deplacerFenetre(platform::Ui&, platform::WindowHandle) {}
void AlwaysOnTheTop::premierPlan(platform::Ui&, platform::Form&, bool) {}
int Transparence::appliquerTransparence(platform::Ui&, platform::WindowHandle, std::int16_t) { return 0; }

}  // namespace startivella
