// The editor's full layout: Windows' own start-up sources (the Run keys and
// the Startup folders), the transfer of their items into the launch list, and
// the launcher's own registration at log-on.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "launcher/Programme.h"
#include "launcher/launchlist/Commande.h"
#include "launcher/editor/frmLancer.h"
#include "launcher/startupsources/RegEdit.h"
#include "launcher/startupsources/Restitution.h"

namespace startivella {

namespace {

constexpr platform::Rgb kCouleurRegistre{255, 224, 192};
constexpr platform::Rgb kCouleurDossier{192, 255, 192};
constexpr int kHautTransfRegistre = 4680, kHautTransfDossier = 5400;
const char* const kHklm = "HKEY_LOCAL_MACHINE";
const char* const kCleDernierRegedit =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit\\lastkey";

std::string enMinuscules(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// At most this many names in the box of programs started twice, each cut to
// kLongueurNomDoublon bytes: the file is anyone's to fill.
constexpr std::size_t kNomsDoublons = 20, kLongueurNomDoublon = 200;

}  // namespace

void frmLancer::wireSources() {
    // The all-users scope is the one the load sets: ticked before its click is connected.
    Option1_0->setValue(1);
    Option1_0->onClick = [this] { Option1_Click(0); };
    Option1_1->onClick = [this] { Option1_Click(1); };
    cmdRefresh->onClick = [this] { cmdRefresh_Click(); };
    cmdExplore->onClick = [this] { cmdExplore_Click(); };
    cmdRegEdit->onClick = [this] { cmdRegEdit_Click(); };
    listProgReg->onClick = [this] { listProgReg_Click(); };
    listProgDem->onClick = [this] { listProgDem_Click(); };
    cmdTransf->onClick = [this] { cmdTransf_Click(); };
    txtChemin->onChange = [this] { txtChemin_Change(); };
    chkInscrip->onClick = [this] { chkInscrip_Click(); };
}

std::string frmLancer::cheminRun() const { return app_.racineRegistre + cleRun; }

// --- the two lists ---

void frmLancer::actualiserListes() {
    lireRegDemarr();
    lireMenuDemarr();
}

void frmLancer::lireRegDemarr() {
    listProgReg->setToolTip(cheminRun());
    valeursRun = SourcesDemarrage::lireRun(app_.p, app_.racineRegistre, cleRun);
    while (listProgReg->count() > 0) listProgReg->removeItem(0);
    // Twins that differ by a blank or a control character must not look alike.
    for (const SourcesDemarrage::Element& e : valeursRun)
        listProgReg->addItem(Restitution::visible(e.nom) + (e.desactive ? Restitution::kMarqueDesactive : ""));
    STARTIVELLA_ASSERT(static_cast<std::size_t>(listProgReg->count()) == valeursRun.size());
}

// The Run value of a row of listProgReg; none for a row it does not show.
const SourcesDemarrage::Element* frmLancer::valeurRun(int ligne) const {
    if (ligne < 0 || static_cast<std::size_t>(ligne) >= valeursRun.size()) return nullptr;
    return &valeursRun[static_cast<std::size_t>(ligne)];
}

// Where the folder setting cannot be read, the shell knows the folder too.
bool frmLancer::lireMenuDemarr() {
    const auto dossier = Restitution::dossierDeDemarrage(app_.p, app_.racineRegistre, cleShellFolders);
    if (!dossier) return false;
    dossierDemarrage = *dossier;
    raccourcis_ = SourcesDemarrage::lireDossier(app_.p, app_.racineRegistre, dossierDemarrage);
    while (listProgDem->count() > 0) listProgDem->removeItem(0);
    for (const SourcesDemarrage::Element& e : raccourcis_)
        listProgDem->addItem(Restitution::visible(e.nom) + (e.desactive ? Restitution::kMarqueDesactive : ""));
    listProgDem->setToolTip(dossierDemarrage);
    return true;
}

void frmLancer::Option1_Click(int index) {
    cmdTransf->setVisible(false);
    choix_.reset();
    if (index != 0) {
        app_.racineRegistre = "HKEY_CURRENT_USER";
        valeurDossier = "Startup";
    } else {
        app_.racineRegistre = kHklm;
        valeurDossier = "Common Startup";
    }
    lireRegDemarr();
    lireMenuDemarr();
}

void frmLancer::cmdRefresh_Click() { actualiserListes(); }

void frmLancer::cmdExplore_Click() { app_.autoExecuter(dossierDemarrage); }

// Through the shell, so that the registry editor's elevation prompt shows.
void frmLancer::cmdRegEdit_Click() {
    // Not looked at: without it the registry editor opens where it was last.
    app_.p.registry.regWrite(kCleDernierRegedit, "Poste de travail\\" + cheminRun(), "REG_SZ");
    app_.p.shell.execute(app_.fenetrePrincipale(), std::nullopt, "regedit", "", std::nullopt, platform::kSwShowNormal);
}

// The transfer button beside the list an item was chosen in; the other
// list's selection goes, and the path box takes that list's colour and
// shows what the item starts, for the user to edit.
void frmLancer::offrirTransfert(int haut, platform::ListBox& autre, platform::Rgb couleur,
                                SourcesDemarrage::Choix choix) {
    choix_.reset();  // the box's own change below is no edit of the user's
    cmdTransf->move(cmdTransf->left(), haut, cmdTransf->width(), cmdTransf->height());
    cmdTransf->setVisible(choix.commande.has_value());
    autre.setListIndex(-1);
    txtChemin->setBackColor(couleur);
    txtChemin->setCaption(choix.commande.value_or(kIntrouvable));
    choix_ = std::move(choix);
}

// Only a string is a command. Anything else (a number, bytes, a value gone
// or unreadable) must not leave the last item's command in the box, where
// the transfer would take it for this value's.
void frmLancer::listProgReg_Click() {
    const SourcesDemarrage::Element* valeur = valeurRun(listProgReg->listIndex());
    if (!valeur) return;
    offrirTransfert(kHautTransfRegistre, *listProgDem, kCouleurRegistre,
                    {*valeur, SourcesDemarrage::commandeRun(app_.p, *valeur, cleRun)});
}

void frmLancer::listProgDem_Click() {
    const int i = listProgDem->listIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= raccourcis_.size()) return;
    const SourcesDemarrage::Element& e = raccourcis_[static_cast<std::size_t>(i)];
    offrirTransfert(kHautTransfDossier, *listProgReg, kCouleurDossier,
                    {e, SourcesDemarrage::commandeRaccourci(app_.p, dossierDemarrage, e)});
}

void frmLancer::txtChemin_Change() {
    if (choix_) choix_->commande = txtChemin->caption();
}

// --- the transfer ---

void frmLancer::echecTransfert(const std::string& description) {
    app_.p.ui.messageBox(std::string("Erreur pendant le transfert.") + "\n" + description, "Startivella",
                         platform::MsgButtons::Ok, platform::MsgIcon::None, form());
}

void frmLancer::cmdTransf_Click() {
    const int reg = listProgReg->listIndex(), dem = listProgDem->listIndex();
    if ((reg < 0 && dem < 0) || !choix_ || !choix_->commande || !transfertPermis()) return;
    platform::Ui& ui = app_.p.ui;
    // Copies: the boxes below may refill the lists and change the choice.
    const SourcesDemarrage::Element element = choix_->element;
    const std::string commande = *choix_->commande;
    const std::string valeurAAjouter =
        std::string("Valeur à ajouter dans la liste de démarrage de Startivella : ") + "\n" + commande;

    if (element.sorte == Restitution::Trace::Sorte::Raccourci) {
        if (ui.messageBox("Transférer le fichier ci-dessous et supprimer le raccourci ?\n" +
                              Restitution::visible(element.nom) + "\n\n" + valeurAAjouter,
                          "Startivella : Transférer", platform::MsgButtons::YesNo, platform::MsgIcon::None,
                          form()) != platform::MsgAnswer::Yes)
            return;
    } else {
        // Warned about: a command with arguments that does not name an
        // existing program, which the launcher cannot open as Windows would.
        const std::string bas = enMinuscules(commande);
        if (!bas.ends_with(".exe") && !bas.ends_with(".exe\"") && !Commande::unSeulNom(commande) &&
            Commande::resoudre(app_.p, commande).sorte == Commande::Sorte::Rien &&
            ui.messageBox(std::string("Cette clé de registre lance une application avec des arguments.") + "\n" +
                              "Startivella ne pourra pas lancer correctement cette commande" + "\n" +
                              "Etes-vous sûr(e) de vouloir continuer ?",
                          "Startivella : Transférer (Registre)", platform::MsgButtons::YesNo,
                          platform::MsgIcon::Warning, form()) != platform::MsgAnswer::Yes)
            return;
        if (ui.messageBox("Transférer la clé ci-dessous et supprimer la clé de la base de registre ?\n" +
                              Restitution::visible(element.nom) + "\n\n" + valeurAAjouter,
                          "Startivella : Transférer (Registre)", platform::MsgButtons::YesNo, platform::MsgIcon::None,
                          form()) != platform::MsgAnswer::Yes)
            return;
    }
    // Checked once the user has said yes, right before the deletion: an item
    // taken out of Windows' start-up must find its place in the list.
    if (!ListeLancement::placeLibre(liste)) {
        echecTransfert("La liste de démarrage est pleine.");
        return;
    }
    if (!ListeLancement::cheminValide(commande)) {
        echecTransfert("Le chemin contient un caractère de contrôle (un saut de ligne, par exemple).");
        return;
    }
    const SourcesDemarrage::Transfert fait = SourcesDemarrage::transferer(app_.p, liste, app_.lancement.cheminDonnees(),
                                                                          element, commande, cleRun, dossierDemarrage);
    if (fait.erreur) {
        echecTransfert(*fait.erreur);
        return;
    }
    const std::size_t avant = liste.entrees.size();
    Ajouter(commande);
    // The entry the transfer made, and no other of the same text, is the record's.
    if (liste.entrees.size() > avant) liste.entrees.back().transfert = fait.numero;
    lireRegDemarr();
    if (!lireMenuDemarr()) echecTransfert(app_.p.registry.describe(platform::kRegFileNotFound));
}

// --- the give-back ---

void frmLancer::echecRestitution(const std::string& description) {
    app_.p.ui.messageBox(
        std::string("Erreur pendant la restitution à Windows.") + "\n" + description + "\n\n" + "Rien n'a été modifié.",
        "Startivella : Rendre à Windows", platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
}

void frmLancer::ListSimple_ContextMenu() {
    const auto i = selection();
    if (!i) return;
    const auto traces = Restitution::lire(app_.p.files, Restitution::cheminTraces(app_.lancement.cheminDonnees()));
    // A records file that cannot be read leaves the command to say why, rather than greyed without a word.
    const std::uint32_t numero = liste.entrees[*i].transfert;
    const bool transfere = numero != 0 && (!traces || Restitution::trouver(*traces, numero));
    const std::string chemin = liste.entrees[*i].chemin;
    const int choix =
        app_.p.ui.popupMenuFor(*ListSimple, {{.caption = "Rendre à Windows", .enabled = transfere && !lectureSeule()},
                                             {.caption = "Journal de démarrage"},
                                             {.caption = "Conditions…", .enabled = !lectureSeule()}});
    if (choix == 1) app_.afficheJournal();
    if (choix != 0 && choix != 2) return;
    // The menu let other events run: the entry the user chose it for, still there.
    if (*i >= liste.entrees.size() || liste.entrees[*i].chemin != chemin || liste.entrees[*i].transfert != numero)
        return;
    if (choix == 2)
        ouvrirConditions(*i);
    else
        rendreAWindows(*i);
}

void frmLancer::ouvrirConditions(std::size_t index) {
    Conditions::ajuster(app_.lancement.conditions, liste.entrees.size());
    entreeConditions_ = liste.entrees[index].chemin;
    fenConditions.montrer(liste, app_.lancement.conditions, index);
}

void frmLancer::garderConditions(std::size_t index, const Conditions::Entree& conditions) {
    // The list changed under the window: its entry is no longer at that place.
    if (index >= liste.entrees.size() || liste.entrees[index].chemin != entreeConditions_) return;
    Conditions::Jeu& jeu = app_.lancement.conditions;
    Conditions::ajuster(jeu, liste.entrees.size());
    if (!Conditions::refus(jeu, index, conditions).empty()) return;
    jeu.entrees[index] = conditions;
    remplirVues();
}

namespace {

// What stands now, as the choice between it and the record shows it.
std::string enPlaceVisible(platform::Platform& p, const Restitution::Trace& t, const Restitution::EnPlace& e) {
    if (t.sorte == Restitution::Trace::Sorte::Registre) return e.valeur ? Restitution::texteDe(*e.valeur) : "";
    if (const auto lien = p.shell.readShortcut(t.dossier + t.nom); lien && !lien->target.empty())
        return Restitution::visible(lien->arguments.empty() ? lien->target : lien->target + " " + lien->arguments);
    return e.octets ? "(un fichier de " + std::to_string(e.octets->size()) + " octets)" : "(un fichier illisible)";
}

}  // namespace

void frmLancer::rendreAWindows(std::size_t index) {
    const std::string commande = liste.entrees[index].chemin;
    const std::uint32_t numero = liste.entrees[index].transfert;
    // Still the entry the box was about: the same text and the same transfer.
    const auto memeEntree = [&] {
        return index < liste.entrees.size() && liste.entrees[index].chemin == commande &&
               liste.entrees[index].transfert == numero;
    };
    const std::string chemin = Restitution::cheminTraces(app_.lancement.cheminDonnees());
    auto traces = Restitution::lire(app_.p.files, chemin);
    if (!traces) {
        echecRestitution("Le fichier des transferts est endommagé : il ne peut pas être lu.\n" + chemin);
        return;
    }
    const Restitution::Trace* trouvee = Restitution::trouver(*traces, numero);
    if (!trouvee) return;
    const Restitution::Trace trace = *trouvee;
    const bool valeur = trace.sorte == Restitution::Trace::Sorte::Registre;
    // Only where a transfer takes items from: the record stays, for the user to see to.
    if (const auto refus =
            Restitution::horsDePlace(trace, Restitution::dossierDeDemarrage(app_.p, trace.racine, cleShellFolders))) {
        echecRestitution(*refus + "\n" +
                         Restitution::visible(valeur ? trace.cle + "\\" + trace.nom : trace.dossier + trace.nom));
        return;
    }
    const std::string ou = valeur ? "la valeur " + Restitution::visible(trace.nom) + " de la clé " + trace.cle +
                                        (trace.vue == platform::RegView::Wow32 ? " (32 bits)" : "")
                                  : "le raccourci " + Restitution::visible(trace.nom) + " du dossier " +
                                        Restitution::visible(trace.dossier);
    if (app_.p.ui.messageBox("Rendre à Windows\n" + Restitution::visible(commande) +
                                 "\n\nWindows le lancera de nouveau lui-même : " + ou +
                                 (valeur ? " sera remise telle qu'elle était" : " sera remis tel qu'il était") +
                                 ", et l'entrée retirée de la liste de démarrage.\n\n" + "Continuer ?",
                             "Startivella : Rendre à Windows", platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                             form()) != platform::MsgAnswer::Yes)
        return;
    // The box let other events run: the entry and its record as they are now.
    if (!memeEntree()) return;
    traces = Restitution::lire(app_.p.files, chemin);
    const auto place =
        traces ? std::find(traces->begin(), traces->end(), trace) : std::vector<Restitution::Trace>::iterator{};
    if (!traces || place == traces->end()) return;
    Restitution::EnPlace avant = Restitution::enPlace(app_.p, trace);
    // Something else stands there now: the user says which stays, and the
    // first button, the default, keeps what Windows has.
    if (Restitution::autreEnPlace(trace, avant)) {
        const std::string maintenant = enPlaceVisible(app_.p, trace, avant);
        const std::string rendu = valeur ? Restitution::texteDe(trace.valeur) : Restitution::visible(trace.commande);
        if (app_.p.ui.messageBox(
                std::string(valeur ? "Windows a maintenant une autre valeur à cette place : "
                                   : "Windows a maintenant un autre raccourci à cette place : ") +
                    ou + ".\n\n" + "En place maintenant :\n" + maintenant + "\n\n" + "Rendu par Startivella :\n" +
                    rendu + "\n\n" + "Garder ce que Windows a maintenant ?\n" +
                    "Oui : rien n'est modifié, l'entrée reste dans la liste de démarrage.\n" + "Non : " +
                    (valeur ? "la valeur est remplacée par celle transférée à Startivella."
                            : "le raccourci est remplacé par celui transféré à Startivella."),
                "Startivella : Rendre à Windows", platform::MsgButtons::YesNo, platform::MsgIcon::Warning,
                form()) != platform::MsgAnswer::No)
            return;
        // Replaced only as the user saw it: anything changed meanwhile is not written over on a guess.
        if (!memeEntree()) return;
        traces = Restitution::lire(app_.p.files, chemin);
        const auto encore =
            traces ? std::find(traces->begin(), traces->end(), trace) : std::vector<Restitution::Trace>::iterator{};
        const Restitution::EnPlace apres = Restitution::enPlace(app_.p, trace);
        if (!traces || encore == traces->end() || apres.valeur != avant.valeur || apres.octets != avant.octets ||
            apres.illisible != avant.illisible) {
            echecRestitution("Ce qui est en place a changé pendant la question.");
            return;
        }
        avant = apres;
    }
    const auto aOter = std::find(traces->begin(), traces->end(), trace);
    if (const auto raison = Restitution::rendre(app_.p, trace)) {
        echecRestitution(*raison);
        return;
    }
    traces->erase(aOter);
    if (!Restitution::ecrire(app_.p.files, chemin, *traces)) {
        // Kept in the records, the item would be given back twice.
        Restitution::annulerRendre(app_.p, trace, avant);
        echecRestitution("Le fichier des transferts n'a pas pu être écrit :\n" + chemin);
        return;
    }
    app_.lancement.supprimer(index);
    remplirVues();
    ListSimple->setListIndex(-1);
    cmdDel->setVisible(false);
    cmdDesactiv->setVisible(false);
    txtChemin->setCaption("");
    txtChemin->setToolTip("");
    TxtTempo->setCaption("");
    if (hauteurDisposition_ == kHauteurComplete) actualiserListes();
}

// The log-on run could not disable these: Windows starts them as well.
void frmLancer::avertirDoublons() {
    const std::string chemin = Restitution::cheminDoublons(app_.p.files);
    const auto contenu = app_.p.files.read(chemin);
    if (!contenu) return;
    app_.p.files.remove(chemin);
    std::string noms;
    std::size_t n = 0, autres = 0;
    for (std::size_t debut = 0; debut < contenu->size();) {
        const std::size_t fin = std::min(contenu->find('\n', debut), contenu->size());
        std::string_view nom = std::string_view(*contenu).substr(debut, fin - debut);
        debut = fin + 1;
        if (nom.ends_with('\r')) nom.remove_suffix(1);
        if (nom.empty()) continue;
        if (n++ >= kNomsDoublons) {
            ++autres;
            continue;
        }
        if (nom.size() > kLongueurNomDoublon) {
            std::size_t coupe = kLongueurNomDoublon;  // not inside a character
            while (coupe > 0 && (static_cast<unsigned char>(nom[coupe]) & 0xC0) == 0x80) --coupe;
            nom = nom.substr(0, coupe);
        }
        noms += Restitution::visible(nom) + "\r\n";
    }
    if (n == 0) return;
    if (autres) noms += "(et " + std::to_string(autres) + " autres)\r\n";
    app_.p.ui.messageBox(std::string("Ces programmes transférés à Startivella se sont de nouveau inscrits au démarrage "
                                     "de Windows :") +
                             "\n" + noms + "\n" +
                             "Startivella n'a pas pu les désactiver dans Windows (il faut les droits "
                             "d'administrateur) : ils seront lancés deux fois à chaque ouverture de session." +
                             "\n\n" +
                             "Rendez-les à Windows (clic droit sur leur entrée) pour qu'ils ne soient lancés "
                             "qu'une fois.",
                         "Startivella : Démarrages en double", platform::MsgButtons::Ok, platform::MsgIcon::Warning,
                         form());
}

// --- the registration at log-on ---

std::string frmLancer::cheminInscription() const { return std::string(kHklm) + cleRun + "\\startivella"; }

// Quoted when it holds a blank: Windows would first try "C:\Program.exe" and the like.
std::string frmLancer::cheminExecutable() const {
    const std::string chemin = app_.p.ui.programFolder() + "\\" + app_.p.ui.exeName() + ".exe";
    return chemin.find(' ') == std::string::npos ? chemin : "\"" + chemin + "\"";
}

void frmLancer::lireInscription() { chkInscrip->setValue(app_.p.registry.regRead(cheminInscription()) ? 1 : 0); }

void frmLancer::chkInscrip_Click() {
    if (!formPret) return;
    inscrireDemarrage(chkInscrip->value() == 1);
}

void frmLancer::inscrireDemarrage(bool inscrire) {
    std::int32_t erreur = platform::kRegSuccess;
    if (inscrire) {
        erreur = app_.p.registry.regWrite(cheminInscription(), cheminExecutable(), "REG_SZ").code;
    } else {
        const std::int32_t r = RegEdit::DeleteValue(app_.p.registry, std::string(kHklm) + cleRun + "\\", "startivella");
        // Still there: the box must say so, and show the truth.
        if (app_.p.registry.regRead(cheminInscription())) {
            erreur = r == platform::kRegSuccess ? platform::kRegAccessDenied : r;
            formPret = false;
            chkInscrip->setValue(1);
            formPret = true;
        }
    }
    if (erreur == platform::kRegSuccess) return;
    app_.p.ui.messageBox(std::string("Erreur dans l'inscription") + "\n" + app_.p.registry.describe(erreur) + "\n\n" +
                             "Faites un nouvel essai" + "\n" + "ou ouvrez l'éditeur de registre pour contrôler",
                         "Startivella : inscrire / désinscrire Startivella", platform::MsgButtons::Ok,
                         platform::MsgIcon::Warning, form());
}

}  // namespace startivella
