// The editor's two layouts: where its controls sit, which of them the
// keyboard reaches, and the window kept inside the work area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::ControlKind;

// An editing run: the editor is on screen at once, in the short layout.
struct Edition : testing::LauncherFixture {
    Edition() {
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe({{"C:\\Outils\\agenda.exe", 20}, {"C:\\b.exe", 5}});
    }
    fake::FakeForm& fenetre() { return *fake.ui().form("frmLancer"); }
    void basculer() {
        fake.ui().answerNext(platform::MsgAnswer::Ok);
        fake.ui().click(*app.lancer.cmdPlus);
    }
    // The stops that Tab walks through, once round the window from the first.
    std::vector<std::string> tournee() {
        std::vector<std::string> noms;
        app.lancer.chkInscrip->setFocus();
        const platform::Control* premier = fenetre().focusedControl();
        for (const platform::Control* c = premier; c && noms.size() < 64;) {
            noms.push_back(c->index() < 0 ? std::string(c->name())
                                          : std::string(c->name()) + "(" + std::to_string(c->index()) + ")");
            fake.ui().tab(fenetre());
            c = fenetre().focusedControl();
            if (c == premier) break;
        }
        return noms;
    }
};

const std::vector<std::string> kArretsCourts{"chkInscrip", "ListSimple",     "cmdAdd",    "cmdTest",
                                             "TxtTempo",   "cmdOk",          "txtChemin", "cmdVoir",
                                             "cmdLancer",  "ListLancerTemp", "cmdCont",   "cmdPlus"};
const std::vector<std::string> kArretsSources{"Option1(0)", "cmdRefresh",  "listProgReg",
                                              "cmdRegEdit", "listProgDem", "cmdExplore"};

bool prendFocus(ControlKind k) { return k != ControlKind::Label && k != ControlKind::Image; }

// The places that the end-to-end suites click, and the edges of the layouts.
TEST(Disposition, ControlsSitWhereTheTableSays) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    struct Place {
        const char* nom;
        int index;
        int left, top, width, height;
    };
    const std::vector<Place> places{
        {"ListSimple", -1, 120, 480, 4575, 1530},  {"cmdAdd", -1, 4800, 600, 615, 255},
        {"cmdDesactiv", -1, 4800, 960, 1455, 255}, {"cmdPlus", -1, 5040, 3060, 1215, 255},
        {"Option1", 0, 120, 3480, 1935, 195},      {"cmdRegEdit", -1, 5040, 4320, 1215, 255},
        {"cmdExplore", -1, 5040, 6000, 1215, 495},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.nom);
        platform::Control* c = r.fenetre().findControl(p.nom, p.index);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((std::vector<int>{c->left(), c->top(), c->width(), c->height()}),
                  (std::vector<int>{p.left, p.top, p.width, p.height}));
    }
}

// What a changed number in the table breaks: every control inside the
// window's width and the full layout's height, none astride the short
// layout's bottom edge, and no two controls that take the focus on top of
// each other (ListLancer is never shown).
TEST(Disposition, TheLayoutsHoldTheirControlsWhole) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    const int largeur = r.fenetre().def().clientWidth;
    std::vector<const platform::Control*> actifs;
    for (const platform::Control* c : r.fenetre().controls()) {
        SCOPED_TRACE(std::string(c->name()) + std::to_string(c->index()));
        EXPECT_GE(c->left(), 0);
        EXPECT_LE(c->left() + c->width(), largeur);
        EXPECT_GE(c->top(), 0);
        EXPECT_LE(c->top() + c->height(), frmLancer::kHauteurComplete);
        if (c->top() < frmLancer::kHauteurCourte) {
            EXPECT_LE(c->top() + c->height(), frmLancer::kHauteurCourte);
        }
        if (prendFocus(c->kind()) && c->name() != "ListLancer") actifs.push_back(c);
    }
    for (std::size_t i = 0; i < actifs.size(); ++i) {
        for (std::size_t j = i + 1; j < actifs.size(); ++j) {
            const platform::Control& a = *actifs[i];
            const platform::Control& b = *actifs[j];
            const bool chevauche = a.left() < b.left() + b.width() && b.left() < a.left() + a.width() &&
                                   a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
            EXPECT_FALSE(chevauche) << a.name() << " / " << b.name();
        }
    }
}

