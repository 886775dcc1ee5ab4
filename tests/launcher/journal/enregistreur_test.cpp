// The log-on journal as the launcher records it, on log-on and editing runs
// in virtual time: what the file holds, read back as the window reads it.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "launcher/journal/Enregistreur.h"
#include "launcher/journal/JournalFichier.h"
#include "launcher/launchlist/ListeLancement.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using journal::Genre;
using platform::MsgAnswer;
using testing::Entree;

constexpr const char* kDossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\journal";
// The default wall clock of the fake at virtual time 0.
const std::string kFichier = std::string(kDossier) + "\\2026-03-07_09-00-00.csv";

struct Journal : testing::LauncherFixture {
    bool demarrer(const std::vector<Entree>& entrees) {
        ecrireTempo("1");
        ecrireListe(entrees);
        return LauncherFixture::demarrer();
    }
    std::string fichier() { return fake.files().get(kFichier).value_or(std::string()); }
    journal::Passage relu() {
        auto p = JournalFichier::lire(fake.platform(), kFichier);
        EXPECT_TRUE(p.has_value());
        return p.value_or(journal::Passage{});
    }
    std::vector<std::pair<Genre, std::string>> marques() {
        std::vector<std::pair<Genre, std::string>> out;
        for (const journal::Marque& m : relu().marques) out.emplace_back(m.genre, m.texte);
        return out;
    }
};

// One entry that opens with its arguments, one the shell cannot find; the
// processor at 30 % for three seconds, then at 95 %.
TEST(Journal, ALogOnRunIsRecordedEventByEvent) {
    Journal r;
    r.fake.files().put("C:\\Outils\\app.exe", "MZ");
    r.fake.shell().setResult("C:\\absent.exe", 2);
    r.fake.machine().setProcessorLoad(30);
    ASSERT_TRUE(r.demarrer({{"C:\\Outils\\app.exe /min", 2}, {"C:\\absent.exe", 4}}));
    ASSERT_TRUE(r.fake.advance(2000));
    r.fake.machine().setProcessorLoad(95);

    // Each opening is in the file as soon as it is made.
    const std::string ouverte = "3000;ouverture;0;2;C:\\Outils\\app.exe /min;C:\\Outils\\app.exe;/min;42;;\r\n";
    EXPECT_NE(r.fichier().find(ouverte), std::string::npos) << r.fichier();
    ASSERT_TRUE(r.fake.advance(2000));
    EXPECT_NE(r.fichier().find("5000;ouverture;1;4;C:\\absent.exe;C:\\absent.exe;;2;Fichier introuvable.;\r\n"),
              std::string::npos)
        << r.fichier();
    r.fake.advance(60000);
    ASSERT_TRUE(r.fake.ui().ended());

    EXPECT_TRUE(
        r.fichier().starts_with("\xEF\xBB\xBFtemps (ms);événement;entrée;délai (s);texte;programme;"
                                "arguments;résultat;raison;charge (%)\r\n"));
    const journal::Passage p = r.relu();
    EXPECT_EQ(p.debut, "2026-03-07 09:00:00");
    EXPECT_EQ(p.apresOuverture, 20000);
    EXPECT_EQ(p.icone, 1000);
    EXPECT_EQ(p.fin, 6000);
    ASSERT_EQ(p.entrees.size(), 2u);
    const journal::Ouverture& app = p.entrees[0];
    EXPECT_EQ(app.texte, "C:\\Outils\\app.exe /min");
    EXPECT_EQ(app.delai, 2);
    EXPECT_EQ(app.annonce, 1000);
    EXPECT_EQ(app.ouverture, 3000);
    EXPECT_EQ(app.programme, "C:\\Outils\\app.exe");
    EXPECT_EQ(app.arguments, "/min");
    EXPECT_FALSE(app.echec());
    const journal::Ouverture& absent = p.entrees[1];
    EXPECT_EQ(absent.annonce, 1000);
    // The notices of the ticks after the first are not noted again.
    std::size_t annonces = 0;
    for (std::size_t i = r.fichier().find(";annonce;"); i != std::string::npos;
         i = r.fichier().find(";annonce;", i + 1))
        ++annonces;
    EXPECT_EQ(annonces, 2u);
    EXPECT_EQ(absent.ouverture, 5000);
    EXPECT_TRUE(absent.echec());
    EXPECT_EQ(absent.raison, "Fichier introuvable.");
    // Sampled each second until the end of the run, and no longer.
    EXPECT_EQ(p.processeur, (std::vector<std::uint8_t>{30, 30, 30, 95, 95, 95}));
    EXPECT_TRUE(p.disque.empty());
    EXPECT_EQ(r.marques(), (std::vector<std::pair<Genre, std::string>>{
                               {Genre::Icone, ""}, {Genre::Fin, "Tous les programmes ont été lancés."}}));
}

