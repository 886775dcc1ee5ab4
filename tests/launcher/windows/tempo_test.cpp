// The start-up delay window: what it shows of the stored setting, and how it stores a new one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::kTempoSv;

// An editing run: no start-up wait; the window is built when shown.
struct Edition : testing::LauncherFixture {
    // Hides the fixture's own start so that the command line is in place before the program reads
    // it.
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
        std::optional<std::string> stocke;  // none: no setting at all
        int attendu;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.4 rounds to 0, which is
    // no delay, hence 5. Leading blanks and trailing letters are skipped, as in " 45x". 1e400 is
    // beyond a double and counts as longer than the maximum; 1e-400 vanishes to 0 and gives the
    // default.
    const std::vector<Cas> cas{
        {std::nullopt, 5}, {"60", 60}, {"1", 1},   {"120", 120}, {"0", 5}, {"500", 120},   {"-3", 5},     {"abc", 5},
        {" 45x", 45},      {"2.5", 2}, {"3.5", 4}, {"0.4", 5},   {"", 5},  {"1e400", 120}, {"1e-400", 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stocke.value_or("(aucune valeur)"));
        Edition r;
        // Stored before the start, because the start-up already reads the setting.
        if (c.stocke) r.fake.registry().set(kTempoSv, *c.stocke);
        ASSERT_TRUE(r.demarrer());
        r.app.main.menuTempo_Click();
        ASSERT_TRUE(r.tempo().loaded());
        EXPECT_EQ(r.curseur(), c.attendu);
        EXPECT_EQ(r.valeurAffichee(), std::to_string(c.attendu));
    }
}

// The setting has always been read as a double and rounded halves to even:
// decimals the double cannot tell from a half, or from what lies beside it,
// show what they always showed.
TEST(Tempo, SliderReadsDecimalsAsTheDoubleTheyRoundTo) {
    // The reference answer, computed independently of the window. The upper limit is tested before
    // rounding, which also keeps an infinite value away from the conversion to int; anything that
    // rounds below 1 falls back to 5. So 0.5 rounds to 0 and gives 5, while 119.5 rounds to 120.
    const auto commeLeDouble = [](const std::string& texte) {
        const double v = std::strtod(texte.c_str(), nullptr);
        if (v > 120) return 120;
        const double arrondi = std::nearbyint(v);
        return arrondi >= 1 ? static_cast<int>(arrondi) : 5;
    };
    // Many entries come in pairs on either side of a rounding boundary. Next to 2.5 doubles lie
    // about 4.4e-16 apart, so 2.5000000000000002 reads as exactly 2.5 and shows 2, while
    // 2.5000000000000004 reads as the next double up and shows 3. The long decimals sit just below
    // and just above the midpoint between two doubles, where a reader that drops late digits would
    // choose wrongly. The rest vary the notation: signs, blanks, leading zeros, incomplete or huge
    // exponents.
    const char* const cas[] = {
        "2.5000000000000004",
        "2.5000000000000002",
        "2.50000000000000022204460492503130808472633361816",
        "2.500000000000000222044604925031308084726333618164063",
        "2.4999999999999997779553950749686919152736663818359",
        "2.49999999999999977795539507496869191527366638183593",
        "0.5",
        "0.50000000000000005551115123125782702118158340454102",
        "0.50000000000000005551115123125782702118158340454102001",
        "0.5000000000000001",
        "0.49999999999999997",
        "119.5",
        "118.5",
        "118.50000000000001",
        "118.500000000000005",
        "118.49999999999999",
        "118.499999999999995",
        "1.5",
        "1.4999999999999999",
        "0.6",
        "25e-1",
        ".5e1",
        "000000000003.5",
        "1e2",
        "1.15e2",
        "6.5E1",
        "0.0000000000000000000000000000000000000012e40",
        "12345678901234567890e-18",
        "3.4999999999999999999",
        "  +7.5",
        "\t8.5",
        "-0",
        "-7",
        "1e",
        "1e+",
        "2.5e-0",
        "1e100000000000",
        "1e-100000000000",
        "120.4",
        "120.5",
        "121",
        "0.0",
        "00",
        "64.5",
        "63.5",
        "64.50000000000001",
        "64.500000000000007105427357601001858711242675782",
        "64.500000000000007105427357601001858711242675781",
        "64.500000000000007105427357601001858711242675781249",
    };
    for (const char* texte : cas) {
        SCOPED_TRACE(texte);
        // A fresh program for each text, since a window that is already loaded would keep the
        // earlier value.
        Edition r;
        r.fake.registry().set(kTempoSv, texte);
        ASSERT_TRUE(r.demarrer());
        r.app.main.menuTempo_Click();
        ASSERT_TRUE(r.tempo().loaded());
        EXPECT_EQ(r.curseur(), commeLeDouble(texte));
    }
}

