// Ending the running launcher: found by its program file in this session,
// asked to end first, ended outright only when it does not answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "updater/modKillProcessGood.h"

namespace startivella {
namespace {

using namespace modKillProcessGood;
using platform::EndAnswer;

// Folder and name match the defaults of a Processus started as "_startivella.exe", so a row that
// gives only an id and that name is a match.
const std::string kLanceur = "C:\\Startivella\\_startivella.exe";

// One process to start in the fake. Session 1 stands for the updater's own: in the table below, id
// 40 in session 2 is passed over and id 41 in session 1 is found.
struct Processus {
    std::uint32_t id;
    std::string nom;
    std::uint32_t session = 1;
    std::string dossier = "C:\\Startivella";
};

TEST(UpdaterProcesses, FindsTheFirstOfThisSessionRunningThatProgramFileLetterCaseAside) {
    // A trouve of 0 means that no process may match, so no row may list a process under id 0.
    struct Cas {
        const char* nom;
        std::vector<Processus> liste;
        std::string cherche;
        std::uint32_t trouve;
    };
    const std::vector<Cas> cas{
        {"another case", {{8, "explorer.exe"}, {12, "_STARTIVELLA.EXE", 1, "C:\\STARTIVELLA"}}, kLanceur, 12},
        {"every letter, a to z, in the other case",
         {{12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.EXE", 1, "C:\\abcdefghijklmnopqrstuvwxyz"}},
         "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ\\abcdefghijklmnopqrstuvwxyz.exe",
         12},
        {"the first of two", {{30, "_startivella.exe"}, {31, "_Startivella.exe"}}, kLanceur, 30},
        {"none running", {{8, "explorer.exe"}}, kLanceur, 0},
        {"the same name in another folder is another program",
         {{12, "_startivella.exe", 1, "C:\\Ailleurs"}, {13, "_startivella.exe", 1, "C:\\Startivella\\Vieux"}},
         kLanceur,
         0},
        {"a longer name is another name", {{12, "x_startivella.exe"}, {13, "_startivella.exe.bak"}}, kLanceur, 0},
        {"another user's session is left alone",
         {{40, "_startivella.exe", 2}, {41, "_startivella.exe", 1}},
         kLanceur,
         41},
        {"only in another session", {{40, "_startivella.exe", 2}}, kLanceur, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakeProcesses processus;
        // Started in list order, which "the first of two" relies on: both 30 and 31 match, and 30
        // must win.
        for (const Processus& p : c.liste) processus.start(p.id, p.nom, p.session, p.dossier);
        const auto trouve = trouverProcessus(processus, c.cherche);
        EXPECT_EQ(trouve != nullptr, c.trouve != 0);
        // None of them answers a request to end: the one found is ended outright.
        EXPECT_EQ(arreterProcessusNomme(processus, c.cherche), c.trouve != 0);
        // Checks the bystanders too: only the found id may have stopped. With trouve at 0 no id
        // equals it, so the whole list must still run.
        for (const Processus& p : c.liste) EXPECT_EQ(processus.running(p.id), p.id != c.trouve);
        if (c.trouve) {
            // An assert, because the next line reads element 0 and must not run on an empty list.
            ASSERT_EQ(processus.endRequests().size(), 1u);
            EXPECT_EQ(processus.endRequests()[0].id, c.trouve);
            ASSERT_EQ(processus.terminations().size(), 1u);
            EXPECT_EQ(processus.terminations()[0].exitCode, 0u);
            EXPECT_EQ(processus.privilegeRequests(), 1);
        } else {
            EXPECT_TRUE(processus.endRequests().empty());
            EXPECT_TRUE(processus.terminations().empty());
        }
    }
}

// Asked first, given its time; ended outright only when it does not answer.
TEST(UpdaterProcesses, TheLauncherIsAskedToEndAndEndedOutrightOnlyWithoutAnAnswer) {
    // termine tells whether an outright end is expected, vivant whether the launcher still runs
    // afterwards. Both are false for Ended, since the process left by itself.
    struct Cas {
        EndAnswer reponse;
        bool termine;
        bool vivant;
    };
    const std::vector<Cas> cas{
        {EndAnswer::Ended, false, false},
        {EndAnswer::Stayed, false, true},  // its list could not be saved: the user's work stays with it
        {EndAnswer::NoAnswer, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.reponse));
        fake::FakeProcesses processus;
        processus.start(12, "_startivella.exe");
        processus.answerEnd(12, c.reponse);
        // True in each row, even for Stayed where the launcher goes on running: the result says
        // that it was found, not that it ended.
        EXPECT_TRUE(arreterProcessusNomme(processus, kLanceur));
        ASSERT_EQ(processus.endRequests().size(), 1u);
        EXPECT_EQ(processus.endRequests()[0].timeoutMs, kDelaiFinMs);
        EXPECT_EQ(processus.terminations().size(), c.termine ? 1u : 0u);
        EXPECT_EQ(processus.running(12), c.vivant);
    }
}

TEST(UpdaterProcesses, FailuresAreResultsNotMessages) {
    fake::FakeProcesses processus;
    processus.start(12, "_startivella.exe");
    // Without a process list nothing can be found, so the result is false and the launcher is left
    // running.
    processus.failSnapshot();
    EXPECT_FALSE(arreterProcessusNomme(processus, kLanceur));
    EXPECT_TRUE(processus.running(12));

    processus.failSnapshot(false);
    // The process is listed but cannot be opened, so it counts as not found and is never asked to
    // end.
    processus.denyOpen(12);
    EXPECT_FALSE(arreterProcessusNomme(processus, kLanceur));
    EXPECT_TRUE(processus.endRequests().empty());

    // Process 12 still refuses to be opened and was started first, so the search must go past it
    // to reach 13.
    processus.start(13, "_startivella.exe");
    // 13 has no answer set, so the stop goes on to the outright end, which is refused here.
    processus.denyTerminate(13);
    processus.holdPrivilege(false);
    // Found, so true, though it could not be ended.
    EXPECT_TRUE(arreterProcessusNomme(processus, kLanceur));
    EXPECT_TRUE(processus.running(13));
    // Looked up again to call the outright end directly: its own false shows the failure that the
    // true above does not tell.
    auto trouve = trouverProcessus(processus, kLanceur);
    ASSERT_TRUE(trouve);
    EXPECT_FALSE(terminerProcessus(processus, *trouve));
}

}  // namespace
}  // namespace startivella
