// The notice window: its fade, its place on and off the screen, and the
// click that stops the launch sequence.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::LauncherFixture;

// An editing run, so that no launch sequence puts up notices of its own.
struct Notices : LauncherFixture {
    // The fixture is started before any notice is shown; both heights are taken from the fake
    // screen, so the tests hold for whatever size it reports.
    Notices() {
        fake.ui().setCommandLine("/editer");
        EXPECT_TRUE(demarrer());
        // A top edge equal to the screen height puts the whole window below the visible area; 960
        // less is the place where a notice is shown.
        bas = fake.ui().screenHeight();
        haut = bas - 960;
    }
    void notice(const std::string& texte) {
        // Runs as an event handler of the fake, the way the program itself would call it.
        fake.run([&] { app.main.afficheInfo(texte); });
    }
    // Opacity as applied to the window, and its top edge.
    std::pair<int, int> etat() { return {fake.ui().window(app.info.form()->handle())->alpha, app.info.form()->top()}; }
    int bas = 0, haut = 0;
};

TEST(Info, NoticeFadesTickByTickThenIsParkedBelowTheScreen) {
    Notices r;
    r.notice("A");
    EXPECT_EQ(r.app.info.Label1->caption(), "A");
    // The first pair is the state before any tick: full opacity, already in place.
    std::vector<std::pair<int, int>> vu{r.etat()};
    std::vector<std::pair<int, int>> attendu{{255, r.haut}};
    for (int tick = 1; tick <= 51; ++tick) {
        ASSERT_TRUE(r.fake.advance(100));
        vu.push_back(r.etat());
        // Tick 1 gives 250 and tick 50 gives 255 - 250 = 5; tick 51 leaves the opacity at 5 and
        // moves the window down instead.
        attendu.emplace_back(tick <= 50 ? 255 - 5 * tick : 5, tick <= 50 ? r.haut : r.bas);
    }
    EXPECT_EQ(vu, attendu);
    EXPECT_FALSE(r.app.info.Timer1->enabled());
    ASSERT_TRUE(r.fake.advance(1000));
    EXPECT_EQ(r.etat(), std::make_pair(5, r.bas));
}

// After 20 ticks the opacity is 255 - 100 = 155. The new notice restarts the count but not the
// applied opacity, so 155 stays until the next tick gives 250. Another 49 ticks lead to 5, and the
// 51st since "B" parks the window.
TEST(Info, NoticeDuringAFadeStaysItsOwnFiveSeconds) {
    Notices r;
    r.notice("A");
    ASSERT_TRUE(r.fake.advance(2000));
    r.notice("B");
    EXPECT_EQ(r.app.info.Label1->caption(), "B");
    EXPECT_EQ(r.etat(), std::make_pair(155, r.haut));
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(r.etat(), std::make_pair(250, r.haut));
    ASSERT_TRUE(r.fake.advance(4900));
    EXPECT_EQ(r.etat(), std::make_pair(5, r.haut));
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(r.etat().second, r.bas);
}

TEST(Info, NoticeAfterACompletedFadeShowsAtFiveForItsFirstTick) {
    Notices r;
    r.notice("A");
    ASSERT_TRUE(r.fake.advance(6000));
    r.notice("B");
    EXPECT_EQ(r.etat(), std::make_pair(5, r.haut));
    // Split as 99 + 1 to show that the first tick comes a full 100 ms after the notice.
    ASSERT_TRUE(r.fake.advance(99));
    EXPECT_EQ(r.etat().first, 5);
    ASSERT_TRUE(r.fake.advance(1));
    EXPECT_EQ(r.etat().first, 250);
}

TEST(Info, ClickStopsTheSequenceOnceAndKeepsWhatIsLeftToOpen) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\tard.exe", 3600}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(500));

    r.fake.ui().click(*r.app.info.Label1);
    EXPECT_FALSE(r.app.main.TimerLancer->enabled());
    EXPECT_EQ(r.app.info.Label1->caption(), std::string("La liste de démarrage") + "\r" + "a été stoppée !");
    EXPECT_EQ(r.app.info.form()->top(), r.fake.ui().screenHeight() - 960);

    ASSERT_TRUE(r.fake.advance(1000));
    EXPECT_EQ(r.app.info.compteur(), 205);
    r.fake.ui().click(*r.app.info.Image1);
    EXPECT_EQ(r.app.info.compteur(), 205);
    EXPECT_FALSE(r.app.main.TimerLancer->enabled());

    ASSERT_TRUE(r.fake.advance(4100));
    EXPECT_EQ(r.app.info.form()->top(), r.fake.ui().screenHeight());
    EXPECT_EQ(r.app.lancement.liste.aOuvrir.size(), 1u);
    EXPECT_TRUE(r.fake.shell().calls().empty());
}

// The About window shows in the same corner: while both show, the notice
// sits just above it, and goes back down once it has closed.
TEST(Info, NoticeKeepsClearOfTheAboutWindow) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\sept.exe", 7}, {"C:\\tard.exe", 3600}});
    ASSERT_TRUE(r.demarrer());
    const int bas = r.fake.ui().screenHeight() - 960;
    platform::Form& notice = *r.app.info.form();
    const auto libre = [&] {
        const platform::Form* a = r.app.splash.loaded() ? r.app.splash.form() : nullptr;
        return !a || !a->visible() || notice.top() + notice.height() <= a->top() ||
               notice.left() + notice.width() <= a->left() || a->left() + a->width() <= notice.left();
    };
    // The About window comes 3 s after the start, the entry's notice from 2 s on.
    bool vuEnsemble = false;
    for (int t = 0; t < 100; ++t) {
        ASSERT_TRUE(r.fake.advance(100));
        if (notice.top() >= r.fake.ui().screenHeight()) continue;
        EXPECT_TRUE(libre()) << "at " << r.fake.now();
        if (r.app.splash.loaded()) {
            vuEnsemble = true;
            EXPECT_EQ(notice.top(), r.app.splash.form()->top() - notice.height()) << "at " << r.fake.now();
        } else {
            EXPECT_EQ(notice.top(), bas) << "at " << r.fake.now();
        }
    }
    EXPECT_TRUE(vuEnsemble);
    EXPECT_EQ(testing::fichiersOuverts(r.fake), std::vector<std::string>{"C:\\sept.exe"});

    // A notice while the About window shows comes above it at once; once
    // the About window is closed, the notice goes back down at its next tick.
    ASSERT_TRUE(r.app.splash.loaded());
    r.fake.ui().click(*r.app.info.Label1);  // "a été stoppée !"
    EXPECT_EQ(notice.top(), r.app.splash.form()->top() - notice.height());
    ASSERT_TRUE(r.fake.run([&] { r.app.splash.Form_Click(); }));
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(notice.top(), bas);
}

}  // namespace
}  // namespace startivella
