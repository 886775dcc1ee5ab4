#pragma once
// The daily update check's decisions, apart from the files and the shell.

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/ui.h"

namespace startivella::miseAJour {

inline constexpr const char* kFichierDate = "LastDateCheckUpdate.txt";

// The date as the file's first line holds it: month-day-year, "03-07-2024".
std::string dateDuJour(const platform::LocalDateTime& t);
// The first line of the file's bytes, without its line end; empty when the
// file is missing or empty.
std::string premiereLigne(const std::optional<std::string>& contenu);
// The file's three lines, in UTF-8 (the caller converts them to the code page).
std::string contenuFichier(const std::string& aujourdhui);
// The updater's command line: four fields joined by tabs.
std::string parametresUpdater(const platform::Version& version);

}  // namespace startivella::miseAJour
