// The daily update-check trigger at the end of a run: when the updater
// starts, with what, and what the date file then holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::LocalDateTime;

constexpr const char* kFichierDate = "C:\\Startivella\\LastDateCheckUpdate.txt";
constexpr const char* kUpdater = "C:\\Startivella\\updater.exe";

// The file as the launcher writes it, in code page 1252.
std::string fichierDate(const std::string& date) {
    return date + "\r\n" +
           "mois - jour - ann\xe9"
           "e\r\n" +
           "(Date de Derni\xe8"
           "re v\xe9"
           "rification de la mise \xe0"
           " jour)\r\n";
}

struct FinDeRun : testing::LauncherFixture {
    std::vector<fake::ShellCall> appelsUpdater() {
        std::vector<fake::ShellCall> appels;
        for (const fake::ShellCall& c : fake.shell().calls())
            if (c.file == kUpdater) appels.push_back(c);
        return appels;
    }
    // A log-on run of an empty list: its first tick ends it through Quitter.
    void jusquALaFin() {
        ecrireTempo("1");
        ecrireListe({});
        demarrer();
        fake.advance(20000);
        ASSERT_TRUE(fake.ui().ended());
        EXPECT_EQ(fake.ui().exitCode(), 0);
    }
};

TEST(UpdateTrigger, StartsAtMostOncePerDayByTheStoredDate) {
    struct Cas {
        const char* nom;
        std::optional<std::string> stocke;  // the file's bytes before the run
        LocalDateTime debut;
        bool demarre;
        std::optional<std::string> apres;  // the file's bytes after the run
    };
    const LocalDateTime matin{2026, 3, 7, 9, 0, 0};
    const std::string aujourdhui = fichierDate("03-07-2026");
    const std::vector<Cas> cas{
        {"no file", std::nullopt, matin, true, aujourdhui},
        {"already done today", aujourdhui, matin, false, aujourdhui},
        {"today's date alone, no line end", std::string("03-07-2026"), matin, false, std::string("03-07-2026")},
        {"today's date ended by a line feed alone", std::string("03-07-2026\nautre"), matin, false,
         std::string("03-07-2026\nautre")},
        {"yesterday", fichierDate("03-06-2026"), matin, true, aujourdhui},
        {"the date was set back a day", fichierDate("03-08-2026"), matin, true, aujourdhui},
        {"an empty file", std::string(), matin, true, aujourdhui},
        {"a line of another form", std::string("7 mars 2026\r\n"), matin, true, aujourdhui},
        {"same day in another form", std::string("3-7-2026\r\n"), matin, true, aujourdhui},
        {"the run ends after midnight: the day of the end counts",
         aujourdhui,
         {2026, 3, 7, 23, 59, 59},
         true,
         fichierDate("03-08-2026")},
        {"new year's day", fichierDate("12-31-2026"), {2027, 1, 1, 8, 0, 0}, true, fichierDate("01-01-2027")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        FinDeRun r;
        r.fake.clock().setLocalStart(c.debut);
        if (c.stocke) r.fake.files().put(kFichierDate, *c.stocke);
        r.jusquALaFin();
        EXPECT_EQ(r.appelsUpdater().size(), c.demarre ? 1u : 0u);
        EXPECT_EQ(r.fake.files().get(kFichierDate), c.apres);
    }
}

TEST(UpdateTrigger, CommandLineCarriesTheFourFieldsAndTheRevision) {
    FinDeRun r;
    r.fake.ui().setVersion({3, 4, 0, 25});
    r.jusquALaFin();
    const auto appels = r.appelsUpdater();
    ASSERT_EQ(appels.size(), 1u);
    const fake::ShellCall& appel = appels[0];
    EXPECT_EQ(appel.parameters, "setup_startivella\t25\tStartivella\t_startivella.exe");
    EXPECT_FALSE(appel.verb);
    EXPECT_FALSE(appel.directory);
    EXPECT_EQ(appel.showCommand, 1);
    EXPECT_EQ(appel.owner, r.app.main.form().handle());
    EXPECT_NE(appel.owner, 0u);
    // Started at the quit, not 5 s later at the end.
    EXPECT_LT(appel.at, 3.0);
}

// Quits in editor mode: the day counts as done even when the updater could
// not be started, so a second quit that day starts nothing.
TEST(UpdateTrigger, SecondQuitTheSameDayStartsNothingEvenWhenTheFirstStartFailed) {
    FinDeRun r;
    r.fake.ui().setCommandLine("/editer");
    r.fake.shell().setResult(kUpdater, 2);  // not in the folder
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.run([&] { r.app.main.Quitter(); }));
    ASSERT_TRUE(r.fake.advance(2000));
    ASSERT_TRUE(r.fake.run([&] { r.app.main.Quitter(); }));
    r.fake.advance(10000);
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_EQ(r.appelsUpdater().size(), 1u);
    EXPECT_EQ(r.fake.files().get(kFichierDate), fichierDate("03-07-2026"));
}

// An installed program's folder is the machine's: the date goes to the
// user's own folder, once a day there too; where neither can be written,
// the end is neither held up nor failed, and no updater starts.
TEST(UpdateTrigger, AFolderThatCannotBeWrittenMovesTheDateToTheUsersFolder) {
    const std::string datePerso = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\LastDateCheckUpdate.txt";
    for (const bool fichierAncien : {false, true}) {
        SCOPED_TRACE(fichierAncien ? "yesterday's file" : "no file");
        FinDeRun r;
        if (fichierAncien) r.fake.files().put(kFichierDate, fichierDate("03-06-2026"));
        r.fake.files().failWriteIn("C:\\Startivella");
        r.jusquALaFin();
        EXPECT_LE(r.fake.now(), 7.0);
        EXPECT_EQ(r.appelsUpdater().size(), 1u);
        EXPECT_EQ(r.fake.files().get(datePerso), fichierDate("03-07-2026"));
        EXPECT_EQ(r.fake.files().get(kFichierDate),
                  fichierAncien ? std::optional<std::string>(fichierDate("03-06-2026")) : std::nullopt);
    }
    {
        SCOPED_TRACE("done today in the user's folder");
        FinDeRun r;
        r.fake.files().put(datePerso, fichierDate("03-07-2026"));
        r.fake.files().failWriteIn("C:\\Startivella");
        r.jusquALaFin();
        EXPECT_TRUE(r.appelsUpdater().empty());
    }
    {
        SCOPED_TRACE("no folder can be written");
        FinDeRun r;
        r.fake.files().failWriteIn("C:\\Startivella");
        r.fake.files().failWriteIn("C:\\Users\\Marie\\AppData\\Local\\Startivella");
        r.jusquALaFin();
        EXPECT_LE(r.fake.now(), 7.0);
        EXPECT_TRUE(r.appelsUpdater().empty());
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
    }
}

}  // namespace
}  // namespace startivella
