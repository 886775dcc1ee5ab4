#pragma once
// The launch list of the run, owned by the program: read from its file at
// start in both modes, opened entry by entry by the sequencer, shown and
// changed by the editor once the user opens it. Nothing here reaches a
// window: the editor observes the list through onChange.

#include <optional>
#include <string>

#include "launcher/conditions/Conditions.h"
#include "launcher/launchlist/ListeLancement.h"
#include "platform/platform.h"

namespace startivella {

class ListeProgramme {
public:
    explicit ListeProgramme(platform::Platform& platform);
    ListeProgramme(const ListeProgramme&) = delete;
    ListeProgramme& operator=(const ListeProgramme&) = delete;

    ListeLancement::Liste liste;
    // The entries' conditions, parallel to liste.entrees: whoever inserts or
    // removes an entry keeps them in step (Conditions::inserer, supprimer).
    Conditions::Jeu conditions;

    // Which part of the list a change touched.
    enum class Partie { Entrees, AOuvrir };
    // Told of the changes made by others than the observer itself (the
    // sequencer's, for the editor's views).
    platform::Handler<void(Partie)> onChange;
    void signaler(Partie partie);

    // The list's commands that add or remove entries, their conditions kept in step.
    bool ajouter(const std::string& path);
    void supprimer(std::size_t index);

    // Reads the data file. A file the load could not read whole is kept: its
    // bytes go beside it (cheminCopie()) at the first save, and the user is
    // told once the editor shows the list (avertirLecture).
    void charger();
    // The old file's copy first, then the list: false when either could not
    // be written (the file's error then says why).
    bool enregistrer();
    // The copy of a file the load could not read whole, if it is still to be
    // made; false when it could not be.
    bool garderAncienFichier();
    const std::string& cheminCopie() const { return cheminCopie_; }
    bool avertirLecture = false;
    // The same for the conditions' file: a damaged one is not used (every
    // entry opens by its delay alone) and is kept aside before the next save.
    const std::string& cheminCopieConditions() const { return cheminCopieConditions_; }
    bool avertirConditions = false;

    std::string cheminDonnees() const;  // program folder + "\\datakeys_launch.dat"
    std::string cheminConditions() const;

private:
    std::string nomDeCopie(const std::string& dossier) const;
    void chargerConditions();

    platform::Platform& p_;
    std::optional<std::string> ancienFichier_;
    std::string cheminCopie_;
    std::optional<std::string> anciennesConditions_;
    std::string cheminCopieConditions_;
};

}  // namespace startivella
