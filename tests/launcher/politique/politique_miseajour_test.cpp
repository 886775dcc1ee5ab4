// The update check under the organisation's policy: turned off, the
// launcher's run never starts the updater; an address, the updater looks
// there whatever updater.ini and the build say.
#include <gtest/gtest.h>

#include <string>

#include "launcher/politique/Politique.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/updater/updater_fixture.h"

namespace startivella {
namespace {

// Runs the launcher and then the updater against a fake registry holding machine policies, and
// judges them by their effects: the programs started, the date file left behind and the page asked
// for. The prefix ends in a backslash so that a policy's value name can be appended directly.
// Policies are written before demarrer, so that they are in place when the run begins.
const std::string kMachine = std::string(politique::kCleMachine) + "\\";

TEST(PolitiqueMiseAJour, OffTheRunEndsWithoutTheUpdater) {
    for (const bool coupee : {false, true}) {
        SCOPED_TRACE(coupee ? "policy off" : "no policy");
        testing::LauncherFixture r;
        // The type is given because the policy is a number; with no policy the value is not
        // written at all.
        if (coupee) r.fake.registry().set(kMachine + politique::kMiseAJour, "0", "REG_DWORD");
        r.ecrireTempo("1");
        r.ecrireListe({});
        r.demarrer();
        r.fake.advance(20000);
        // The run must be over first: while it is still going, an updater not yet started would
        // look like one that was turned off.
        ASSERT_TRUE(r.fake.ui().ended());
        bool updater = false;
        for (const fake::ShellCall& c : r.fake.shell().calls())
            if (c.file == "C:\\Startivella\\updater.exe") updater = true;
        EXPECT_EQ(updater, !coupee);
        // The date of the last check must stay unwritten too when the policy stops the check.
        EXPECT_EQ(r.fake.files().exists("C:\\Startivella\\LastDateCheckUpdate.txt"), !coupee);
    }
}

TEST(PolitiqueMiseAJour, ThePolicysAddressWinsAndFollowsTheBuildsRules) {
    struct Cas {
        const char* nom;
        std::string politique;  // empty: none
        std::string page;
    };
    const std::string miroir = "https://maj.entreprise.example/zk_addons/";
    // The page asked for is the base address with zk_addons.htm joined on, which is why a base
    // ends in a slash. The refused address differs from the accepted one by its plain http, and
    // the updater then falls back to updater.ini instead of giving up.
    const std::vector<Cas> cas{
        {"no policy: updater.ini's", "", "https://ini.example.net/zk_addons/zk_addons.htm"},
        {"the policy's", miroir, miroir + "zk_addons.htm"},
        {"a refused address leaves updater.ini's", "http://maj.entreprise.example/zk_addons/",
         "https://ini.example.net/zk_addons/zk_addons.htm"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        testing::UpdaterFixture r;
        // Set in every case, so that the policy's address has a rival to win over.
        r.profile.set("C:\\Startivella\\updater.ini", "updater", "adresseBase", "https://ini.example.net/zk_addons/");
        if (!c.politique.empty()) r.fake.registry().set(kMachine + politique::kAdresseMiseAJour, c.politique);
        r.demarrer();
        r.fake.advance(1000);
        const auto pages = r.appels("page");
        // Stops the case here, since pages[0] below needs an element.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].address, c.page);
    }
}

}  // namespace
}  // namespace startivella
