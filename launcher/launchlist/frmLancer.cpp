// The launch-list editor: its design, its load, and the launch list it holds.
#include "launcher/launchlist/frmLancer.h"

#include <array>

#include "launcher/core/Launcher.h"

namespace startivella {

namespace {

using platform::ControlDef;
using platform::ControlKind;
using platform::Rgb;

// Pale cyan backs the launch list and its two text boxes; pale yellow sets apart the list of what
// is still to open.
constexpr Rgb kCyan{192, 255, 255};
constexpr Rgb kJaune{255, 255, 192};
const platform::FontDef kGras{.face = "MS Sans Serif", .points = 8.25, .bold = true};
// Fixed pitch, for ListSimple alone: its rows are whole lines built by ListeLancement::ligne,
// where the other lists filled from the model show bare paths.
const platform::FontDef kFixe{.face = "Courier New", .points = 8.25};

// The short layout's outer height; the full one is taller and shows the
// start-up sources below 3480 twips.
constexpr int kHauteurCourte = 3885;

// The client height is that of the full layout: the lowest control, listProgDem, ends at 5520 +
// 1035 = 6555 twips. Form_Load then cuts the window to kHauteurCourte without changing the
// visibility of any control, so a control added lower down needs this height raised.
const platform::FormDef kForm{
    .name = "frmLancer",
    .caption = "Startivella : Lanceur de programmes",
    .clientWidth = 6390,
    .clientHeight = 6660,
    .border = platform::BorderStyle::Fixed,
};

// The names are keys: the Bound members of the class look their controls up by the same strings,
// so a rename must be made in both places. The two Option1 buttons share one name and differ by
// index, 0 for all users and 1 for the current one. The three lists marked rowsFromModel are those
// that remplirVues and remplirAOuvrir fill through showRows.
const std::array kControls{
    ControlDef{.kind = ControlKind::CheckBox, .name = "chkInscrip",
               .caption = "Inscrire Startivella au démarrage de windows (registre)",
               .toolTip = "Si coché, Startivella se lancera au démarrage de Windows",
               .left = 120, .top = 0, .width = 4815, .height = 255},
    ControlDef{.kind = ControlKind::Label, .name = "Label3",
               .caption = "Liste des programmes ou documents à lancer au démarrage",
               .left = 120, .top = 240, .width = 5295, .height = 255, .font = kGras},
    ControlDef{.kind = ControlKind::ListBox, .name = "ListSimple",
               .toolTip = "liste des programmes ou documents à lancer au démarrage",
               .left = 120, .top = 480, .width = 4575, .height = 1530, .back = kCyan, .font = kFixe,
               .rowsFromModel = true},
    ControlDef{.kind = ControlKind::ListBox, .name = "ListLancer",
               .left = 3000, .top = 720, .width = 1215, .height = 285, .visible = false, .rowsFromModel = true},
    ControlDef{.kind = ControlKind::Button, .name = "cmdAdd", .caption = "+",
               .toolTip = "Ajouter un programme ou un document",
               .left = 4800, .top = 600, .width = 615, .height = 255},
    ControlDef{.kind = ControlKind::Button, .name = "cmdDel", .caption = "Del",
               .toolTip = "Supprimer un élément de la liste",
               .left = 5640, .top = 600, .width = 615, .height = 255, .visible = false},
    ControlDef{.kind = ControlKind::Button, .name = "cmdDesactiv", .caption = "Désactiver",
               .left = 4800, .top = 960, .width = 1455, .height = 255, .visible = false},
    ControlDef{.kind = ControlKind::Button, .name = "cmdTest", .caption = "Tester",
               .toolTip = "Tester le lancement des éléments de la liste",
               .left = 4800, .top = 1320, .width = 1455, .height = 255},
    ControlDef{.kind = ControlKind::TextBox, .name = "TxtTempo", .caption = "tempo",
               .toolTip = "teporisation de lancement de la sélection",
               .left = 4800, .top = 1680, .width = 735, .height = 285, .back = kCyan},
    ControlDef{.kind = ControlKind::Label, .name = "Label1", .caption = "sec",
               .left = 5520, .top = 1710, .width = 375, .height = 255},
    ControlDef{.kind = ControlKind::Button, .name = "cmdOk", .caption = "ok",
               .left = 5880, .top = 1680, .width = 375, .height = 255},
    ControlDef{.kind = ControlKind::TextBox, .name = "txtChemin", .caption = "Text1",
               .left = 120, .top = 2040, .width = 4575, .height = 285, .back = kCyan},
    ControlDef{.kind = ControlKind::Button, .name = "cmdVoir", .caption = "Voir",
               .toolTip = "Voir le dossier contenant",
               .left = 4800, .top = 2040, .width = 615, .height = 255},
    ControlDef{.kind = ControlKind::Button, .name = "cmdLancer", .caption = "Lancer",
               .toolTip = "lancer l'application ou le fichier",
               .left = 5640, .top = 2040, .width = 615, .height = 255},
    ControlDef{.kind = ControlKind::Label, .name = "Label2",
               .caption = "Programmes ou documents restant à lancer",
               .left = 120, .top = 2400, .width = 4455, .height = 255, .font = kGras},
    ControlDef{.kind = ControlKind::ListBox, .name = "ListLancerTemp",
               .toolTip = "programme(s) restant à lancer",
               .left = 120, .top = 2640, .width = 4575, .height = 645, .back = kJaune, .rowsFromModel = true},
    ControlDef{.kind = ControlKind::Button, .name = "cmdCont", .caption = "Reprise",
               .toolTip = "Terminer le lancement des programmes",
               .left = 5040, .top = 2640, .width = 1095, .height = 315},
    ControlDef{.kind = ControlKind::Button, .name = "cmdPlus", .caption = "Avancé",
               .toolTip = "Afficher plus de paramètres",
               .left = 5040, .top = 3060, .width = 1095, .height = 255},
    ControlDef{.kind = ControlKind::OptionButton, .name = "Option1", .caption = "Tous les utilisateurs",
               .left = 120, .top = 3480, .width = 1935, .height = 195, .index = 0},
    ControlDef{.kind = ControlKind::OptionButton, .name = "Option1", .caption = "Utilisateur en cours (vous)",
               .left = 120, .top = 3720, .width = 2415, .height = 195, .index = 1},
    ControlDef{.kind = ControlKind::Button, .name = "cmdRefresh", .caption = "Actualiser les listes",
               .toolTip = "Rafraîchit les listes 'menu démarrage' et registre démarrage",
               .left = 2640, .top = 3480, .width = 2055, .height = 375},
    ControlDef{.kind = ControlKind::Label, .name = "Label4",
               .caption = "Liste des programmes au démarrage dans la base de registre",
               .toolTip = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run",
               .left = 120, .top = 3960, .width = 4335, .height = 255},
    ControlDef{.kind = ControlKind::ListBox, .name = "listProgReg",
               .left = 120, .top = 4200, .width = 4575, .height = 1035},
    ControlDef{.kind = ControlKind::Button, .name = "cmdRegEdit", .caption = "Reg Edit",
               .toolTip = "Ouvrir l'éditeur de registre à la page des demarrages (fermez d'abord regEdit s'il est ouvert)",
               .left = 5040, .top = 4320, .width = 1095, .height = 255},
    ControlDef{.kind = ControlKind::Button, .name = "cmdTransf", .caption = "Transférer à Startivella",
               .toolTip = "Supprime la sélection et l'insère dans la liste Startivella avec tempo = 0",
               .left = 5040, .top = 4680, .width = 1095, .height = 495, .visible = false},
    ControlDef{.kind = ControlKind::Label, .name = "Label5",
               .caption = "Liste des programmes dans menu démarrage",
               .left = 120, .top = 5280, .width = 4335, .height = 255, .font = kGras},
    ControlDef{.kind = ControlKind::ListBox, .name = "listProgDem",
               .left = 120, .top = 5520, .width = 4575, .height = 1035},
    ControlDef{.kind = ControlKind::Button, .name = "cmdExplore", .caption = "Voir ces fichiers",
               .toolTip = "Ouvre l'explorateur de fichiers à la page 'demarrage'",
               .left = 5040, .top = 6000, .width = 1095, .height = 495},
};


// Ticks chkInscrip when the launcher is registered to start at log-on. The
// registration side of the editor fills this in; until then the box stays
// as designed.
void lireInscription(frmLancer&) {}

}  // namespace

// The base class is built before app_ is set, so the user interface is taken from the parameter
// and not from the member. The launcher is held by reference and must outlive this form. The list
// and the registry keys stay empty until Form_Load runs.
frmLancer::frmLancer(Launcher& app) : FormHost(app.p.ui, kForm, kControls), app_(app) {}

// The handler captures this, so it may be called only while this object lives.
void frmLancer::wire() { form()->onEndSession = [this] { Form_EndSession(); }; }

// Windows ends the session: the process will not live to see the editor
// closed, so its edits are kept now, as a close keeps them.
void frmLancer::Form_EndSession() {
    // The launcher's flag decides here, not the window's own visibility. When it is false, the
    // data file is left untouched.
    if (app_.editeurAffiche) enregistrerListe();
}

// The order matters: remplirVues does nothing on a form that is not loaded, and filling before
// showing lets the window appear with its rows in place. actualiserVues would not do here, since
// it skips a window that is not yet visible.
void frmLancer::show() {
    load();
    remplirVues();
    form()->show();
}

// Prepares the state that both hidden and visible runs rely on: the layout, the start-up sources
// and the launch list. It fills no list control; show() does that, so a hidden run has the model
// without paying for the views.
void frmLancer::Form_Load() {
    // Every run starts in the short layout, whatever the last one ended in.
    form()->setHeight(kHauteurCourte);

    // The all-users start-up sources.
    valeurDossier = "Common Startup";
    // The root is kept in the launcher, the keys in this form. Both keys begin with a backslash,
    // so that root and key join into a full path, the form RegEdit::GetRootKey and GetSubKey take
    // apart. cleShellFolders also ends with one, so a value name such as valeurDossier can follow
    // it directly; cleRun does not, and needs a separator first.
    app_.racineRegistre = "HKEY_LOCAL_MACHINE";
    cleRun = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
    cleShellFolders = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

    chargerListe();

    // While false, chkInscrip's click leaves the registration alone: the
    // load's own setting of the box must not register or unregister.
    formPret = false;
    lireInscription(*this);
    formPret = true;
}

// The form is tested before its visibility because form() can be null; a form that does not exist
// counts as not shown.
bool frmLancer::affiche() const { return form() && form()->visible(); }

// For callers that changed the entries. Skipping a hidden window loses nothing, because show()
// fills the lists again from the model.
void frmLancer::actualiserVues() {
    if (affiche()) remplirVues();
}

// The narrower refresh, for a change to liste.aOuvrir alone: the rows and selection of ListSimple
// are not touched.
void frmLancer::actualiserAOuvrir() {
    if (affiche()) remplirAOuvrir();
}

// ListLancer and ListSimple both get one row per entry, in the model's order and without
// filtering, so a row index in either is also an index into liste.entrees. Sorting or hiding rows
// in one of them would break that match.
void frmLancer::remplirVues() {
    if (!loaded()) return;
    const auto& entrees = liste.entrees;
    // The row count is fixed at this call, while the row text is read later. After an entry is
    // added or removed the lists must be filled again: with three rows announced and one entry
    // erased, row 2 would read as empty until then.
    const int n = static_cast<int>(entrees.size());
    // Rows are read when drawn: an index past the model (a paint between two
    // changes) reads as empty rather than out of bounds.
    ListLancer->showRows(n, [this](int i) {
        // The index is checked on both sides because it is signed. The text is returned by value,
        // so the control never holds a reference into a vector that may reallocate when an entry
        // is added.
        return i >= 0 && i < static_cast<int>(liste.entrees.size()) ? liste.entrees[i].chemin : std::string();
    });
    ListSimple->showRows(n, [this](int i) {
        // The line is composed from the entry at each read, so no second copy of the text has to
        // be kept in step with the model.
        return i >= 0 && i < static_cast<int>(liste.entrees.size()) ? ListeLancement::ligne(liste.entrees[i])
                                                                    : std::string();
    });
    remplirAOuvrir();
}

// aOuvrir is a separate list with its own numbering: row 0 here need not be row 0 of ListSimple,
// so an index must not be carried from one to the other.
void frmLancer::remplirAOuvrir() {
    if (!loaded()) return;
    ListLancerTemp->showRows(static_cast<int>(liste.aOuvrir.size()), [this](int i) {
        return i >= 0 && i < static_cast<int>(liste.aOuvrir.size()) ? liste.aOuvrir[i].chemin : std::string();
    });
}

// When ListeLancement::Ajouter answers false, the views, the selection and the focus stay as they
// were. Otherwise the entry is in memory only; this method does not write the data file, which is
// the work of enregistrerListe.
void frmLancer::Ajouter(const std::string& path) {
    if (!ListeLancement::Ajouter(path, liste)) return;
    remplirVues();
    // Selecting the row shows the entry; the delay box is then ready for typing.
    ListSimple->setListIndex(ListSimple->count() - 1);
    TxtTempo->setFocus();
    // With the whole text selected, the first digit typed replaces the delay shown instead of
    // being added to it.
    TxtTempo->selectAll();
}

// Static and free of the form's state, so it can be called without an editor.
std::string frmLancer::Simple(std::string_view path, std::string_view delayText, std::int32_t flag) {
    return ListeLancement::Simple(path, delayText, flag);
}

// Only the model is loaded. A caller that reloads while the window is visible must call
// actualiserVues afterwards, or the lists keep their old row count.
void frmLancer::chargerListe() { ListeLancement::chargerListe(app_.p.files, cheminDonnees(), liste); }

// Writes the list held in memory, not what the controls show, so it also works while the window is
// hidden. The answer is passed on for the caller to act on.
bool frmLancer::enregistrerListe() { return ListeLancement::enregistrerListe(app_.p.files, cheminDonnees(), liste); }

// Loading and saving both take the path from here, so they cannot drift to different files. The
// separator is added here, which expects a folder without a trailing backslash: "C:\Outils" gives
// "C:\Outils\datakeys_launch.dat".
std::string frmLancer::cheminDonnees() const {
    return app_.p.ui.programFolder() + "\\" + ListeLancement::kFileName;
}

}  // namespace startivella
