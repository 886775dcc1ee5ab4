#pragma once
// Downloading the setup into the updater's folder.

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/web.h"

namespace startivella::ModFileDownload {

// A file exists at a path when a listing of its folder shows it with normal
// attributes: hidden and system files count as absent.
bool fichierPresent(platform::Files& files, const std::string& path);

// Where the setup goes: the program's folder when a file can be written
// there, else the user's own folder (an installed program's folder is the
// machine's, which a user may not write).
std::string dossierSetup(platform::Files& files, const std::string& programFolder);

// Starts the download of address to path; a file already at path is removed
// first. The transfer runs in the background: the file is at path, whole,
// once it has completed, and never before. Keep the operation alive as long
// as the transfer may run.
std::unique_ptr<platform::WebOperation> telechargerFichier(platform::Web& web, platform::Files& files,
                                                           const std::string& address, const std::string& path);

}  // namespace startivella::ModFileDownload
