// The daily update-check trigger: at most once per calendar day, the end of
// the run starts the updater.
#include <optional>
#include <string>

#include "launcher/Launcher.h"
#include "launcher/core/frmMain_update.h"
#include "launcher/politique/Politique.h"

namespace startivella {

namespace miseAJour {

std::string dateDuJour(const platform::LocalDateTime& t) {
    auto deux = [](int n) {
        return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    };
    std::string annee = std::to_string(t.year);
    while (annee.size() < 4) annee.insert(annee.begin(), '0');
    return deux(t.month) + "-" + deux(t.day) + "-" + annee;
}

std::string premiereLigne(const std::optional<std::string>& contenu) {
    if (!contenu) return {};
    return contenu->substr(0, contenu->find_first_of("\r\n"));
}

std::string contenuFichier(const std::string& aujourdhui) {
    return aujourdhui + "\r\n" + "mois - jour - année" + "\r\n" + "(Date de Dernière vérification de la mise à jour)" +
           "\r\n";
}

std::string parametresUpdater(const platform::Version& version) {
    return std::string("setup_startivella") + "\t" + std::to_string(version.revision) + "\t" + "Startivella" + "\t" +
           "_startivella.exe";
}

}  // namespace miseAJour

// The day counts as done once the date is stored, whether or not the updater
// then starts. The date lives in the program's folder; where that folder is
// the machine's and the user may not write there (an installed program), in
// the user's own folder, where the updater then puts the setup too. When the
// date cannot be stored anywhere the updater is not started: starting it at
// every end would break the once-a-day promise.
void frmMain::verifMiseAJour() {
    // Turned off by the organisation: not even the day is noted.
    if (!politique::lire(app_.p.registry, app_.p.trace).miseAJour.value_or(true)) return;
    platform::Files& files = app_.p.files;
    const std::string dossier = app_.p.ui.programFolder();
    const std::string chemin = dossier + "\\" + miseAJour::kFichierDate;
    auto lire = [&](const std::string& c) {
        return miseAJour::premiereLigne(files.exists(c) ? files.read(c) : std::nullopt);
    };
    const std::string aujourdhui = miseAJour::dateDuJour(app_.p.clock.localNow());
    if (lire(chemin) == aujourdhui) return;

    const std::string texte = miseAJour::contenuFichier(aujourdhui);
    const std::optional<std::string> octets = files.toAnsi(texte);
    if (!files.writeReplace(chemin, octets ? *octets : texte)) {
        const std::string perso = files.userFolder();
        if (perso.empty()) return;
        const std::string cheminPerso = perso + "\\" + miseAJour::kFichierDate;
        if (lire(cheminPerso) == aujourdhui) return;
        if (!files.writeReplace(cheminPerso, octets ? *octets : texte)) return;
    }

    app_.p.shell.execute(loaded() ? form().handle() : 0, std::nullopt, dossier + "\\updater.exe",
                         miseAJour::parametresUpdater(app_.p.ui.version()), std::nullopt, platform::kSwShowNormal);
}

}  // namespace startivella
