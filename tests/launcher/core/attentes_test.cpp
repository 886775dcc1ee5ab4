// The launch sequencer with entries that wait on their conditions, on log-on
// and test runs in virtual time: when each entry opens, what the notice says,
// and how the conditions' file is read and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/journal/JournalFichier.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using testing::Entree;
using testing::LauncherFixture;

constexpr const char* kConditions = "C:\\Startivella\\datakeys_conditions.dat";

std::string hex(std::string_view s) {
    static const char* const kChiffres = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : s) {
        out += kChiffres[c >> 4];
        out += kChiffres[c & 15];
    }
    return out;
}

// A line of the conditions' file for the first entry of that text.
std::string ligne(const std::string& chemin, const std::string& champs) {
    return "E\t" + hex(chemin) + "\t0\t" + champs + "\r\n";
}

// When each entry of the list was opened (the update check at the end is none).
std::vector<std::pair<std::string, double>> ouvertures(fake::FakePlatform& fake) {
    std::vector<std::pair<std::string, double>> faites;
    for (const fake::ShellCall& c : fake.shell().calls())
        if (!c.file.ends_with("\\updater.exe")) faites.emplace_back(c.file, c.at);
    return faites;
}

std::optional<double> ouverteA(fake::FakePlatform& fake, const std::string& fichier) {
    for (const auto& [f, t] : ouvertures(fake))
        if (f == fichier) return t;
    return std::nullopt;
}

// A log-on run with a one-second start-up delay and a conditions' file;
// every notice's text is noted as it first shows.
struct Attentes : LauncherFixture {
    Attentes(const std::vector<Entree>& entrees, const std::string& lignes) {
        ecrireTempo("1");
        ecrireListe(entrees);
        if (!lignes.empty()) fake.files().put(kConditions, "startivella-conditions 1\r\n" + lignes);
    }
    // Steps 100 ms at a time, each step after chaque (the test's world).
    void avancer(int ms, const std::function<void()>& chaque = {}) {
        for (int t = 0; t < ms && !fake.ui().ended(); t += 100) {
            if (chaque) chaque();
            fake.advance(100);
            if (app.info.loaded()) {
                const std::string texte = app.info.Label1->caption();
                if (notices.empty() || notices.back() != texte) notices.push_back(texte);
            }
        }
    }
    bool vu(const std::string& notice) const {
        return std::find(notices.begin(), notices.end(), notice) != notices.end();
    }
    bool noticeRangee() { return app.info.form()->top() >= fake.ui().screenHeight(); }
    std::vector<std::string> notices;
};

const std::vector<Entree> kListe{{"C:\\w.exe", 2}, {"C:\\x.exe", 4}, {"C:\\y.exe", 20}};

// The same list without any condition: the moments every entry opens at.
std::vector<std::pair<std::string, double>> sansConditions() {
    Attentes r(kListe, "");
    EXPECT_TRUE(r.demarrer());
    r.avancer(40000);
    return ouvertures(r.fake);
}

