#pragma once
// The launch-list editor. It is created when the user first opens it (at
// once in an editing run, never in a log-on run that only launches). Its
// three lists are views of the program's launch list, filled when the window
// is shown and told of the sequencer's changes while it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/conditions/frmConditions.h"
#include "launcher/launchlist/ListeLancement.h"
#include "launcher/startupsources/Restitution.h"
#include "launcher/startupsources/SourcesDemarrage.h"
#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Programme;

class frmLancer : public platform::FormHost {
public:
    explicit frmLancer(Programme& app);

    void show();  // loads when needed, fills the lists, then shows (not modal)

    // Public operations.
    void Ajouter(const std::string& path);
    bool lireMenuDemarr();  // false when the Startup folder cannot be found

    // The program's launch list, which the editor shows and changes.
    ListeLancement::Liste& liste;
    // The window of an entry's conditions ("Conditions…" in the list's context menu).
    frmConditions fenConditions;
    // The lists show the model again, when the window is on screen.
    void actualiserVues();
    void actualiserAOuvrir();

    // The start-up sources of the full layout, and the log-on registration.
    void actualiserListes();
    void lireRegDemarr();
    void lireInscription();
    void inscrireDemarrage(bool inscrire);
    // What the path box shows for an item whose program cannot be found.
    static constexpr const char* kIntrouvable = "Impossible de trouver le .exe";
    std::string cheminRun() const;          // the Run key of the scope shown
    std::string cheminInscription() const;  // the launcher's own Run value
    std::string cheminExecutable() const;   // the data of that value

    // The close: the list written, the window hidden, then the end of the
    // program (editor mode) or the question whether to quit (from the tray).
    void fermerEditeur();
    // The end of the program while the editor is on screen: the list is
    // saved first, as the close saves it. False when it could not be: the
    // user has been told and the window stays, with the edits.
    bool enregistrerAvantFin();
    // The argument that starts the launcher as the elevated writer of a list.
    static constexpr const char* kArgumentEnregistrer = "/enregistrer-liste";

    platform::Bound<platform::CheckBox> chkInscrip{*this, "chkInscrip"};
    platform::Bound<platform::ListBox> ListSimple{*this, "ListSimple"};
    platform::Bound<platform::ListBox> ListLancer{*this, "ListLancer"};
    platform::Bound<platform::Button> cmdAdd{*this, "cmdAdd"};
    platform::Bound<platform::Button> cmdDel{*this, "cmdDel"};
    platform::Bound<platform::Button> cmdDesactiv{*this, "cmdDesactiv"};
    platform::Bound<platform::Button> cmdTest{*this, "cmdTest"};
    platform::Bound<platform::TextBox> TxtTempo{*this, "TxtTempo"};
    platform::Bound<platform::Button> cmdOk{*this, "cmdOk"};
    platform::Bound<platform::TextBox> txtChemin{*this, "txtChemin"};
    platform::Bound<platform::Button> cmdVoir{*this, "cmdVoir"};
    platform::Bound<platform::Button> cmdLancer{*this, "cmdLancer"};
    platform::Bound<platform::ListBox> ListLancerTemp{*this, "ListLancerTemp"};
    platform::Bound<platform::Button> cmdCont{*this, "cmdCont"};
    platform::Bound<platform::Button> cmdPlus{*this, "cmdPlus"};
    platform::Bound<platform::ListBox> listProgReg{*this, "listProgReg"};
    platform::Bound<platform::ListBox> listProgDem{*this, "listProgDem"};
    platform::Bound<platform::Button> cmdTransf{*this, "cmdTransf"};
    platform::Bound<platform::OptionButton> Option1_0{*this, "Option1", 0};
    platform::Bound<platform::OptionButton> Option1_1{*this, "Option1", 1};
    platform::Bound<platform::Button> cmdRefresh{*this, "cmdRefresh"};
    platform::Bound<platform::Button> cmdRegEdit{*this, "cmdRegEdit"};
    platform::Bound<platform::Button> cmdExplore{*this, "cmdExplore"};
    platform::Bound<platform::Label> Label4{*this, "Label4"};
    platform::Bound<platform::Label> Label3{*this, "Label3"};

    bool formPret = false;
    std::string cleRun, cleShellFolders, valeurDossier;
    std::string dossierDemarrage;  // the Startup folder of the last listing, with a final backslash
    // The Run values of the last listing; listProgReg shows them, row for row.
    std::vector<SourcesDemarrage::Element> valeursRun;
    const SourcesDemarrage::Element* valeurRun(int ligne) const;

    // Event handlers.
    void Form_Load() override;
    void Form_Unload();
    void Form_EndSession();
    void Form_MouseMove(int buttons);
    void ListSimple_Click();
    bool ListSimple_KeyDown(int key);
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdDesactiv_Click();
    void cmdOk_Click();
    void TxtTempo_Validate();
    bool TxtTempo_KeyDown(int key);
    void cmdLancer_Click();
    void cmdVoir_Click();
    void cmdTest_Click();
    void cmdCont_Click();
    void cmdPlus_Click();
    void Option1_Click(int index);
    void cmdRefresh_Click();
    void cmdExplore_Click();
    void cmdRegEdit_Click();
    void listProgReg_Click();
    void listProgDem_Click();
    void cmdTransf_Click();
    void chkInscrip_Click();

    // The client heights of the two layouts: the short one ends just above
    // the start-up sources.
    static constexpr int kHauteurCourte = 3480, kHauteurComplete = 6735;

protected:
    void wire() override;

private:
    bool affiche() const;
    // The organisation's policies: the list shown and never changed, the
    // transfer from Windows' start-up refused; the controls that would go
    // against them greyed, and the labels that name the lists say why.
    bool lectureSeule() const;
    bool transfertPermis() const;
    void appliquerPolitiques();
    void remplirVues();
    void remplirAOuvrir();
    void appliquerDelai();
    void wireSources();
    void echecTransfert(const std::string& description);
    void offrirTransfert(int haut, platform::ListBox& autre, platform::Rgb couleur, SourcesDemarrage::Choix choix);
    void txtChemin_Change();
    // The save with administrator rights, by an elevated copy of the
    // launcher; true once the list is written.
    bool enregistrerEnAdministrateur();
    // The close's save: written, or handed over, or the user told why not.
    bool enregistrerOuSignaler();
    bool enregistrerSinonDire();
    bool enregistrementEnCours_ = false;
    // The Startup folder's items, row by row as listProgDem shows them.
    std::vector<SourcesDemarrage::Element> raccourcis_;
    // The start-up item offered for transfer, with its command as the path box holds it.
    std::optional<SourcesDemarrage::Choix> choix_;
    // The give-back, from the launch list's context menu.
    void ListSimple_ContextMenu();
    void rendreAWindows(std::size_t index);
    // The conditions' window, for one entry; what its OK keeps goes to the
    // list's set, as long as the entry is still the one it showed.
    void ouvrirConditions(std::size_t index);
    void garderConditions(std::size_t index, const Conditions::Entree& conditions);
    std::string entreeConditions_;  // the text of the entry the window shows
    void echecRestitution(const std::string& description);
    void avertirDoublons();
    // The selected entry's index in the list, if any.
    std::optional<std::size_t> selection() const;
    Programme& app_;
    bool place_ = false;  // placed on the screen once, at the first show
    // The window at a layout's client height, inside the work area.
    void disposer(int hauteurClient);
    int hauteurDisposition_ = kHauteurCourte;  // the layout shown: kHauteurCourte or kHauteurComplete
    int hauteurArrets_ = -1;                   // the client height the tab stops were last set for
};

}  // namespace startivella
