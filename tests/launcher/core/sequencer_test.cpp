// The launch sequencer on log-on runs in virtual time: when each entry
// opens, what is announced, and how the run ends.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::Entree;
using testing::LauncherFixture;

const std::string kFinale = std::string("Tous les programmes") + "\n" + "ont été lancés.";

// The end of a run also starts the update check: that is no entry of the list.
bool estMiseAJour(const fake::ShellCall& c) { return c.file.ends_with("\\updater.exe"); }

std::vector<std::pair<std::string, double>> ouvertures(fake::FakePlatform& fake) {
    std::vector<std::pair<std::string, double>> faites;
    for (const fake::ShellCall& c : fake.shell().calls())
        if (!estMiseAJour(c)) faites.emplace_back(c.file, c.at);
    return faites;
}

// A log-on run with a one-second start-up delay, stepped second by second
// until it ends; notes when the final notice first shows.
struct Deroulement : LauncherFixture {
    void jusquALaFin() {
        ASSERT_TRUE(demarrer() || fake.ui().ended());
        for (int s = 0; s < 120 && !fake.ui().ended(); ++s) {
            if (!finale && app.info.Label1->caption() == kFinale) finale = fake.now();
            fake.advance(1000);
        }
        ASSERT_TRUE(fake.ui().ended());
    }
    std::optional<double> finale;
};

