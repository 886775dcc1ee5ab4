#pragma once
// A log-on run as the Application log tells it: one event for the whole
// run, one per entry that failed to open. The IDs are the message table's
// (launcher/res/evenements.mc), which administrators' filters rely on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/eventlog.h"

namespace startivella::evenements {

inline constexpr std::uint32_t kPassage = 1000;         // the run: start, length, counts
inline constexpr std::uint32_t kEchecOuverture = 1001;  // one entry that did not open

struct Echec {
    std::string nom;     // the name the user knows the entry by
    std::string raison;  // the system's reason, in French
};

struct Resume {
    std::string debut;                    // local start time, "2026-12-18 08:01:02"
    std::optional<std::int64_t> dureeMs;  // from the start to the last opening; none opened: none
    std::uint32_t ouvertures = 0;         // entries opened
    std::vector<Echec> echecs;            // in list order
    std::vector<std::string> plusLourds;  // the heaviest entries, when the cost was measured
};

// The events of the run, the run's own first.
std::vector<platform::LoggedEvent> evenements(const Resume& r);

// Writes them, unless the source is not registered (the setup registers
// it) or a policy turned the log off. The number of events written.
std::size_t ecrire(platform::EventLog& log, const Resume& r, std::optional<bool> politique);

}  // namespace startivella::evenements
