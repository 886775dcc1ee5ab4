// The launch-list editor: its design, its load, and its views of the launch list.
#include "launcher/editor/frmLancer.h"

#include <algorithm>
#include <array>

#include "common/windowutil/windowutil.h"
#include "launcher/journal/Enregistreur.h"
#include "launcher/Programme.h"
#include "launcher/launchlist/Commande.h"
#include "launcher/politique/Politique.h"

namespace startivella {

namespace {

using platform::ControlDef;
using platform::ControlKind;
using platform::Rgb;

constexpr Rgb kCyan{192, 255, 255};
constexpr Rgb kJaune{255, 255, 192};
constexpr platform::FontDef kGras{.face = "MS Sans Serif", .points = 8.25, .bold = true};
constexpr platform::FontDef kFixe{.face = "Courier New", .points = 8.25};

const platform::FormDef kForm{
    .name = "frmLancer",
    .caption = "Startivella : Lanceur de programmes",
    .clientWidth = 6390,
    .clientHeight = 6660,
    .border = platform::BorderStyle::Fixed,
    .icon = "APPICON",
};

constexpr std::array kControls{
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkInscrip",
               .caption = "Inscrire Startivella au démarrage de windows (registre)",
               .toolTip = "Si coché, Startivella se lancera au démarrage de Windows",
               // Wider than first drawn: in today's system fonts the caption
               // needs more than 4815 twips, and the row is free to the right.
               .left = 120,
               .top = 0,
               .width = 6150,
               .height = 255},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label3",
               .caption = "Liste des programmes ou documents à lancer au démarrage",
               .left = 120,
               .top = 240,
               .width = 6150,
               .height = 255,
               .font = kGras},
    ControlDef{.kind = ControlKind::ListBox,
               .name = "ListSimple",
               .toolTip = "liste des programmes ou documents à lancer au démarrage",
               .left = 120,
               .top = 480,
               .width = 4575,
               .height = 1530,
               .back = kCyan,
               .font = kFixe,
               .rowsFromModel = true},
    ControlDef{.kind = ControlKind::ListBox,
               .name = "ListLancer",
               .left = 3000,
               .top = 720,
               .width = 1215,
               .height = 285,
               .visible = false,
               .rowsFromModel = true},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdAdd",
               .caption = "+",
               .toolTip = "Ajouter un programme ou un document",
               .left = 4800,
               .top = 600,
               .width = 615,
               .height = 255},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdDel",
               .caption = "Del",
               .toolTip = "Supprimer un élément de la liste",
               .left = 5640,
               .top = 600,
               .width = 615,
               .height = 255,
               .visible = false},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdDesactiv",
               .caption = "Désactiver",
               .left = 4800,
               .top = 960,
               .width = 1455,
               .height = 255,
               .visible = false},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdTest",
               .caption = "Tester",
               .toolTip = "Tester le lancement des éléments de la liste",
               .left = 4800,
               .top = 1320,
               .width = 1455,
               .height = 255},
    ControlDef{.kind = ControlKind::TextBox,
               .name = "TxtTempo",
               .caption = "tempo",
               .toolTip = "teporisation de lancement de la sélection",
               .left = 4800,
               .top = 1680,
               .width = 735,
               .height = 285,
               .back = kCyan},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label1",
               .caption = "sec",
               .left = 5520,
               .top = 1710,
               .width = 375,
               .height = 255},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdOk",
               .caption = "ok",
               .left = 5880,
               .top = 1680,
               .width = 375,
               .height = 255},
    ControlDef{.kind = ControlKind::TextBox,
               .name = "txtChemin",
               .caption = "Text1",
               .left = 120,
               .top = 2040,
               .width = 4575,
               .height = 285,
               .back = kCyan,
               // No label stands beside it.
               .accessibleName = "Chemin de l'élément sélectionné"},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdVoir",
               .caption = "Voir",
               .toolTip = "Voir le dossier contenant",
               .left = 4800,
               .top = 2040,
               .width = 615,
               .height = 255},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdLancer",
               .caption = "Lancer",
               .toolTip = "lancer l'application ou le fichier",
               .left = 5640,
               .top = 2040,
               .width = 615,
               .height = 255},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label2",
               .caption = "Programmes ou documents restant à lancer",
               // Widened up to cmdCont's column: the bold caption had no room to spare.
               .left = 120,
               .top = 2400,
               .width = 4920,
               .height = 255,
               .font = kGras},
    ControlDef{.kind = ControlKind::ListBox,
               .name = "ListLancerTemp",
               .toolTip = "programme(s) restant à lancer",
               .left = 120,
               .top = 2640,
               .width = 4575,
               .height = 645,
               .back = kJaune,
               .rowsFromModel = true},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdCont",
               .caption = "Reprise",
               .toolTip = "Terminer le lancement des programmes",
               .left = 5040,
               .top = 2640,
               .width = 1215,
               .height = 315},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdPlus",
               .caption = "Avancé",
               .toolTip = "Afficher plus de paramètres",
               .left = 5040,
               .top = 3060,
               .width = 1215,
               .height = 255},
    // From here on, the full layout's controls (below kHauteurCourte): the
    // short layout never shows them, and they are made when it first opens.
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "Option1",
               .caption = "Tous les utilisateurs",
               .left = 120,
               .top = 3480,
               .width = 1935,
               .height = 195,
               .index = 0,
               .madeWhenReached = true},
    // Widened up to cmdRefresh, as chkInscrip: the caption's last character was cut.
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "Option1",
               .caption = "Utilisateur en cours (vous)",
               .left = 120,
               .top = 3720,
               .width = 2520,
               .height = 195,
               .index = 1,
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdRefresh",
               .caption = "Actualiser les listes",
               .toolTip = "Rafraîchit les listes 'menu démarrage' et registre démarrage",
               .left = 2640,
               .top = 3480,
               .width = 2055,
               .height = 375,
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label4",
               .caption = "Liste des programmes au démarrage dans la base de registre",
               .toolTip = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run",
               // Widened to the window's edge, as Label3: the caption wrapped out of the label.
               .left = 120,
               .top = 3960,
               .width = 6150,
               .height = 255,
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::ListBox,
               .name = "listProgReg",
               .left = 120,
               .top = 4200,
               .width = 4575,
               .height = 1035,
               .back = Rgb{128, 64, 0},
               .fore = Rgb{255, 255, 192},
               .madeWhenReached = true},
    ControlDef{
        .kind = ControlKind::Button,
        .name = "cmdRegEdit",
        .caption = "Reg Edit",
        .toolTip = "Ouvrir l'éditeur de registre à la page des demarrages (fermez d'abord regEdit s'il est ouvert)",
        .left = 5040,
        .top = 4320,
        .width = 1215,
        .height = 255,
        .madeWhenReached = true},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdTransf",
               .caption = "Transférer à Startivella",
               .toolTip = "Supprime la sélection et l'insère dans la liste Startivella avec tempo = 0",
               // The right-hand column is 1215 twips wide, not 1095: in today's
               // system fonts "Transférer à" no longer fits one line of 1095.
               .left = 5040,
               .top = 4680,
               .width = 1215,
               .height = 495,
               .visible = false,
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label5",
               .caption = "Liste des programmes dans menu démarrage",
               // Widened to the window's edge: at 150 % the bold caption wrapped.
               .left = 120,
               .top = 5280,
               .width = 6150,
               .height = 255,
               .font = kGras,
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::ListBox,
               .name = "listProgDem",
               .left = 120,
               .top = 5520,
               .width = 4575,
               .height = 1035,
               .back = Rgb{255, 255, 255},
               .madeWhenReached = true},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdExplore",
               .caption = "Voir ces fichiers",
               .toolTip = "Ouvre l'explorateur de fichiers à la page 'demarrage'",
               .left = 5040,
               .top = 6000,
               .width = 1215,
               .height = 495,
               .madeWhenReached = true},
};

