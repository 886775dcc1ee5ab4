// The editor window's design, its load and its Ajouter, over the program's list.
#include "launcher/editor/frmLancer.h"

#include <gtest/gtest.h>

#include "launcher/Launcher.h"
#include "platform/fake/fake_platform.h"

namespace {

const std::string kFichier = "C:\\Startivella\\datakeys_launch.dat";

struct Editeur {
    Editeur() { fp.files().makeFolder("C:\\Startivella"); }
    fake::FakePlatform fp;
    startivella::Launcher app{fp.platform()};
    startivella::frmLancer& lancer = app.lancer;
    fake::FakeForm& form() { return *fp.ui().form("frmLancer"); }
};

TEST(frmLancer, LoadCreatesTheWindowHiddenInTheShortLayoutWithTheListFromItsFile) {
    Editeur e;
    e.fp.files().put(kFichier, "2\r\n1C:\\a.exe\r\n5\r\n0C:\\b.exe\r\n6\r\n");
    e.app.lancement.charger();
    e.lancer.load();

    ASSERT_TRUE(e.lancer.loaded());
    auto& form = e.form();
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(form.caption(), "Startivella : Lanceur de programmes");
    EXPECT_EQ(form.def().clientWidth, 6390);
    EXPECT_EQ(form.def().clientHeight, 6660);
    EXPECT_EQ(form.def().border, platform::BorderStyle::Fixed);
    EXPECT_EQ(form.clientHeight(), 3480);
    EXPECT_EQ(e.lancer.cmdPlus->caption(), "Avancé");

    EXPECT_EQ(e.app.lancement.cheminDonnees(), kFichier);
    ASSERT_EQ(e.lancer.liste.entrees.size(), 2u);
    ASSERT_EQ(e.lancer.liste.aOuvrir.size(), 1u);
    // Hidden, the window draws nothing: its lists are filled once it is shown.
    EXPECT_EQ(e.lancer.ListSimple->count(), 0);

    EXPECT_EQ(e.app.racineRegistre, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(e.lancer.valeurDossier, "Common Startup");
    EXPECT_EQ(e.lancer.cleRun, "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");
    EXPECT_EQ(e.lancer.cleShellFolders, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\");
    EXPECT_TRUE(e.lancer.formPret);

    // Loaded once per run: a second load neither re-creates nor re-reads.
    e.lancer.load();
    e.lancer.show();
    EXPECT_EQ(&e.form(), e.lancer.form());
    EXPECT_TRUE(e.form().visible());
    EXPECT_EQ(e.lancer.ListLancer->count(), 2);
    EXPECT_EQ(e.lancer.ListLancer->itemText(1), "C:\\b.exe");
    EXPECT_EQ(e.lancer.ListSimple->itemText(1), "*      6 b.exe");
    ASSERT_EQ(e.lancer.ListLancerTemp->count(), 1);
    EXPECT_EQ(e.lancer.ListLancerTemp->itemText(0), "C:\\a.exe");
}

TEST(frmLancer, ShowLoadsFirstWhenNeeded) {
    Editeur e;
    e.lancer.show();
    ASSERT_TRUE(e.lancer.loaded());
    EXPECT_TRUE(e.form().visible());
    EXPECT_EQ(e.form().clientHeight(), 3480);
    EXPECT_EQ(e.lancer.ListLancer->count(), 0);
}

TEST(frmLancer, TheListsLookAsDesigned) {
    Editeur e;
    e.lancer.load();
    auto& form = e.form();

    const auto* simple = form.controlDef("ListSimple");
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->font.face, "Courier New");
    EXPECT_EQ(simple->font.points, 8.25);
    EXPECT_EQ(simple->back, (platform::Rgb{192, 255, 255}));
    EXPECT_EQ(form.controlDef("ListLancerTemp")->back, (platform::Rgb{255, 255, 192}));
    EXPECT_FALSE(e.lancer.ListLancer->visible());
    EXPECT_TRUE(e.lancer.ListSimple->visible());

    EXPECT_EQ(form.control<platform::OptionButton>("Option1", 0).caption(), "Tous les utilisateurs");
    EXPECT_EQ(form.control<platform::OptionButton>("Option1", 1).caption(), "Utilisateur en cours (vous)");
    for (const char* hidden : {"cmdDel", "cmdDesactiv", "cmdTransf"})
        EXPECT_FALSE(form.control<platform::Button>(hidden).visible()) << hidden;
    EXPECT_TRUE(form.controlDef("Label3")->font.bold);
    EXPECT_EQ(form.controlDef("Label3")->font.face, "MS Sans Serif");
}

TEST(frmLancer, AjouterSelectsTheNewRowAndReadiesTheDelayBox) {
    Editeur e;
    e.fp.files().put(kFichier, "1\r\n1C:\\a.exe\r\n5\r\n");
    e.app.lancement.charger();
    e.lancer.load();
    int clicks = 0;
    e.lancer.ListSimple->onClick = [&] { ++clicks; };

    e.lancer.Ajouter("C:\\Outils\\x.exe");
    EXPECT_EQ(e.lancer.ListSimple->count(), 2);
    EXPECT_EQ(e.lancer.ListSimple->itemText(1), "      20 x.exe");
    EXPECT_EQ(e.lancer.ListSimple->listIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e.form().focused(), "TxtTempo");
    EXPECT_TRUE(e.form().focusedAllSelected());
    EXPECT_EQ(e.lancer.ListLancerTemp->count(), 1);

    e.lancer.Ajouter("");
    EXPECT_EQ(e.lancer.ListSimple->count(), 2);
    EXPECT_EQ(e.lancer.ListSimple->listIndex(), 1);
    EXPECT_EQ(clicks, 1);

    ASSERT_TRUE(e.app.lancement.enregistrer());
    EXPECT_EQ(e.fp.files().get(kFichier), "2\r\n1C:\\a.exe\r\n5\r\n1C:\\Outils\\x.exe\r\n20\r\n");
}

TEST(frmLancer, EndOfTheSessionKeepsTheEditsOfAShownEditorOnly) {
    for (const bool affiche : {true, false}) {
        SCOPED_TRACE(affiche ? "shown" : "hidden");
        Editeur e;
        e.fp.files().put(kFichier, "1\r\n1C:\\a.exe\r\n5\r\n");
        e.app.lancement.charger();
        e.fp.run([&] {
            if (affiche) {
                e.lancer.show();
                e.app.editeurAffiche = true;
            } else {
                e.lancer.load();
            }
            e.lancer.Ajouter("C:\\b.exe");
        });
        e.fp.ui().endSession();
        EXPECT_EQ(e.fp.files().get(kFichier),
                  affiche ? "2\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n20\r\n" : "1\r\n1C:\\a.exe\r\n5\r\n");
    }
}

// The session's end saves as the close does: a list the load could not
// read whole first goes beside the new one, as it was.
TEST(frmLancer, EndOfTheSessionKeepsTheFileOfAListReadInPartBesideIt) {
    const std::string partielle = "2\r\n1C:\\a.exe\r\n5\r\n";
    Editeur e;
    e.fp.files().put(kFichier, partielle);
    e.app.lancement.charger();
    e.fp.run([&] {
        e.lancer.show();
        e.lancer.Ajouter("C:\\b.exe");
    });
    e.fp.ui().endSession();
    EXPECT_EQ(e.fp.files().get(kFichier + ".bak"), partielle);
    EXPECT_EQ(e.fp.files().get(kFichier), "2\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n20\r\n");
}

}  // namespace
