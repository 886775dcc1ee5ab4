// The launcher's start-up in both run modes, and the pause it waits in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/core/ModPause.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::LauncherFixture;

TEST(Startup, SecondCopyIsRefusedInBothModes) {
    for (const std::string ligne : {"", "/editer"}) {
        SCOPED_TRACE("command line: " + ligne);
        LauncherFixture r;
        r.fake.ui().setCommandLine(ligne);
        r.fake.ui().setAnotherCopyRunning(true);
        r.ecrireListe({{"C:\\a.exe", 0}});
        EXPECT_FALSE(r.demarrer());

        ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
        const fake::MessageBoxCall& boite = r.fake.ui().messageBoxes()[0];
        EXPECT_EQ(boite.text, "Startivella est déjà lancé");
        EXPECT_EQ(boite.title, "Startivella : Lancements multiples");
        EXPECT_EQ(boite.buttons, platform::MsgButtons::Ok);
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_EQ(r.fake.ui().exitCode(), 0);
        EXPECT_FALSE(r.app.lancer.loaded());
        EXPECT_EQ(r.fake.ui().form("frmInfo"), nullptr);
        r.fake.advance(10000);
        EXPECT_TRUE(r.fake.shell().calls().empty());
        EXPECT_EQ(r.fake.shell().tray().adds, 0);
    }
}

TEST(Startup, EditorModeShowsTheEditorAtOnceWithoutSequenceOrAbout) {
    LauncherFixture r;
    r.fake.ui().setCommandLine("/editer");
    r.ecrireTempo("60");
    r.ecrireListe({{"C:\\a.exe", 0}});
    ASSERT_TRUE(r.fake.advance(2500));
    ASSERT_TRUE(r.demarrer());

    EXPECT_DOUBLE_EQ(r.fake.now(), 2.5);  // no wait
    ASSERT_TRUE(r.app.main.heureDepart);
    EXPECT_DOUBLE_EQ(*r.app.main.heureDepart, r.fake.clock().origin() + 2.5);
    EXPECT_TRUE(r.app.lancer.form()->visible());
    EXPECT_TRUE(r.app.editeurAffiche);
    EXPECT_FALSE(r.app.main.form().visible());
    EXPECT_EQ(r.app.baseRegistre, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\");
    EXPECT_TRUE(r.fake.shell().tray().present);

    ASSERT_TRUE(r.fake.advance(10000));
    EXPECT_TRUE(r.fake.shell().calls().empty());
    EXPECT_FALSE(r.app.splash.loaded());
    EXPECT_EQ(r.app.lancer.ListLancerTemp->count(), 1);
}

// The tray icon waits for the stored delay; the sequence does not.
TEST(Startup, LaunchModeWaitsTheStoredDelayWhileEntriesOpen) {
    struct Cas {
        std::optional<std::string> stocke;
        double attente;
        std::optional<platform::LocalDateTime> debut;
    };
    const std::vector<Cas> cas{
        {"60", 60, {}},
        {{}, 5, {}},
        {"0", 5, {}},
        {"30", 30, platform::LocalDateTime{2026, 3, 7, 23, 59, 45}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stocke.value_or("(none)"));
        LauncherFixture r;
        if (c.stocke) r.ecrireTempo(*c.stocke);
        if (c.debut) r.fake.clock().setLocalStart(*c.debut);
        r.ecrireListe({{"C:\\a.exe", 2}, {"C:\\tard.exe", 3600}});
        ASSERT_TRUE(r.demarrer());

        EXPECT_DOUBLE_EQ(r.fake.now(), c.attente);
        EXPECT_DOUBLE_EQ(r.app.main.heureDepart.value_or(-1), r.fake.clock().origin());
        EXPECT_FALSE(r.app.editeurAffiche);
        EXPECT_EQ(r.fake.ui().formsCreated("frmLancer"), 0);
        EXPECT_EQ(r.fake.shell().tray().adds, 1);
        ASSERT_EQ(r.fake.shell().calls().size(), 1u);
        EXPECT_DOUBLE_EQ(r.fake.shell().calls()[0].at, 3);
        EXPECT_TRUE(r.app.main.TimerLancer->enabled());
    }
}

// The wait processes events again and again: a tick that takes longer than
// its interval (a shell call that dispatches, here) must not keep it from
// ending, and the user's click on a notice reaches the window meanwhile.
TEST(Startup, TheWaitEndsOnTimeWhateverTheTicksCostAndAnswersTheUser) {
    LauncherFixture r;
    r.ecrireTempo("5");
    r.ecrireListe({{"C:\\a.exe", 0}, {"C:\\b.exe", 0}, {"C:\\c.exe", 8}});
    r.fake.shell().setCallDuration(1500);
    r.fake.post(3700, [&] { r.fake.ui().click(*r.app.info.Label1); });
    ASSERT_TRUE(r.demarrer());

    EXPECT_NEAR(r.fake.now(), 5, 0.5);
    EXPECT_EQ(r.fake.shell().tray().adds, 1);
    EXPECT_FALSE(r.app.main.TimerLancer->enabled());
    EXPECT_EQ(r.app.info.Label1->caption(), std::string("La liste de démarrage") + "\r" + "a été stoppée !");
    ASSERT_TRUE(r.fake.advance(20000));
    EXPECT_EQ(r.fake.shell().calls().size(), 2u);
}

TEST(Startup, EmptyListEndsTheRunInsideALongWaitWithoutTheIcon) {
    LauncherFixture r;
    r.ecrireTempo("60");
    r.ecrireListe({});
    EXPECT_FALSE(r.demarrer());
    EXPECT_DOUBLE_EQ(r.fake.now(), 6);
    EXPECT_EQ(r.fake.shell().tray().adds, 0);
}

TEST(Startup, NoticeWindowIsParkedJustBelowTheBottomRight) {
    LauncherFixture r;
    r.fake.ui().setScreenPixels(1920, 1080);
    r.fake.ui().setCommandLine("x");
    ASSERT_TRUE(r.demarrer());
    platform::Form* info = r.app.info.form();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->visible());
    EXPECT_EQ(info->left(), 1920 * 15 - 2400);
    EXPECT_EQ(info->top(), 1080 * 15);
    EXPECT_TRUE(r.fake.ui().window(info->handle())->topmost);
    // The delay window is built when the user asks for it, not at each log-on.
    EXPECT_FALSE(r.app.tempo.loaded());
}