TEST(Sequencer, TimelinesOfLogOnRuns) {
    struct Cas {
        const char* nom;
        std::vector<Entree> liste;
        std::vector<std::pair<std::string, double>> ouvertures;  // file, virtual seconds
        double finale;                                           // the final notice
        std::optional<platform::LocalDateTime> debut;            // wall clock at the start
        std::vector<std::string> echecs;                         // files the shell cannot open
    };
    const std::vector<Cas> cas{
        {"three due at once open a tick apart, in list order",
         {{"C:\\a.exe", 0}, {"C:\\b.exe", 0}, {"C:\\c.exe", 0}},
         {{"C:\\a.exe", 1}, {"C:\\b.exe", 2}, {"C:\\c.exe", 3}},
         4,
         {},
         {}},
        {"a later entry first in the list is passed over",
         {{"C:\\lent.exe", 30}, {"C:\\vite.exe", 10}},
         {{"C:\\vite.exe", 11}, {"C:\\lent.exe", 31}},
         32,
         {},
         {}},
        {"delay 10 opens at the first tick after 10 s", {{"C:\\a.exe", 10}}, {{"C:\\a.exe", 11}}, 12, {}, {}},
        {"an empty list ends the run at the first tick", {}, {}, 1, {}, {}},
        {"delays count on across midnight",
         {{"C:\\a.exe", 5}, {"C:\\b.exe", 20}},
         {{"C:\\a.exe", 6}, {"C:\\b.exe", 21}},
         22,
         platform::LocalDateTime{2026, 3, 7, 23, 59, 50},
         {}},
        {"an entry the shell cannot open is dropped like any other",
         {{"C:\\absent.exe", 0}, {"C:\\b.exe", 0}},
         {{"C:\\absent.exe", 1}, {"C:\\b.exe", 2}},
         3,
         {},
         {"C:\\absent.exe"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Deroulement r;
        r.ecrireTempo("1");
        r.ecrireListe(c.liste);
        if (c.debut) r.fake.clock().setLocalStart(*c.debut);
        for (const std::string& f : c.echecs) r.fake.shell().setResult(f, 2);
        r.jusquALaFin();

        EXPECT_EQ(ouvertures(r.fake), c.ouvertures);
        for (const fake::ShellCall& appel : r.fake.shell().calls()) {
            if (estMiseAJour(appel)) continue;
            EXPECT_EQ(appel.owner, r.app.main.form().handle());
            EXPECT_FALSE(appel.verb);
            EXPECT_EQ(appel.parameters, "");
            EXPECT_FALSE(appel.directory);
            EXPECT_EQ(appel.showCommand, platform::kSwShowNormal);
        }
        ASSERT_TRUE(r.finale);
        EXPECT_DOUBLE_EQ(*r.finale, c.finale);
        EXPECT_FALSE(r.app.main.TimerLancer->enabled());
        EXPECT_DOUBLE_EQ(r.fake.now(), c.finale + 5);
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
        // The list is the program's: a run that never shows the editor makes no editor window.
        EXPECT_EQ(r.fake.ui().formsCreated("frmLancer"), 0);
    }
}

// The test clears the notice between ticks, so each tick's own announcement shows.
TEST(Sequencer, AnnouncesTheNameFromFiveSecondsBeforeUntilItOpens) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\Program Files\\Outils\\agenda.exe", 10}, {"C:\\tard.exe", 3600}});
    ASSERT_TRUE(r.demarrer());
    std::vector<int> annonces;
    for (int s = 2; s <= 12; ++s) {
        r.app.info.Label1->setCaption("");
        r.fake.advance(1000);
        if (r.app.info.Label1->caption() == std::string("Lancement automatique :") + "\r" + "agenda.exe")
            annonces.push_back(s);
    }
    EXPECT_EQ(annonces, (std::vector<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ouvertures(r.fake),
              (std::vector<std::pair<std::string, double>>{{"C:\\Program Files\\Outils\\agenda.exe", 11}}));
}

// A command opens its program with its arguments in the program's folder,
// and the notice names the program; a path alone goes to the shell as it stands.
TEST(Sequencer, CommandsOpenTheirProgramWithTheirArgumentsAndAreAnnouncedByIt) {
    struct Cas {
        std::string entree;
        std::string fichier, parametres;
        std::optional<std::string> dossier;
        std::string annonce;
    };
    const std::vector<Cas> cas{
        {"\"C:\\Program Files\\App\\app.exe\" --open \"D:\\A B\\c.txt\"", "C:\\Program Files\\App\\app.exe",
         "--open \"D:\\A B\\c.txt\"", "C:\\Program Files\\App", "app.exe"},
        {"C:\\My Tools\\x.exe /beta", "C:\\My Tools\\x.exe", "/beta", "C:\\My Tools", "x.exe"},
        {"%LOCALAPPDATA%\\App\\Update.exe --processStart \"App.exe\"",
         "C:\\Users\\Marie\\AppData\\Local\\App\\Update.exe", "--processStart \"App.exe\"",
         "C:\\Users\\Marie\\AppData\\Local\\App", "Update.exe"},
        {"\"C:\\My Tools\\x.exe\"", "\"C:\\My Tools\\x.exe\"", "", std::nullopt, "x.exe"},
        {"C:\\Absent\\y.exe /z", "C:\\Absent\\y.exe /z", "", std::nullopt, "y.exe /z"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.entree);
        LauncherFixture r;
        r.fake.shell().setEnvironment("LocalAppData", "C:\\Users\\Marie\\AppData\\Local");
        for (const char* f : {"C:\\Program Files\\App\\app.exe", "C:\\My Tools\\x.exe",
                              "C:\\Users\\Marie\\AppData\\Local\\App\\Update.exe"})
            r.fake.files().put(f, "MZ");
        r.ecrireTempo("1");
        r.ecrireListe({{c.entree, 10}});
        ASSERT_TRUE(r.demarrer());
        r.fake.advance(7000);
        EXPECT_EQ(r.app.info.Label1->caption(), std::string("Lancement automatique :") + "\r" + c.annonce);
        r.fake.advance(5000);
        const auto& appels = r.fake.shell().calls();
        ASSERT_FALSE(appels.empty());
        EXPECT_EQ(appels[0].file, c.fichier);
        EXPECT_EQ(appels[0].parameters, c.parametres);
        EXPECT_EQ(appels[0].directory, c.dossier);
        EXPECT_EQ(appels[0].showCommand, platform::kSwShowNormal);
    }
}

TEST(Sequencer, ResumedAfterAStopOpensWhatFellDueOnePerTick) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 0}, {"C:\\b.exe", 10}, {"C:\\c.exe", 15}, {"C:\\d.exe", 60}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(500));
    r.fake.ui().click(*r.app.info.Label1);
    ASSERT_TRUE(r.fake.advance(20000));
    EXPECT_EQ(r.fake.shell().calls().size(), 1u);

    r.fake.run([&] { r.app.main.TimerLancer->setEnabled(true); });
    ASSERT_TRUE(r.fake.advance(5000));
    EXPECT_EQ(ouvertures(r.fake), (std::vector<std::pair<std::string, double>>{
                                      {"C:\\a.exe", 1}, {"C:\\b.exe", 22.5}, {"C:\\c.exe", 23.5}}));
}