constexpr platform::Rgb kCouleurListe = kCyan;
constexpr std::size_t kDebutNom = 9;  // a row's name starts at its 10th character

const char* const kTitreEnregistrement = "Startivella : Enregistrement de la liste";
const char* const kTitreLecture = "Startivella : Lecture de la liste";
const char* const kMarqueConditions = "   (sous conditions)";
const char* const kTitreAjout = "Startivella : Ajout à la liste";

// Why the list could not be written, as the user can act on it.
std::string raisonEchec(const platform::FileError& erreur) {
    if (erreur.code == platform::kErrorAccessDenied)
        return "Il faut les droits d'administrateur pour modifier ce fichier.";
    if (!erreur.text.empty()) return erreur.text;
    // A failure the system gave no code for: the file is as it was, which is what the user needs to know.
    if (erreur.code == 0) return "Le fichier n'a pas pu être écrit en entier.";
    return "Erreur " + std::to_string(erreur.code) + ".";
}

}  // namespace

frmLancer::frmLancer(Programme& app)
    : FormHost(app.p.ui, kForm, kControls), liste(app.lancement.liste), fenConditions(app.p.ui), app_(app) {
    fenConditions.onValide = [this](std::size_t index, const Conditions::Entree& c) { garderConditions(index, c); };
    app_.lancement.onChange = [this](ListeProgramme::Partie partie) {
        if (partie == ListeProgramme::Partie::AOuvrir)
            actualiserAOuvrir();
        else
            actualiserVues();
    };
}

