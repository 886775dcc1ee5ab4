// The program's launch list and its file.
#include "launcher/ListeProgramme.h"

#include "launcher/startupsources/Restitution.h"

namespace startivella {

namespace {
std::string deuxChiffres(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

ListeProgramme::ListeProgramme(platform::Platform& platform) : p_(platform) {}

void ListeProgramme::signaler(Partie partie) {
    if (onChange) onChange(partie);
}

void ListeProgramme::charger() {
    std::string octets;
    platform::Files& files = p_.files;
    const bool entiere = ListeLancement::chargerListe(files, cheminDonnees(), liste, &octets);
    Restitution::lierTraces(files, cheminDonnees(), liste);
    chargerConditions();
    if (entiere) {
        // A file there that gave no bytes could not be read: the list starts empty.
        if (octets.empty() && files.exists(cheminDonnees()) && !files.read(cheminDonnees()))
            p_.trace.line("liste", "illisible (" + files.lastError().text + ") : " + cheminDonnees());
        return;
    }
    p_.trace.line("liste", "lue en partie seulement : " + cheminDonnees());
    // The save writes the list as loaded, and would lose the rest: the file
    // as it was is kept beside it first.
    ancienFichier_ = std::move(octets);
    cheminCopie_ = nomDeCopie(p_.ui.programFolder());
    avertirLecture = true;
}

bool ListeProgramme::ajouter(const std::string& path) {
    if (!ListeLancement::Ajouter(path, liste)) return false;
    Conditions::ajuster(conditions, liste.entrees.size());
    return true;
}

void ListeProgramme::supprimer(std::size_t index) {
    Conditions::ajuster(conditions, liste.entrees.size());
    ListeLancement::Supprimer(liste, index);
    Conditions::supprimer(conditions, index);
}

void ListeProgramme::chargerConditions() {
    std::string octets;
    if (Conditions::charger(p_.files, cheminConditions(), liste, conditions, &octets) != Conditions::Lecture::Abime)
        return;
    p_.trace.line("conditions", "fichier illisible, non utilise : " + cheminConditions());
    anciennesConditions_ = std::move(octets);
    const std::string base = cheminConditions() + ".bak";
    cheminCopieConditions_ = base;
    if (p_.files.exists(base) && p_.files.read(base) != anciennesConditions_) {
        const platform::LocalDateTime t = p_.clock.localNow();
        cheminCopieConditions_ = cheminConditions() + "." + std::to_string(t.year) + "-" + deuxChiffres(t.month) + "-" +
                                 deuxChiffres(t.day) + "-" + deuxChiffres(t.hour) + deuxChiffres(t.minute) +
                                 deuxChiffres(t.second) + ".bak";
    }
    avertirConditions = true;
}

// The copy's name in that folder: an older copy holding something else is
// kept, the new one then takes a dated name.
std::string ListeProgramme::nomDeCopie(const std::string& dossier) const {
    platform::Files& files = p_.files;
    const std::string base = dossier + "\\" + ListeLancement::kFileName;
    if (!files.exists(base + ".bak") || files.read(base + ".bak") == ancienFichier_) return base + ".bak";
    const platform::LocalDateTime t = p_.clock.localNow();
    return base + "." + std::to_string(t.year) + "-" + deuxChiffres(t.month) + "-" + deuxChiffres(t.day) + "-" +
           deuxChiffres(t.hour) + deuxChiffres(t.minute) + deuxChiffres(t.second) + ".bak";
}

bool ListeProgramme::garderAncienFichier() {
    if (!ancienFichier_) return true;
    platform::Files& files = p_.files;
    if (!files.writeReplace(cheminCopie_, *ancienFichier_)) {
        // The machine's folder, which the user may not write: the user's own
        // folder then keeps the copy, and the save can go on elevated.
        if (files.lastError().code != platform::kErrorAccessDenied) return false;
        const std::string dossier = files.userFolder();
        if (dossier.empty()) return false;
        const std::string ailleurs = nomDeCopie(dossier);
        if (!files.writeReplace(ailleurs, *ancienFichier_)) return false;
        cheminCopie_ = ailleurs;
    }
    ancienFichier_.reset();
    return true;
}

bool ListeProgramme::enregistrer() {
    if (!garderAncienFichier() || !ListeLancement::enregistrerListe(p_.files, cheminDonnees(), liste)) return false;
    // The damaged conditions' file is kept as it was; the set, as it is now.
    if (anciennesConditions_) {
        if (!p_.files.writeReplace(cheminCopieConditions_, *anciennesConditions_)) return false;
        anciennesConditions_.reset();
    }
    Conditions::ajuster(conditions, liste.entrees.size());
    if (!Conditions::enregistrer(p_.files, cheminConditions(), conditions, liste)) return false;
    // The transfers' records find their entries by rank, as the file now holds them.
    Restitution::placerTraces(p_.files, cheminDonnees(), liste);
    return true;
}

std::string ListeProgramme::cheminConditions() const { return p_.ui.programFolder() + "\\" + Conditions::kFileName; }

std::string ListeProgramme::cheminDonnees() const { return p_.ui.programFolder() + "\\" + ListeLancement::kFileName; }

}  // namespace startivella