// ShellExecute may run a message loop while it opens an entry: the ticks that
// come meanwhile must see the entry already off the list.
TEST(Sequencer, AShellCallThatDispatchesOpensEachEntryOnce) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 0}, {"C:\\b.exe", 0}, {"C:\\c.exe", 0}});
    r.fake.shell().setCallDuration(1500);
    ASSERT_TRUE(r.demarrer());
    r.fake.advance(20000);
    std::vector<std::string> fichiers;
    for (const auto& [fichier, quand] : ouvertures(r.fake)) fichiers.push_back(fichier);
    EXPECT_EQ(fichiers, (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}));
}

// The editor opened from the tray in a log-on run shows the to-open list as
// the sequencer leaves it: an opened entry leaves the rows.
TEST(Sequencer, TheShownEditorFollowsWhatIsLeftToOpen) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 3}, {"C:\\b.exe", 60}});
    ASSERT_TRUE(r.demarrer());
    r.fake.shell().trayEvent(platform::kTrayLeftDown);
    ASSERT_TRUE(r.fake.advance(500));
    ASSERT_TRUE(r.app.lancer.loaded() && r.app.lancer.form()->visible());
    ASSERT_EQ(r.app.lancer.ListLancerTemp->count(), 2);

    ASSERT_TRUE(r.fake.advance(3000));
    ASSERT_EQ(ouvertures(r.fake).size(), 1u);
    ASSERT_EQ(r.app.lancer.ListLancerTemp->count(), 1);
    EXPECT_EQ(r.app.lancer.ListLancerTemp->itemText(0), "C:\\b.exe");
}

// Half a minute into a run whose one entry left waits ten minutes, the
// editor's test puts the opened entry back: the next tick opens it, however
// far off the entry that was waiting.
TEST(Sequencer, TheEditorsTestOpensAtOnceWhatItPutsBack) {
    LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 3}, {"C:\\b.exe", 600}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(30000));
    ASSERT_EQ(ouvertures(r.fake).size(), 1u);
    r.fake.shell().trayEvent(platform::kTrayLeftDown);
    ASSERT_TRUE(r.fake.advance(500));
    ASSERT_TRUE(r.app.lancer.loaded());
    r.fake.ui().answerNext(platform::MsgAnswer::Yes);
    r.fake.ui().click(*r.app.lancer.cmdTest);
    const double clic = r.fake.now();
    ASSERT_TRUE(r.fake.advance(5000));
    const auto faites = ouvertures(r.fake);
    ASSERT_EQ(faites.size(), 2u);
    EXPECT_EQ(faites[1].first, "C:\\a.exe");
    EXPECT_LE(faites[1].second - clic, 5);
}