// A tick that costs more than its interval is due again as soon as it ends:
// each pass handles what was pending at its start, so the wait still ends.
TEST(Pause, EndsOnTimeWhenEveryTickTakesLongerThanItsInterval) {
    fake::FakePlatform fake;
    platform::FormDef fenetre;
    fenetre.name = "f";
    platform::TimerDef minuterie;
    minuterie.name = "T";
    minuterie.interval = 1000;
    minuterie.enabled = true;
    auto form = fake.ui().createForm(fenetre, {}, std::span(&minuterie, 1));
    int ticks = 0;
    form->timer("T").onTick = [&] {
        ++ticks;
        fake.clock().sleep(1500);
    };
    fake.run([&] { ModPause::Pause(fake.clock(), fake.ui(), 5000); });
    EXPECT_LE(fake.now(), 6.5);
    EXPECT_GE(ticks, 3);
}

TEST(Pause, ProcessesEventsForItsWholeLengthAndNoneWhenNegative) {
    struct Cas {
        int ms;
        int ticks;  // of a 300 ms timer
    };
    for (const Cas c : {Cas{1000, 4}, Cas{0, 0}, Cas{-1, 0}}) {
        SCOPED_TRACE(c.ms);
        fake::FakePlatform fake;
        platform::FormDef fenetre;
        fenetre.name = "f";
        platform::TimerDef minuterie;
        minuterie.name = "T";
        minuterie.interval = 300;
        minuterie.enabled = true;
        auto form = fake.ui().createForm(fenetre, {}, std::span(&minuterie, 1));
        std::vector<double> ticks;
        form->timer("T").onTick = [&] { ticks.push_back(fake.now()); };
        fake.clock().sleep(300);  // the timer is overdue as the pause starts
        fake.run([&] { ModPause::Pause(fake.clock(), fake.ui(), c.ms); });
        ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
        // Each tick as it comes due, not at the next look of a polling loop.
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i], 0.3 * static_cast<double>(i + 1));
        EXPECT_DOUBLE_EQ(fake.now(), 0.3 + (c.ms > 0 ? c.ms / 1000.0 : 0));
    }
}

}  // namespace
}  // namespace startivella
