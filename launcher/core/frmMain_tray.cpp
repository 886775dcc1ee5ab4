// Tray icon, its pop-up menu and the end of the program.
#include <array>
#include <string>
#include <vector>

#include "common/windowutil/windowutil.h"
#include "launcher/Launcher.h"

namespace startivella {

namespace {

constexpr int kEtatActif = 0;
constexpr int kEtatDesactive = 1;

// The pop-up menu, in display order: the row the user chooses is the command's id.
struct EntreeMenu {
    frmMain::CommandeMenu id;
    const char* caption;
    void (frmMain::*handler)();
    bool frmMain::*coche = nullptr;  // the item's check mark, when it has one
};
constexpr std::array kMenuIcone{
    EntreeMenu{frmMain::kMenuAbout, "A propos", &frmMain::menuAbout_Click},
    EntreeMenu{frmMain::kMenuTempo, "Tempo de démarrage", &frmMain::menuTempo_Click},
    EntreeMenu{frmMain::kMenuLancer, "Liste de démarrage", &frmMain::menuLancer_Click},
    EntreeMenu{frmMain::kMenuJournal, "Journal de démarrage", &frmMain::menuJournal_Click},
    EntreeMenu{frmMain::kMenuActiver, "Activer Startivella", &frmMain::menuActiver_Click, &frmMain::menuActiverChecked},
    EntreeMenu{frmMain::kMenuQuit, "Quitter", &frmMain::menuQuit_Click},
};
constexpr bool idsEnOrdre() {
    for (std::size_t i = 0; i < kMenuIcone.size(); ++i)
        if (kMenuIcone[i].id != static_cast<int>(i)) return false;
    return true;
}
static_assert(idsEnOrdre(), "a menu command's id is its row");

void desactiver(const platform::Bound<platform::Timer>& timer) {
    if (timer) timer->setEnabled(false);
}

// A button pressed on the icon begins a new gesture; moves and releases
// belong to the one under way.
bool appui(int code) {
    switch (code) {
        case platform::kTrayLeftDown:
        case platform::kTrayLeftDoubleClick:
        case platform::kTrayRightDown:
        case platform::kTrayRightDoubleClick:
        case platform::kTrayMiddleDown:
        case platform::kTrayMiddleDoubleClick:
            return true;
        default:
            return false;
    }
}

}  // namespace

void frmMain::ApplicIcone(int& state) {
    if (iconeAAjouter) {
        texteVersion = "Startivella V" + numeroVersion(app_.p.ui.version());
        if (!tray_) {
            tray_ = app_.p.shell.createTrayIcon(form());
            // No icon can be made (the shell has no notification area): the
            // launcher runs on without one.
            if (!tray_) {
                iconeAAjouter = false;
                return;
            }
            tray_->onEvent = [this](int code) { trayIcon_Event(code); };
        }
        // A freshly added icon names the program only; the state line comes with the first toggle.
        tip_ = texteVersion;
        iconeAAjouter = false;
        app_.enregistreur.marque(journal::Genre::Icone);
        tray_->add(tip_, state + 1);
        return;
    }
    if (state == kEtatActif) {
        tip_ = texteVersion + "\r" + "Activé";
    } else if (state == kEtatDesactive) {
        tip_ = texteVersion + "\r" + "Désactivé";
    }
    // Before the icon is put up there is nothing to update; the add shows the current state.
    if (tray_) tray_->modify(tip_, state + 1);
}

void frmMain::trayIcon_Event(int code) {
    // Any mouse activity on the icon, a mere move included, cancels the About
    // window still to come at start-up and hurries a fading notice away; all
    // but the toggle's own notice while it is still the one shown, which the
    // double click's release or the resting pointer would otherwise put away
    // at once. The next press ends that grace.
    desactiver(TimerSplash);
    if (appui(code)) noticeDuBasculement_ = 0;
    const bool epargnee = noticeDuBasculement_ != 0 && noticeDuBasculement_ == noticesAffichees_;
    if (!epargnee) app_.info.presser();

    switch (code) {
        case platform::kTrayLeftDown:
            if (!form().visible()) menuLancer_Click();
            break;
        case platform::kTrayLeftDoubleClick:
            menuActiver_Click();
            break;
        case platform::kTrayRightDown: {
            std::vector<platform::MenuEntry> entrees;
            entrees.reserve(std::size(kMenuIcone));
            for (const EntreeMenu& e : kMenuIcone) entrees.push_back({e.caption, e.coche && this->*e.coche});
            // Any other answer is the menu dismissed.
            const int choix = app_.p.ui.popupMenu(form(), entrees);
            for (const EntreeMenu& e : kMenuIcone)
                if (e.id == choix) (this->*e.handler)();
            break;
        }
        default:
            break;
    }
}

void frmMain::menuAbout_Click() {
    if (!app_.splash.montrer()) return;
    app_.info.replacer();  // a notice under way moves above it
}

void frmMain::menuTempo_Click() { app_.tempo.show(); }

// The editor opens only when TimerClick ticks, so that the second press of a
// double click can still cancel it.
void frmMain::menuLancer_Click() {
    if (TimerClick) TimerClick->setEnabled(true);
}

void frmMain::menuJournal_Click() { app_.afficheJournal(); }

void frmMain::menuActiver_Click() {
    desactiver(TimerClick);
    // The toggle goes by what the user sees ticked: an editing run starts
    // ticked with nothing running, and its first toggle deactivates.
    const bool reprise = !menuActiverChecked;
    if (reprise)
        app_.sequence.reprendre();
    else
        app_.sequence.arreter();
    afficheInfo(std::string("startivella") + "\r" + (reprise ? "est maintenant activé !" : "est déactivé !"));
    noticeDuBasculement_ = noticesAffichees_;
    app_.enregistreur.marque(reprise ? journal::Genre::Reprise : journal::Genre::Arret, "Activer Startivella");
}

// The timer, the check mark and the icon say what the sequence does; the
// icon changes only with the activation, so that a fresh icon's tip names
// the program alone until then.
void frmMain::suivreSequence() {
    const EtatLancement& sequence = app_.sequence;
    suivreAttentes();
    if (TimerLancer) {
        if (sequence.etat() == EtatLancement::Etat::Test) TimerLancer->setInterval(sequence.intervalle());
        TimerLancer->setEnabled(sequence.enMarche());
    }
    if (menuActiverChecked == sequence.active()) return;
    menuActiverChecked = sequence.active();
    int etat = menuActiverChecked ? kEtatActif : kEtatDesactive;
    ApplicIcone(etat);
}

void frmMain::menuQuit_Click() {
    const platform::MsgAnswer reponse = app_.p.ui.messageBox(
        std::string("Etes-vous sûr(e) de vouloir quitter Startivella ?") + "\n\n" +
            "(Cliquez sur Non pour réduire et laisser actif)",
        "Startivella : Fin du programme", platform::MsgButtons::YesNo, platform::MsgIcon::None, FormHost::form());
    if (reponse == platform::MsgAnswer::Yes) Quitter();
}

void frmMain::Quitter() {
    verifMiseAJour();
    // The program lives on for these five seconds: the tray still answers and
    // the launch sequence still runs if it is enabled.
    if (TimerEnd) TimerEnd->setEnabled(true);
}

void frmMain::TimerClick_Timer() {
    desactiver(TimerClick);
    app_.lancer.show();
    app_.editeurAffiche = true;
}

void frmMain::TimerSplash_Timer() {
    menuAbout_Click();
    desactiver(TimerSplash);
}

// The journal's window, opened by the user, stays until closed: the end
// comes then.
void frmMain::TimerEnd_Timer() {
    if (app_.vueJournal.retientFin()) return desactiver(TimerEnd);
    terminer();
}

// Another program (the updater, the setup) needs this one gone: it ends as
// at its own end, after the shown editor's save.
void frmMain::Form_EndRequest() { terminer(); }

// A shown editor holds the user's work: its list is saved first, as its
// close saves it. A save that cannot be made keeps the program running, with
// the editor and its message; the editor's next close ends or asks as usual.
void frmMain::terminer() {
    desactiver(TimerEnd);
    if (!app_.lancer.enregistrerAvantFin()) return;
    if (tray_) tray_->remove();
    app_.enregistreur.marque(journal::Genre::Fin, "Fin du programme");
    app_.p.ui.endProgram(0);
}

}  // namespace startivella
