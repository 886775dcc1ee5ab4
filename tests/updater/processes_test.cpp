// Ending the running launcher by its executable's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "updater/modKillProcessGood.h"

namespace startivella {
namespace {

using namespace modKillProcessGood;

struct Processus {
    std::uint32_t id;
    std::string nom;
    std::uint32_t session = 1;
};

TEST(UpdaterProcesses, FindsTheFirstOfThisSessionByItsExactNameLetterCaseAside) {
    struct Cas {
        const char* nom;
        std::vector<Processus> liste;
        std::string cherche;
        std::uint32_t trouve;
    };
    const std::vector<Cas> cas{
        {"another case", {{8, "explorer.exe"}, {12, "_STARTIVELLA.EXE"}}, "_startivella.exe", 12},
        {"the first of two", {{30, "_startivella.exe"}, {31, "_Startivella.exe"}}, "_startivella.exe", 30},
        {"none running", {{8, "explorer.exe"}}, "_startivella.exe", 0},
        {"a name with a folder never matches", {{12, "_startivella.exe"}}, "C:\\Startivella\\_startivella.exe", 0},
        {"a longer name is another name", {{12, "x_startivella.exe"}, {13, "_startivella.exe.bak"}},
         "_startivella.exe", 0},
        {"another user's session is left alone", {{40, "_startivella.exe", 2}, {41, "_startivella.exe", 1}},
         "_startivella.exe", 41},
        {"only in another session", {{40, "_startivella.exe", 2}}, "_startivella.exe", 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakeProcesses processus;
        for (const Processus& p : c.liste) processus.start(p.id, p.nom, p.session);
        EXPECT_EQ(trouverProcessus(processus, c.cherche), c.trouve);
        EXPECT_EQ(arreterProcessusNomme(processus, c.cherche), c.trouve != 0);
        for (const Processus& p : c.liste) EXPECT_EQ(processus.running(p.id), p.id != c.trouve);
        if (c.trouve) {
            ASSERT_EQ(processus.terminations().size(), 1u);
            EXPECT_EQ(processus.terminations()[0].exitCode, 0u);
            EXPECT_EQ(processus.privilegeRequests(), 1);
        }
    }
}

TEST(UpdaterProcesses, FailuresAreResultsNotMessages) {
    fake::FakeProcesses processus;
    processus.start(12, "_startivella.exe");
    processus.failSnapshot();
    EXPECT_FALSE(arreterProcessusNomme(processus, "_startivella.exe"));
    EXPECT_TRUE(processus.running(12));

    processus.failSnapshot(false);
    processus.denyTerminate(12);
    processus.holdPrivilege(false);
    // Found, so true, though it could not be ended.
    EXPECT_TRUE(arreterProcessusNomme(processus, "_startivella.exe"));
    EXPECT_FALSE(terminerProcessus(processus, 12));
    EXPECT_TRUE(processus.running(12));
}

}  // namespace
}  // namespace startivella
