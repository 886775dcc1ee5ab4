// What the launcher keeps silent on purpose still leaves its line in the
// trace; the trace's file is written only when the user asked for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using testing::Entree;
using testing::LauncherFixture;

// A log-on run of a minute: long enough for the delay, the tray and the list.
struct Ouverture : LauncherFixture {
    void minute() {
        ASSERT_TRUE(demarrer() || fake.ui().ended());
        fake.advance(60000);
    }
};

TEST(LauncherTrace, SilentFailuresOfALogOnRunLeaveTheirLines) {
    struct Cas {
        const char* nom;
        std::function<void(Ouverture&)> preparer;
        std::vector<std::string> lignes;  // parts of the lines expected; none: the trace stays empty
    };
    const std::vector<Cas> cas{
        {"a run where all goes well",
         [](Ouverture& r) {
             r.ecrireListe({{"C:\\a.exe", 1}});
         },
         {}},
        {"an entry the shell cannot open",
         [](Ouverture& r) {
             r.ecrireListe({{"C:\\absent.exe", 1}});
             r.fake.shell().setResult("C:\\absent.exe", 2);
         },
         {"Startivella _startivella [lancement] non ouvert (code 2) : C:\\absent.exe"}},
        {"a list that does not read whole",
         [](Ouverture& r) { r.fake.files().put(testing::kDonnees, "3\r\n1C:\\a.exe\r\n1\r\n"); },
         {"[liste] lue en partie seulement : C:\\Startivella\\datakeys_launch.dat"}},
        {"a list that cannot be read",
         [](Ouverture& r) {
             r.ecrireListe({{"C:\\a.exe", 1}});
             r.fake.files().failRead(testing::kDonnees);
         },
         {"[liste] illisible (", ") : C:\\Startivella\\datakeys_launch.dat"}},
        {"a task bar that refuses the icon a while",
         [](Ouverture& r) {
             r.ecrireListe({{"C:\\a.exe", 30}});
             r.fake.shell().refuseTrayAdds(3);
         },
         {"[zone de notification] la barre des tâches refuse l'icône",
          "[zone de notification] icône affichée après 3 nouvel(s) essai(s)"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ouverture r;
        r.ecrireTempo("1");
        c.preparer(r);
        r.minute();
        const auto& lignes = r.fake.trace().lines();
        if (c.lignes.empty()) {
            EXPECT_TRUE(lignes.empty()) << ::testing::PrintToString(lignes);
        }
        for (const std::string& partie : c.lignes)
            EXPECT_TRUE(r.fake.trace().has(partie)) << partie << "\n" << ::testing::PrintToString(lignes);
        // Not asked for: no file.
        EXPECT_FALSE(r.fake.files().get(r.fake.trace().filePath()));
    }
}

TEST(LauncherTrace, FileOnlyWhileTheSettingAsksForIt) {
    struct Cas {
        const char* nom;
        const char* donnee;  // nullptr: no setting
        const char* type;
        bool fichier;
    };
    const std::vector<Cas> cas{
        {"no setting", nullptr, "", false},
        {"set to 0", "0", "REG_DWORD", false},
        {"a string, not a number", "1", "REG_SZ", false},
        {"set to 1", "1", "REG_DWORD", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ouverture r;
        r.ecrireTempo("1");
        if (c.donnee) r.fake.registry().set(platform::kTraceSetting, c.donnee, c.type);
        r.ecrireListe({{"C:\\absent.exe", 1}, {"C:\\autre.exe", 1}});
        r.fake.shell().setResult("C:\\absent.exe", 2);
        r.fake.shell().setResult("C:\\autre.exe", 31);
        r.minute();
        ASSERT_EQ(r.fake.trace().lines().size(), 2u);
        const auto fichier = r.fake.files().get("C:\\Users\\Marie\\AppData\\Local\\Startivella\\trace.log");
        ASSERT_EQ(fichier.has_value(), c.fichier);
        if (!c.fichier) continue;
        // Each line after the other, dated, as the debugger shows it.
        EXPECT_EQ(*fichier, "2026-03-07 09:00:02 " + r.fake.trace().lines()[0] + "\r\n" + "2026-03-07 09:00:03 " +
                                r.fake.trace().lines()[1] + "\r\n");
    }
}

// The file keeps to its bound: past it the file becomes the old copy, in
// place of the one before, and the lines go on in a new one. A file left
// larger by an older version gives way at the first line.
TEST(LauncherTrace, TheFileKeepsToItsBoundWithOneOldCopy) {
    const std::string dossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\";
    const std::string texte(20000, 'x');
    for (const std::size_t avant : {std::size_t{0}, std::size_t{3} << 20}) {
        SCOPED_TRACE(avant ? "a large file there before" : "no file before");
        fake::FakePlatform fake;
        fake.registry().set(platform::kTraceSetting, "1", "REG_DWORD");
        if (avant) fake.files().put(dossier + "trace.log", std::string(avant, 'a'));
        std::vector<std::string> ecrites;  // as the file holds them
        for (int n = 0; n < 160; ++n) {
            const std::string quoi = std::to_string(n) + " " + texte;
            fake.platform().trace.line("essai", quoi);
            ecrites.push_back(platform::traceFileLine(fake.clock().localNow(), fake.trace().lines().back()));
            const auto fichier = fake.files().get(dossier + "trace.log");
            ASSERT_TRUE(fichier);
            ASSERT_LE(fichier->size(), platform::kTraceFileMax) << n;
            ASSERT_TRUE(fichier->ends_with(ecrites.back())) << n;
        }
        // The old copy and the file, one after the other, are the last lines written.
        const std::string ancien = fake.files().get(dossier + "trace.old.log").value_or("");
        std::string tout = ancien;
        tout += *fake.files().get(dossier + "trace.log");
        EXPECT_LE(ancien.size(), platform::kTraceFileMax);
        EXPECT_GT(ancien.size(), platform::kTraceFileMax / 2);
        std::size_t debut = ecrites.size(), taille = 0;
        while (debut > 0 && taille < tout.size()) taille += ecrites[--debut].size();
        std::string fin;
        for (std::size_t k = debut; k < ecrites.size(); ++k) fin += ecrites[k];
        EXPECT_EQ(tout, fin);
    }
}

// One call, one line: what a path or a reason holds cannot break it.
TEST(LauncherTrace, LineHoldsNoControlCharacter) {
    EXPECT_EQ(platform::traceLine("updater", "mise\tà jour",
                                  "a\r\nb\x7f"
                                  "c"),
              "Startivella updater [mise à jour] a  b c");
}

}  // namespace
}  // namespace startivella
