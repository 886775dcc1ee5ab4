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
#include "launcher/startupsources/fileManip.h"

namespace startivella {

namespace {

constexpr platform::Rgb kCouleurRegistre{255, 224, 192};
constexpr platform::Rgb kCouleurDossier{192, 255, 192};
constexpr int kHautTransfRegistre = 4680, kHautTransfDossier = 5400;
constexpr int kMaxValeursRun = 257;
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
    chkInscrip->onClick = [this] { chkInscrip_Click(); };
}

std::string frmLancer::cheminRun() const { return app_.racineRegistre + cleRun; }

// The item's own name: a row may carry the mark of an item Windows skips.
std::string frmLancer::nomDossier(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < nomsDossier_.size() ? nomsDossier_[row] : std::string();
}

// --- the two lists ---

void frmLancer::actualiserListes() {
    lireRegDemarr();
    lireMenuDemarr();
}

// The all-users Run values of 32-bit programs live in the 32-bit view, which
// Windows runs at log-on too: they follow the native ones, within one cap.
void frmLancer::lireRegDemarr() {
    const std::string cle = cheminRun();
    listProgReg->setToolTip(cle);
    valeursRun.clear();
    for (const std::string& nom : RegEdit::EnumValues(app_.p.registry, cle))
        valeursRun.push_back({nom, platform::RegView::Native, app_.racineRegistre});
    if (RegEdit::GetRootKey(cle) == platform::kHkeyLocalMachine)
        for (const std::string& nom : RegEdit::EnumValues(app_.p.registry, cle, platform::RegView::Wow32))
            valeursRun.push_back({nom, platform::RegView::Wow32, app_.racineRegistre});
    if (valeursRun.size() > kMaxValeursRun) valeursRun.resize(kMaxValeursRun);
    while (listProgReg->count() > 0) listProgReg->removeItem(0);
    for (const ValeurRun& valeur : valeursRun) {
        // Windows' own page may have disabled it: the value stays, Windows skips it.
        const bool desactive = Restitution::estDesactive(Restitution::lireDrapeau(
            app_.p.registry, valeur.racine, Restitution::Trace::Sorte::Registre, valeur.vue, valeur.nom));
        // Twins that differ by a blank or a control character must not look alike.
        const std::string ligne = Restitution::visible(valeur.nom);
        listProgReg->addItem(desactive ? ligne + Restitution::kMarqueDesactive : ligne);
    }
    STARTIVELLA_ASSERT(static_cast<std::size_t>(listProgReg->count()) == valeursRun.size());
}

// The Run value of a row of listProgReg; none for a row it does not show.
const frmLancer::ValeurRun* frmLancer::valeurRun(int ligne) const {
    if (ligne < 0 || static_cast<std::size_t>(ligne) >= valeursRun.size()) return nullptr;
    return &valeursRun[static_cast<std::size_t>(ligne)];
}

// Where the folder setting cannot be read, the shell knows the folder too.
bool frmLancer::lireMenuDemarr() {
    const auto dossier = Restitution::dossierDeDemarrage(app_.p, app_.racineRegistre, cleShellFolders);
    if (!dossier) return false;
    dossierDemarrage = *dossier;
    std::vector<std::string> noms;
    const int n = fileManip::ListFiles(app_.p.files, dossierDemarrage, true, true, noms);
    while (listProgDem->count() > 0) listProgDem->removeItem(0);
    nomsDossier_.assign(noms.begin(), noms.begin() + n);
    for (const std::string& nom : nomsDossier_) {
        const bool desactive = Restitution::estDesactive(Restitution::lireDrapeau(app_.p.registry, app_.racineRegistre,
                                                                                  Restitution::Trace::Sorte::Raccourci,
                                                                                  platform::RegView::Native, nom));
        const std::string ligne = Restitution::visible(nom);
        listProgDem->addItem(desactive ? ligne + Restitution::kMarqueDesactive : ligne);
    }
    listProgDem->setToolTip(dossierDemarrage);
    return true;
}

void frmLancer::Option1_Click(int index) {
    cmdTransf->setVisible(false);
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
// list's selection goes, and the path box takes that list's colour.
void frmLancer::offrirTransfert(int haut, platform::ListBox& autre, platform::Rgb couleur) {
    cmdTransf->move(cmdTransf->left(), haut, cmdTransf->width(), cmdTransf->height());
    cmdTransf->setVisible(true);
    autre.setListIndex(-1);
    txtChemin->setBackColor(couleur);
}

void frmLancer::listProgReg_Click() {
    const ValeurRun* valeur = valeurRun(listProgReg->listIndex());
    if (!valeur) return;
    offrirTransfert(kHautTransfRegistre, *listProgDem, kCouleurRegistre);
    // Only a string is a command. Anything else (a number, bytes, a value
    // gone or unreadable) must not leave the last item's command in the box,
    // where the transfer would take it for this value's. The name goes apart
    // from the key: it may hold backslashes.
    const auto brute = app_.p.registry.regReadRawIn(valeur->racine + cleRun, valeur->nom, valeur->vue);
    if (const auto commande = brute.ok() ? Restitution::commandeDe(app_.p, brute.value) : std::nullopt) {
        txtChemin->setCaption(*commande);
    } else {
        cmdTransf->setVisible(false);
        txtChemin->setCaption(kIntrouvable);
    }
}

void frmLancer::listProgDem_Click() {
    const int i = listProgDem->listIndex();
    if (i < 0) return;
    offrirTransfert(kHautTransfDossier, *listProgReg, kCouleurDossier);
    txtChemin->setCaption(trouverExe(dossierDemarrage + nomDossier(i)));
}

// The command the shortcut starts, as the launch list reads it back: its
// target alone, or quoted and followed by its arguments. The target may be
// a program, a script or a document: the launch list opens any of them, as
// the shortcut did. Only a file the shell cannot read as a shortcut has its
// bytes searched for a program.
std::string frmLancer::trouverExe(const std::string& shortcutPath) {
    if (const auto lien = app_.p.shell.readShortcut(shortcutPath); lien && !lien->target.empty())
        return lien->arguments.empty() ? lien->target : "\"" + lien->target + "\" " + lien->arguments;
    const auto octets = app_.p.files.read(shortcutPath);
    const auto chemin = octets ? fileManip::cheminProgramme(*octets) : std::nullopt;
    if (!chemin) {
        cmdTransf->setVisible(false);
        return kIntrouvable;
    }
    return app_.p.files.fromAnsi(*chemin);
}

// --- the transfer ---

void frmLancer::echecTransfert(const std::string& description) {
    app_.p.ui.messageBox(std::string("Erreur pendant le transfert.") + "\n" + description, "Startivella",
                         platform::MsgButtons::Ok, platform::MsgIcon::None, form());
}

void frmLancer::cmdTransf_Click() {
    const int reg = listProgReg->listIndex(), dem = listProgDem->listIndex();
    if (reg < 0 && dem < 0) return;
    platform::Ui& ui = app_.p.ui;
    const std::string commande = txtChemin->caption();
    const std::string valeurAAjouter =
        std::string("Valeur à ajouter dans la liste de démarrage de Startivella : ") + "\n" + commande;

    if (commande == kIntrouvable) return;
    // Checked once the user has said yes, right before the deletion: an item
    // taken out of Windows' start-up must find its place in the list.
    const auto refus = [&]() -> std::optional<std::string> {
        if (!ListeLancement::placeLibre(liste)) return "La liste de démarrage est pleine.";
        if (!ListeLancement::cheminValide(commande))
            return "Le chemin contient un caractère de contrôle (un saut de ligne, par exemple).";
        return std::nullopt;
    };

    std::uint32_t numero = 0;  // the record's, once kept
    if (reg < 0) {
        const std::string fichier = nomDossier(dem);
        if (ui.messageBox("Transférer le fichier ci-dessous et supprimer le raccourci ?\n" +
                              Restitution::visible(fichier) + "\n\n" + valeurAAjouter,
                          "Startivella : Transférer", platform::MsgButtons::YesNo, platform::MsgIcon::None,
                          form()) != platform::MsgAnswer::Yes)
            return;
        if (const auto raison = refus()) {
            echecTransfert(*raison);
            return;
        }
        Restitution::Trace trace{.sorte = Restitution::Trace::Sorte::Raccourci,
                                 .commande = commande,
                                 .racine = app_.racineRegistre,
                                 .nom = fichier,
                                 .dossier = dossierDemarrage};
        const auto octets = app_.p.files.read(dossierDemarrage + fichier);
        if (!octets) {
            echecTransfert(app_.p.files.lastError().text);
            return;
        }
        trace.octets = *octets;
        trace.drapeau = Restitution::lireDrapeau(app_.p.registry, trace.racine, trace.sorte, trace.vue, fichier);
        if (const auto raison = garderTrace(trace)) {
            echecTransfert(*raison);
            return;
        }
        numero = trace.numero;
        if (!app_.p.files.remove(dossierDemarrage + fichier)) {
            oublierTrace(trace.numero);
            echecTransfert(app_.p.files.lastError().text);
            return;
        }
    } else {
        const ValeurRun* valeur = valeurRun(reg);
        if (!valeur) return;
        // Copies: the boxes below may refill the list.
        const std::string nom = valeur->nom, racine = valeur->racine, cle = racine + cleRun;
        const platform::RegView vue = valeur->vue;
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
                              Restitution::visible(nom) + "\n\n" + valeurAAjouter,
                          "Startivella : Transférer (Registre)", platform::MsgButtons::YesNo, platform::MsgIcon::None,
                          form()) != platform::MsgAnswer::Yes)
            return;
        if (const auto raison = refus()) {
            echecTransfert(*raison);
            return;
        }
        const auto brute = app_.p.registry.regReadRawIn(cle, nom, vue);
        if (!brute.ok()) {
            echecTransfert(app_.p.registry.describe(brute.code));
            return;
        }
        Restitution::Trace trace{.sorte = Restitution::Trace::Sorte::Registre,
                                 .commande = commande,
                                 .racine = racine,
                                 .nom = nom,
                                 .cle = cle,
                                 .vue = vue,
                                 .valeur = brute.value,
                                 .drapeau = Restitution::lireDrapeau(app_.p.registry, racine,
                                                                     Restitution::Trace::Sorte::Registre, vue, nom)};
        if (const auto raison = garderTrace(trace)) {
            echecTransfert(*raison);
            return;
        }
        numero = trace.numero;
        const std::int32_t resultat = RegEdit::DeleteValue(app_.p.registry, cle, nom, vue);
        // A value that stays (no right to change the all-users key) would
        // start the program twice at every log-on: once by Windows, once here.
        // Its twin with a blank more at the end is another value.
        if (RegEdit::ValueExists(app_.p.registry, cle, nom, vue)) {
            oublierTrace(trace.numero);
            echecTransfert(
                app_.p.registry.describe(resultat == platform::kRegSuccess ? platform::kRegAccessDenied : resultat));
            return;
        }
    }
    const std::size_t avant = liste.entrees.size();
    Ajouter(commande);
    // The entry the transfer made, and no other of the same text, is the record's.
    if (liste.entrees.size() > avant) liste.entrees.back().transfert = numero;
    lireRegDemarr();
    if (!lireMenuDemarr()) echecTransfert(app_.p.registry.describe(platform::kRegFileNotFound));
}