// The opening hands its reading of the command to the journal: the path is
// searched once for the shell and the file both, beside the tick's notice.
TEST(Journal, AnOpeningSearchesThePathOnce) {
    Journal r;
    r.fake.files().put("C:\\Outils\\app.exe", "MZ");
    ASSERT_TRUE(r.demarrer({{"C:\\Outils\\app.exe /min", 3}}));
    ASSERT_TRUE(r.fake.advance(1000));  // the file is made
    int avant = r.fake.files().lookups();
    ASSERT_TRUE(r.fake.advance(1000));
    const int annonce = r.fake.files().lookups() - avant;  // a tick that only announces
    ASSERT_GT(annonce, 0);
    avant = r.fake.files().lookups();
    ASSERT_TRUE(r.fake.advance(1000));
    ASSERT_EQ(testing::fichiersOuverts(r.fake), std::vector<std::string>{"C:\\Outils\\app.exe"});
    EXPECT_EQ(r.fake.files().lookups() - avant, 2 * annonce);
    EXPECT_NE(r.fichier().find("4000;ouverture;0;3;C:\\Outils\\app.exe /min;C:\\Outils\\app.exe;/min;42;;\r\n"),
              std::string::npos)
        << r.fichier();
}

// The start-up is left alone: the file is made at the first tick after the
// tray icon, and holds what came before, an entry opened meanwhile too.
TEST(Journal, TheFileIsMadeOnceTheStartUpIsOver) {
    Journal r;
    r.ecrireTempo("2");
    r.ecrireListe({{"C:\\a.exe", 0}, {"C:\\b.exe", 600}});
    ASSERT_TRUE(r.LauncherFixture::demarrer());
    ASSERT_EQ(testing::fichiersOuverts(r.fake), std::vector<std::string>{"C:\\a.exe"});
    EXPECT_FALSE(r.fake.files().exists(kDossier));

    ASSERT_TRUE(r.fake.advance(2000));
    const journal::Passage p = r.relu();
    EXPECT_EQ(p.icone, 2000);
    ASSERT_EQ(p.entrees.size(), 2u);
    EXPECT_EQ(p.entrees[0].texte, "C:\\a.exe");
    EXPECT_EQ(p.entrees[0].ouverture, 1000);
    EXPECT_EQ(p.entrees[1].texte, "C:\\b.exe");
    EXPECT_EQ(p.entrees[1].delai, 600);
    EXPECT_FALSE(p.entrees[1].ouverture);
}

// Between events the samples wait: the file is written every ten seconds at
// most, never once a second.
TEST(Journal, SamplesAloneAreWrittenEveryTenSeconds) {
    Journal r;
    ASSERT_TRUE(r.demarrer({{"C:\\tard.exe", 3600}}));
    ASSERT_TRUE(r.fake.advance(1000));
    const int avant = r.fake.files().writes();
    const std::size_t lignes = r.relu().processeur.size();
    ASSERT_TRUE(r.fake.advance(30000));
    const int ecritures = r.fake.files().writes() - avant;
    EXPECT_GE(ecritures, 2);
    EXPECT_LE(ecritures, 3);
    EXPECT_GE(r.relu().processeur.size(), lignes + 20);
}

