#pragma once
// Downloading the setup into the updater's folder.

#include <cstdint>
#include <functional>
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

// What a setup download may take. The setup is well under 2 MiB; 32 MiB
// leaves it room to grow for years, while a hostile or broken server fills
// no more than that of the user's disk.
inline constexpr std::uint64_t kTailleMax = 32u << 20;
// Ten minutes bring 32 MiB at 55 KB/s and today's setup at 4 KB/s; a server
// that trickles slower holds a hidden updater no longer. updater.ini's
// delaiTelechargement (seconds) changes it.
inline constexpr int kDelaiTelechargementS = 600;

// Starts the download of address to path; a file already at path is removed
// first. The transfer runs in the background: the file is at path, whole,
// once it has completed, and never before; onDone tells which, by the
// deadline at the latest. Keep the operation alive as long as the transfer
// may run.
std::unique_ptr<platform::WebOperation> telechargerFichier(platform::Web& web, platform::Files& files,
                                                           const std::string& address, const std::string& path,
                                                           int delaiS, std::function<void(bool)> onDone);

// Setups refused by the signature check that could not be deleted (a
// folder the user may not write): their paths, kept in the user's folder,
// so that no later check takes them for a setup again.
bool setupRefuse(platform::Files& files, const std::string& path);
void noterRefus(platform::Files& files, const std::string& path, bool refuse);

}  // namespace startivella::ModFileDownload
