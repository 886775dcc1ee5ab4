// The end of the program keeps the work of an editor opened from the tray,
// whichever way the end comes: the list is saved first, as the editor's
// close saves it, and a save that cannot be made keeps the program running.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using testing::kDonnees;

constexpr int kQuitter = frmMain::kMenuQuit;

// A log-on run (icon after one second) whose one entry opens at 4 s, the
// editor opened from the tray and a delay applied in its row.
struct EditeurOuvert : testing::LauncherFixture {
    void preparer() {
        ecrireTempo("1");
        ecrireListe({{"C:\\a.exe", 4}, {"C:\\b.exe", 9, 0}});
        ASSERT_TRUE(demarrer());
        fake.run([&] { app.main.TimerClick_Timer(); });
        ASSERT_TRUE(app.editeurAffiche);
        fake.ui().select(*app.lancer.ListSimple, 1);
        fake.ui().type(*app.lancer.TxtTempo, "77");
        fake.ui().click(*app.lancer.cmdOk);
    }
    fake::FakeForm& editeur() { return *fake.ui().form("frmLancer"); }
};

const std::string kApres = "2\r\n1C:\\a.exe\r\n4\r\n0C:\\b.exe\r\n77\r\n";

// The ways the program ends while the editor is on screen.
struct Fin {
    const char* nom;
    std::function<void(EditeurOuvert&)> provoquer;
    long fins = 1;  // ends that come in the first minute, the run's own among them
};
const std::vector<Fin> kFins{
    {"the run ends by itself", [](EditeurOuvert&) {}},
    {"Quitter, then Oui",
     [](EditeurOuvert& r) {
         r.fake.ui().chooseNext(kQuitter);
         r.fake.ui().answerNext(MsgAnswer::Yes);
         r.fake.shell().trayEvent(platform::kTrayRightDown);
     }},
    {"another program asks it to end", [](EditeurOuvert& r) { r.fake.ui().requestEnd(r.app.main.form()); }, 2},
};

TEST(Fin, AnEndWithTheEditorShownSavesItsListFirst) {
    for (const Fin& fin : kFins) {
        SCOPED_TRACE(fin.nom);
        EditeurOuvert r;
        r.preparer();
        fin.provoquer(r);
        r.fake.advance(30000);
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_EQ(r.fake.files().get(kDonnees), kApres);
        EXPECT_FALSE(r.fake.shell().tray().present);
    }
}

// As at the editor's close: the window stays with the edits and says why;
// the program runs on, and the editor's next close saves and asks again.
TEST(Fin, ASaveThatCannotBeMadeKeepsTheProgramRunningWithTheEditor) {
    for (const Fin& fin : kFins) {
        SCOPED_TRACE(fin.nom);
        EditeurOuvert r;
        r.preparer();
        const std::string avant = *r.fake.files().get(kDonnees);
        r.fake.files().lock(kDonnees);
        fin.provoquer(r);
        ASSERT_TRUE(r.fake.advance(60000));
        EXPECT_EQ(r.fake.files().get(kDonnees), avant);
        EXPECT_TRUE(r.editeur().visible());
        EXPECT_TRUE(r.app.editeurAffiche);
        EXPECT_TRUE(r.fake.shell().tray().present);
        ASSERT_FALSE(r.fake.ui().messageBoxes().empty());
        EXPECT_EQ(r.fake.ui().messageBoxes().back().title, "Startivella : Enregistrement de la liste");
        // Said once per end: an end does not come back to try again.
        EXPECT_EQ(std::count_if(r.fake.ui().messageBoxes().begin(), r.fake.ui().messageBoxes().end(),
                                [](const fake::MessageBoxCall& b) { return b.title.ends_with("de la liste"); }),
                  fin.fins);
        const std::size_t boites = r.fake.ui().messageBoxes().size();
        EXPECT_EQ(r.app.lancer.ListSimple->itemText(1), "*     77 b.exe");

        r.fake.files().lock(kDonnees, false);
        r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().closeByUser(r.editeur());
        EXPECT_EQ(r.fake.files().get(kDonnees), kApres);
        EXPECT_EQ(r.fake.ui().messageBoxes().size(), boites + 1);
        EXPECT_EQ(r.fake.ui().messageBoxes().back().title, "Startivella : Fin du programme");
        EXPECT_FALSE(r.fake.advance(6000));
    }
}

