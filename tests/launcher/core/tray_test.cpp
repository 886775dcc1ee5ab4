// The tray icon, its menu and the end of the program, on a log-on run in
// virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::kTrayLeftDoubleClick;
using platform::kTrayLeftDown;
using platform::kTrayMouseMove;
using platform::kTrayRightDown;
using platform::MsgAnswer;

// Code for the button's release, sent by the tests so that a gesture carries all its notifications
// and not just its presses.
constexpr int kLeftUp = 514;

// The menu's commands.
constexpr int kAPropos = frmMain::kMenuAbout, kTempoMenu = frmMain::kMenuTempo, kListe = frmMain::kMenuLancer,
              kJournal = frmMain::kMenuJournal, kActiver = frmMain::kMenuActiver, kQuitter = frmMain::kMenuQuit;

// A log-on run whose icon comes up after one second. The list holds by
// default one entry due in an hour, so the run does not end by itself.
struct Lancement : testing::LauncherFixture {
    // Hides the base's demarrer and calls it last, since the delay and the list must be written
    // before the start reads them. On return the virtual clock stands at about 1 s, so the times
    // in the tests below count from there. A test that needs the sequence to reach its end passes
    // a short list of its own.
    bool demarrer(const std::vector<testing::Entree>& entrees = {{"C:\\Outils\\agenda.exe", 3600}}) {
        ecrireTempo("1");
        ecrireListe(entrees);
        return LauncherFixture::demarrer();
    }
    // The form pointer is null until the editor has been loaded, which a log-on run does not do by
    // itself; hence the null check before visible().
    bool editeurVisible() { return app.lancer.form() && app.lancer.form()->visible(); }
    // An empty string stands for a notice window that has no label yet, so a comparison fails
    // instead of crashing.
    std::string notice() { return app.info.Label1 ? app.info.Label1->caption() : std::string(); }
};

TEST(Tray, IconComesUpWithTheVersionAloneInItsTip) {
    Lancement r;
    // Four different numbers show which parts reach the tip: 3, 4 and 56 do, the third one, 7,
    // does not.
    r.fake.ui().setVersion({3, 4, 7, 56});
    ASSERT_TRUE(r.demarrer());
    const fake::TrayState& tray = r.fake.shell().tray();
    EXPECT_TRUE(tray.present);
    // Before a first toggle the tip has no state line after the version; the toggle tests below
    // see one added.
    EXPECT_EQ(tray.tip, "Startivella V3.4.56");
    EXPECT_EQ(tray.image, 1);
    EXPECT_EQ(tray.adds, 1);
}

TEST(Tray, RefusedFirstAddStillEndsWithTheIconShown) {
    Lancement r;
    r.fake.shell().refuseTrayAdds(3);
    // The start succeeds even though the icon is refused: the adds are tried again later, and the
    // minute that follows leaves room for the three refusals to be used up.
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(60000));
    EXPECT_TRUE(r.fake.shell().tray().present);
    EXPECT_EQ(r.fake.shell().tray().tip, "Startivella V1.2.25");
}