// Stopped from the notice, resumed and stopped with the tray's toggle, then
// a test from the editor: each is a mark, and the
// test's openings come on new rows after the run's own.
TEST(Journal, StopsResumesAndATestAreMarked) {
    Journal r;
    ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 3}}));
    r.fake.ui().click(*r.app.info.Label1);
    r.fake.shell().trayEvent(platform::kTrayLeftDoubleClick);
    r.fake.shell().trayEvent(platform::kTrayLeftDoubleClick);
    r.app.lancer.show();
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.app.lancer.cmdTest);
    r.fake.advance(15000);

    EXPECT_EQ(r.marques(), (std::vector<std::pair<Genre, std::string>>{
                               {Genre::Icone, ""},
                               {Genre::Arret, "Clic sur la notice"},
                               {Genre::Reprise, "Activer Startivella"},
                               {Genre::Arret, "Activer Startivella"},
                               {Genre::Test, "Tester"},
                               {Genre::Fin, "Tous les programmes ont été lancés."},
                           }));
    const journal::Passage p = r.relu();
    ASSERT_EQ(p.entrees.size(), 2u);
    EXPECT_FALSE(p.entrees[0].ouverture);
    EXPECT_EQ(p.entrees[1].texte, "C:\\a.exe");
    EXPECT_EQ(p.entrees[1].ouverture, 6000);
    EXPECT_EQ(p.entrees[1].resultat, 42);
}

// An editing run keeps no journal until it opens something: then the test
// starts it, with the test's entries.
TEST(Journal, AnEditingRunStartsItsJournalWithATest) {
    Journal r;
    r.fake.ui().setCommandLine("/edit");
    ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 0}, {"C:\\b.exe", 0, 0}}));
    ASSERT_TRUE(r.fake.advance(5000));
    EXPECT_TRUE(JournalFichier::passages(r.fake.platform()).empty());

    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.app.lancer.cmdTest);
    ASSERT_TRUE(r.fake.advance(11000));
    const auto passages = JournalFichier::passages(r.fake.platform());
    ASSERT_EQ(passages.size(), 1u);
    const auto p = JournalFichier::lire(r.fake.platform(), passages[0]);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->entrees.size(), 2u);
    EXPECT_EQ(p->entrees[0].ouverture, 5000);
    EXPECT_EQ(p->entrees[1].ouverture, 10000);
    ASSERT_FALSE(p->marques.empty());
    EXPECT_EQ(p->marques[0].genre, Genre::Test);
}

// A user folder that cannot be written, or a journal folder that cannot:
// the run opens its list and ends as without a journal, and says nothing.
TEST(Journal, AFolderThatCannotBeWrittenLeavesTheRunAlone) {
    for (const bool dossierDuJournal : {false, true}) {
        SCOPED_TRACE(dossierDuJournal ? "the journal's folder" : "the user's folder");
        Journal r;
        if (dossierDuJournal) {
            r.fake.files().makeFolder(kDossier);
            r.fake.files().failWriteIn(kDossier);
        } else {
            r.fake.files().failWriteIn("C:\\Users\\Marie\\AppData\\Local\\Startivella");
        }
        ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 0}, {"C:\\b.exe", 1}}));
        r.fake.advance(60000);
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_EQ(testing::fichiersOuverts(r.fake), (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe"}));
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
        EXPECT_TRUE(JournalFichier::passages(r.fake.platform()).empty());
    }
}

// When the folder can be written again the lines that waited go in, after
// the header.
TEST(Journal, LinesThatCouldNotBeWrittenGoInWithTheNextWrite) {
    Journal r;
    r.fake.files().makeFolder(kDossier);
    r.fake.files().lock(kFichier);
    ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 2}}));
    EXPECT_FALSE(r.fake.files().get(kFichier));
    r.fake.files().lock(kFichier, false);
    r.fake.advance(60000);
    const journal::Passage p = r.relu();
    EXPECT_EQ(p.icone, 1000);
    ASSERT_EQ(p.entrees.size(), 1u);
    EXPECT_EQ(p.entrees[0].ouverture, 3000);
}