// In the short layout Tab walks only what the window shows; the full layout
// gives the start-up sources their stops back, and the short one takes them
// away again.
TEST(Disposition, TabReachesOnlyTheControlsInSight) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    std::vector<std::string> complets = kArretsCourts;
    complets.insert(complets.end(), kArretsSources.begin(), kArretsSources.end());

    EXPECT_EQ(r.tournee(), kArretsCourts);
    r.basculer();
    EXPECT_EQ(r.tournee(), complets);
    r.basculer();
    EXPECT_EQ(r.tournee(), kArretsCourts);
}

// The short layout's window has only the controls it shows: those of the
// full layout are made when it first opens, and stay.
TEST(Disposition, TheFullLayoutsControlsAreMadeWhenItFirstOpens) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    const auto faits = [&](bool complete) {
        for (const platform::Control* c : r.fenetre().controls()) {
            SCOPED_TRACE(std::string(c->name()) + std::to_string(c->index()));
            EXPECT_EQ(r.fenetre().made(*c), complete || c->top() < frmLancer::kHauteurCourte);
        }
    };
    faits(false);
    r.basculer();
    faits(true);
    r.basculer();
    faits(true);
}

// The full layout moves the window up just enough to stay above the task
// bar; where the work area is lower than the window, the window is cut at
// its bottom, its title bar at the work area's top, and what the cut hides
// takes no focus. The short layout gets its own height back.
TEST(Disposition, TheWindowStaysInsideTheWorkArea) {
    struct Cas {
        const char* nom;
        int largeurPx, hauteurPx;
        platform::Rect zone;  // twips
        int clientComplet;    // the full layout's client height there
        std::vector<std::string> horsDeVue;
    };
    const std::vector<Cas> cas{
        {"1280 x 800, la barre des tâches en bas", 1280, 800, {0, 0, 19200, 11400}, frmLancer::kHauteurComplete, {}},
        {"une haute barre des tâches en haut",
         1280,
         400,
         {0, 1500, 19200, 4500},
         4500 - 345,
         {"listProgReg", "cmdRegEdit", "listProgDem", "cmdExplore"}},
        // 1280 x 800 at 200 %: 640 x 400 at 96 dots per inch.
        {"200 % sur 800 pixels", 640, 400, {0, 0, 9600, 5400}, 5400 - 345, {"listProgDem", "cmdExplore"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r;
        r.fake.ui().setScreenPixels(c.largeurPx, c.hauteurPx);
        r.fake.ui().setWorkArea(c.zone);
        ASSERT_TRUE(r.demarrer());
        fake::FakeForm& f = r.fenetre();
        const int bas = c.zone.top + c.zone.height;
        const auto dedans = [&] {
            EXPECT_GE(f.top(), c.zone.top);
            EXPECT_LE(f.top() + f.height(), bas);
        };
        dedans();
        const int courte = f.top();

        r.basculer();
        dedans();
        EXPECT_EQ(f.clientHeight(), c.clientComplet);
        if (courte + f.height() <= bas) {
            EXPECT_EQ(f.top(), courte);
        }
        std::vector<std::string> arrets = kArretsCourts;
        for (const std::string& nom : kArretsSources)
            if (std::find(c.horsDeVue.begin(), c.horsDeVue.end(), nom) == c.horsDeVue.end()) arrets.push_back(nom);
        EXPECT_EQ(r.tournee(), arrets);

        r.basculer();
        dedans();
        EXPECT_EQ(f.clientHeight(), frmLancer::kHauteurCourte);
        EXPECT_EQ(r.tournee(), kArretsCourts);
    }
}

}  // namespace
}  // namespace startivella