// A single press opens the editor once TimerClick has ticked; the second
// press of a double click within those 220 ms cancels it.
TEST(Tray, ClicksOnTheIcon) {
    struct Etape {
        // Counted from the previous event, not from the start of the gesture.
        int attenteMs;  // before the event
        int code;
    };
    struct Cas {
        const char* nom;
        std::vector<Etape> etapes;
        // Expected for both the editor's window and the application's own flag, which must agree.
        bool editeur;
        // Expected for the menu's check mark and the sequencer's timer, which a toggle changes
        // together.
        bool actif;
    };
    // In the quick case the double click comes 80 + 60 = 140 ms after the first press, inside the
    // 220 ms, so the editor stays away. In the slow one it comes at 80 + 300 = 380 ms: the editor
    // has already opened, and the double click still deactivates the sequence.
    const std::vector<Cas> cas{
        {"simple clic", {{0, kTrayLeftDown}, {80, kLeftUp}}, true, true},
        {"double clic rapide",
         {{0, kTrayLeftDown}, {80, kLeftUp}, {60, kTrayLeftDoubleClick}, {80, kLeftUp}},
         false,
         false},
        {"double clic lent",
         {{0, kTrayLeftDown}, {80, kLeftUp}, {300, kTrayLeftDoubleClick}, {80, kLeftUp}},
         true,
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Lancement r;
        ASSERT_TRUE(r.demarrer());
        ASSERT_FALSE(r.editeurVisible());

        for (const Etape& e : c.etapes) {
            ASSERT_TRUE(r.fake.advance(e.attenteMs));
            r.fake.shell().trayEvent(e.code);
        }
        // Well past the 220 ms, so a click that was still pending would have opened the editor by
        // now; its absence shows a real cancellation.
        ASSERT_TRUE(r.fake.advance(1000));
        EXPECT_EQ(r.editeurVisible(), c.editeur);
        EXPECT_EQ(r.app.editeurAffiche, c.editeur);
        EXPECT_EQ(r.app.main.menuActiverChecked, c.actif);
        EXPECT_EQ(r.app.main.TimerLancer->enabled(), c.actif);
    }
}

TEST(Tray, ToggleReportsItsStateInTheNoticeAndTheIcon) {
    Lancement r;
    ASSERT_TRUE(r.demarrer());
    const std::string version = "Startivella V1.2.25";

    // The double-click code alone is enough to toggle; no press has to come before it.
    r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    EXPECT_EQ(r.notice(), "startivella\rest déactivé !");
    EXPECT_EQ(r.fake.shell().tray().tip, version + "\rDésactivé");
    EXPECT_EQ(r.fake.shell().tray().image, 2);
    EXPECT_FALSE(r.app.main.TimerLancer->enabled());

    ASSERT_TRUE(r.fake.advance(1000));
    r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    EXPECT_EQ(r.notice(), "startivella\rest maintenant activé !");
    EXPECT_EQ(r.fake.shell().tray().tip, version + "\rActivé");
    EXPECT_EQ(r.fake.shell().tray().image, 1);
    EXPECT_TRUE(r.app.main.TimerLancer->enabled());
    EXPECT_TRUE(r.fake.shell().tray().present);
    // The toggles change the tip and the image of the icon already there. A second add would mean
    // it had been taken down and put back.
    EXPECT_EQ(r.fake.shell().tray().adds, 1);
}

// A double click is press, release, double click, release, and the pointer
// resting on the icon sends moves: none of these may put away the notice
// that the double click itself showed. The next press does.
TEST(Tray, TheTogglesNoticeOutlivesTheRestOfItsGesture) {
    Lancement r;
    ASSERT_TRUE(r.demarrer());
    // The last move belongs to the gesture too: it reaches the program right after the release,
    // while the notice has just been asked for.
    for (int code : {kTrayLeftDown, kLeftUp, kTrayLeftDoubleClick, kLeftUp, kTrayMouseMove})
        r.fake.shell().trayEvent(code);
    ASSERT_TRUE(r.fake.advance(1000));
    r.fake.shell().trayEvent(kTrayMouseMove);
    ASSERT_TRUE(r.fake.advance(2000));
    EXPECT_EQ(r.notice(), "startivella\rest déactivé !");
    // Raised by 960 from its parking place, where its top equals the screen height. The same place
    // is checked below once the notice has been put away.
    EXPECT_EQ(r.app.info.form()->top(), r.fake.ui().screenHeight() - 960);
    // A notification that hurries the notice sets this counter to 4, as the press below does;
    // another value here shows that neither move did so. The exact figure goes with the 3 s
    // advanced above, so changing those waits may change it.
    EXPECT_EQ(r.app.info.compteur(), 105);

    r.fake.shell().trayEvent(kTrayLeftDown);
    EXPECT_EQ(r.app.info.compteur(), 4);
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_EQ(r.app.info.form()->top(), r.fake.ui().screenHeight());
}

// Only the toggle's notice is spared: a notice that comes later, or one the
// sequencer shows while the gesture's menu is open, is hurried away by the
// next move over the icon like any other.
TEST(Tray, OtherNoticesAfterAGestureStillGiveWayToTheMouse) {
    // Captured by reference by the first case, so it has to outlive the calls to geste; both live
    // until the end of the test.
    const std::vector<int> doubleClic{kTrayLeftDown, kLeftUp, kTrayLeftDoubleClick, kLeftUp};
    struct Cas {
        const char* nom;
        std::function<void(Lancement&)> geste;
    };
    const std::vector<Cas> cas{
        {"une annonce après un double basculement",
         [&](Lancement& r) {
             // Two toggles leave the sequence active again, so the entry's announcement can still
             // come. The last advance is given as 6000 minus the present time: it stops at 6 s on
             // the clock however long the start and the gestures took.
             for (int code : doubleClic) r.fake.shell().trayEvent(code);
             ASSERT_TRUE(r.fake.advance(500));
             for (int code : doubleClic) r.fake.shell().trayEvent(code);
             ASSERT_EQ(r.notice(), "startivella\rest maintenant activé !");
             ASSERT_TRUE(r.fake.advance(6000 - r.fake.nowMs()));
         }},
        {"une annonce sous le menu",
         [](Lancement& r) {
             ASSERT_TRUE(r.fake.advance(5500 - r.fake.nowMs()));
             // No choice is made, and the menu stays open for 1 s. Opened at 5.5 s, it is still up
             // when the announcement appears, so the notice is shown while the right click is
             // being handled.
             r.fake.ui().chooseNext(-1, 1000);
             r.fake.shell().trayEvent(kTrayRightDown);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Lancement r;
        // The entry's delay is 10 s, yet its announcement is on screen by about 6 s: the notice
        // comes ahead of the opening.
        ASSERT_TRUE(r.demarrer({{"C:\\Outils\\agenda.exe", 10}}));
        c.geste(r);
        ASSERT_EQ(r.notice(), "Lancement automatique :\ragenda.exe");
        // Without this check the 4 expected after the move could have been there beforehand and
        // would prove nothing.
        ASSERT_NE(r.app.info.compteur(), 4);

        r.fake.shell().trayEvent(kTrayMouseMove);
        EXPECT_EQ(r.app.info.compteur(), 4);
        ASSERT_TRUE(r.fake.advance(150));
        EXPECT_EQ(r.app.info.form()->top(), r.fake.ui().screenHeight());
    }
}

TEST(Tray, EntryThatFellDueWhileDeactivatedOpensAtTheNextTickAfterReactivation) {
    Lancement r;
    ASSERT_TRUE(r.demarrer({{"C:\\Outils\\agenda.exe", 10}}));
    r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    // Takes the clock from about 1 s to 16 s, past the entry's 10 s, with the sequence stopped.
    ASSERT_TRUE(r.fake.advance(15000));
    EXPECT_TRUE(r.fake.shell().calls().empty());

    r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    const double reactive = r.fake.now();
    ASSERT_TRUE(r.fake.advance(1000));
    ASSERT_EQ(r.fake.shell().calls().size(), 1u);
    EXPECT_EQ(r.fake.shell().calls()[0].file, "C:\\Outils\\agenda.exe");
    // Time goes on counting during the stop, so the entry is already late at reactivation and
    // opens within one second, not after what was left of its delay.
    EXPECT_LE(r.fake.shell().calls()[0].at - reactive, 1.0);
}

// The About window comes 3 s after a log-on start, unless the mouse met the
// icon first; every notification also hurries a fading notice away.
TEST(Tray, AnyNotificationCancelsTheAboutWindowStillToCome) {
    for (const bool survol : {false, true}) {
        SCOPED_TRACE(survol ? "survol de l'icône" : "sans survol");
        Lancement r;
        ASSERT_TRUE(r.demarrer());
        // The move has to arrive before the About window is due, or there would be nothing left to
        // cancel.
        ASSERT_LT(r.fake.now(), 3.0);

        if (survol) r.fake.shell().trayEvent(kTrayMouseMove);
        // Stops at 3.5 s on the clock, half a second after the window is due, whatever the start
        // took.
        ASSERT_TRUE(r.fake.advance(3500 - r.fake.nowMs()));
        EXPECT_EQ(r.app.splash.loaded(), !survol);
        // The move leaves 4 in the counter although no notice needed hurrying; without a
        // notification it is still 0.
        EXPECT_EQ(r.app.info.compteur(), survol ? 4 : 0);
    }
}

TEST(Tray, RightClickPopsUpTheMenuWithTheCheckMark) {
    Lancement r;
    ASSERT_TRUE(r.demarrer());
    const std::vector<std::string> captions{
        "A propos", "Tempo de démarrage", "Liste de démarrage", "Journal de démarrage", "Activer Startivella",
        "Quitter"};
    // The pass order matters: the first sees the sequence active as started, and the double click
    // that closes it makes the second see it deactivated.
    for (const bool coche : {true, false}) {
        // Must be set before the right click, because the menu is run and answered inside
        // trayEvent. Here -1 closes it without a choice.
        r.fake.ui().chooseNext(-1);
        r.fake.shell().trayEvent(kTrayRightDown);
        ASSERT_FALSE(r.fake.ui().menus().empty());
        const auto& entrees = r.fake.ui().menus().back().entries;
        // The loop below indexes captions with the menu's positions, so the sizes must match
        // before it runs.
        ASSERT_EQ(entrees.size(), captions.size());
        for (std::size_t i = 0; i < entrees.size(); ++i) {
            EXPECT_EQ(entrees[i].caption, captions[i]);
            // The command's number is also its position in the menu; the other entries must stay
            // unchecked in both passes.
            EXPECT_EQ(entrees[i].checked, i == kActiver && coche) << captions[i];
        }
        r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    }
}

TEST(Tray, EachMenuItemRunsItsHandler) {
    struct Cas {
        int choix;
        // Tells whether the handler left its visible mark, read after the menu has closed.
        std::function<bool(Lancement&)> effet;
    };
    const std::vector<Cas> cas{
        {kAPropos, [](Lancement& r) { return r.app.splash.loaded() && r.app.splash.form()->visible(); }},
        {kTempoMenu, [](Lancement& r) { return r.app.tempo.loaded() && r.app.tempo.form()->visible(); }},
        {kListe, [](Lancement& r) { return r.editeurVisible() && r.app.editeurAffiche; }},
        {kJournal, [](Lancement& r) { return r.app.vueJournal.loaded() && r.app.vueJournal.form()->visible(); }},
        {kActiver, [](Lancement& r) { return !r.app.main.menuActiverChecked; }},
        {kQuitter,
         [](Lancement& r) {
             return !r.fake.ui().messageBoxes().empty() &&
                    r.fake.ui().messageBoxes().back().title == "Startivella : Fin du programme";
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.choix);
        Lancement r;
        ASSERT_TRUE(r.demarrer());
        r.fake.ui().chooseNext(c.choix);
        // Queued for every case, though it is the quit command that asks. Answering No keeps the
        // run alive, so the advance below returns true.
        r.fake.ui().answerNext(MsgAnswer::No);
        r.fake.shell().trayEvent(kTrayRightDown);
        // The clock is then at about 1.3 s, before the 3 s at which the About window would come by
        // itself, so a loaded one is the menu's doing.
        ASSERT_TRUE(r.fake.advance(300));
        EXPECT_TRUE(c.effet(r));
    }
}

TEST(Tray, QuitAsksFirstAndNoChangesNothing) {
    Lancement r;
    ASSERT_TRUE(r.demarrer());
    r.fake.ui().chooseNext(kQuitter);
    r.fake.ui().answerNext(MsgAnswer::No);
    r.fake.shell().trayEvent(kTrayRightDown);

    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    const fake::MessageBoxCall& box = r.fake.ui().messageBoxes()[0];
    EXPECT_EQ(box.text,
              "Etes-vous sûr(e) de vouloir quitter Startivella ?\n\n"
              "(Cliquez sur Non pour réduire et laisser actif)");
    EXPECT_EQ(box.title, "Startivella : Fin du programme");
    EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(box.icon, platform::MsgIcon::None);
    EXPECT_EQ(box.ownerName, "frmMain");

    // Far longer than the five seconds a confirmed quit takes, so an end set going in spite of the
    // No would show here.
    EXPECT_TRUE(r.fake.advance(30000));
    EXPECT_FALSE(r.fake.ui().ended());
    EXPECT_TRUE(r.fake.shell().tray().present);
    EXPECT_TRUE(r.app.main.TimerLancer->enabled());
}

// The box is modal but the run goes on beneath it: the last entry opens, and
// the program ends five seconds after the final notice, the box still open.
TEST(Tray, TheRunEndsUnderTheQuitConfirmation) {
    Lancement r;
    ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 3}}));
    r.fake.ui().chooseNext(kQuitter);
    // The answer is held back for 60 s, longer than the whole run, so the box cannot have been
    // answered when the program ends.
    r.fake.ui().answerNext(MsgAnswer::No, 60000);
    // Posted, not called directly, so that the box opens inside the advance below, ahead of the
    // entry's 3 s, and that advance is the one to return false at the end of the run.
    r.fake.post(1000, [&] { r.fake.shell().trayEvent(kTrayRightDown); });
    EXPECT_FALSE(r.fake.advance(30000));

    EXPECT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    ASSERT_FALSE(r.fake.shell().calls().empty());
    EXPECT_EQ(r.fake.shell().calls()[0].file, "C:\\a.exe");
    EXPECT_EQ(r.notice(), std::string("Tous les programmes") + "\n" + "ont été lancés.");
    // The final notice at 5 s plus its five seconds.
    EXPECT_DOUBLE_EQ(r.fake.now(), 10);
    EXPECT_FALSE(r.fake.shell().tray().present);
}

