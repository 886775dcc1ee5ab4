#pragma once
// The launch-list editor. It is loaded in every run, because its three list
// boxes hold the launch list: hidden in a log-on run, shown in an editing run.

#include <memory>
#include <string>

#include "launcher/launchlist/ListeLancement.h"
#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmLancer {
public:
    explicit frmLancer(Launcher& app);
    ~frmLancer();

    void load();                // creates the window hidden and runs its load handler; no-op when loaded
    void show();                // loads when needed, then shows (not modal)
    bool loaded() const { return form_ != nullptr; }
    platform::Form* form() { return form_.get(); }

    // Public operations.
    void Ajouter(const std::string& path);
    static std::string Simple(std::string_view path, std::string_view delayText, std::int32_t flag);

    // The launch list and its file.
    void chargerListe();
    bool enregistrerListe();
    std::string cheminDonnees() const;          // program folder + "\datakeys_launch.dat"
    ListeLancement::Listes listes();

    platform::ListBox* ListLancer = nullptr;
    platform::ListBox* ListSimple = nullptr;
    platform::ListBox* ListLancerTemp = nullptr;
    platform::TextBox* TxtTempo = nullptr;
    platform::TextBox* txtChemin = nullptr;
    platform::Button* cmdPlus = nullptr;

    bool formPret = false;
    std::string cleRun, cleShellFolders, valeurDossier;

    void Form_Load();

private:
    Launcher& app_;
    std::unique_ptr<platform::Form> form_;
};

}  // namespace startivella
