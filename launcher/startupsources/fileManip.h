#pragma once
// The files of the Startup folders: listing a folder, and finding in a
// shortcut file the program it starts. Stateless.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace startivella::fileManip {

// The names of the folder's files, hidden and system ones as asked, never a
// sub-folder, in the order the file system lists them; a final backslash is
// added to folder when it has none. Returns how many were found, 0 when the
// folder cannot be listed.
int ListFiles(platform::Files& files, std::string& folder, bool hidden, bool system, std::vector<std::string>& names);

// The program path in a shortcut file's bytes, read as 8-bit text: the piece
// that starts at the drive letter of the second ":\" and ends with the first
// ".exe" after it (the first drive path of a shell shortcut is its target's
// drive alone). nullopt when there is none, or when the piece holds a
// character no path can hold: then it is not a path but the bytes between a
// document's path and an icon's.
std::optional<std::string> cheminProgramme(std::string_view bytes);

}  // namespace startivella::fileManip
