// For the benchmark only: the launcher's recorder that never starts, so
// that nothing of the run is recorded (every other call of the recorder
// does nothing before a start). Built with -DSTARTIVELLA_JOURNAL_MUET=ON.
#include "launcher/journal/Enregistreur.h"

namespace startivella::journal {

void Enregistreur::commencer() {}

}  // namespace startivella::journal
