// The journal and the event log as the organisation's policies set them:
// no run recorded when the journal is off, the runs kept, and a log-on
// run's end written to the Application log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/journal/JournalFichier.h"
#include "launcher/politique/Evenements.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::EventType;
using platform::LoggedEvent;
using platform::MsgAnswer;
using testing::Entree;
using testing::PolitiquesMachine;

constexpr const char* kDossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\journal";

struct Passage : testing::LauncherFixture {
    using LauncherFixture::LauncherFixture;
    bool demarrer(const std::vector<Entree>& entrees) {
        ecrireTempo("1");
        ecrireListe(entrees);
        return LauncherFixture::demarrer();
    }
    std::size_t passages() { return JournalFichier::passages(fake.platform()).size(); }
};

// Off, no run has a file: the log-on's, nor one the user's resume or test
// would start in an editing run.
TEST(JournalPolitique, OffRecordsNoRun) {
    enum class Geste { Aucun, Reprise, Test };
    struct Cas {
        const char* nom;
        bool edition;
        Geste geste;
    };
    for (const Cas& c : {Cas{"log-on run", false, Geste::Aucun}, Cas{"editing run, resumed", true, Geste::Reprise},
                         Cas{"editing run, tested", true, Geste::Test}}) {
        SCOPED_TRACE(c.nom);
        Passage r{PolitiquesMachine{{"Journal", "0"}}};
        if (c.edition) r.fake.ui().setCommandLine("/edit");
        ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 0}, {"C:\\b.exe", 1}}));
        if (c.geste == Geste::Reprise) r.app.journal().marque(journal::Genre::Reprise, "Activer Startivella");
        if (c.geste == Geste::Test) {
            r.fake.ui().answerNext(MsgAnswer::Yes);
            r.fake.ui().click(*r.app.lancer.cmdTest);
        }
        r.fake.advance(30000);
        EXPECT_EQ(r.passages(), 0u);
        EXPECT_FALSE(r.fake.files().exists(kDossier));
        if (!c.edition) {
            EXPECT_EQ(testing::fichiersOuverts(r.fake), (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe"}));
        }
    }
}

// The runs kept: 20 without a policy, the policy's number with one (the
// new run among them).
TEST(JournalPolitique, KeepsAsManyRunsAsThePolicySays) {
    struct Cas {
        PolitiquesMachine politiques;
        std::size_t gardes;
    };
    for (const Cas& c : {Cas{{}, 20}, Cas{{{"PassagesGardes", "3"}}, 3}, Cas{{{"PassagesGardes", "30"}}, 26}}) {
        SCOPED_TRACE(c.gardes);
        Passage r{c.politiques};
        for (int jour = 1; jour <= 25; ++jour) {
            char nom[32];
            std::snprintf(nom, sizeof nom, "\\2026-02-%02d_09-00-00.csv", jour);
            r.fake.files().put(std::string(kDossier) + nom, JournalFichier::entete());
        }
        ASSERT_TRUE(r.demarrer({{"C:\\a.exe", 0}}));
        r.fake.advance(15000);
        const auto restent = JournalFichier::passages(r.fake.platform());
        ASSERT_EQ(restent.size(), c.gardes);
        EXPECT_EQ(restent.front(), std::string(kDossier) + "\\2026-03-07_09-00-00.csv");
    }
}

// A log-on run's end writes its summary and one event per failed opening;
// nothing when the policy turns the log off, when the source is not
// registered, or for an editing run. The journal's own policy is no part
// of it.
TEST(JournalPolitique, ALogOnRunsEndGoesToTheApplicationLog) {
    const std::vector<LoggedEvent> attendus{
        {EventType::Warning,
         evenements::kPassage,
         {"2026-03-07 09:00:00", "Démarrage en 5 s ; 1 échec : absent.exe.", "1", "1", ""}},
        {EventType::Error, evenements::kEchecOuverture, {"absent.exe", "Fichier introuvable."}},
    };
    struct Cas {
        const char* nom;
        PolitiquesMachine politiques;
        bool enregistree = true;
        bool edition = false;
        std::vector<LoggedEvent> ecrits;
    };
    const std::vector<Cas> cas{
        {"no policy", {}, true, false, attendus},
        {"the policy on", {{"JournalEvenements", "1"}}, true, false, attendus},
        {"the journal off", {{"Journal", "0"}}, true, false, attendus},
        {"the policy off", {{"JournalEvenements", "0"}}, true, false, {}},
        {"the source not registered", {}, false, false, {}},
        {"an editing run's test", {}, true, true, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Passage r{c.politiques};
        r.fake.events().registered = c.enregistree;
        r.fake.files().put("C:\\Outils\\app.exe", "MZ");
        r.fake.shell().setResult("C:\\absent.exe", 2);
        if (c.edition) r.fake.ui().setCommandLine("/edit");
        ASSERT_TRUE(r.demarrer({{"C:\\Outils\\app.exe /min", 2}, {"C:\\absent.exe", 4}}));
        if (c.edition) {
            r.fake.ui().answerNext(MsgAnswer::Yes);
            r.fake.ui().click(*r.app.lancer.cmdTest);
        }
        r.fake.advance(8000);
        EXPECT_EQ(r.fake.events().events, c.ecrits);
        // A second end (the user quits after the launches) writes nothing more.
        r.app.journal().marque(journal::Genre::Reprise, "Activer Startivella");
        r.app.journal().marque(journal::Genre::Fin, "Fin du programme");
        EXPECT_EQ(r.fake.events().events, c.ecrits);
    }
}

}  // namespace
}  // namespace startivella
