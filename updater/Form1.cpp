// The updater's window and its whole flow.
#include "updater/Form1.h"

#include <array>
#include <charconv>

#include "common/windowutil/windowutil.h"
#include "launcher/politique/Politique.h"
#include "updater/ModFileDownload.h"
#include "updater/modAuthenticite.h"
#include "updater/modKillProcessGood.h"

namespace startivella {

namespace {

const platform::FormDef kForm{
    .name = "Form1",
    .caption = "Mise à jour",
    .clientWidth = 2955,
    .clientHeight = 1665,
    .border = platform::BorderStyle::None,
    .taskbarButton = false,
    .picture = "NOTICE",
    .icon = "APPICON",
};

constexpr std::array kControls{
    platform::ControlDef{.kind = platform::ControlKind::Label,
                         .name = "labMess",
                         .left = 1080,
                         .top = 120,
                         .width = 1815,
                         .height = 1215,
                         .font = {.points = 7},
                         .align = platform::Align::Center,
                         .transparent = true},
};

// Made by the program rather than with the window (see Form1.h).
const std::array kTimers{
    platform::TimerDef{.name = "Timer1", .interval = kDelaiPageMs, .enabled = false},
    platform::TimerDef{.name = "TimerSplash", .interval = noticeMaj::kAttente, .enabled = false},
};

const char* const kPage = "zk_addons.htm";
// The shell's results above this one mean the program started.
constexpr std::intptr_t kShellReussite = 32;

std::string champ(const std::vector<std::string>& champs, std::size_t i) {
    return i < champs.size() ? champs[i] : std::string();
}

}  // namespace

const char* const kEmpreinteDefaut = STARTIVELLA_PUBLISHER_PIN;

#ifndef STARTIVELLA_UPDATE_ADDRESS
#define STARTIVELLA_UPDATE_ADDRESS ""
#endif
std::string adresseBaseIntegree() { return STARTIVELLA_UPDATE_ADDRESS; }

Reglages lireReglages(platform::Profile& profile, const std::string& dossier, const std::string& adresseIntegree) {
    const std::string fichier = dossier + "\\updater.ini";
    auto lire = [&](const char* cle, const std::string& defaut) {
        const std::optional<std::string> valeur = profile.readString(fichier, "updater", cle);
        return valeur && !valeur->empty() ? *valeur : defaut;
    };
    // Whole seconds, from one to a day; anything else keeps the default.
    int delai = ModFileDownload::kDelaiTelechargementS;
    const std::string texte = lire("delaiTelechargement", "");
    if (!texte.empty() && texte.size() <= 5 && texte.find_first_not_of("0123456789") == std::string::npos) {
        int secondes = 0;
        std::from_chars(texte.data(), texte.data() + texte.size(), secondes);
        if (secondes >= 1 && secondes <= 86400) delai = secondes;
    }
    return {lire("adresseBase", adresseIntegree), lire("editeur", kEditeurDefaut), lire("empreinte", kEmpreinteDefaut),
            delai};
}

Form1::Form1(platform::Platform& p, platform::Profile& profile, std::string adresseIntegree)
    : FormHost(p.ui, kForm, kControls),
      Timer1(p.ui.createTimer(kTimers[0])),
      TimerSplash(p.ui.createTimer(kTimers[1])),
      p_(p),
      profile_(profile),
      adresseIntegree_(std::move(adresseIntegree)) {
    Timer1->onTick = [this] { Timer1_Timer(); };
    TimerSplash->onTick = [this] { TimerSplash_Timer(); };
}
Form1::~Form1() = default;

void Form1::wire() {
    form()->onClick = [this] { Form_Click(); };
    labMess->onClick = [this] { labMess_Click(); };
}

// The window is made hidden, and stays so until the notice shows.
void Form1::Form_Load() { AlwaysOnTheTop::premierPlan(*form(), true); }

platform::Form* Form1::fenetre() {
    load();
    return form();
}

void Form1::demarrer() {
    const Reglages reglages = lireReglages(profile_, p_.ui.programFolder(), adresseIntegree_);
    // The organisation's address wins over updater.ini's and the build's.
    adresseBase = politique::lire(p_.registry, p_.trace).adresseMiseAJour.value_or(reglages.adresseBase);
    editeur = reglages.editeur;
    empreinte = reglages.empreinte;
    delaiTelechargement = reglages.delaiTelechargement;

    const std::string ligne = p_.ui.commandLine();
    if (ligne.empty() && adresseBase.empty()) {
        p_.ui.messageBox(std::string("Ce programme recherche automatiquement des mises à jour,") + "\n" +
                             "mais aucune adresse de mise à jour ne lui a été donnée" + "\n" +
                             "(clé adresseBase de updater.ini) : il ne cherche donc rien." + "\n\n" +
                             "Il se lance à partir d'une application Korvanelix comme par exemple Drovix",
                         "Updater : lancement manuel", platform::MsgButtons::Ok, platform::MsgIcon::None, fenetre());
        finir();
        return;
    }
    if (ligne.empty()) {
        const platform::MsgAnswer reponse = p_.ui.messageBox(
            std::string("Ce programme recherche automatiquement des mises à jour sur :") + "\n" + adresseBase + kPage +
                "\n\n" + "Il se lance à partir d'une application Korvanelix comme par exemple Drovix" + "\n\n" +
                "Voulez-vous visiter cette page ?",
            "Updater : lancement manuel", platform::MsgButtons::YesNo, platform::MsgIcon::None, fenetre());
        if (reponse == platform::MsgAnswer::Yes) ouvrirDocument(adresseBase + kPage);
        finir();
        return;
    }

    // No address: the daily check has nowhere to look, and says nothing.
    // A second updater of the session would start the same setup again.
    if (adresseBase.empty() || p_.ui.anotherCopyRunning()) {
        finir();
        return;
    }

    argsMaj = pageMaj::decouperParametres(ligne);
    titreMaj = "Mise à jour de " + champ(argsMaj, 2);
    // A caller that does not give its four fields, or an address that could
    // be read or changed on the way: no page can be examined.
    const std::string page = adresseBase + kPage;
    if (!pageMaj::parametresValides(argsMaj) || !platform::secureAddress(page)) {
        pageIntrouvable();
        return;
    }

    page_.reset();
    Timer1->setEnabled(true);
    chargement_ = p_.web.fetchPage(page, [this](std::optional<std::string> html) { pageRecue(std::move(html)); });
}

void Form1::pageRecue(std::optional<std::string> html) {
    Timer1->setEnabled(false);
    page_ = std::move(html);
    analyserPage();
}

// The page did not come in time: it is abandoned, its report never comes.
void Form1::Timer1_Timer() {
    Timer1->setEnabled(false);
    chargement_.reset();
    pageIntrouvable();
}

void Form1::analyserPage() {
    const pageMaj::Examen examen = pageMaj::examinerPage(page_ ? *page_ : std::string(), argsMaj[0], argsMaj[1]);
    if (examen.verdict == pageMaj::Verdict::NonConforme) {
        pageIntrouvable();
        return;
    }
    if (examen.verdict == pageMaj::Verdict::RienDeNouveau) {
        finir();
        return;
    }

    // A setup already beside the program (put there by an administrator)
    // serves as it is, unless the check refused it once: it stays where it
    // could not be deleted, and the setup comes into the user's folder.
    auto utilisable = [this](const std::string& chemin) {
        return ModFileDownload::fichierPresent(p_.files, chemin) && !ModFileDownload::setupRefuse(p_.files, chemin);
    };
    const std::string aCote = p_.ui.programFolder() + "\\" + examen.nomFichier;
    cheminSetup = aCote;
    if (!utilisable(aCote)) {
        std::string dossier = ModFileDownload::setupRefuse(p_.files, aCote)
                                  ? p_.files.userFolder()
                                  : ModFileDownload::dossierSetup(p_.files, p_.ui.programFolder());
        if (dossier.empty()) dossier = p_.ui.programFolder();
        cheminSetup = dossier + "\\" + examen.nomFichier;
    }
    revisionMaj = examen.revision;
    fenetre();
    labMess->setCaption(pageMaj::texteNotice(argsMaj[2], examen.revision));
    setupPret = utilisable(cheminSetup);
    if (!setupPret)
        telechargement_ = ModFileDownload::telechargerFichier(
            p_.web, p_.files, pageMaj::adresseSetup(adresseBase, examen.nomFichier), cheminSetup, delaiTelechargement,
            [this](bool complet) { finTelechargement(complet); });
    // The notice comes no sooner than this wait, and no sooner than the setup.
    passerA(noticeMaj::Phase::Attente);
    TimerSplash->setEnabled(true);
}

// A download that failed ends the updater: no notice will come, and the
// next day's check tries again.
void Form1::finTelechargement(bool complet) {
    p_.trace.line("mise à jour", (complet ? "setup téléchargé : " : "téléchargement échoué : ") + cheminSetup);
    if (!complet) {
        finir();
        return;
    }
    ModFileDownload::noterRefus(p_.files, cheminSetup, false);
    setupPret = true;
    // The wait is over already: the notice comes now.
    if (phaseNotice == noticeMaj::Phase::Attente && !TimerSplash->enabled()) {
        TimerSplash->setEnabled(true);
        TimerSplash_Timer();
    }
}

void Form1::passerA(noticeMaj::Phase phase) {
    phaseNotice = phase;
    TimerSplash->setInterval(noticeMaj::intervalle(phase));
}

void Form1::TimerSplash_Timer() {
    // Waited, and the setup still coming: its download's end brings the notice.
    if (phaseNotice == noticeMaj::Phase::Attente && !setupPret) {
        TimerSplash->setEnabled(false);
        return;
    }
    const noticeMaj::Notice avant{phaseNotice, form()->left(), form()->top(), compteurAttente};
    const noticeMaj::Ecran ecran{p_.ui.screenWidth(), p_.ui.screenHeight(), form()->width(), form()->height()};
    const noticeMaj::Pas pas = noticeMaj::pas(avant, ecran, setupPret);

    compteurAttente = pas.notice.compteurAttente;
    if (pas.notice.phase != avant.phase) passerA(pas.notice.phase);
    form()->setLeft(pas.notice.gauche);
    form()->setTop(pas.notice.haut);
    if (pas.action == noticeMaj::Action::Montrer) form()->show();
    if (pas.action == noticeMaj::Action::Finir) {
        // A setup still being checked decides first; out of sight meanwhile.
        if (verificationsEnCours_ > 0) {
            TimerSplash->setEnabled(false);
            form()->hide();
            finApresVerdict_ = true;
            return;
        }
        finir();
    }
}

void Form1::Form_Click() { installerMiseAJour(); }
void Form1::labMess_Click() { installerMiseAJour(); }

// The check runs in the background, so the notice goes on moving and
// answering; each click has its own check and its own verdict.
void Form1::installerMiseAJour() {
    ++verificationsEnCours_;
    verifications_.push_back(
        p_.web.verifySignature(cheminSetup, [this](platform::Verification v) { verdictSignature(std::move(v)); }));
}

// The verification holds the file and the folders on the way to it: the
// setup is started by the path the held file itself gives, which nothing can
// change, so the file that runs is the one that was checked. It stays held
// until the updater ends: a setup reads its own payload from its file.
void Form1::verdictSignature(platform::Verification verification) {
    --verificationsEnCours_;
    std::string refus =
        modAuthenticite::raisonRefus(verification, {editeur, empreinte, revisionMaj, champ(argsMaj, 1)});
    const std::string chemin = refus.empty() ? verification.file->startPath() : std::string();
    if (refus.empty() && chemin.empty()) refus = "chemin du setup illisible ou passant par un lien";
    const bool authentique = refus.empty();
    if (!authentique) p_.trace.line("mise à jour", "setup refusé (" + refus + ") : " + cheminSetup);
    if (authentique) {
        passerA(noticeMaj::Phase::Descente);
        TimerSplash->setEnabled(!finApresVerdict_);
        setupsTenus_.push_back(std::move(verification.file));
        // The setup first: a user who declines its elevation prompt, or a
        // setup that cannot start, leaves the launcher running. Once it runs,
        // the launcher is asked to end (its editor's list saved) so that the
        // setup can replace its files.
        if (ouvrirDocument(chemin) > kShellReussite)
            modKillProcessGood::arreterProcessusNomme(p_.processes, p_.ui.programFolder() + "\\" + argsMaj[3]);
    } else {
        verification.file.reset();  // let go, or it could not be deleted
        // A setup that stays (a folder the user may not write) is noted, so
        // that no later check uses it again.
        bool reste = false;
        if (p_.files.exists(cheminSetup) && !p_.files.remove(cheminSetup)) {
            reste = true;
            ModFileDownload::noterRefus(p_.files, cheminSetup, true);
        }
        // Told once. The notice waits under the message, also when the verdict
        // of another click comes meanwhile, and slides out once it is read.
        if (!echecSignale_) {
            echecSignale_ = true;
            TimerSplash->setEnabled(false);
            p_.ui.messageBox(std::string("La mise à jour téléchargée n'est pas authentique :") + "\n" +
                                 "elle n'est pas signée par " + editeur + "." + "\n\n" +
                                 (reste ? "Elle n'a pas été installée, mais elle n'a pas pu être supprimée :\n" +
                                              cheminSetup + "\n" + "Elle ne sera plus utilisée."
                                        : std::string("Elle a été supprimée sans être installée.")),
                             titreMaj, platform::MsgButtons::Ok, platform::MsgIcon::None, form());
            passerA(noticeMaj::Phase::Descente);
            TimerSplash->setEnabled(!finApresVerdict_);
        }
    }
    if (finApresVerdict_ && verificationsEnCours_ == 0) finir();
}

void Form1::pageIntrouvable() {
    p_.ui.messageBox(std::string("Impossible de trouver la page des mises à jour de ") + champ(argsMaj, 2) + " !" +
                         "\n\n" + "Vous n'êtes peut-être pas connecté(e)" + "\n" +
                         "ou la page zk_Addons n'est pas disponible ou n'est plus conforme",
                     titreMaj, platform::MsgButtons::Ok, platform::MsgIcon::None, fenetre());
    finir();
}

std::intptr_t Form1::ouvrirDocument(const std::string& texte) {
    return p_.shell.execute(fenetre()->handle(), std::nullopt, texte, "", std::nullopt, platform::kSwShowNormal);
}

void Form1::finir() {
    setupsTenus_.clear();  // as the end of the process would
    p_.ui.endProgram(0);
}

int runUpdater(platform::Platform& platform, platform::Profile& profile) {
    Form1 form1(platform, profile);
    form1.demarrer();
    return platform.ui.runEventLoop();
}

}  // namespace startivella
