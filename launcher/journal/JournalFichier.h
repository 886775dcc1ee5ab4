#pragma once
// The journal's files, read back: one run a file.

#include <optional>
#include <string>
#include <vector>

#include "launcher/journal/Journal.h"
#include "platform/platform.h"

namespace startivella::journal::JournalFichier {

// The runs' files, newest first.
std::vector<std::string> passages(platform::Platform& p);
// One run's file read back; nothing when it cannot be read.
std::optional<Passage> lire(platform::Platform& p, const std::string& path);

}  // namespace startivella::journal::JournalFichier
