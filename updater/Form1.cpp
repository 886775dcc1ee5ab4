// The updater's window and its whole flow.
#include "updater/Form1.h"

#include <array>

#include "common/windowutil/windowutil.h"
#include "updater/ModFileDownload.h"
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

const std::array kControls{
    platform::ControlDef{.kind = platform::ControlKind::Label, .name = "labMess",
                         .left = 1080, .top = 120, .width = 1815, .height = 1215, .font = {.points = 7},
                         .align = platform::Align::Center, .transparent = true},
};

const std::array kTimers{
    platform::TimerDef{.name = "Timer1", .interval = 100, .enabled = false},
    platform::TimerDef{.name = "TimerSplash", .interval = pageMaj::kAttenteFichier, .enabled = false},
};

const char* const kPage = "zk_addons.htm";
// The shell's results above this one mean the program started.
constexpr std::intptr_t kShellReussite = 32;

std::string champ(const std::vector<std::string>& champs, std::size_t i) {
    return i < champs.size() ? champs[i] : std::string();
}

}  // namespace

Reglages lireReglages(platform::Profile& profile, const std::string& dossier) {
    const std::string fichier = dossier + "\\updater.ini";
    auto lire = [&](const char* cle, const char* defaut) {
        const std::optional<std::string> valeur = profile.readString(fichier, "updater", cle);
        return valeur && !valeur->empty() ? *valeur : std::string(defaut);
    };
    return {lire("adresseBase", kAdresseBaseDefaut), lire("editeur", kEditeurDefaut)};
}

Form1::Form1(platform::Platform& p, platform::Profile& profile)
    : FormHost(p.ui, kForm, kControls, kTimers), p_(p), profile_(profile) {}
Form1::~Form1() = default;

void Form1::wire() {
    form()->onClick = [this] { Form_Click(); };
    labMess->onClick = [this] { labMess_Click(); };
    Timer1->onTick = [this] { Timer1_Timer(); };
    TimerSplash->onTick = [this] { TimerSplash_Timer(); };
}

void Form1::Form_Load() {
    AlwaysOnTheTop::premierPlan(p_.ui, *form(), true);
    const Reglages reglages = lireReglages(profile_, p_.ui.programFolder());
    adresseBase = reglages.adresseBase;
    editeur = reglages.editeur;

    const std::string ligne = p_.ui.commandLine();
    if (ligne.empty()) {
        const platform::MsgAnswer reponse = p_.ui.messageBox(
            std::string("Ce programme recherche automatiquement des mises à jour sur :") + "\n" + adresseBase + kPage +
                "\n\n" + "Il se lance à partir d'une application Korvanelix comme par exemple Drovix" + "\n\n" +
                "Voulez-vous visiter cette page ?",
            "Updater : lancement manuel", platform::MsgButtons::YesNo, platform::MsgIcon::None, form());
        if (reponse == platform::MsgAnswer::Yes) ouvrirDocument(adresseBase + kPage);
        finir();
        return;
    }

    argsMaj = pageMaj::decouperParametres(ligne);
    titreMaj = "Mise à jour de " + champ(argsMaj, 2);
    form()->hide();
    // A caller that does not give its four fields, or an address that could
    // be read or changed on the way: no page can be examined.
    const std::string page = adresseBase + kPage;
    if (!pageMaj::parametresValides(argsMaj) || !platform::secureAddress(page)) {
        pageIntrouvable();
        return;
    }

    pageChargee = false;
    page_.reset();
    debutChargement_ = p_.clock.now();
    Timer1->setEnabled(true);
    chargement_ = p_.web.fetchPage(page, [this](std::optional<std::string> html) {
        page_ = std::move(html);
        pageChargee = true;
    });
}