TEST(Attentes, AWaitingEntryOpensOnceItsConditionHoldsAndHoldsNoOneBack) {
    const auto avant = sansConditions();
    ASSERT_EQ(avant.size(), 3u);
    struct Cas {
        const char* nom;
        std::string champs;
        std::function<void(fake::FakePlatform&)> prete;     // from the 12th second on
        std::function<void(fake::FakePlatform&)> pasPrete;  // each step before it, when the world needs it
        std::string notice;
        double pause = 1.0;  // the probe's own pause between two checks
    };
    const std::vector<Cas> cas{
        {"a file",
         "chemin=" + hex("E:\\cle.txt"),
         [](fake::FakePlatform& f) { f.readiness().setPath("E:\\cle.txt", true); },
         {},
         "En attente du fichier ou du lecteur :",
         2.0},
        {"a host and port",
         "hote=" + hex("imap.example") + ":993",
         [](fake::FakePlatform& f) { f.readiness().setListening("imap.example", 993, true); },
         {},
         "En attente du réseau :",
         5.0},
        {"the Internet",
         "internet=1",
         [](fake::FakePlatform& f) { f.readiness().setInternet(true); },
         {},
         "En attente du réseau :"},
        {"the user", "inactivite=3", [](fake::FakePlatform&) {}, [](fake::FakePlatform& f) { f.readiness().input(); },
         "En attente de l'utilisateur :", 3.0},
        {"another entry's end",
         "apres=terminee:0:" + hex("C:\\y.exe") + "\tattente=300",
         [](fake::FakePlatform& f) { f.readiness().setProcess(77, platform::ProcessState::Ended); },
         {},
         "En attente d'un autre programme :"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Attentes r(kListe, ligne("C:\\w.exe", c.champs));
        r.fake.shell().setProcess("C:\\y.exe", 77);
        r.fake.readiness().setProcess(77, platform::ProcessState::Starting);
        const bool apresY = std::string(c.nom) == "another entry's end";
        ASSERT_TRUE(r.demarrer());
        r.avancer(apresY ? 25000 : 12000, [&] {
            if (c.pasPrete) c.pasPrete(r.fake);
        });
        EXPECT_FALSE(ouverteA(r.fake, "C:\\w.exe"));
        // Told once: by now the notice has faded away, the entry still waiting.
        EXPECT_TRUE(r.vu(c.notice + "\rw.exe"));
        EXPECT_TRUE(r.noticeRangee());
        const double pret = r.fake.now();
        c.prete(r.fake);
        r.avancer(7000);
        const auto w = ouverteA(r.fake, "C:\\w.exe");
        ASSERT_TRUE(w);
        EXPECT_GT(*w, pret);
        EXPECT_LE(*w, pret + c.pause + 1.5);
        const auto journal = r.fake.files().get(r.app.enregistreur.fichier());
        ASSERT_TRUE(journal);
        EXPECT_NE(journal->find(";attente;0;"), std::string::npos);
        EXPECT_NE(journal->find(c.notice + ";;;1;"), std::string::npos);
        // Nothing is probed once nothing waits.
        const int sondes = r.fake.readiness().probes();
        r.avancer(10000);
        EXPECT_EQ(r.fake.readiness().probes(), sondes);
        // The others opened at their ticks, as without conditions.
        EXPECT_EQ(ouverteA(r.fake, "C:\\x.exe"), avant[1].second);
        EXPECT_EQ(ouverteA(r.fake, "C:\\y.exe"), avant[2].second);
    }
}

TEST(Attentes, AListWithAConditionsFileOfOtherEntriesOpensTickForTick) {
    const auto avant = sansConditions();
    Attentes r(kListe, ligne("C:\\absent.exe", "internet=1") + ligne("C:\\x.exe", "sans-focus=1"));
    ASSERT_TRUE(r.demarrer());
    r.avancer(40000);
    EXPECT_EQ(ouvertures(r.fake), avant);
    EXPECT_EQ(r.fake.readiness().probes(), 0);
    // Without the focus: shown without activation; the others as before.
    for (const fake::ShellCall& call : r.fake.shell().calls())
        if (!call.file.ends_with("\\updater.exe")) {
            EXPECT_EQ(call.showCommand,
                      call.file == "C:\\x.exe" ? platform::kSwShowNoActivate : platform::kSwShowNormal);
        }
}

TEST(Attentes, AWaitThatRunsOutOpensOrSkipsAsTheUserChose) {
    struct Cas {
        const char* auBout;
        bool ouverte;
        std::string notice;
    };
    const std::vector<Cas> cas{
        {"ouvrir", true, "Lancement automatique :\rw.exe"},
        {"prevenir", true, "Attente dépassée, lancement :\rw.exe"},
        {"passer", false, "Attente dépassée, non lancé :\rw.exe"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.auBout);
        Attentes r({{"C:\\w.exe", 2}, {"C:\\y.exe", 30}},
                   ligne("C:\\w.exe", "chemin=" + hex("E:\\jamais") + "\tattente=6\tau-bout=" + c.auBout));
        ASSERT_TRUE(r.demarrer());
        r.avancer(8000);
        EXPECT_FALSE(ouverteA(r.fake, "C:\\w.exe"));
        r.notices.clear();
        r.avancer(3000);
        const auto w = ouverteA(r.fake, "C:\\w.exe");
        EXPECT_EQ(w.has_value(), c.ouverte);
        if (w) {
            EXPECT_NEAR(*w, 10.0, 1.0);  // due at 3, six seconds' wait
        }
        EXPECT_TRUE(r.vu(c.notice));
        // Gone from what is left to open either way.
        EXPECT_EQ(r.app.lancement.liste.aOuvrir.size(), 1u);
        const auto journal = r.fake.files().get(r.app.enregistreur.fichier());
        ASSERT_TRUE(journal);
        // The journal has the wait, from the delay's tick to its end, not met.
        EXPECT_NE(journal->find("10000;attente;0;3000;En attente du fichier ou du lecteur :;;;0;"), std::string::npos);
        // As the journal's window reads it back.
        const auto lu = JournalFichier::decoder(*journal);
        ASSERT_TRUE(lu && !lu->entrees.empty());
        EXPECT_EQ(lu->entrees[0].attente, 3000);
        EXPECT_EQ(lu->entrees[0].finAttente, 10000);
        EXPECT_EQ(lu->entrees[0].attendu, "En attente du fichier ou du lecteur :");
        EXPECT_TRUE(lu->entrees[0].attenteDepassee);
    }
}

// The seconds stopped do not count towards the longest wait.
TEST(Attentes, AStopHoldsTheWaitsAndReprisePicksThemUpWhereTheyWere) {
    Attentes r({{"C:\\w.exe", 2}, {"C:\\y.exe", 90}},
               ligne("C:\\w.exe", "chemin=" + hex("E:\\jamais") + "\tattente=8\tau-bout=prevenir"));
    ASSERT_TRUE(r.demarrer());
    r.avancer(6000);  // waiting for some three seconds
    r.fake.ui().click(*r.app.info.Label1);
    ASSERT_EQ(r.app.sequence.etat(), EtatLancement::Etat::Arrete);
    r.avancer(30000);
    EXPECT_FALSE(ouverteA(r.fake, "C:\\w.exe"));
    const double reprise = r.fake.now();
    r.fake.run([&] { r.app.sequence.reprendre(); });
    r.avancer(10000);
    const auto w = ouverteA(r.fake, "C:\\w.exe");
    ASSERT_TRUE(w);
    EXPECT_GT(*w, reprise + 3.0);
    EXPECT_LT(*w, reprise + 8.0);
    EXPECT_TRUE(r.vu("Attente dépassée, lancement :\rw.exe"));
}

// The editor's test opens every entry five seconds apart, the conditions
// applied anew: a wait of the log-on run starts again from the test.
TEST(Attentes, TesterAppliesTheConditionsFiveSecondsApart) {
    Attentes r({{"C:\\w.exe", 0}, {"C:\\x.exe", 0}, {"C:\\z.exe", 600}},
               ligne("C:\\w.exe", "chemin=" + hex("E:\\cle.txt") + "\tattente=20\tau-bout=prevenir"));
    ASSERT_TRUE(r.demarrer());
    r.avancer(12000);
    ASSERT_EQ(ouvertures(r.fake).size(), 1u);  // x; w waits for its file
    r.fake.shell().trayEvent(platform::kTrayLeftDown);
    r.avancer(1000);
    ASSERT_TRUE(r.app.lancer.loaded() && r.app.lancer.form()->visible());
    r.fake.ui().answerNext(MsgAnswer::Yes);
    const double test = r.fake.now();
    r.fake.ui().click(*r.app.lancer.cmdTest);
    r.avancer(14000);
    auto faites = ouvertures(r.fake);
    ASSERT_EQ(faites.size(), 2u);
    // x does not wait for w (z is far from due).
    EXPECT_EQ(faites[1].first, "C:\\x.exe");
    EXPECT_LE(faites[1].second, test + 5.5);
    r.fake.readiness().setPath("E:\\cle.txt", true);
    r.avancer(10000);
    faites = ouvertures(r.fake);
    ASSERT_EQ(faites.size(), 3u);
    EXPECT_EQ(faites[2].first, "C:\\w.exe");
    EXPECT_FALSE(r.vu("Attente dépassée, lancement :\rw.exe"));
    // At a tick of the test's pace: a multiple of five seconds after x's.
    const double ecart = faites[2].second - faites[1].second;
    EXPECT_NEAR(ecart, 5.0 * std::round(ecart / 5.0), 0.01);
}

// A damaged file: the log-on opens every entry by its delay, the editor says
// so once and keeps the file before its save.
TEST(Attentes, ADamagedFileIsToldOnceAndKeptAside) {
    const auto avant = sansConditions();
    const std::string abime = "startivella-conditions 1\r\nE\t43zz\t0\tinternet=1\r\n";
    {
        Attentes r(kListe, "");
        r.fake.files().put(kConditions, abime);
        ASSERT_TRUE(r.demarrer());
        r.avancer(40000);
        EXPECT_EQ(ouvertures(r.fake), avant);
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
        EXPECT_EQ(r.fake.files().get(kConditions), abime);  // a log-on only reads
    }
    Attentes r(kListe, "");
    r.fake.files().put(kConditions, abime);
    r.fake.ui().setCommandLine("/edit");
    r.fake.ui().answerNext(MsgAnswer::Ok);
    ASSERT_TRUE(r.demarrer());
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    EXPECT_NE(r.fake.ui().messageBoxes()[0].text.find(kConditions), std::string::npos);
    r.fake.run([&] {
        r.app.lancer.form()->hide();
        r.app.lancer.show();
    });
    EXPECT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    ASSERT_TRUE(r.app.lancement.enregistrer());
    EXPECT_EQ(r.fake.files().get(std::string(kConditions) + ".bak"), abime);
}

// Removing, disabling and adding entries in the editor: each entry keeps its own.
TEST(Attentes, TheConditionsFollowTheirEntryThroughTheEditor) {
    Attentes r({{"C:\\a.exe", 1}, {"C:\\b.exe", 2}, {"C:\\c.exe", 3}},
               ligne("C:\\b.exe", "internet=1") + ligne("C:\\c.exe", "apres=ouverte:0:" + hex("C:\\b.exe")));
    r.fake.ui().setCommandLine("/edit");
    ASSERT_TRUE(r.demarrer());
    r.fake.ui().select(*r.app.lancer.ListSimple, 0);
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.app.lancer.cmdDel);
    r.fake.ui().select(*r.app.lancer.ListSimple, 1);
    r.fake.ui().click(*r.app.lancer.cmdDesactiv);
    r.fake.run([&] { r.app.lancer.Ajouter("C:\\d.exe"); });
    ASSERT_TRUE(r.app.lancement.enregistrer());
    EXPECT_EQ(r.fake.files().get(kConditions), "startivella-conditions 1\r\n" + ligne("C:\\b.exe", "internet=1") +
                                                   ligne("C:\\c.exe", "apres=ouverte:0:" + hex("C:\\b.exe")));
    // Removing the entry waited for drops the wait on it.
    r.fake.ui().select(*r.app.lancer.ListSimple, 0);
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.app.lancer.cmdDel);
    ASSERT_TRUE(r.app.lancement.enregistrer());
    EXPECT_FALSE(r.fake.files().get(kConditions));
}

}  // namespace
}  // namespace startivella

