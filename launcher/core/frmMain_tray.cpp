// Tray icon, its pop-up menu and the end of the program.
#include <string>
#include <vector>

#include "common/windowutil/windowutil.h"
#include "launcher/core/Launcher.h"

namespace startivella {

namespace {

constexpr int kEtatActif = 0;
constexpr int kEtatDesactive = 1;

// The pop-up menu, in display order; the index of the chosen entry picks the handler.
enum EntreeMenuIcon : int { kEntreeAbout, kEntreeTempo, kEntreeLancer, kEntreeActiver, kEntreeQuit };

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
    if (!epargnee && app_.info.labCount) app_.info.labCount->setCaption("4");

    switch (code) {
    case platform::kTrayLeftDown:
        if (!form().visible()) menuLancer_Click();
        break;
    case platform::kTrayLeftDoubleClick:
        menuActiver_Click();
        break;
    case platform::kTrayRightDown: {
        const std::vector<platform::MenuEntry> entrees{
            {"A propos"},
            {"Tempo de démarrage"},
            {"Liste de démarrage"},
            {"Activer Startivella", menuActiverChecked},
            {"Quitter"},
        };
        switch (app_.p.ui.popupMenu(form(), entrees)) {
        case kEntreeAbout: menuAbout_Click(); break;
        case kEntreeTempo: menuTempo_Click(); break;
        case kEntreeLancer: menuLancer_Click(); break;
        case kEntreeActiver: menuActiver_Click(); break;
        case kEntreeQuit: menuQuit_Click(); break;
        default: break;     // dismissed
        }
        break;
    }
    default:
        break;
    }
}

void frmMain::menuAbout_Click() {
    app_.splash.load();
    platform::Form* splash = app_.splash.form();
    if (!splash) return;
    splash->setLeft(app_.p.ui.screenWidth() - 2350);
    splash->setTop(app_.p.ui.screenHeight() - 1450);
    // Almost transparent at first: the window's own timer fades it in.
    Transparence::appliquerTransparence(*splash, 2);
    app_.splash.show();
}

void frmMain::menuTempo_Click() { app_.tempo.show(); }

// The editor opens only when TimerClick ticks, so that the second press of a
// double click can still cancel it.
void frmMain::menuLancer_Click() {
    if (TimerClick) TimerClick->setEnabled(true);
}

void frmMain::menuActiver_Click() {
    desactiver(TimerClick);
    if (menuActiverChecked) {
        menuActiverChecked = false;
        afficheInfo(std::string("startivella") + "\r" + "est déactivé !");
        noticeDuBasculement_ = noticesAffichees_;
        int etat = kEtatDesactive;
        ApplicIcone(etat);
    } else {
        menuActiverChecked = true;
        afficheInfo(std::string("startivella") + "\r" + "est maintenant activé !");
        noticeDuBasculement_ = noticesAffichees_;
        int etat = kEtatActif;
        ApplicIcone(etat);
    }
    if (TimerLancer) TimerLancer->setEnabled(menuActiverChecked);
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

void frmMain::TimerEnd_Timer() { terminer(); }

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
    app_.p.ui.endProgram(0);
}

}  // namespace startivella
