// The start-up delay window: what it shows of the stored setting, and how it stores a new one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::kTempoSv;

// An editing run: no start-up wait; the window is built when shown.
struct Edition : testing::LauncherFixture {
    bool demarrer() {
        fake.ui().setCommandLine("/edit");
        return LauncherFixture::demarrer();
    }
    frmTempo& tempo() { return app.tempo; }
    int curseur() { return tempo().Slider1->value(); }
    std::string valeurAffichee() { return tempo().Label4->caption(); }
};

// A value that is no delay (0, negative, no number, unreadable) shows the
// default; a longer one stops at the maximum.
TEST(Tempo, SliderShowsTheStoredValue) {
    struct Cas {
        std::optional<std::string> stocke;     // none: no setting at all
        int attendu;
    };
    const std::vector<Cas> cas{
        {std::nullopt, 5}, {"60", 60}, {"1", 1}, {"120", 120}, {"0", 5},  {"500", 120}, {"-3", 5},
        {"abc", 5},        {" 45x", 45}, {"2.5", 2}, {"3.5", 4}, {"0.4", 5}, {"", 5},      {"1e400", 120},
        {"1e-400", 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stocke.value_or("(aucune valeur)"));
        Edition r;
        if (c.stocke) r.fake.registry().set(kTempoSv, *c.stocke);
        ASSERT_TRUE(r.demarrer());
        r.app.main.menuTempo_Click();
        ASSERT_TRUE(r.tempo().loaded());
        EXPECT_EQ(r.curseur(), c.attendu);
        EXPECT_EQ(r.valeurAffichee(), std::to_string(c.attendu));
    }
}

TEST(Tempo, UnreadableSettingShowsTheDefault) {
    Edition r;
    r.fake.registry().set(kTempoSv, "60");
    r.fake.registry().failRead(kTempoSv);
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 5);
}

TEST(Tempo, OkStoresTheChoiceAndUnloads) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    ASSERT_TRUE(r.tempo().form()->visible());

    r.fake.ui().drag(*r.tempo().Slider1, 60);
    EXPECT_EQ(r.valeurAffichee(), "60");
    r.fake.ui().click(*r.tempo().cmdOk);

    EXPECT_EQ(r.fake.registry().get(kTempoSv), "60");
    EXPECT_EQ(r.fake.registry().typeOf(kTempoSv), "REG_SZ");
    EXPECT_FALSE(r.tempo().loaded());
    EXPECT_EQ(r.fake.ui().form("frmTempo"), nullptr);
    EXPECT_TRUE(r.fake.ui().messageBoxes().empty());

    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 60);
}

TEST(Tempo, ClosingWithoutOkStoresNothingAndTheNextShowReadsAgain) {
    Edition r;
    r.fake.registry().set(kTempoSv, "30");
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    r.fake.ui().drag(*r.tempo().Slider1, 90);
    r.fake.ui().closeByUser(*r.tempo().form());

    EXPECT_FALSE(r.tempo().loaded());
    EXPECT_EQ(r.fake.registry().get(kTempoSv), "30");

    r.fake.registry().set(kTempoSv, "45");
    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 45);
    EXPECT_EQ(r.valeurAffichee(), "45");
}

// Used from the keyboard as a dialog: Enter is OK, Escape is the close box.
TEST(Tempo, EnterKeepsTheValueAndEscapeClosesWithoutStoring) {
    for (const bool entree : {true, false}) {
        SCOPED_TRACE(entree ? "Entrée" : "Échap");
        Edition r;
        r.fake.registry().set(kTempoSv, "30");
        ASSERT_TRUE(r.demarrer());
        r.app.main.menuTempo_Click();
        r.fake.ui().drag(*r.tempo().Slider1, 61);
        r.fake.ui().key(*r.tempo().Slider1, entree ? platform::kKeyReturn : platform::kKeyEscape);
        EXPECT_FALSE(r.tempo().loaded());
        EXPECT_EQ(r.fake.registry().get(kTempoSv), entree ? "61" : "30");
    }
}

// The window's first showing keeps the value the start-up read.
TEST(Tempo, ShowingTheLoadedWindowDoesNotReadAgain) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    r.fake.registry().set(kTempoSv, "60");
    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 5);
}

// Without elevation HKEY_LOCAL_MACHINE cannot be written: the user is told
// and keeps the window with the choice.
TEST(Tempo, DeniedWriteTellsTheUserAndKeepsTheWindow) {
    Edition r;
    r.fake.registry().denyWrite("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    r.fake.ui().drag(*r.tempo().Slider1, 60);
    r.fake.ui().click(*r.tempo().cmdOk);

    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    const fake::MessageBoxCall& box = r.fake.ui().messageBoxes()[0];
    EXPECT_EQ(box.title.rfind("Startivella : ", 0), 0u) << box.title;
    EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
    EXPECT_EQ(box.ownerName, "frmTempo");

    EXPECT_FALSE(r.fake.registry().get(kTempoSv).has_value());
    ASSERT_TRUE(r.tempo().loaded());
    EXPECT_TRUE(r.tempo().form()->visible());
    EXPECT_EQ(r.curseur(), 60);
    EXPECT_EQ(r.valeurAffichee(), "60");
    EXPECT_FALSE(r.fake.ui().ended());
}

TEST(Tempo, SliderStopsAtOneAndAtOneHundredTwenty) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    for (const auto& [vers, attendu] : std::vector<std::pair<int, int>>{{0, 1}, {-10, 1}, {121, 120}, {500, 120}}) {
        r.fake.ui().drag(*r.tempo().Slider1, vers);
        EXPECT_EQ(r.curseur(), attendu) << vers;
        EXPECT_EQ(r.valeurAffichee(), std::to_string(attendu)) << vers;
    }
}

}  // namespace
}  // namespace startivella