// A Run value's name may hold line breaks: each guard's line stays one
// record. A shell result of 32 is the last failure, with its reason.
TEST(Journal, LineBreaksInNamesAndTheLastFailureKeepTheirLines) {
    Journal r;
    r.fake.shell().setResult("C:\\dll.exe", 32);
    r.fake.shell().setResult("C:\\ok.exe", 33);
    ASSERT_TRUE(r.demarrer({{"C:\\dll.exe", 0}, {"C:\\ok.exe", 0}, {"C:\\tard.exe", 600}}));
    ASSERT_TRUE(r.fake.advance(3000));
    r.app.enregistreur.garde({"Outil\nrun", "Cr\rseul"}, {"\nDebut", "Fin\r\n"});
    const journal::Passage p = r.relu();
    ASSERT_GE(p.entrees.size(), 2u);
    EXPECT_TRUE(p.entrees[0].echec());
    EXPECT_EQ(p.entrees[0].raison, "Une bibliothèque nécessaire est introuvable.");
    EXPECT_FALSE(p.entrees[1].echec());
    EXPECT_EQ(p.entrees[1].raison, "");
    EXPECT_EQ(r.marques(), (std::vector<std::pair<Genre, std::string>>{
                               {Genre::Icone, ""},
                               {Genre::Garde, "Outil\nrun : réinscrit au démarrage, désactivé"},
                               {Genre::Garde, "Cr\rseul : réinscrit au démarrage, désactivé"},
                               {Genre::Garde, "\nDebut : réinscrit au démarrage, non désactivé"},
                               {Genre::Garde, "Fin\r\n : réinscrit au démarrage, non désactivé"},
                           }));
}

