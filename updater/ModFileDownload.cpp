// Downloading the setup into the updater's folder.
#include "updater/ModFileDownload.h"

namespace startivella::ModFileDownload {

namespace {

bool memeNom(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (bas(a[i]) != bas(b[i])) return false;
    }
    return true;
}

}  // namespace

bool fichierPresent(platform::Files& files, const std::string& path) {
    const std::size_t barre = path.rfind('\\');
    if (barre == std::string::npos) return false;
    const std::string nom = path.substr(barre + 1);
    for (const platform::DirEntry& e : files.list(path.substr(0, barre), platform::kAttrNormal))
        if ((e.attributes & (platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem)) == 0 &&
            memeNom(e.name, nom))
            return true;
    return false;
}

std::string dossierSetup(platform::Files& files, const std::string& programFolder) {
    const std::string essai = programFolder + "\\~startivella-essai.tmp";
    if (files.writeReplace(essai, "")) {
        files.remove(essai);
        return programFolder;
    }
    const std::string perso = files.userFolder();
    return perso.empty() ? programFolder : perso;
}

std::unique_ptr<platform::WebOperation> telechargerFichier(platform::Web& web, platform::Files& files,
                                                           const std::string& address, const std::string& path) {
    if (fichierPresent(files, path)) files.remove(path);
    // The result is not looked at: the notice's waiting state looks for the file itself.
    return web.download(address, path, [](bool) {});
}

}  // namespace startivella::ModFileDownload