// The editor, opened from the tray while entries wait, changes the list:
// the run goes on with the entries it had, each opening as it was before the
// edit, and a test starts again from the list as it now stands.
TEST(Sequencer, EditsDuringARunLeaveItsEntriesAsTheyWere) {
    using platform::MsgAnswer;
    using Ouvertures = std::vector<std::pair<std::string, double>>;
    struct Cas {
        const char* nom;
        std::function<void(LauncherFixture&)> edition;
        std::vector<std::string> restants;  // ListLancerTemp right after the edit
        Ouvertures ouvertures;
        std::vector<std::string> annonces;  // the names announced, in order
    };
    const auto supprimer = [](LauncherFixture& r, int ligne) {
        r.fake.ui().select(*r.app.lancer.ListSimple, ligne);
        r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().click(*r.app.lancer.cmdDel);
    };
    const Ouvertures commeChargee{{"C:\\a.exe", 11}, {"C:\\b.exe", 21}, {"C:\\c.exe", 31}};
    const std::vector<std::string> tous{"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"};
    const std::vector<std::string> noms{"a.exe", "b.exe", "c.exe"};
    const std::vector<Cas> cas{
        {"an entry removed still opens", [&](LauncherFixture& r) { supprimer(r, 1); }, tous, commeChargee, noms},
        {"the first two removed: each opens its own path, and so does the one after them",
         [&](LauncherFixture& r) {
             supprimer(r, 0);
             supprimer(r, 0);
         },
         tous, commeChargee, noms},
        {"an opened entry removed, then a waiting one: those waiting keep their paths",
         [&](LauncherFixture& r) {
             ASSERT_TRUE(r.fake.advance(10000));
             supprimer(r, 0);
             supprimer(r, 1);
         },
         {"C:\\b.exe", "C:\\c.exe"},
         commeChargee,
         {"b.exe", "c.exe"}},
        {"a re-timed entry keeps its delay",
         [&](LauncherFixture& r) {
             r.fake.ui().select(*r.app.lancer.ListSimple, 2);
             r.fake.ui().type(*r.app.lancer.TxtTempo, "2");
             r.fake.ui().click(*r.app.lancer.cmdOk);
         },
         tous, commeChargee, noms},
        {"a disabled entry still opens, an enabled one does not",
         [&](LauncherFixture& r) {
             for (int ligne : {0, 3}) {
                 r.fake.ui().select(*r.app.lancer.ListSimple, ligne);
                 r.fake.ui().click(*r.app.lancer.cmdDesactiv);
             }
         },
         tous, commeChargee, noms},
        {"an added entry waits for the next run",
         [&](LauncherFixture& r) {
             r.fake.ui().pickNext("C:\\nouveau.exe");
             r.fake.ui().click(*r.app.lancer.cmdAdd);
         },
         tous, commeChargee, noms},
        {"a test after a removal opens the list as it stands, the removed entry no more",
         [&](LauncherFixture& r) {
             supprimer(r, 1);
             r.fake.ui().answerNext(MsgAnswer::Yes);
             r.fake.ui().click(*r.app.lancer.cmdTest);
         },
         {"C:\\a.exe", "C:\\c.exe", "C:\\d.exe"},
         {{"C:\\d.exe", 6.5}, {"C:\\a.exe", 11.5}, {"C:\\c.exe", 31.5}},
         {"d.exe", "a.exe", "c.exe"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LauncherFixture r;
        r.ecrireTempo("1");
        r.ecrireListe({{"C:\\a.exe", 10}, {"C:\\b.exe", 20}, {"C:\\c.exe", 30}, {"C:\\d.exe", 5, 0}});
        ASSERT_TRUE(r.demarrer());
        r.fake.shell().trayEvent(platform::kTrayLeftDown);
        ASSERT_TRUE(r.fake.advance(500));
        ASSERT_TRUE(r.app.lancer.loaded() && r.app.lancer.form()->visible());
        c.edition(r);
        std::vector<std::string> restants;
        restants.reserve(static_cast<std::size_t>(r.app.lancer.ListLancerTemp->count()));
        for (int i = 0; i < r.app.lancer.ListLancerTemp->count(); ++i)
            restants.push_back(r.app.lancer.ListLancerTemp->itemText(i));
        EXPECT_EQ(restants, c.restants);

        // Each tick's own notice: cleared before it.
        const std::string debut = std::string("Lancement automatique :") + "\r";
        std::vector<std::string> annonces;
        for (int s = 0; s < 120 && ouvertures(r.fake).size() < c.ouvertures.size(); ++s) {
            r.app.info.Label1->setCaption("");
            ASSERT_TRUE(r.fake.advance(1000));
            const std::string texte = r.app.info.Label1->caption();
            if (texte.starts_with(debut) && (annonces.empty() || annonces.back() != texte.substr(debut.size())))
                annonces.push_back(texte.substr(debut.size()));
        }
        EXPECT_EQ(ouvertures(r.fake), c.ouvertures);
        EXPECT_EQ(annonces, c.annonces);
    }
}

TEST(Sequencer, TickBeforeTheStartTimeDoesNothing) {
    LauncherFixture r;
    r.ecrireListe({{"C:\\a.exe", -100}});
    r.fake.run([&] {
        r.app.lancement.charger();
        r.app.main.TimerLancer_Timer();
    });
    EXPECT_TRUE(r.fake.shell().calls().empty());
    EXPECT_EQ(r.app.lancement.liste.aOuvrir.size(), 1u);
}

}  // namespace
}  // namespace startivella