void Form1::Timer1_Timer() {
    if (pageChargee) {
        Timer1->setEnabled(false);
        pageChargee = false;
        analyserPage();
        return;
    }
    if ((p_.clock.now() - debutChargement_) * 1000 >= kDelaiPageMs) {
        Timer1->setEnabled(false);
        chargement_.reset();
        pageIntrouvable();
    }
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

    // A setup already beside the program (put there by an administrator) serves as it is.
    cheminSetup = p_.ui.programFolder() + "\\" + examen.nomFichier;
    if (!ModFileDownload::fichierPresent(p_.files, cheminSetup))
        cheminSetup = ModFileDownload::dossierSetup(p_.files, p_.ui.programFolder()) + "\\" + examen.nomFichier;
    labMess->setCaption(pageMaj::texteNotice(argsMaj[2], examen.revision));
    if (!ModFileDownload::fichierPresent(p_.files, cheminSetup))
        telechargement_ = ModFileDownload::telechargerFichier(p_.web, p_.files, adresseBase + examen.nomFichier,
                                                              cheminSetup);
    TimerSplash->setInterval(pageMaj::kAttenteFichier);
    TimerSplash->setEnabled(true);
}

void Form1::TimerSplash_Timer() {
    const pageMaj::Notice avant{TimerSplash->interval(), form()->left(), form()->top(), compteurAttente};
    const pageMaj::Ecran ecran{p_.ui.screenWidth(), p_.ui.screenHeight(), form()->width(), form()->height()};
    const bool present =
        avant.intervalle == pageMaj::kAttenteFichier && ModFileDownload::fichierPresent(p_.files, cheminSetup);
    const pageMaj::Pas pas = pageMaj::pasNotice(avant, ecran, present);

    compteurAttente = pas.notice.compteurAttente;
    if (pas.notice.intervalle != avant.intervalle) TimerSplash->setInterval(pas.notice.intervalle);
    form()->setLeft(pas.notice.gauche);
    form()->setTop(pas.notice.haut);
    if (pas.action == pageMaj::Action::Montrer) form()->show();
    if (pas.action == pageMaj::Action::Finir) {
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
        p_.web.verifySignature(cheminSetup, editeur, [this](bool authentique) { verdictSignature(authentique); }));
}

void Form1::verdictSignature(bool authentique) {
    --verificationsEnCours_;
    if (authentique) {
        TimerSplash->setInterval(pageMaj::kDescente);
        TimerSplash->setEnabled(!finApresVerdict_);
        // The setup first: a user who declines its elevation prompt, or a
        // setup that cannot start, leaves the launcher running. Once it runs,
        // the launcher is asked to end (its editor's list saved) so that the
        // setup can replace its files.
        if (ouvrirDocument(cheminSetup) > kShellReussite)
            modKillProcessGood::arreterProcessusNomme(p_.processes, p_.ui.programFolder() + "\\" + argsMaj[3]);
    } else {
        p_.files.remove(cheminSetup);
        // Told once. The notice waits under the message, also when the verdict
        // of another click comes meanwhile, and slides out once it is read.
        if (!echecSignale_) {
            echecSignale_ = true;
            TimerSplash->setEnabled(false);
            p_.ui.messageBox(std::string("La mise à jour téléchargée n'est pas authentique :") + "\n" +
                                 "elle n'est pas signée par " + editeur + "." + "\n\n" +
                                 "Elle a été supprimée sans être installée.",
                             titreMaj, platform::MsgButtons::Ok, platform::MsgIcon::None, form());
            TimerSplash->setInterval(pageMaj::kDescente);
            TimerSplash->setEnabled(!finApresVerdict_);
        }
    }
    if (finApresVerdict_ && verificationsEnCours_ == 0) finir();
}

void Form1::pageIntrouvable() {
    p_.ui.messageBox(std::string("Impossible de trouver la page des mises à jour de ") + champ(argsMaj, 2) + " !" +
                         "\n\n" + "Vous n'êtes peut-être pas connecté(e)" + "\n" +
                         "ou la page zk_Addons n'est pas disponible ou n'est plus conforme",
                     titreMaj, platform::MsgButtons::Ok, platform::MsgIcon::None, form());
    finir();
}

std::intptr_t Form1::ouvrirDocument(const std::string& texte) {
    return p_.shell.execute(form()->handle(), std::nullopt, texte, "", std::nullopt, platform::kSwShowNormal);
}

void Form1::finir() { p_.ui.endProgram(0); }

int runUpdater(platform::Platform& platform, platform::Profile& profile) {
    Form1 form1(platform, profile);
    form1.load();
    return platform.ui.runEventLoop();
}

}  // namespace startivella
