// The editor as the organisation's policies set it: the list read-only, the
// transfer from Windows' start-up refused, and the marks that say so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/politique/Politique.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using testing::PolitiquesMachine;

const std::string kRunHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
const std::vector<testing::Entree> kListe{{"C:\\a.exe", 5}, {"C:\\b.exe", 0}};

struct Editeur : testing::LauncherFixture {
    explicit Editeur(const PolitiquesMachine& politiques) : LauncherFixture(politiques) {
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe(kListe);
        fake.registry().set(kRunHklm + "\\Agenda", "C:\\Outils\\agenda.exe");
    }
    frmLancer& ed() { return app.lancer; }
    bool gere(const std::string& texte) { return texte.find(politique::kGere) != std::string::npos; }
};

// Read-only, the list is shown and every way of changing it is refused: the
// commands greyed (a keyboard's Delete on the list too), the close writing
// nothing. Without the policy, or with it open, the same gestures change
// the list and the close saves it.
TEST(EditeurPolitique, ReadOnlyShowsTheListAndChangesNothing) {
    struct Cas {
        const char* nom;
        PolitiquesMachine politiques;
        bool lectureSeule;
    };
    for (const Cas& c : {Cas{"no policy", {}, false}, Cas{"open", {{"EditeurLectureSeule", "0"}}, false},
                         Cas{"read-only", {{"EditeurLectureSeule", "1"}}, true}}) {
        SCOPED_TRACE(c.nom);
        Editeur r{c.politiques};
        ASSERT_TRUE(r.demarrer());
        frmLancer& ed = r.ed();
        EXPECT_EQ(ed.ListSimple->count(), 2);
        EXPECT_EQ(r.gere(ed.Label3->caption()), c.lectureSeule);
        for (platform::Control* commande : std::initializer_list<platform::Control*>{
                 ed.cmdAdd.get(), ed.cmdDel.get(), ed.cmdDesactiv.get(), ed.TxtTempo.get(), ed.cmdOk.get()}) {
            SCOPED_TRACE(commande->name());
            EXPECT_EQ(commande->enabled(), !c.lectureSeule);
            EXPECT_EQ(r.gere(commande->toolTip()), c.lectureSeule);
        }
        EXPECT_TRUE(ed.cmdTest->enabled());

        // The gestures, through the handlers the greyed controls would call.
        r.fake.ui().select(*ed.ListSimple, 0);
        ASSERT_TRUE(r.fake.run([&] {
            ed.TxtTempo->setCaption("9");
            ed.cmdOk_Click();
            ed.cmdDesactiv_Click();
        }));
        r.fake.ui().answerNext(MsgAnswer::Yes);
        ASSERT_TRUE(r.fake.run([&] { ed.ListSimple_KeyDown(platform::kKeyDelete); }));
        ASSERT_TRUE(r.fake.run([&] { ed.Ajouter("C:\\c.exe"); }));
        // Read-only, the close does not even try to write.
        const std::size_t boites = r.fake.ui().messageBoxes().size();
        if (c.lectureSeule) r.fake.files().failWriteIn("C:\\Startivella");
        r.fake.ui().closeByUser(*ed.form());
        r.fake.advance(6000);

        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_EQ(r.fake.ui().messageBoxes().size(), boites);
        const std::string fichier = r.fake.files().get(testing::kDonnees).value_or("");
        if (c.lectureSeule) {
            EXPECT_EQ(fichier, testing::fichierDonnees(kListe));
            EXPECT_EQ(ed.liste.entrees.size(), 2u);
            EXPECT_EQ(ed.liste.entrees[0].delai, 5);
        } else {
            EXPECT_EQ(fichier, testing::fichierDonnees({{"C:\\b.exe", 0}, {"C:\\c.exe", 20}}));
        }
    }
}

// The transfer: offered without a policy or when allowed; refused (its
// button greyed, the label of the Run values saying why) when not, and
// when the list is read-only.
TEST(EditeurPolitique, TheTransferFromWindowsStartUpAsThePolicySays) {
    struct Cas {
        const char* nom;
        PolitiquesMachine politiques;
        bool permis;
    };
    for (const Cas& c : {Cas{"no policy", {}, true}, Cas{"allowed", {{"TransfertDemarrage", "1"}}, true},
                         Cas{"refused", {{"TransfertDemarrage", "0"}}, false},
                         Cas{"read-only list", {{"EditeurLectureSeule", "1"}, {"TransfertDemarrage", "1"}}, false}}) {
        SCOPED_TRACE(c.nom);
        Editeur r{c.politiques};
        ASSERT_TRUE(r.demarrer());
        frmLancer& ed = r.ed();
        r.fake.ui().click(*ed.cmdPlus);
        for (int i = 0; i < ed.listProgReg->count(); ++i)
            if (ed.listProgReg->itemText(i) == "Agenda") r.fake.ui().select(*ed.listProgReg, i);
        ASSERT_TRUE(ed.cmdTransf->visible());
        EXPECT_EQ(ed.cmdTransf->enabled(), c.permis);
        EXPECT_EQ(r.gere(ed.Label4->caption()), !c.permis);
        EXPECT_EQ(r.gere(ed.cmdTransf->toolTip()), !c.permis);
        if (c.permis) continue;
        const std::size_t boites = r.fake.ui().messageBoxes().size();
        ASSERT_TRUE(r.fake.run([&] { ed.cmdTransf_Click(); }));
        EXPECT_EQ(r.fake.ui().messageBoxes().size(), boites);
        EXPECT_EQ(ed.liste.entrees.size(), 2u);
        EXPECT_TRUE(r.fake.registry().regRead(kRunHklm + "\\Agenda"));
    }
}

}  // namespace
}  // namespace startivella