namespace startivella {
namespace {

// "Conditions…" in the list's context menu sets the selected entry's: the
// row is marked, and the save keeps them beside the list.
TEST(Attentes, TheContextMenuSetsAnEntrysConditionsAndItsRowIsMarked) {
    Attentes r({{"C:\\a.exe", 1}, {"C:\\b.exe", 2}}, "");
    r.fake.ui().setCommandLine("/edit");
    ASSERT_TRUE(r.demarrer());
    frmLancer& ed = r.app.lancer;
    EXPECT_EQ(ed.ListSimple->itemText(1), "       2 b.exe");
    r.fake.ui().chooseNext(2);
    r.fake.ui().rightClick(*ed.ListSimple, 1);
    frmConditions& fenetre = ed.fenConditions;
    ASSERT_TRUE(fenetre.loaded() && fenetre.form()->visible());
    EXPECT_EQ(fenetre.index, 1u);
    r.fake.ui().click(*fenetre.chkReseau);
    r.fake.ui().click(*fenetre.optReseau_0);
    r.fake.ui().click(*fenetre.cmdOk);
    EXPECT_EQ(ed.ListSimple->itemText(0), "       1 a.exe");
    EXPECT_EQ(ed.ListSimple->itemText(1), "       2 b.exe   (sous conditions)");
    ASSERT_TRUE(r.app.lancement.enregistrer());
    EXPECT_EQ(r.fake.files().get(kConditions), "startivella-conditions 1\r\n" + ligne("C:\\b.exe", "internet=1"));
}

}  // namespace
}  // namespace startivella