// The record goes first: once the item is gone, only the record can bring
// it back. A record that cannot be kept stops the transfer.
std::optional<std::string> frmLancer::garderTrace(Restitution::Trace& trace) {
    const std::string chemin = Restitution::cheminTraces(app_.lancement.cheminDonnees());
    auto traces = Restitution::lire(app_.p.files, chemin);
    if (!traces) return "Le fichier des transferts n'a pas pu être lu :\n" + chemin;
    // The entry will come last: its rank among those of its text is their number now.
    trace.numero = Restitution::numeroLibre(*traces);
    trace.rang = static_cast<std::int32_t>(std::count_if(liste.entrees.begin(), liste.entrees.end(),
                                                         [&](const auto& e) { return e.chemin == trace.commande; }));
    traces->push_back(trace);
    if (Restitution::ecrire(app_.p.files, chemin, *traces)) return std::nullopt;
    const platform::FileError e = app_.p.files.lastError();
    return "Le fichier des transferts n'a pas pu être écrit :\n" + chemin + "\n" +
           (e.code == platform::kErrorAccessDenied ? "Il faut les droits d'administrateur pour modifier ce fichier."
                                                   : e.text);
}

// The record of a transfer that did not take place goes (an item that stayed where it was).
void frmLancer::oublierTrace(std::uint32_t numero) {
    const std::string chemin = Restitution::cheminTraces(app_.lancement.cheminDonnees());
    auto traces = Restitution::lire(app_.p.files, chemin);
    if (!traces || std::erase_if(*traces, [&](const Restitution::Trace& t) { return t.numero == numero; }) == 0) return;
    Restitution::ecrire(app_.p.files, chemin, *traces);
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
    const int choix = app_.p.ui.popupMenuFor(
        *ListSimple, {{.caption = "Rendre à Windows", .enabled = transfere}, {.caption = "Journal de démarrage"}});
    if (choix == 1) app_.afficheJournal();
    if (choix != 0) return;
    // The menu let other events run: the entry the user chose it for, still there.
    if (*i >= liste.entrees.size() || liste.entrees[*i].chemin != chemin || liste.entrees[*i].transfert != numero)
        return;
    rendreAWindows(*i);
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
    ListeLancement::Supprimer(liste, index);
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