// Requests to end that keep coming while an end's save is refused, its
// message up: the end under way is not started again, each request is
// dropped, and the program lives on with the editor and its edits. So do
// the editor's closes and the run's own end meanwhile.
TEST(Fin, RequestsToEndDuringAnEndsMessageAreDropped) {
    struct Cas {
        const char* nom;
        std::function<void(EditeurOuvert&)> debut;  // what brings up the save's message
    };
    const std::vector<Cas> cas{
        {"an end asked for", [](EditeurOuvert& r) { r.fake.ui().requestEnd(r.app.main.form()); }},
        {"the editor closed", [](EditeurOuvert& r) { r.fake.ui().closeByUser(r.editeur()); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EditeurOuvert r;
        r.preparer();
        r.fake.files().lock(kDonnees);
        for (int k = 0; k < 200; ++k) r.fake.post(10 + k * 10, [&r] { r.fake.ui().requestEnd(r.app.main.form()); });
        r.fake.post(1000, [&r] { r.fake.ui().closeByUser(r.editeur()); });
        r.fake.ui().answerNext(MsgAnswer::Ok, 20000);
        c.debut(r);
        ASSERT_TRUE(r.fake.advance(30000));
        EXPECT_EQ(std::count_if(r.fake.ui().messageBoxes().begin(), r.fake.ui().messageBoxes().end(),
                                [](const fake::MessageBoxCall& b) { return b.title.ends_with("de la liste"); }),
                  1);
        EXPECT_TRUE(r.editeur().visible());
        EXPECT_TRUE(r.fake.shell().tray().present);
        EXPECT_EQ(r.app.lancer.ListSimple->itemText(1), "*     77 b.exe");

        // Once the message is answered, the next end keeps the edits and ends.
        r.fake.files().lock(kDonnees, false);
        r.fake.ui().requestEnd(r.app.main.form());
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_EQ(r.fake.files().get(kDonnees), kApres);
    }
}

// An end asked for while the list waits to be handed to an elevated copy
// (Windows' prompt is up) waits for that save; when the user declines the
// prompt, the editor stays with its edits and the program runs on.
TEST(Fin, AnEndDuringTheElevatedSaveWaitsForItAndADeclineKeepsTheEdits) {
    EditeurOuvert r;
    r.preparer();
    const std::string avant = *r.fake.files().get(kDonnees);
    r.fake.files().failWriteIn("C:\\Startivella");
    r.fake.shell().onRunElevated = [&r](const std::string&, const std::string&) -> std::optional<int> {
        r.fake.ui().requestEnd(r.app.main.form());
        return std::nullopt;  // declined
    };
    r.fake.ui().answerNext(MsgAnswer::Yes);  // the offer of the elevated save
    r.fake.ui().closeByUser(r.editeur());
    EXPECT_EQ(r.fake.shell().elevatedCalls().size(), 1u);
    ASSERT_TRUE(r.fake.advance(30000));
    EXPECT_EQ(r.fake.files().get(kDonnees), avant);
    EXPECT_TRUE(r.editeur().visible());
    EXPECT_TRUE(r.app.editeurAffiche);
    EXPECT_EQ(r.app.lancer.ListSimple->itemText(1), "*     77 b.exe");
    ASSERT_FALSE(r.fake.ui().messageBoxes().empty());
    EXPECT_EQ(r.fake.ui().messageBoxes().back().title, "Startivella : Enregistrement de la liste");
}

// Asked by another program with no editor on screen: it ends at once, its
// icon taken away, and starts no update check (the asker is the updater).
TEST(Fin, AskedToEndWithoutTheEditorItEndsAtOnce) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 3600}});
    const std::string avant = testing::fichierDonnees({{"C:\\a.exe", 3600}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(2000));
    r.fake.ui().requestEnd(r.app.main.form());
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_EQ(r.fake.ui().exitCode(), 0);
    EXPECT_DOUBLE_EQ(r.fake.now(), 3);
    EXPECT_FALSE(r.fake.shell().tray().present);
    EXPECT_TRUE(r.fake.shell().calls().empty());
    EXPECT_EQ(r.fake.files().get(kDonnees), avant);
}

}  // namespace
}  // namespace startivella
