// The About window: its place, its fade-in and its close, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

// An editing run (no About window of its own at start), then the About command.
struct APropos : testing::LauncherFixture {
    bool demarrer() {
        fake.ui().setCommandLine("/edit");
        return LauncherFixture::demarrer();
    }
    void commande() {
        ASSERT_TRUE(fake.run([&] { app.main.menuAbout_Click(); }));
        ASSERT_TRUE(app.splash.loaded());
        handle = app.splash.form()->handle();
    }
    int opacite() { return fake.ui().window(handle)->alpha; }
    bool ouvert() { return fake.ui().form("frmSplash") != nullptr; }

    platform::WindowHandle handle = 0;
};

TEST(Splash, AboutCommandPlacesTheWindowAndShowsTheVersion) {
    APropos r;
    r.fake.ui().setVersion({3, 4, 7, 56});
    ASSERT_TRUE(r.demarrer());
    r.commande();
    platform::Form& f = *r.app.splash.form();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.left(), r.fake.ui().screenWidth() - 2350);
    EXPECT_EQ(f.top(), r.fake.ui().screenHeight() - 1450);
    EXPECT_EQ(r.app.splash.lblVersion->caption(), "V 3.4.56");
}

// 2 at the command, then 20, 30, ... 250, then 255 until the close, the
// first tick after 8 s from the load.
TEST(Splash, FadesInThenClosesAfterEightSeconds) {
    APropos r;
    ASSERT_TRUE(r.demarrer());
    r.commande();
    EXPECT_EQ(r.opacite(), 2);
    EXPECT_TRUE(r.fake.ui().window(r.handle)->opacityApplied);
    for (int tick = 1; tick <= 79; ++tick) {
        ASSERT_TRUE(r.fake.advance(100));
        ASSERT_TRUE(r.ouvert()) << tick;
        EXPECT_EQ(r.opacite(), std::min(10 + 10 * tick, 255)) << tick;
    }
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
    EXPECT_FALSE(r.app.splash.loaded());
}

TEST(Splash, ClickClosesAtOnceAndTheNextAboutStartsOver) {
    APropos r;
    ASSERT_TRUE(r.demarrer());
    r.commande();
    ASSERT_TRUE(r.fake.advance(1000));

    r.fake.ui().click(*r.app.splash.lblVersion);  // the label is not the window
    EXPECT_TRUE(r.ouvert());
    r.fake.ui().click(*r.app.splash.form());
    EXPECT_FALSE(r.ouvert());
    EXPECT_FALSE(r.app.splash.loaded());

    r.commande();
    EXPECT_EQ(r.opacite(), 2);
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(r.opacite(), 20);
    ASSERT_TRUE(r.fake.advance(7800));
    EXPECT_TRUE(r.ouvert());
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
}

// Not loaded again: it keeps its load time and its opacity field.
TEST(Splash, SecondAboutWhileOpenKeepsItsLoadTime) {
    APropos r;
    ASSERT_TRUE(r.demarrer());
    r.commande();
    const platform::WindowHandle premier = r.handle;
    ASSERT_TRUE(r.fake.advance(1000));
    ASSERT_EQ(r.opacite(), 110);

    r.commande();
    EXPECT_EQ(r.handle, premier);
    EXPECT_EQ(r.opacite(), 2);
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(r.opacite(), 120);

    ASSERT_TRUE(r.fake.advance(6800));  // 7.9 s after the first command
    EXPECT_TRUE(r.ouvert());
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
}

// Opaque from 2.5 s: nothing is applied again before the close.
TEST(Splash, OpaqueWindowIsLeftAloneUntilItsClose) {
    APropos r;
    ASSERT_TRUE(r.demarrer());
    r.commande();
    ASSERT_TRUE(r.fake.advance(2500));
    ASSERT_EQ(r.opacite(), 255);
    r.fake.ui().window(r.handle)->opacityApplied = false;
    ASSERT_TRUE(r.fake.advance(5400));  // 7.9 s
    EXPECT_TRUE(r.ouvert());
    EXPECT_FALSE(r.fake.ui().window(r.handle)->opacityApplied);
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
}

// The command once it is opaque: almost transparent, then opaque again at
// the next tick, and still the close of the first load.
TEST(Splash, SecondAboutOnceOpaqueFadesInAgain) {
    APropos r;
    ASSERT_TRUE(r.demarrer());
    r.commande();
    ASSERT_TRUE(r.fake.advance(4000));
    r.commande();
    EXPECT_EQ(r.opacite(), 2);
    ASSERT_TRUE(r.fake.advance(100));
    EXPECT_EQ(r.opacite(), 255);
    ASSERT_TRUE(r.fake.advance(3800));  // 7.9 s after the first command
    EXPECT_TRUE(r.ouvert());
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
}

TEST(Splash, OpenedJustBeforeMidnightClosesEightSecondsLater) {
    APropos r;
    r.fake.clock().setLocalStart({2026, 3, 7, 23, 59, 58});
    ASSERT_TRUE(r.demarrer());
    r.commande();
    ASSERT_TRUE(r.fake.advance(7900));
    EXPECT_TRUE(r.ouvert());
    ASSERT_TRUE(r.fake.advance(200));
    EXPECT_FALSE(r.ouvert());
}

}  // namespace
}  // namespace startivella
