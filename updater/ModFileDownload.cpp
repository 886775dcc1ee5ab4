// Downloading the setup into the updater's folder.
#include "updater/ModFileDownload.h"

#include <optional>
#include <vector>

namespace startivella::ModFileDownload {

namespace {

// Folds only the letters A to Z; every other byte must match exactly, so "SETUP.EXE" equals
// "setup.exe" while an accented letter differs from its capital.
bool memeNom(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (bas(a[i]) != bas(b[i])) return false;
    }
    return true;
}

}  // namespace

// Splits the path at its last backslash and looks for the last part in a listing of the folder. A
// path without a backslash names no folder to list and counts as absent.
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
    // The only proof that the folder can be written to is a real write: an empty file is put there
    // and removed at once.
    const std::string essai = programFolder + "\\~startivella-essai.tmp";
    if (files.writeReplace(essai, "")) {
        files.remove(essai);
        return programFolder;
    }
    const std::string perso = files.userFolder();
    // Without a user folder the program's folder is returned although the write just failed there,
    // so a caller can't take the result as proof of a writable place.
    return perso.empty() ? programFolder : perso;
}

std::unique_ptr<platform::WebOperation> telechargerFichier(platform::Web& web, platform::Files& files,
                                                           const std::string& address, const std::string& path,
                                                           int delaiS, std::function<void(bool)> onDone) {
    if (fichierPresent(files, path)) files.remove(path);
    // The limit is given in seconds and passed in milliseconds: the default 600 becomes 600000.
    // The product is an int, so delaiS has to stay at or below 2147483.
    return web.download(address, path, {kTailleMax, delaiS * 1000}, std::move(onDone));
}

namespace {

// An empty result means there is nowhere to keep the list: lireRefus then reads no paths and
// noterRefus returns without writing.
std::string fichierRefus(platform::Files& files) {
    const std::string dossier = files.userFolder();
    return dossier.empty() ? std::string() : dossier + "\\SetupsRefuses.txt";
}

// One path a line, CR-LF.
std::vector<std::string> lireRefus(platform::Files& files, const std::string& fichier) {
    std::vector<std::string> chemins;
    const std::optional<std::string> texte = fichier.empty() ? std::nullopt : files.read(fichier);
    if (!texte) return chemins;
    std::size_t debut = 0;
    while (debut < texte->size()) {
        std::size_t fin = texte->find('\n', debut);
        // A last line without its line feed still counts; debut then lands past the end of the
        // text and the loop stops.
        if (fin == std::string::npos) fin = texte->size();
        std::string ligne = texte->substr(debut, fin - debut);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        if (!ligne.empty()) chemins.push_back(std::move(ligne));
        debut = fin + 1;
    }
    return chemins;
}

}  // namespace

// Compares whole paths, not file names, so a refusal noted in one folder doesn't touch a setup of
// the same name in another.
bool setupRefuse(platform::Files& files, const std::string& path) {
    for (const std::string& c : lireRefus(files, fichierRefus(files)))
        if (memeNom(c, path)) return true;
    return false;
}

void noterRefus(platform::Files& files, const std::string& path, bool refuse) {
    const std::string fichier = fichierRefus(files);
    if (fichier.empty()) return;
    std::vector<std::string> chemins = lireRefus(files, fichier);
    const auto avant = chemins.size();
    // The path is taken out before it is added again, so it stands in the list once at most,
    // however often it is refused.
    std::erase_if(chemins, [&](const std::string& c) { return memeNom(c, path); });
    if (refuse) chemins.push_back(path);
    // Lifting a refusal that was never noted leaves the file untouched.
    if (!refuse && chemins.size() == avant) return;
    std::string texte;
    for (const std::string& c : chemins) texte += c + "\r\n";
    files.writeReplace(fichier, texte);
}

}  // namespace startivella::ModFileDownload
