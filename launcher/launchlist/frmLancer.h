#pragma once
// The launch-list editor. It is loaded in every run, because it holds the
// launch list: hidden in a log-on run, shown in an editing run. Its three
// lists are views of the list in memory, filled when the window is shown.

#include <string>

#include "launcher/launchlist/ListeLancement.h"
#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmLancer : public platform::FormHost {
public:
    explicit frmLancer(Launcher& app);

    void show();                // loads when needed, fills the lists, then shows (not modal)

    // Public operations.
    void Ajouter(const std::string& path);
    static std::string Simple(std::string_view path, std::string_view delayText, std::int32_t flag);

    // The launch list and its file.
    ListeLancement::Liste liste;
    void chargerListe();
    bool enregistrerListe();
    std::string cheminDonnees() const;          // program folder + "\datakeys_launch.dat"
    // The lists show the model again, when the window is on screen.
    void actualiserVues();
    void actualiserAOuvrir();

    platform::Bound<platform::ListBox> ListLancer{*this, "ListLancer"};
    platform::Bound<platform::ListBox> ListSimple{*this, "ListSimple"};
    platform::Bound<platform::ListBox> ListLancerTemp{*this, "ListLancerTemp"};
    platform::Bound<platform::TextBox> TxtTempo{*this, "TxtTempo"};
    platform::Bound<platform::TextBox> txtChemin{*this, "txtChemin"};
    platform::Bound<platform::Button> cmdPlus{*this, "cmdPlus"};

    bool formPret = false;
    std::string cleRun, cleShellFolders, valeurDossier;

    void Form_EndSession();

protected:
    void wire() override;
    void Form_Load() override;

private:
    bool affiche() const;
    void remplirVues();
    void remplirAOuvrir();
    Launcher& app_;
};

}  // namespace startivella