TEST(Tempo, UnreadableSettingShowsTheDefault) {
    Edition r;
    r.fake.registry().set(kTempoSv, "60");
    // The value exists but reading it fails, so 5 here comes from the failed read and not from a
    // missing setting.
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

    // Dragging runs the slider's change handler, which brings the label along before anything is
    // stored.
    r.fake.ui().drag(*r.tempo().Slider1, 60);
    EXPECT_EQ(r.valeurAffichee(), "60");
    r.fake.ui().click(*r.tempo().cmdOk);

    EXPECT_EQ(r.fake.registry().get(kTempoSv), "60");
    // Stored as text, the type that the reading side is tested with above.
    EXPECT_EQ(r.fake.registry().typeOf(kTempoSv), "REG_SZ");
    EXPECT_FALSE(r.tempo().loaded());
    EXPECT_EQ(r.fake.ui().form("frmTempo"), nullptr);
    EXPECT_TRUE(r.fake.ui().messageBoxes().empty());

    // OK unloaded the window, so this showing loads it anew and proves that the stored text reads
    // back as 60.
    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 60);
}

TEST(Tempo, ClosingWithoutOkStoresNothingAndTheNextShowReadsAgain) {
    Edition r;
    r.fake.registry().set(kTempoSv, "30");
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    r.fake.ui().drag(*r.tempo().Slider1, 90);
    // Goes through the window's close box, so the 90 on the slider is dropped and the registry
    // keeps 30.
    r.fake.ui().closeByUser(*r.tempo().form());

    EXPECT_FALSE(r.tempo().loaded());
    EXPECT_EQ(r.fake.registry().get(kTempoSv), "30");

    // Changed while no window is loaded; showing 45 rather than 30 or 90 means that nothing of the
    // closed window survived.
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
        // 61 differs from the stored 30, so the registry alone tells afterwards which of the two
        // keys stored the choice.
        r.fake.ui().drag(*r.tempo().Slider1, 61);
        // The key is sent to the slider, not to a button, because the dialog keys must work while
        // the slider has the focus.
        r.fake.ui().key(*r.tempo().Slider1, entree ? platform::kKeyReturn : platform::kKeyEscape);
        EXPECT_FALSE(r.tempo().loaded());
        EXPECT_EQ(r.fake.registry().get(kTempoSv), entree ? "61" : "30");
    }
}

// The window's first showing keeps the value the start-up read.
TEST(Tempo, ShowingTheLoadedWindowDoesNotReadAgain) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // Written between the start and the first showing. The start found no setting and took 5, and
    // the slider still shows that 5 instead of 60.
    r.fake.registry().set(kTempoSv, "60");
    r.app.main.menuTempo_Click();
    EXPECT_EQ(r.curseur(), 5);
}

// Without elevation HKEY_LOCAL_MACHINE cannot be written: the user is told
// and keeps the window with the choice.
TEST(Tempo, DeniedWriteTellsTheUserAndKeepsTheWindow) {
    Edition r;
    // Refuses writes below the whole root; reads go on working, so the window opens normally.
    r.fake.registry().denyWrite("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(r.demarrer());
    r.app.main.menuTempo_Click();
    r.fake.ui().drag(*r.tempo().Slider1, 60);
    r.fake.ui().click(*r.tempo().cmdOk);

    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    const fake::MessageBoxCall& box = r.fake.ui().messageBoxes()[0];
    // A search limited to position 0 is a prefix test; the rest of the title is left open.
    EXPECT_EQ(box.title.rfind("Startivella : ", 0), 0u) << box.title;
    EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
    // The box belongs to the delay window, so it comes up over the window whose choice could not
    // be stored.
    EXPECT_EQ(box.ownerName, "frmTempo");

    // Nothing was stored, and the checks below make sure that the user can try again with 60 still
    // chosen.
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
    // One window takes all four drags in turn. The second and the fourth leave the slider where it
    // already stands, and the label must still agree with it.
    for (const auto& [vers, attendu] : std::vector<std::pair<int, int>>{{0, 1}, {-10, 1}, {121, 120}, {500, 120}}) {
        r.fake.ui().drag(*r.tempo().Slider1, vers);
        EXPECT_EQ(r.curseur(), attendu) << vers;
        EXPECT_EQ(r.valeurAffichee(), std::to_string(attendu)) << vers;
    }
}

}  // namespace
}  // namespace startivella