void frmLancer::wire() {
    platform::Form& f = *form();
    f.onCloseRequest = [this] { Form_Unload(); };
    f.onEndSession = [this] { Form_EndSession(); };
    f.onMouseMove = [this](int buttons, int, int) { Form_MouseMove(buttons); };
    ListSimple->onClick = [this] { ListSimple_Click(); };
    ListSimple->onKeyDown = [this](int key) { return ListSimple_KeyDown(key); };
    ListSimple->onContextMenu = [this] { ListSimple_ContextMenu(); };
    cmdAdd->onClick = [this] { cmdAdd_Click(); };
    cmdDel->onClick = [this] { cmdDel_Click(); };
    cmdDesactiv->onClick = [this] { cmdDesactiv_Click(); };
    cmdOk->onClick = [this] { cmdOk_Click(); };
    TxtTempo->onValidate = [this] { TxtTempo_Validate(); };
    TxtTempo->onKeyDown = [this](int key) { return TxtTempo_KeyDown(key); };
    cmdLancer->onClick = [this] { cmdLancer_Click(); };
    cmdVoir->onClick = [this] { cmdVoir_Click(); };
    cmdTest->onClick = [this] { cmdTest_Click(); };
    cmdCont->onClick = [this] { cmdCont_Click(); };
    cmdPlus->onClick = [this] { cmdPlus_Click(); };
    wireSources();
}

