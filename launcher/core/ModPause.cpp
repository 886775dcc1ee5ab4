// (stub, to be written)
#include "launcher/core/ModPause.h"

namespace startivella::ModPause {

void Pause(platform::Clock&, platform::Ui&, std::int32_t) {}

}  // namespace startivella::ModPause