TEST(Tray, QuitYesRemovesTheIconAndEndsFiveSecondsLater) {
    Lancement r;
    ASSERT_TRUE(r.demarrer());
    r.fake.ui().chooseNext(kQuitter);
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.shell().trayEvent(kTrayRightDown);

    // The two advances frame the end: 4.9 s after the answer the program and its icon are still
    // there, and 200 ms more passes the five seconds.
    ASSERT_TRUE(r.fake.advance(4900));
    EXPECT_TRUE(r.fake.shell().tray().present);
    // The tray still answers while the end is counting.
    r.fake.shell().trayEvent(kTrayLeftDoubleClick);
    // The toggle takes effect as usual but does not call off the end, which still comes in the
    // next advance.
    EXPECT_FALSE(r.app.main.menuActiverChecked);

    EXPECT_FALSE(r.fake.advance(200));
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_EQ(r.fake.ui().exitCode(), 0);
    EXPECT_FALSE(r.fake.shell().tray().present);
    // Removed a single time, with the end of the program and not at the answer.
    EXPECT_EQ(r.fake.shell().tray().removes, 1);
}

// Every way of stopping and resuming leaves the check mark, the icon's image
// and its tip saying what the sequencer does: deactivated only while the
// user's stop holds, the timer ticking only while the sequence runs.
TEST(Tray, CheckMarkAndIconFollowTheSequence) {
    using Geste = std::function<void(Lancement&)>;
    const Geste notice = [](Lancement& r) { r.fake.ui().click(*r.app.info.Label1); };
    const Geste doubleClic = [](Lancement& r) { r.fake.shell().trayEvent(kTrayLeftDoubleClick); };
    const Geste menu = [](Lancement& r) {
        r.fake.ui().chooseNext(kActiver);
        r.fake.shell().trayEvent(kTrayRightDown);
    };
    // Makes a gesture from a button of the editor: Tester when true, Reprise when false. The inner
    // lambda copies the flag, since the parameter is gone by the time the gesture runs.
    const auto editeur = [](bool test) {
        return [test](Lancement& r) {
            // The editor's buttons can be reached once its window is loaded, and a log-on run has
            // not done that. The Yes is queued before the click, ready for a question the button
            // may ask.
            r.app.lancer.show();
            r.fake.ui().answerNext(MsgAnswer::Yes);
            r.fake.ui().click(test ? *r.app.lancer.cmdTest : *r.app.lancer.cmdCont);
        };
    };
    const Geste reprise = editeur(false), tester = editeur(true);
    // Long enough for the single entry to open and the sequence to finish, but short of the five
    // seconds that then pass before the program ends, so the advance still returns true.
    const Geste fin = [](Lancement& r) { ASSERT_TRUE(r.fake.advance(3000)); };
    struct Cas {
        const char* nom;
        std::vector<Geste> gestes;
        // Kept apart from active because the two differ once the list is done: the timer stops
        // while the check mark stays, as in the last two cases. A stop by the user clears both.
        bool enMarche;
        bool active;
    };
    const std::vector<Cas> cas{
        {"clic sur la notice", {notice}, false, false},
        {"notice puis Reprise", {notice, reprise}, true, true},
        {"notice puis double clic", {notice, doubleClic}, true, true},
        {"menu", {menu}, false, false},
        {"menu puis Reprise", {menu, reprise}, true, true},
        {"double clic puis Tester", {doubleClic, tester}, true, true},
        {"double clic deux fois", {doubleClic, doubleClic}, true, true},
        {"menu, Reprise, puis la fin", {menu, reprise, fin}, false, true},
        {"la fin", {fin}, false, true},
    };
    const std::string version = "Startivella V1.2.25";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Lancement r;
        // The start returns at about 1 s with the entry still to open. Two gestures of 300 ms
        // bring the checks to about 1.6 s, so the sequence is still under way unless fin has run.
        ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 1}}));
        for (const Geste& g : c.gestes) {
            g(r);
            ASSERT_TRUE(r.fake.advance(300));
        }
        EXPECT_EQ(r.app.main.TimerLancer->enabled(), c.enMarche);
        EXPECT_EQ(r.app.main.menuActiverChecked, c.active);
        const fake::TrayState& tray = r.fake.shell().tray();
        EXPECT_EQ(tray.image, c.active ? 1 : 2);
        // An active icon may carry either tip: the bare version if nothing has changed its state
        // since the start, or the one with the state line after a resumption. A deactivated icon
        // has one form.
        if (c.active)
            EXPECT_TRUE(tray.tip == version || tray.tip == version + "\rActivé") << tray.tip;
        else
            EXPECT_EQ(tray.tip, version + "\rDésactivé");
    }
}

}  // namespace
}  // namespace startivella