void frmLancer::show() {
    load();
    remplirVues();
    // Opened where the user looks first; after that, where the user left it.
    if (!place_) {
        place_ = true;
        platform::Ui& ui = app_.p.ui;
        form()->setLeft(std::max(0, (ui.screenWidth() - form()->width()) / 2));
        form()->setTop(std::max(0, (ui.screenHeight() - form()->height()) / 2));
        disposer(hauteurDisposition_);
    }
    form()->show();
    app_.editeurAffiche = true;
    // Said once, when the user first sees the list: a log-on run that only
    // launches it has no one to tell.
    if (app_.lancement.avertirLecture) {
        app_.lancement.avertirLecture = false;
        app_.p.ui.messageBox(std::string("La liste de démarrage n'a pas pu être lue en entier dans le fichier :") +
                                 "\n" + app_.lancement.cheminDonnees() + "\n\n" +
                                 "Seules les entrées lues sont affichées. A la fermeture de la fenêtre, la liste "
                                 "sera enregistrée telle qu'elle est affichée, et l'ancien fichier sera conservé "
                                 "tel quel sous le nom :" +
                                 "\n" + app_.lancement.cheminCopie(),
                             kTitreLecture, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
    }
    if (app_.lancement.avertirConditions) {
        app_.lancement.avertirConditions = false;
        app_.p.ui.messageBox(std::string("Les conditions de lancement n'ont pas pu être lues dans le fichier :") +
                                 "\n" + app_.lancement.cheminConditions() + "\n\n" +
                                 "Les programmes sont lancés selon leur seul délai. A la fermeture de la fenêtre, "
                                 "l'ancien fichier sera conservé tel quel sous le nom :" +
                                 "\n" + app_.lancement.cheminCopieConditions(),
                             kTitreLecture, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
    }
    avertirDoublons();
}

void frmLancer::Form_Load() {
    // Every run starts in the short layout, whatever the last one ended in.
    disposer(kHauteurCourte);

    // The all-users start-up sources.
    valeurDossier = "Common Startup";
    app_.racineRegistre = "HKEY_LOCAL_MACHINE";
    cleRun = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
    cleShellFolders = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

    // While false, chkInscrip's click leaves the registration alone: the
    // load's own setting of the box must not register or unregister.
    formPret = false;
    lireInscription();
    formPret = true;
    appliquerPolitiques();
}

bool frmLancer::lectureSeule() const { return app_.politiques.editeurLectureSeule.value_or(false); }
bool frmLancer::transfertPermis() const { return !lectureSeule() && app_.politiques.transfertDemarrage.value_or(true); }

void frmLancer::appliquerPolitiques() {
    const std::string gere = politique::kGere;
    if (lectureSeule()) {
        // A screen reader names the list by this label.
        Label3->setCaption("Liste de démarrage : " + gere);
        for (platform::Control* c : std::initializer_list<platform::Control*>{
                 cmdAdd.get(), cmdDel.get(), cmdDesactiv.get(), TxtTempo.get(), cmdOk.get()}) {
            c->setEnabled(false);
            c->setToolTip(gere);
        }
    }
    if (!transfertPermis()) {
        Label4->setCaption("Programmes au démarrage (registre) : " + gere);
        cmdTransf->setEnabled(false);
        cmdTransf->setToolTip(gere);
    }
}

// --- the close ---

void frmLancer::Form_Unload() {
    // Hidden, the window has no work of the user's to save or close.
    if (!app_.editeurAffiche) return;
    fermerEditeur();
}

void frmLancer::fermerEditeur() {
    // A save under way (its message, its hand-over) is this close's or an
    // end's: it goes on from there, and another close meanwhile is dropped.
    if (enregistrementEnCours_) return;
    if (!enregistrerOuSignaler()) return;
    form()->hide();
    app_.editeurAffiche = false;
    if (!app_.p.ui.commandLine().empty())
        app_.quitter();
    else
        app_.demanderFin();
}

bool frmLancer::enregistrerOuSignaler() {
    // The messages and the hand-over dispatch events, a close's or an end's among them.
    enregistrementEnCours_ = true;
    const bool fait = enregistrerSinonDire();
    enregistrementEnCours_ = false;
    return fait;
}

bool frmLancer::enregistrerSinonDire() {
    // Nothing could change: the file stays as the organisation left it.
    if (lectureSeule()) return true;
    // The old file first: without its copy, the save would lose what the load could not read.
    if (!app_.lancement.garderAncienFichier()) {
        app_.p.ui.messageBox(std::string("L'ancien fichier de la liste de démarrage n'a pas pu être conservé sous "
                                         "le nom :") +
                                 "\n" + app_.lancement.cheminCopie() + "\n\n" + raisonEchec(app_.p.files.lastError()) +
                                 "\n\n" +
                                 "La liste n'a pas été enregistrée et vos modifications sont conservées : fermez de "
                                 "nouveau la fenêtre pour réessayer.",
                             kTitreEnregistrement, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
        return false;
    }
    if (app_.lancement.enregistrer() || enregistrerEnAdministrateur()) return true;
    // The edits are the user's work: the window stays, with all of them,
    // and the next close tries again.
    app_.p.ui.messageBox(std::string("La liste de démarrage n'a pas pu être enregistrée dans le fichier :") + "\n" +
                             app_.lancement.cheminDonnees() + "\n\n" + raisonEchec(app_.p.files.lastError()) + "\n\n" +
                             "Vos modifications sont conservées : fermez de nouveau la fenêtre pour réessayer.",
                         kTitreEnregistrement, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
    return false;
}

bool frmLancer::enregistrerAvantFin() {
    if (!app_.editeurAffiche) return true;
    // A save under way (a hand-over waiting for Windows' prompt, a message
    // why it failed) is not made yet: the close or the end it belongs to
    // goes on from there, and this end waits for it.
    if (enregistrementEnCours_) return false;
    return enregistrerOuSignaler();
}

// The list is the machine's, under the program's folder, which only an
// administrator may change. An administrator who runs the launcher without
// elevation is offered the save through an elevated copy of the launcher,
// which writes only the list it is handed, and only if it reads as a list.
bool frmLancer::enregistrerEnAdministrateur() {
    platform::Ui& ui = app_.p.ui;
    platform::Files& files = app_.p.files;
    if (files.lastError().code != platform::kErrorAccessDenied || ui.elevated()) return false;
    if (ui.messageBox(std::string("La liste de démarrage n'a pas pu être enregistrée dans le fichier :") + "\n" +
                          app_.lancement.cheminDonnees() + "\n\n" +
                          "Il faut les droits d'administrateur pour modifier ce fichier." + "\n\n" +
                          "Enregistrer la liste avec les droits d'administrateur ?",
                      kTitreEnregistrement, platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                      form()) != platform::MsgAnswer::Yes)
        return false;
    // The copy checks the file against this digest: the temporary folder is
    // the user's, open to any of the user's programs while Windows asks.
    const std::string transmis = files.tempFolder() + "\\startivella-liste.dat";
    const std::string octets = ListeLancement::encode(files, liste);
    const std::string empreinte = files.sha256(octets);
    if (empreinte.empty() || !files.writeReplace(transmis, octets)) return false;
    // The wait dispatches events: a close or an end meanwhile must not start
    // a second copy (enregistrementEnCours_).
    const auto code =
        app_.p.shell.runElevated(form(), ui.programFolder() + "\\" + ui.exeName() + ".exe",
                                 std::string(kArgumentEnregistrer) + " \"" + transmis + "\" " + empreinte);
    files.remove(transmis);
    return code == 0;
}

// Windows ends the session: the process will not live to see the editor
// closed, so its edits are kept now, as a close keeps them.
void frmLancer::Form_EndSession() {
    if (app_.editeurAffiche && !lectureSeule()) app_.lancement.enregistrer();
}

// A drag with the left button alone, on the window's own surface, moves it.
void frmLancer::Form_MouseMove(int buttons) {
    if (buttons == platform::LeftButton && form()->visible()) modMoveForm::deplacerFenetre(*form());
}

// --- the list commands ---

std::optional<std::size_t> frmLancer::selection() const {
    const int i = ListSimple ? ListSimple->listIndex() : -1;
    if (i < 0 || static_cast<std::size_t>(i) >= liste.entrees.size()) return std::nullopt;
    return static_cast<std::size_t>(i);
}

void frmLancer::ListSimple_Click() {
    cmdTransf->setVisible(false);
    choix_.reset();  // the path box shows the entry's text from here
    const auto i = selection();
    if (!i) return;
    const ListeLancement::Entree& e = liste.entrees[*i];
    txtChemin->setBackColor(kCouleurListe);
    txtChemin->setCaption(e.chemin);
    txtChemin->setToolTip(e.chemin);
    TxtTempo->setCaption(std::to_string(e.delai));
    cmdDesactiv->setCaption(e.actif == 0 ? "Activer" : "Désactiver");
    cmdDesactiv->setVisible(true);
    cmdDel->setVisible(true);
}

bool frmLancer::ListSimple_KeyDown(int key) {
    if (key != platform::kKeyDelete || lectureSeule()) return false;
    cmdDel_Click();
    return true;
}

void frmLancer::cmdAdd_Click() {
    if (lectureSeule()) return;
    // A full list says so before the user looks for a file in vain.
    if (!ListeLancement::placeLibre(liste)) {
        app_.p.ui.messageBox("La liste de démarrage est pleine : elle ne peut pas contenir plus de " +
                                 std::to_string(ListeLancement::kMaxEntrees) +
                                 " entrées.\n\nSupprimez d'abord une entrée de la liste.",
                             kTitreAjout, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
        return;
    }
    const std::string chemin = app_.ouvrirFichier();
    if (chemin.empty()) return;
    // The dialog belongs to the hidden main window: once it is closed no
    // window of ours is active. A refusal gives the focus back here before
    // its box comes up, or the box would come up in front of no active
    // window and its keys would go elsewhere (the editor's too, after it).
    std::string refus;
    if (!ListeLancement::cheminValide(chemin))
        refus =
            "Ce chemin contient un caractère de contrôle (un retour à la ligne, par exemple) que la liste de "
            "démarrage ne peut pas garder :\n" +
            chemin + "\n\nIl n'a pas été ajouté.";
    else if (!ListeLancement::placeLibre(liste))
        refus = "La liste de démarrage est pleine : elle ne peut pas contenir plus de " +
                std::to_string(ListeLancement::kMaxEntrees) + " entrées.\n\n" + chemin +
                "\nn'a pas été ajouté. Supprimez d'abord une entrée de la liste.";
    if (refus.empty()) {
        Ajouter(chemin);
        return;
    }
    cmdAdd->setFocus();
    app_.p.ui.messageBox(refus, kTitreAjout, platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
}

void frmLancer::cmdDel_Click() {
    const auto i = selection();
    if (!i || lectureSeule()) return;
    const std::string ligne = ListeLancement::ligne(liste.entrees[*i]);
    const std::string nom = ligne.size() > kDebutNom ? ligne.substr(kDebutNom) : std::string();
    const std::string chemin = liste.entrees[*i].chemin;
    const platform::MsgAnswer reponse = app_.p.ui.messageBox(
        std::string("Etes-vous sûr(e) de vouloir supprimer") + "\n" + nom + "\n" + "de la liste de démarrage ?",
        "Startivella : Supprimer ?", platform::MsgButtons::YesNo, platform::MsgIcon::None, form());
    if (reponse != platform::MsgAnswer::Yes) return;
    // The box let other events run: remove the entry the user was asked about.
    if (*i >= liste.entrees.size() || liste.entrees[*i].chemin != chemin) return;

    app_.lancement.supprimer(*i);
    remplirVues();
    const int n = static_cast<int>(liste.entrees.size());
    const int suivante = static_cast<int>(*i) < n ? static_cast<int>(*i) : n - 1;
    ListSimple->setListIndex(suivante);
    cmdDel->setVisible(false);
    if (n == 0) {
        // Nothing is selected any more: nothing of the removed entry stays on show.
        txtChemin->setCaption("");
        txtChemin->setToolTip("");
        TxtTempo->setCaption("");
        cmdDesactiv->setVisible(false);
    }
}

void frmLancer::cmdDesactiv_Click() {
    const auto i = selection();
    if (!i || lectureSeule()) return;
    ListeLancement::Entree& e = liste.entrees[*i];
    if (e.actif == 1) {
        e.actif = 0;
        cmdDesactiv->setCaption("Activer");
    } else {
        e.actif = 1;
        cmdDesactiv->setCaption("Désactiver");
    }
    e.texteDelai = std::to_string(e.delai);
    remplirVues();
}

void frmLancer::cmdOk_Click() { appliquerDelai(); }
void frmLancer::TxtTempo_Validate() { appliquerDelai(); }

bool frmLancer::TxtTempo_KeyDown(int key) {
    if (key != platform::kKeyReturn) return false;
    appliquerDelai();
    return true;
}

// Text that is no delay leaves the entry as it was, without a word.
void frmLancer::appliquerDelai() {
    const auto i = selection();
    if (!i || lectureSeule()) return;
    const std::string texte = TxtTempo->caption();
    // A decimal comma reads as the point, whichever separator the user's settings give.
    std::string lu = texte;
    const std::string separateur = app_.p.ui.decimalSeparator();
    if (!separateur.empty() && separateur != ".")
        for (auto p = lu.find(separateur); p != std::string::npos; p = lu.find(separateur, p + 1))
            lu.replace(p, separateur.size(), ".");
    std::replace(lu.begin(), lu.end(), ',', '.');
    const auto delai = ListeLancement::lireDelai(lu, ".");
    if (!delai) return;
    ListeLancement::Entree& e = liste.entrees[*i];
    e.delai = *delai;
    e.texteDelai = texte;
    remplirVues();
}

void frmLancer::cmdLancer_Click() { app_.autoExecuter(txtChemin->caption()); }

void frmLancer::cmdVoir_Click() {
    const std::string texte = txtChemin->caption();
    app_.autoExecuter(ListeLancement::dossierDe(Commande::chemin(Commande::resoudre(app_.p, texte), texte)));
}

// --- test and resume ---

void frmLancer::cmdTest_Click() {
    const platform::MsgAnswer reponse = app_.p.ui.messageBox(
        std::string("Etes-vous sûr(e) de vouloir (re)lancer") + "\n" +
            "tous les programmes ou documents de cette liste ?" + "\n" +
            "(La temporisation sera de 5 secondes entre les lancements pour ce test)",
        "Startivella : Test de Lancement", platform::MsgButtons::YesNo, platform::MsgIcon::None, form());
    if (reponse != platform::MsgAnswer::Yes) return;
    // Every entry, active or not, in one go: no tick can run in the middle.
    ListeLancement::toutAOuvrir(liste);
    remplirAOuvrir();
    app_.journal().test();
    app_.sequence.tester();
}

// The resume only lets the sequence go on: the entries' flags stay as the
// user set them.
void frmLancer::cmdCont_Click() {
    const platform::MsgAnswer reponse = app_.p.ui.messageBox(
        std::string("Etes-vous sûr(e) de vouloir lancer") + "\n" + "le restant des programmes ou documents" + "\n" +
            "suite à un arrêt dans le lancement ?",
        "Startivella : Test de Lancement", platform::MsgButtons::YesNo, platform::MsgIcon::None, form());
    if (reponse != platform::MsgAnswer::Yes) return;
    app_.journal().marque(journal::Genre::Reprise, "Reprise");
    app_.sequence.reprendre();
}

// --- the layouts ---

void frmLancer::cmdPlus_Click() {
    if (hauteurDisposition_ == kHauteurCourte) {
        cmdPlus->setCaption("Basic");
        disposer(kHauteurComplete);
        app_.p.ui.messageBox(std::string("Attention !") + "\n\n" +
                                 "Ne modifiez ces paramètres que si vous en sûr(e) de vous." + "\n" +
                                 "Vous allez pouvoir modifier la configuration au démarrage de windows.",
                             "Startivella", platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
        actualiserListes();
    } else {
        cmdPlus->setCaption("Avancé");
        disposer(kHauteurCourte);
    }
}

// Placed for the short layout, the window may have no room below for the
// full one: it moves up, just enough. Where even the work area's height is
// too small (a small or highly scaled screen), the window is cut at the work
// area's bottom, its title bar at the top. What the bottom edge cuts off,
// in either layout, takes no focus: Tab must not land on a control that the
// user cannot see, nor Space press it.
void frmLancer::disposer(int hauteurClient) {
    hauteurDisposition_ = hauteurClient;
    platform::Form& f = *form();
    f.setClientHeight(hauteurClient);
    const platform::Rect zone = app_.p.ui.workArea();
    const int cadre = f.height() - f.clientHeight();
    if (f.height() > zone.height) f.setClientHeight(std::max(0, zone.height - cadre));
    const int bas = zone.top + zone.height;
    if (f.top() + f.height() > bas) f.setTop(bas - f.height());
    if (f.top() < zone.top) f.setTop(zone.top);

    // The first show places the window the load has just cut: the stops
    // stay as they are while the height they were set for does.
    const int vue = f.clientHeight();
    if (vue == hauteurArrets_) return;
    hauteurArrets_ = vue;
    for (const ControlDef& c : kControls) {
        if (platform::Control* controle = f.findControl(c.name, c.index)) controle->setTabStop(controle->top() < vue);
    }
}

// --- the list and its views ---

bool frmLancer::affiche() const { return form() && form()->visible(); }

void frmLancer::actualiserVues() {
    if (affiche()) remplirVues();
}

void frmLancer::actualiserAOuvrir() {
    if (affiche()) remplirAOuvrir();
}

void frmLancer::remplirVues() {
    if (!loaded()) return;
    const int n = static_cast<int>(liste.entrees.size());
    // Rows are read when drawn: an index past the model (a paint between two
    // changes) reads as empty rather than out of bounds.
    ListLancer->showRows(n, [this](int i) {
        return i >= 0 && i < static_cast<int>(liste.entrees.size()) ? liste.entrees[i].chemin : std::string();
    });
    // An entry that waits on conditions is marked after its row's text.
    ListSimple->showRows(n, [this](int i) {
        if (i < 0 || i >= static_cast<int>(liste.entrees.size())) return std::string();
        const auto& jeu = app_.lancement.conditions.entrees;
        const auto k = static_cast<std::size_t>(i);
        const bool marquee = k < jeu.size() && Conditions::aDesConditions(jeu[k]);
        return ListeLancement::ligne(liste.entrees[k]) + (marquee ? kMarqueConditions : "");
    });
    remplirAOuvrir();
}

void frmLancer::remplirAOuvrir() {
    if (!loaded()) return;
    ListLancerTemp->showRows(static_cast<int>(liste.aOuvrir.size()), [this](int i) {
        return i >= 0 && i < static_cast<int>(liste.aOuvrir.size()) ? ListeLancement::chemin(liste, liste.aOuvrir[i])
                                                                    : std::string();
    });
}

void frmLancer::Ajouter(const std::string& path) {
    if (lectureSeule() || !app_.lancement.ajouter(path)) return;
    remplirVues();
    // Selecting the row shows the entry; the delay box is then ready for typing.
    ListSimple->setListIndex(ListSimple->count() - 1);
    TxtTempo->setFocus();
    TxtTempo->selectAll();
}

}  // namespace startivella