// Entries that opened before the file was made have their own line too:
// every row of the run has one, and the file's lines go in time order.
TEST(Journal, EveryEntryHasItsLineInTimeOrder) {
    Journal r;
    r.ecrireTempo("5");
    std::vector<Entree> entrees;
    entrees.reserve(200);
    // The first row opens third, after the two below it.
    for (int i = 0; i < 200; ++i)
        entrees.push_back({"C:\\p" + std::to_string(i) + ".exe", i == 0 ? 2 : i < 100 ? 0 : 300});
    r.ecrireListe(entrees);
    ASSERT_TRUE(r.LauncherFixture::demarrer());
    r.fake.advance(20000);
    const std::string f = r.fichier();
    std::vector<int> rangs;
    long long avant = LLONG_MIN;
    std::size_t lignes = 0;
    for (std::size_t d = f.find("\r\n") + 2; d < f.size(); d = f.find("\r\n", d) + 2, ++lignes) {
        const long long t = std::stoll(f.substr(d));
        EXPECT_GE(t, avant) << f.substr(d, f.find("\r\n", d) - d);
        avant = t;
        const std::size_t champ = f.find(';', d) + 1;
        if (f.compare(champ, 7, "entree;") == 0) rangs.push_back(std::stoi(f.substr(champ + 7)));
    }
    EXPECT_GT(lignes, 200u);
    std::vector<int> tous(200);
    for (int i = 0; i < 200; ++i) tous[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(rangs, tous);
    const journal::Passage p = r.relu();
    ASSERT_EQ(p.entrees.size(), 200u);
    EXPECT_EQ(p.entrees[0].texte, "C:\\p0.exe");
    EXPECT_EQ(p.entrees[0].ouverture, 3000);
    EXPECT_EQ(p.entrees[1].ouverture, 1000);
    EXPECT_EQ(p.entrees[199].texte, "C:\\p199.exe");
    EXPECT_EQ(p.entrees[199].delai, 300);
}

// A big list's run writes the list once, in a file of its own beside the
// runs, and packs its openings that went as planned: its own file stays
// small, and every row still has its text, opening and result. A second
// run of the same list refers to the same list's file, which goes once no
// kept run refers to it.
TEST(Journal, ABigListsRunsShareOneFileOfTheList) {
    Journal r;
    r.fake.files().put("C:\\Outils\\app.exe", "MZ");
    r.fake.shell().setResult("C:\\Mes programmes\\p7.exe", 2);
    std::vector<Entree> entrees;
    entrees.reserve(1200);
    for (int i = 0; i < 1200; ++i)
        entrees.push_back({i == 3 ? std::string("C:\\Outils\\app.exe /min")
                                  : std::string(i % 2 ? "C:\\Mes programmes\\p" : "C:\\p") + std::to_string(i) + ".exe",
                           2 + i / 400});
    ASSERT_TRUE(r.demarrer(entrees));
    // One opening a second.
    r.fake.advance(1300000);
    ASSERT_TRUE(r.fake.ui().ended());

    const std::string f = r.fichier();
    EXPECT_EQ(f.find(";entree;"), std::string::npos);
    const auto listes = [&] {
        std::vector<std::string> out;
        for (const auto& e : r.fake.files().list(kDossier, 0))
            if (JournalFichier::estNomListe(e.name)) out.push_back(std::string(kDossier) + "\\" + e.name);
        return out;
    };
    ASSERT_EQ(listes().size(), 1u);
    const std::string liste = r.fake.files().get(listes()[0]).value_or(std::string());
    EXPECT_LT(f.size() * 10, liste.size()) << f;
    const journal::Passage p = r.relu();
    ASSERT_EQ(p.entrees.size(), 1200u);
    for (std::size_t i = 0; i < p.entrees.size(); ++i) {
        const journal::Ouverture& o = p.entrees[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(o.texte, entrees[i].chemin);
        EXPECT_EQ(o.delai, entrees[i].delai);
        ASSERT_TRUE(o.ouverture);
        EXPECT_GE(*o.ouverture, 1000 * o.delai);
        ASSERT_TRUE(o.annonce);
        EXPECT_LE(*o.annonce, *o.ouverture);
        EXPECT_EQ(o.resultat, i == 7 ? 2 : 42);
        EXPECT_EQ(o.programme, i == 3 ? "C:\\Outils\\app.exe" : entrees[i].chemin);
        EXPECT_EQ(o.arguments, i == 3 ? "/min" : "");
    }
    EXPECT_EQ(p.entrees[7].raison, "Fichier introuvable.");
    EXPECT_EQ(p.marques.back().genre, Genre::Fin);
    EXPECT_EQ(p.processeur.size(), static_cast<std::size_t>(*p.fin + 500) / 1000);

    // The next run of that list, as the recorder makes it.
    ListeLancement::Liste memeListe;
    ListeLancement::chargerListe(r.fake.files(), testing::kDonnees, memeListe);
    journal::Enregistreur suivant(r.fake.platform(), memeListe);
    suivant.commencer();
    suivant.marque(Genre::Icone);
    suivant.tic(r.fake.platform().clock.now() + 1);
    ASSERT_NE(suivant.fichier(), kFichier);
    EXPECT_EQ(listes().size(), 1u);
    EXPECT_EQ(JournalFichier::lire(r.fake.platform(), suivant.fichier())->entrees.size(), 1200u);

    // Twenty runs later, no kept run refers to it.
    for (int jour = 1; jour <= 20; ++jour) {
        const std::string nouveau = JournalFichier::nouveau(r.fake.platform(), {2026, 4, jour, 9, 0, 0});
        ASSERT_TRUE(r.fake.files().append(nouveau, JournalFichier::entete()));
        JournalFichier::rangerListes(r.fake.platform(), "");
        EXPECT_EQ(listes().size(), jour < 20 ? 1u : 0u) << jour;
    }
}

}  // namespace
}  // namespace startivella
