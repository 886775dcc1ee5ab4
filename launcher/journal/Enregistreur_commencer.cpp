// The recorder's start, on its own so that the benchmark can build a
// launcher that records nothing (bench/journal_muet.cpp) and time the
// difference.
#include "launcher/journal/Enregistreur.h"

namespace startivella::journal {

// Only what the start cannot do without: the file and its first lines come
// once the start-up is over (preparer), so that the first opening and the
// tray icon come exactly as soon as without a journal.
void Enregistreur::commencer() {
    if (origine_) return;
    debutLocal_ = p_.clock.localNow();
    origine_ = p_.clock.now();
    dernierEchantillon_ = *origine_;
    processeur_ = p_.machine.processorTimes();
    echantillonne_ = true;
    numeroter();
}

}  // namespace startivella::journal
