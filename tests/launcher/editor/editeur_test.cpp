// The list editor as the user drives it: its commands, its two layouts, its
// close, test and resume, on the fake platform in virtual time.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using testing::kDonnees;

// The entry that many tests act on. The removal test expects the name agenda.exe in its question,
// so each of its cases has to put this path on the row it removes.
const std::string kAgenda = "C:\\Outils\\agenda.exe";

// An editing run (started with an argument): the editor is on screen at once.
struct Edition : testing::LauncherFixture {
    // The third value of an entry is its flag, and 0 makes it disabled. The default list therefore
    // has three rows but only two entries to open, which is why several tests expect a size of 2
    // for aOuvrir.
    explicit Edition(const std::vector<testing::Entree>& entrees = {
                         {kAgenda, 20}, {"C:\\b.exe", 5, 0}, {"C:\\c.exe", 7}}) {
        // The command line, the delay and the list are in place before demarrer() runs. A test
        // that needs other bytes on the disk, another screen or another separator sets them
        // between the construction and demarrer().
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe(entrees);
    }
    frmLancer& ed() { return app.lancer; }
    fake::FakeForm& fenetre() { return *fake.ui().form("frmLancer"); }
    // Reads the rows as the list box shows them, not the entries behind them. A row is the mark, a
    // star for a disabled entry, and the delay's text, together eight characters wide, then a
    // blank and the file name: "*     20 agenda.exe" is a star, five blanks and 20.
    std::vector<std::string> lignes() {
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(ed().ListSimple->count()));
        for (int i = 0; i < ed().ListSimple->count(); ++i) out.push_back(ed().ListSimple->itemText(i));
        return out;
    }
    // Selects through the fake user interface, as a user would, so that the editor reacts and
    // fills its path and delay boxes.
    void choisir(int i) { fake.ui().select(*ed().ListSimple, i); }
    // The boxes add up over the whole run and are not reset between steps, so the tests check both
    // their number and their rank.
    const std::vector<fake::MessageBoxCall>& boites() { return fake.ui().messageBoxes(); }
    // What is on the fake disk at this moment, which differs from the editor's list until a save.
    // It is empty when the file does not exist.
    std::optional<std::string> fichier() { return fake.files().get(kDonnees); }
};

// --- selection, removal, enabling ---

TEST(Editeur, SelectingAnEntryShowsItsPathDelayAndState) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // Without a selection there is nothing to delete or disable, so both buttons start hidden.
    EXPECT_FALSE(r.ed().cmdDel->visible());
    EXPECT_FALSE(r.ed().cmdDesactiv->visible());
    // Shown by hand first, so that finding it hidden below proves that the selection hides it.
    r.ed().cmdTransf->setVisible(true);

    // Row 1 is the entry whose flag is 0, so the button has to offer "Activer". Row 0 is enabled
    // and gives the opposite caption further down.
    r.choisir(1);
    EXPECT_FALSE(r.ed().cmdTransf->visible());
    EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\b.exe");
    EXPECT_EQ(r.ed().txtChemin->toolTip(), "C:\\b.exe");
    EXPECT_EQ(r.fenetre().backColorOf("txtChemin"), (platform::Rgb{192, 255, 255}));
    EXPECT_EQ(r.ed().TxtTempo->caption(), "5");
    EXPECT_EQ(r.ed().cmdDesactiv->caption(), "Activer");
    EXPECT_TRUE(r.ed().cmdDel->visible());
    EXPECT_TRUE(r.ed().cmdDesactiv->visible());

    r.choisir(0);
    EXPECT_EQ(r.ed().cmdDesactiv->caption(), "Désactiver");
}

TEST(Editeur, RemovalAsksThenSelectsTheFollowingRow) {
    // One removal: the list at the start, the row selected, the answer to the question, then the
    // rows, the selection and the boxes expected. A selection of -1 stands for no row at all.
    struct Cas {
        const char* nom;
        std::vector<testing::Entree> liste;
        int choisie;
        MsgAnswer reponse;
        std::vector<std::string> apres;
        int selection;
        std::string chemin, delai;  // what the boxes show afterwards
    };
    // The selected index stays the same when a row follows the removed one: taking row 1 out of
    // three brings the old row 2 to index 1. Only when the last row goes does the index step back,
    // from 2 to 1 in the third case.
    const std::vector<Cas> cas{
        {"a middle row: the next one is selected",
         {{"C:\\a.exe", 1}, {kAgenda, 2}, {"C:\\c.exe", 3}},
         1,
         MsgAnswer::Yes,
         {"       1 a.exe", "       3 c.exe"},
         1,
         "C:\\c.exe",
         "3"},
        {"the second of five: the third, not the last",
         {{"C:\\a.exe", 1}, {kAgenda, 2}, {"C:\\c.exe", 3}, {"C:\\d.exe", 4}, {"C:\\e.exe", 5}},
         1,
         MsgAnswer::Yes,
         {"       1 a.exe", "       3 c.exe", "       4 d.exe", "       5 e.exe"},
         1,
         "C:\\c.exe",
         "3"},
        {"the last row: the new last one is selected",
         {{"C:\\a.exe", 1}, {"C:\\b.exe", 2}, {kAgenda, 3}},
         2,
         MsgAnswer::Yes,
         {"       1 a.exe", "       2 b.exe"},
         1,
         "C:\\b.exe",
         "2"},
        {"the only row: nothing is left selected, nor shown", {{kAgenda, 4}}, 0, MsgAnswer::Yes, {}, -1, "", ""},
        {"No changes nothing", {{kAgenda, 4}}, 0, MsgAnswer::No, {"       4 agenda.exe"}, 0, kAgenda, "4"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r(c.liste);
        ASSERT_TRUE(r.demarrer());
        r.choisir(c.choisie);
        // The answer is queued before the click because the question comes up inside it, and the
        // click returns only once the question is answered.
        r.fake.ui().answerNext(c.reponse);
        r.fake.ui().click(*r.ed().cmdDel);

        ASSERT_EQ(r.boites().size(), 1u);
        EXPECT_EQ(r.boites()[0].title, "Startivella : Supprimer ?");
        EXPECT_EQ(r.boites()[0].text, "Etes-vous sûr(e) de vouloir supprimer\nagenda.exe\nde la liste de démarrage ?");
        EXPECT_EQ(r.boites()[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(r.lignes(), c.apres);
        EXPECT_EQ(r.ed().ListSimple->listIndex(), c.selection);
        // The boxes have to follow the new selection. If they kept the removed entry's path and
        // delay, applying the delay would give the next entry a value that was never its own.
        EXPECT_EQ(r.ed().txtChemin->caption(), c.chemin);
        EXPECT_EQ(r.ed().txtChemin->toolTip(), c.chemin);
        EXPECT_EQ(r.ed().TxtTempo->caption(), c.delai);
        // This button follows the selection, so it is still there after a removal that leaves a
        // row selected.
        EXPECT_EQ(r.ed().cmdDesactiv->visible(), c.selection >= 0);
        // Del does not follow the selection here: after a removal it is hidden even though another
        // row is selected, and it stays visible only when the user answered No.
        EXPECT_EQ(r.ed().cmdDel->visible(), c.reponse == MsgAnswer::No);
        // Every entry in these cases is enabled, so the list to open is as long as the list at the
        // start, whatever was removed from the editor's rows.
        EXPECT_EQ(r.ed().liste.aOuvrir.size(), c.liste.size());  // the run's own list is not touched
    }
}

TEST(Editeur, TheDeleteKeyOnTheListAsksAsDelDoes) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // The first key press comes with no row selected and no answer queued. It must not bring the
    // question up.
    r.fake.ui().key(*r.ed().ListSimple, platform::kKeyDelete);  // no selection: nothing
    EXPECT_TRUE(r.boites().empty());
    r.choisir(0);
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().key(*r.ed().ListSimple, platform::kKeyDelete);
    ASSERT_EQ(r.boites().size(), 1u);
    // The row below the removed one keeps its own mark and delay: b.exe is still disabled, with 5
    // seconds.
    EXPECT_EQ(r.lignes(), (std::vector<std::string>{"*      5 b.exe", "       7 c.exe"}));
}

TEST(Editeur, DisablingMarksTheRowAndKeepsTheEntryAndTheRun) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // If this click acted on row 0, the next one would enable the row again and the star expected
    // below would be missing.
    r.fake.ui().click(*r.ed().cmdDesactiv);  // no selection: nothing
    r.choisir(0);
    r.fake.ui().click(*r.ed().cmdDesactiv);
    EXPECT_EQ(r.lignes()[0], "*     20 agenda.exe");
    EXPECT_EQ(r.ed().cmdDesactiv->caption(), "Activer");
    // A second click on the same row undoes the first, and the caption names what the next click
    // will do, not the present state.
    r.fake.ui().click(*r.ed().cmdDesactiv);
    EXPECT_EQ(r.lignes()[0], "      20 agenda.exe");
    EXPECT_EQ(r.ed().cmdDesactiv->caption(), "Désactiver");
    // The run's list holds the entries that were enabled at the load, agenda.exe and c.exe.
    // Disabling and enabling again in the editor leaves that count alone.
    EXPECT_EQ(r.ed().liste.aOuvrir.size(), 2u);
}

// --- the delay ---

TEST(Editeur, DelayTextsAsTheUserTypesThem) {
    // A text, the decimal separator in force and the number that has to come out of them. An empty
    // result means that the text is refused, which is different from a delay of 0.
    struct Cas {
        std::string texte, separateur;
        std::optional<std::int32_t> delai;  // none: not a delay
    };
    // Halves go to the even neighbour: 2,5 gives 2, 3,5 gives 4 and -1,5 gives -2, while 2,51 is
    // past the half and gives 3. Seven digits are read and eight are refused. Blanks around the
    // number are accepted, but not between digits, and a tab or a line end is refused even at the
    // edge.
    const std::vector<Cas> cas{
        {"30 ", ",", 30},
        {" +7", ",", 7},
        {"-3", ",", -3},
        {"2,5", ",", 2},
        {"3,5", ",", 4},
        {"2,51", ",", 3},
        {"2.5", ",", std::nullopt},
        {"2.5", ".", 2},
        {"2,5", ".", std::nullopt},
        {"abc", ",", std::nullopt},
        {"", ",", std::nullopt},
        {"-", ",", std::nullopt},
        {"1 2", ",", std::nullopt},
        {"9999999", ",", 9999999},
        {"12345678", ",", std::nullopt},
        {"99999999999", ",", std::nullopt},
        {",5", ",", 0},
        {"-0,5", ",", 0},
        {"-1,5", ",", -2},
        {"30\n", ",", std::nullopt},
        {"\t30", ",", std::nullopt},
        {"3\r0", ",", std::nullopt},
        {"\x01"
         "5",
         ",", std::nullopt},
    };
    for (const Cas& c : cas) {
        // Called directly with one separator, the reading is strict: "2.5" is refused when the
        // separator is a comma. Accepting both signs is what the delay box adds, as a later test
        // shows.
        EXPECT_EQ(ListeLancement::lireDelai(c.texte, c.separateur), c.delai) << "[" << c.texte << "] " << c.separateur;
    }
}

TEST(Editeur, ApplyingTheDelayStoresItAndShowsTheTextAsTyped) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // Row 1 is disabled, so the star in the rows below also shows that applying a delay leaves the
    // flag alone.
    r.choisir(1);
    r.fake.ui().type(*r.ed().TxtTempo, "45");
    r.fake.ui().click(*r.ed().cmdOk);
    // Two digits take the place of one without moving the file name, because the delay is aligned
    // to the right in its column.
    EXPECT_EQ(r.lignes()[1], "*     45 b.exe");
    EXPECT_EQ(r.ed().liste.entrees[1].delai, 45);

    // The box's loss of focus applies too; a blank after the number shifts it in the row.
    r.fake.ui().type(*r.ed().TxtTempo, "30 ");
    r.fake.ui().leave(*r.ed().TxtTempo);
    // The text as typed, blank included, takes three characters of the column, so 30 stands one
    // place further left than 45 did.
    EXPECT_EQ(r.lignes()[1], "*    30  b.exe");

    // Enter in the box applies it.
    r.fake.ui().type(*r.ed().TxtTempo, "12");
    r.fake.ui().key(*r.ed().TxtTempo, platform::kKeyReturn);
    EXPECT_EQ(r.ed().liste.entrees[1].delai, 12);

    // A word, a number of eight digits and one past 32 bits. Each is refused in silence: the entry
    // keeps 12, the row keeps its text and no box comes up.
    for (const char* refuse : {"abc", "12345678", "99999999999"}) {
        r.fake.ui().type(*r.ed().TxtTempo, refuse);
        r.fake.ui().click(*r.ed().cmdOk);
        EXPECT_EQ(r.ed().liste.entrees[1].delai, 12) << refuse;
        EXPECT_EQ(r.lignes()[1], "*     12 b.exe") << refuse;
    }
    EXPECT_TRUE(r.boites().empty());
    // The run under way keeps the delay it had.
    EXPECT_EQ(r.ed().liste.aOuvrir[0].delai, 20);
}

// Whatever the user's separator, a decimal comma or point is read; a
// fraction goes to the nearest whole number, as the box's other texts.
TEST(Editeur, TheDelayBoxReadsTheDecimalCommaAsThePoint) {
    // The separator set in the system, the text typed in the box and the delay it gives.
    struct Cas {
        std::string separateur, texte;
        std::int32_t delai;
    };
    // The middle dot stands for a separator that is neither comma nor point: it is read, and the
    // comma still is beside it. The halves round to even here too, 12,5 to 12 and 13,5 to 14.
    const std::vector<Cas> cas{
        {".", "12,5", 12}, {".", "12.5", 12}, {".", "13,5", 14}, {",", "12.5", 12},
        {",", "12,6", 13}, {"·", "12·5", 12}, {"·", "12,5", 12},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.separateur + " " + c.texte);
        Edition r;
        // Set before the start, so that the launcher finds it whenever it asks for it.
        r.fake.ui().setDecimalSeparator(c.separateur);
        ASSERT_TRUE(r.demarrer());
        r.choisir(1);
        r.fake.ui().type(*r.ed().TxtTempo, c.texte);
        r.fake.ui().click(*r.ed().cmdOk);
        EXPECT_EQ(r.ed().liste.entrees[1].delai, c.delai);
        // The entry keeps the user's own text beside the number, with the separator as typed. The
        // row is built from that text, not from the rounded delay.
        EXPECT_EQ(r.ed().liste.entrees[1].texteDelai, c.texte);
    }
}

// --- add, open now, open the folder ---

// A full list is told before the user looks for a file: no dialog opens.
TEST(Editeur, AddOnAFullListSaysSoBeforeTheDialog) {
    Edition r({{kAgenda, 20}});
    ASSERT_TRUE(r.demarrer());
    // The entries are filled in memory without going through the editor, so the list box still
    // shows one row. What has to stop the addition is the number of entries, not the number of
    // rows.
    r.ed().liste.entrees.resize(ListeLancement::kMaxEntrees, {"C:\\a.exe", 1, 1, "1"});
    r.fake.ui().answerNext(platform::MsgAnswer::Ok);
    r.fake.ui().click(*r.ed().cmdAdd);
    // No dialog on record means that the room was checked first. A check made only after the
    // choice would also show a box, but with a dialog before it.
    EXPECT_TRUE(r.fake.ui().openDialogs().empty());
    EXPECT_EQ(r.ed().liste.entrees.size(), ListeLancement::kMaxEntrees);
    ASSERT_EQ(r.boites().size(), 1u);
    EXPECT_EQ(r.boites()[0].title, "Startivella : Ajout à la liste");
    EXPECT_EQ(r.boites()[0].text,
              "La liste de démarrage est pleine : elle ne peut pas contenir plus de 32767 entrées.\n\n"
              "Supprimez d'abord une entrée de la liste.");
    EXPECT_EQ(r.boites()[0].icon, platform::MsgIcon::Warning);
}

TEST(Editeur, AddTakesTheChosenFileAndACancelAddsNothing) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // An empty choice is the user cancelling the dialog.
    r.fake.ui().pickNext(std::nullopt);
    r.fake.ui().click(*r.ed().cmdAdd);
    EXPECT_EQ(r.lignes().size(), 3u);

    // The accented letters are given as UTF-8 bytes, and the row further down must hold the same
    // bytes in the file name.
    r.fake.ui().pickNext("C:\\Jeux\\\xC3\xA9t\xC3\xA9.exe", 3000);
    r.fake.ui().click(*r.ed().cmdAdd);
    // The cancelled dialog counts too, so the one that gave the file is at index 1.
    ASSERT_EQ(r.fake.ui().openDialogs().size(), 2u);
    const auto& dialogue = r.fake.ui().openDialogs()[1];
    // The dialog belongs to the main window and not to the editor, which is why the focus has to
    // be brought back to the editor afterwards.
    EXPECT_EQ(dialogue.ownerName, "frmMain");
    EXPECT_EQ(dialogue.filterName, " (*.*)");
    EXPECT_EQ(dialogue.filterPattern, "*.*");
    // A new entry goes to the end of the list, enabled, with a delay of 20 seconds, and the row
    // shows the file name without its folder.
    EXPECT_EQ(r.lignes().back(), "      20 \xC3\xA9t\xC3\xA9.exe");
    EXPECT_EQ(r.ed().ListSimple->listIndex(), 3);
    EXPECT_EQ(r.ed().cmdDesactiv->caption(), "Désactiver");
    // The focus goes to the delay box with its text selected, so that typing a number at once
    // replaces the 20.
    EXPECT_EQ(r.fenetre().focused(), "TxtTempo");
    EXPECT_TRUE(r.fenetre().focusedAllSelected());
    // The new row is not added to the list of the run under way, which keeps its two entries.
    EXPECT_EQ(r.ed().liste.aOuvrir.size(), 2u);
}

// The dialog runs a loop of its own: what was pending runs before it opens,
// not under it.
TEST(Editeur, PendingEventsRunBeforeTheOpenDialogOpens) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // Starts empty rather than at 0, so that the comparison at the end also fails if the posted
    // event never ran.
    std::optional<std::size_t> dialoguesOuverts;
    // Due at once but not yet run when the click comes. It notes how many dialogs had been opened
    // at that moment: 0 means that it ran ahead of the dialog, 1 that it ran under it.
    r.fake.post(0, [&] { dialoguesOuverts = r.fake.ui().openDialogs().size(); });
    r.fake.ui().pickNext("C:\\x.exe", 1000);
    r.fake.ui().click(*r.ed().cmdAdd);
    EXPECT_EQ(dialoguesOuverts, 0u);
}

// Checks what happens once a file has been chosen: a path that would break the file's line format,
// or a list that has no room left by then. In both cases the list must stay as it was and the user
// must be told.
TEST(Editeur, APathTheListCannotHoldOrOnePastItsRoomIsRefusedAloud) {
    struct Cas {
        const char* nom;
        std::string chemin;
        bool pleine;
        std::string texte;
    };
    // A path with a line feed would take two lines in the saved file, and what follows would be
    // read as something else.
    const std::string saut = "C:\\Jeux\nC:\\b.exe";
    const std::string refusCaractere =
        "Ce chemin contient un caractère de contrôle (un retour à la ligne, par exemple) que la liste de "
        "démarrage ne peut pas garder :\n";
    // The last message names the chosen path, which the one shown before the dialog cannot do,
    // since no file has been picked at that point.
    const std::vector<Cas> cas{
        {"a line feed", saut, false, refusCaractere + saut + "\n\nIl n'a pas été ajouté."},
        {"a carriage return", "C:\\a\r.exe", false, refusCaractere + "C:\\a\r.exe\n\nIl n'a pas été ajouté."},
        {"a tab", "C:\\a\t.exe", false, refusCaractere + "C:\\a\t.exe\n\nIl n'a pas été ajouté."},
        {"a list that fills up while the dialog is open", "C:\\x.exe", true,
         "La liste de démarrage est pleine : elle ne peut pas contenir plus de 32767 entrées.\n\nC:\\x.exe\n"
         "n'a pas été ajouté. Supprimez d'abord une entrée de la liste."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r({{kAgenda, 20}});
        ASSERT_TRUE(r.demarrer());
        // Filled by an event that runs inside the dialog's loop.
        if (c.pleine)
            r.fake.post(0, [&r] {
                r.ed().liste.entrees.resize(ListeLancement::kMaxEntrees, {"C:\\a.exe", 1, 1, "1"});
            });
        // In the full case the list still has one entry here, since it only fills up during the
        // click. The size to compare with is therefore the limit and not the present count.
        const std::size_t avant = c.pleine ? ListeLancement::kMaxEntrees : r.ed().liste.entrees.size();
        // The focus starts on another control, so that finding it on cmdAdd later is the work of
        // the click and what follows it.
        r.ed().txtChemin->setFocus();
        r.fake.ui().pickNext(c.chemin);
        // The box stays up a while: where the focus is while it shows.
        r.fake.ui().answerNext(platform::MsgAnswer::Ok, 1000);
        std::string focusSousLaBoite;
        // 500 ms falls in the middle of the 1000 ms that the box stays up. The text starts empty,
        // so the check fails as well if this event never runs.
        r.fake.post(500, [&] { focusSousLaBoite = r.fenetre().focused(); });
        r.fake.ui().click(*r.ed().cmdAdd);
        EXPECT_EQ(r.ed().liste.entrees.size(), avant);
        ASSERT_EQ(r.boites().size(), 1u);
        EXPECT_EQ(r.boites()[0].title, "Startivella : Ajout à la liste");
        EXPECT_EQ(r.boites()[0].text, c.texte);
        EXPECT_EQ(r.boites()[0].icon, platform::MsgIcon::Warning);
        // The dialog's owner is the hidden main window: the editor takes the
        // focus back before the box comes up, so that the box is in front of
        // an active window and takes the keys.
        EXPECT_EQ(focusSousLaBoite, "cmdAdd");
        EXPECT_EQ(r.fenetre().focused(), "cmdAdd");
    }
}

TEST(Editeur, AnEntryAddedDuringARunIsNotOpenedByIt) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 3}});
    ASSERT_TRUE(r.demarrer());
    // Opens the editor in the middle of an ordinary run, while a.exe is still waiting for its 3
    // seconds.
    r.fake.run([&] { r.app.lancer.show(); });
    r.fake.ui().pickNext("C:\\nouveau.exe");
    r.fake.ui().click(r.fake.ui().form("frmLancer")->control<platform::Button>("cmdAdd"));
    // Long enough for a.exe to come due and open. If the addition had reached the run's list,
    // nouveau.exe could show up beside it.
    r.fake.advance(20000);
    EXPECT_EQ(testing::fichiersOuverts(r.fake), std::vector<std::string>{"C:\\a.exe"});
}

// A command opens its program, with its arguments, in the program's folder;
// "Voir" opens that folder, not the last argument's.
TEST(Editeur, LancerOpensWhatThePathBoxHoldsAndVoirItsFolder) {
    // What is typed in the path box, the folder that "Voir" has to open and, for a command only,
    // the program and arguments it splits into. An empty program means that the text is passed on
    // whole.
    struct Cas {
        std::string chemin, dossier;
        std::string programme = "", arguments = "";  // a command's; the path itself otherwise
    };
    // The folder is what comes before the last backslash: "C:\agenda.exe" gives "C:" and
    // "notes.txt", which has none, gives an empty text. In the quoted command the last backslash
    // belongs to an argument, so the command has to be split before the folder is taken.
    const std::vector<Cas> cas{{kAgenda, "C:\\Outils"},
                               {"C:\\agenda.exe", "C:"},
                               {"D:\\Jeux\\", "D:\\Jeux"},
                               {"notes.txt", ""},
                               {"\"C:\\Mes outils\\x.exe\" /ouvrir C:\\Docs\\a.txt", "C:\\Mes outils",
                                "C:\\Mes outils\\x.exe", "/ouvrir C:\\Docs\\a.txt"},
                               {"C:\\Mes outils\\x.exe -b", "C:\\Mes outils", "C:\\Mes outils\\x.exe", "-b"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin);
        Edition r;
        // Puts the program on the fake disk for the two commands that name it. One of them has
        // blanks in its path and no quotes, so the text alone does not show where the program
        // ends.
        r.fake.files().put("C:\\Mes outils\\x.exe", "MZ");
        ASSERT_TRUE(r.demarrer());
        // No row is selected: both buttons work on what the box holds, not on an entry of the
        // list.
        r.fake.ui().type(*r.ed().txtChemin, c.chemin);
        r.fake.ui().click(*r.ed().cmdLancer);
        r.fake.ui().click(*r.ed().cmdVoir);
        ASSERT_EQ(r.fake.shell().calls().size(), 2u);
        const fake::ShellCall& lance = r.fake.shell().calls()[0];
        EXPECT_EQ(lance.file, c.programme.empty() ? c.chemin : c.programme);
        EXPECT_EQ(lance.parameters, c.arguments);
        // A folder to start in is given only for a command. For a plain path it is left unset, not
        // empty.
        EXPECT_EQ(lance.directory, c.programme.empty() ? std::nullopt : std::optional<std::string>(c.dossier));
        EXPECT_EQ(r.fake.shell().calls()[1].file, c.dossier);
        // Typing in the path box and opening what it holds must not add a row.
        EXPECT_EQ(r.lignes().size(), 3u);
    }
}

// --- layouts, drag ---

TEST(Editeur, TheFullLayoutWarnsEachTimeItOpensAndTheShortOneNever) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    EXPECT_EQ(r.fenetre().clientHeight(), frmLancer::kHauteurCourte);
    // Goes round twice, since a warning shown only at the first opening would pass a single round.
    for (int fois = 1; fois <= 2; ++fois) {
        r.fake.ui().click(*r.ed().cmdPlus);
        // The caption names the layout that the next click goes to, not the one on screen.
        EXPECT_EQ(r.ed().cmdPlus->caption(), "Basic");
        EXPECT_EQ(r.fenetre().clientHeight(), frmLancer::kHauteurComplete);
        ASSERT_EQ(r.boites().size(), static_cast<std::size_t>(fois));
        const auto& b = r.boites().back();
        EXPECT_EQ(b.title, "Startivella");
        EXPECT_EQ(b.text,
                  "Attention !\n\nNe modifiez ces paramètres que si vous en sûr(e) de vous.\n"
                  "Vous allez pouvoir modifier la configuration au démarrage de windows.");
        EXPECT_EQ(b.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(b.buttons, platform::MsgButtons::Ok);

        r.fake.ui().click(*r.ed().cmdPlus);
        EXPECT_EQ(r.ed().cmdPlus->caption(), "Avancé");
        EXPECT_EQ(r.fenetre().clientHeight(), frmLancer::kHauteurCourte);
        // The count has not moved since the full layout opened, so the way back to the short
        // layout showed no box.
        EXPECT_EQ(r.boites().size(), static_cast<std::size_t>(fois));
    }
}

// 800 pixels at 150 % are 533 at 100 %: the full layout would run off the
// screen where the short one was centred.
TEST(Editeur, TheFullLayoutStaysOnTheScreen) {
    for (const int hauteurEcran : {800, 533}) {
        SCOPED_TRACE(hauteurEcran);
        Edition r;
        r.fake.ui().setScreenPixels(1280, hauteurEcran);
        ASSERT_TRUE(r.demarrer());
        // Positions are in twips, 15 to a pixel at 96 dots per inch: 800 pixels make 12000 and 533
        // make 7995.
        const int ecran = hauteurEcran * 15, courte = r.fenetre().top();
        r.fake.ui().click(*r.ed().cmdPlus);
        EXPECT_GE(r.fenetre().top(), 0);
        EXPECT_LE(r.fenetre().top() + r.fenetre().height(), ecran);
        // When the full height fits below the present top, the window must not move at all. The
        // move upwards is only for a window that would run off the bottom.
        if (courte + r.fenetre().height() <= ecran) {
            EXPECT_EQ(r.fenetre().top(), courte);
        }
        const int complete = r.fenetre().top();
        r.fake.ui().click(*r.ed().cmdPlus);
        // Going back to the short layout changes the height and not the position: a window that
        // was moved up stays there.
        EXPECT_EQ(r.fenetre().top(), complete);
    }
}

TEST(Editeur, OnlyALeftButtonDragMovesTheWindow) {
    // The last two values are both buttons at once and no button. The left button has to be down
    // alone, so a test of its bit only would wrongly accept the third value.
    for (const int boutons :
         {int{platform::LeftButton}, int{platform::RightButton}, platform::LeftButton | platform::RightButton, 0}) {
        SCOPED_TRACE(boutons);
        Edition r;
        ASSERT_TRUE(r.demarrer());
        r.fake.ui().mouseMove(r.fenetre(), boutons, 300, 3300);
        // The fake window counts the moves that were begun. One mouse movement with the left
        // button begins exactly one.
        EXPECT_EQ(r.fake.ui().window(r.fenetre().handle())->movesBegun, boutons == platform::LeftButton ? 1 : 0);
    }
}

// --- the close ---

TEST(Editeur, ClosingInEditorModeWritesTheListAndEndsWithoutAsking) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    r.choisir(0);
    r.fake.ui().click(*r.ed().cmdDesactiv);
    r.fake.ui().type(*r.ed().TxtTempo, "99");  // typed, never applied
    r.fake.ui().closeByUser(r.fenetre());

    // The file starts with the number of entries. Each entry then takes two lines, its flag joined
    // to its path and its delay, and each line ends with CR LF. Row 0 has the flag 0 from the
    // click and still 20 seconds, because the 99 was not applied.
    EXPECT_EQ(r.fichier(), "3\r\n0" + kAgenda + "\r\n20\r\n0C:\\b.exe\r\n5\r\n1C:\\c.exe\r\n7\r\n");
    EXPECT_FALSE(r.fenetre().visible());
    EXPECT_FALSE(r.app.editeurAffiche);
    EXPECT_TRUE(r.boites().empty());
    // The fake returns false once the program has ended, so these 6 seconds have to be enough for
    // it to finish.
    EXPECT_FALSE(r.fake.advance(6000));
    EXPECT_TRUE(r.fake.ui().ended());
}

TEST(Editeur, ClosingFromTheTrayHidesAsksAndNoKeepsTheRun) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 30}, {"C:\\b.exe", 40}});
    ASSERT_TRUE(r.demarrer());
    // Opens the editor from the tray menu of a normal run. The 300 ms that follow give the window
    // time to come up.
    r.fake.run([&] { r.app.main.menuLancer_Click(); });
    ASSERT_TRUE(r.fake.advance(300));
    ASSERT_TRUE(r.app.editeurAffiche);
    fake::FakeForm& f = *r.fake.ui().form("frmLancer");
    r.fake.ui().select(f.control<platform::ListBox>("ListSimple"), 0);
    r.fake.ui().click(f.control<platform::Button>("cmdDesactiv"));

    // The answer to the question whether to quit, which this way of opening the editor brings up
    // at the close.
    r.fake.ui().answerNext(MsgAnswer::No);
    r.fake.ui().closeByUser(f);
    // The list is saved although the answer is No: the question decides on the run, not on the
    // edits.
    EXPECT_EQ(r.fake.files().get(kDonnees), "2\r\n0C:\\a.exe\r\n30\r\n1C:\\b.exe\r\n40\r\n");
    EXPECT_FALSE(f.visible());
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    EXPECT_EQ(r.fake.ui().messageBoxes()[0].title, "Startivella : Fin du programme");

    // Goes past both delays, 30 and 40 seconds, with the program still running.
    ASSERT_TRUE(r.fake.advance(45000));
    EXPECT_TRUE(r.fake.shell().tray().present);
    // The disabled entry still opens in this run: the run's list was not touched.
    EXPECT_EQ(testing::fichiersOuverts(r.fake), (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe"}));

    // Shown again from the tray, the window has the list as it was left.
    r.fake.run([&] { r.app.main.TimerClick_Timer(); });
    // The star set before the close is still there when the window comes back.
    EXPECT_EQ(f.control<platform::ListBox>("ListSimple").itemText(0), "*     30 a.exe");
}

TEST(Editeur, ASaveThatFailsKeepsTheWindowAndTheEditsUntilOneSucceeds) {
    // A way to make the save fail, switched on and off by its second argument, and the reason that
    // the message must give for it.
    struct Cas {
        const char* nom;
        std::function<void(fake::FakeFiles&, bool)> panne;
        std::string raison;
    };
    const std::vector<Cas> cas{
        {"no right to write", [](fake::FakeFiles& f, bool on) { f.failWriteIn("C:\\Startivella", on); },
         "Il faut les droits d'administrateur pour modifier ce fichier."},
        {"a full disk", [](fake::FakeFiles& f, bool on) { f.setDiskFull(on); }, "Espace insuffisant sur le disque."},
        {"held open by another program", [](fake::FakeFiles& f, bool on) { f.lock(kDonnees, on); },
         "Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r({{kAgenda, 20}});
        ASSERT_TRUE(r.demarrer());
        // A copy of the bytes before any edit, to show later that a failed save has not touched
        // the file.
        const std::string avant = *r.fichier();
        r.fake.ui().pickNext("C:\\nouveau.exe");
        r.fake.ui().click(*r.ed().cmdAdd);

        c.panne(r.fake.files(), true);
        // A refused access first offers the save with administrator rights: declined here.
        const bool offre = c.raison.starts_with("Il faut");
        if (offre) r.fake.ui().answerNext(MsgAnswer::No);
        r.fake.ui().closeByUser(r.fenetre());
        ASSERT_EQ(r.boites().size(), offre ? 2u : 1u);
        const auto& b = r.boites().back();
        EXPECT_EQ(b.title, "Startivella : Enregistrement de la liste");
        EXPECT_EQ(b.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(b.text, std::string("La liste de démarrage n'a pas pu être enregistrée dans le fichier :\n") +
                              kDonnees + "\n\n" + c.raison +
                              "\n\nVos modifications sont conservées : fermez de nouveau la fenêtre pour réessayer.");
        // The file is still whole after the failure: no part of the new list has reached it.
        EXPECT_EQ(r.fichier(), avant);
        EXPECT_TRUE(r.fenetre().visible());
        EXPECT_TRUE(r.app.editeurAffiche);
        // The program must still be running 10 seconds later. If the close had gone on despite the
        // failure, the edits would be lost with it.
        ASSERT_TRUE(r.fake.advance(10000));
        EXPECT_EQ(r.lignes().size(), 2u);

        // The cause goes away and the same close is tried again. The entry added before the
        // failure has to be in the file, and no further box may appear.
        c.panne(r.fake.files(), false);
        r.fake.ui().closeByUser(r.fenetre());
        EXPECT_EQ(r.fichier(), "2\r\n1" + kAgenda + "\r\n20\r\n1C:\\nouveau.exe\r\n20\r\n");
        EXPECT_EQ(r.boites().size(), offre ? 2u : 1u);
        EXPECT_FALSE(r.fake.advance(6000));
    }
}

// A list the load could not read whole: the user is told when the editor
// opens, and the first save keeps the file as it was beside the list.
TEST(Editeur, AListNotReadWholeIsToldAndKeptBesideAtTheFirstSave) {
    // The bytes found on the disk and what the first save writes in their place, which shows how
    // much of the list was read.
    struct Cas {
        const char* nom;
        std::string octets;
        std::string enregistre;
    };
    // Three complete entries without the count in front, so that each case can put its own first
    // line before them.
    const std::string trois = "1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n1C:\\c.exe\r\n7\r\n";
    // A count that cannot be read gives no entries at all. A bad delay keeps its entry with 0
    // seconds, and a bad flag keeps it disabled. When the count and the entries disagree, the
    // smaller number wins: 2 counted out of three gives two, 4 counted gives the three that exist.
    const std::vector<Cas> cas{
        {"a count past 16 bits", "40000\r\n" + trois, "0\r\n"},
        {"a count with words", "2 entries\r\n" + trois, "0\r\n"},
        {"an empty count", "\r\n" + trois, "0\r\n"},
        {"a blank count", " \t\r\n" + trois, "0\r\n"},
        {"a delay that is no number", "1\r\n1C:\\a.exe\r\nvingt\r\n", "1\r\n1C:\\a.exe\r\n0\r\n"},
        {"a delay past 32 bits", "1\r\n1C:\\a.exe\r\n3000000000\r\n", "1\r\n1C:\\a.exe\r\n0\r\n"},
        {"a flag that is no digit", "1\r\nxC:\\a.exe\r\n5\r\n", "1\r\n0C:\\a.exe\r\n5\r\n"},
        {"fewer counted than there are", "2\r\n" + trois, "2\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n"},
        {"more counted than there are", "4\r\n" + trois,
         "3\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n1C:\\c.exe\r\n7\r\n"},
    };
    const std::string copie = std::string(kDonnees) + ".bak";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r;
        // Replaces the list written by the constructor, before the launcher starts and reads it.
        r.fake.files().put(kDonnees, c.octets);
        ASSERT_TRUE(r.demarrer());
        ASSERT_EQ(r.boites().size(), 1u);
        EXPECT_EQ(r.boites()[0].title, "Startivella : Lecture de la liste");
        EXPECT_EQ(r.boites()[0].icon, platform::MsgIcon::Warning);
        EXPECT_EQ(r.boites()[0].text,
                  std::string("La liste de démarrage n'a pas pu être lue en entier dans le fichier :\n") + kDonnees +
                      "\n\nSeules les entrées lues sont affichées. A la fermeture de la fenêtre, la liste sera "
                      "enregistrée telle qu'elle est affichée, et l'ancien fichier sera conservé tel quel sous le "
                      "nom :\n" +
                      copie);
        EXPECT_TRUE(r.fenetre().visible());
        // Being told does not yet create the copy: it is made at the first save, when the old
        // bytes are about to be replaced.
        EXPECT_FALSE(r.fake.files().exists(copie));

        r.fake.ui().closeByUser(r.fenetre());
        // The copy has the bytes as they were found, not the list as it was understood. This is
        // what keeps the parts that could not be read.
        EXPECT_EQ(r.fake.files().get(copie), c.octets);
        EXPECT_EQ(r.fichier(), c.enregistre);
        EXPECT_EQ(r.boites().size(), 1u);
    }
}

TEST(Editeur, ACopyKeptBeforeIsNeverWrittenOver) {
    const std::string copie = std::string(kDonnees) + ".bak";
    // The count says 1 but two entries follow, so the load takes a.exe only and the file counts as
    // not read whole.
    const std::string partielle = "1\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n";
    struct Cas {
        const char* nom;
        std::string avant;   // the copy already there
        std::string chemin;  // where the new one goes
    };
    // When the existing copy already has the same bytes, its name can serve again, as nothing
    // would be lost. When it differs, the new copy needs a name of its own.
    const std::vector<Cas> cas{
        {"the same bytes: the copy is the same", partielle, copie},
        {"other bytes: a dated name", "ancienne copie", std::string(kDonnees) + ".2026-03-07-090000.bak"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r;
        r.fake.files().put(kDonnees, partielle);
        r.fake.files().put(copie, c.avant);
        ASSERT_TRUE(r.demarrer());
        ASSERT_EQ(r.boites().size(), 1u);
        // The name is promised when the editor opens and has to be the one used at the close.
        EXPECT_TRUE(r.boites()[0].text.ends_with("\n" + c.chemin)) << r.boites()[0].text;
        r.fake.ui().closeByUser(r.fenetre());
        EXPECT_EQ(r.fake.files().get(c.chemin), partielle);
        EXPECT_EQ(r.fake.files().get(copie), c.avant);
        EXPECT_EQ(r.fichier(), "1\r\n1C:\\a.exe\r\n5\r\n");
    }
}

TEST(Editeur, WithoutItsCopyTheListIsNotSaved) {
    const std::string partielle = "1\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n";
    Edition r;
    r.fake.files().put(kDonnees, partielle);
    ASSERT_TRUE(r.demarrer());
    // The disk fills up after the start, so the first box is about the reading and the second
    // about the copy that failed.
    r.fake.files().setDiskFull(true);
    r.fake.ui().closeByUser(r.fenetre());
    ASSERT_EQ(r.boites().size(), 2u);
    EXPECT_EQ(r.boites()[1].title, "Startivella : Enregistrement de la liste");
    EXPECT_EQ(r.boites()[1].text, std::string("L'ancien fichier de la liste de démarrage n'a pas pu être conservé "
                                              "sous le nom :\n") +
                                      kDonnees +
                                      ".bak\n\nEspace insuffisant sur le disque.\n\nLa liste n'a pas "
                                      "été enregistrée et vos modifications sont conservées : fermez de "
                                      "nouveau la fenêtre pour réessayer.");
    // The copy comes before the list. Since it failed, the old file must stay as it is: saving now
    // would lose b.exe, which was never shown to the user.
    EXPECT_EQ(r.fichier(), partielle);
    EXPECT_TRUE(r.fenetre().visible());

    // With room on the disk again, the same close makes the copy first and then writes the list
    // with the one entry that was read.
    r.fake.files().setDiskFull(false);
    r.fake.ui().closeByUser(r.fenetre());
    EXPECT_EQ(r.fake.files().get(std::string(kDonnees) + ".bak"), partielle);
    EXPECT_EQ(r.fichier(), "1\r\n1C:\\a.exe\r\n5\r\n");
}

// The program's folder is the machine's: the copy goes to the user's own
// folder, and the list to the elevated save.
TEST(Editeur, ACopyTheProgramsFolderRefusesGoesToTheUsersFolder) {
    const std::string partielle = "1\r\n1C:\\a.exe\r\n5\r\n1C:\\b.exe\r\n6\r\n";
    const std::string dossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\";
    struct Cas {
        const char* nom;
        std::optional<std::string> avant;  // a copy already in the user's folder
        std::string chemin;
    };
    // The rule about an existing copy holds in the user's folder too: a different one there is
    // left alone, and the new copy takes a dated name beside it.
    const std::vector<Cas> cas{
        {"none there yet", std::nullopt, dossier + "datakeys_launch.dat.bak"},
        {"an older one there", "ancienne copie", dossier + "datakeys_launch.dat.2026-03-07-090000.bak"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Edition r;
        r.fake.files().put(kDonnees, partielle);
        if (c.avant) r.fake.files().put(dossier + "datakeys_launch.dat.bak", *c.avant);
        // Refuses both writes in the program's folder, the copy's and the list's, but not those in
        // the user's folder.
        r.fake.files().failWriteIn("C:\\Startivella");
        ASSERT_TRUE(r.demarrer());
        r.fake.ui().answerNext(MsgAnswer::No);  // no elevated save
        r.fake.ui().closeByUser(r.fenetre());
        // The copy is kept even though the user then declined the elevated save. The list itself
        // stays unwritten, as the last check shows.
        EXPECT_EQ(r.fake.files().get(c.chemin), partielle);
        if (c.avant) {
            EXPECT_EQ(r.fake.files().get(dossier + "datakeys_launch.dat.bak"), c.avant);
        }
        EXPECT_EQ(r.fichier(), partielle);
    }
}

TEST(Editeur, AListNotReadWholeAtLogOnIsToldOnlyWhenTheEditorIsOpened) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    const std::string partielle = "1\r\n1C:\\a.exe\r\n30\r\n1C:\\b.exe\r\n40\r\n";
    r.fake.files().put(kDonnees, partielle);
    ASSERT_TRUE(r.demarrer());
    // The run goes on for 10 seconds with a list that was only partly read, and no box may disturb
    // the user.
    ASSERT_TRUE(r.fake.advance(10000));
    EXPECT_TRUE(r.fake.ui().messageBoxes().empty());

    r.fake.run([&] { r.app.main.menuLancer_Click(); });
    ASSERT_TRUE(r.fake.advance(300));
    // The box comes with the editor's window, once the menu has opened it.
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    EXPECT_EQ(r.fake.ui().messageBoxes()[0].title, "Startivella : Lecture de la liste");
    fake::FakeForm& f = *r.fake.ui().form("frmLancer");
    r.fake.ui().answerNext(MsgAnswer::No);
    r.fake.ui().closeByUser(f);
    EXPECT_EQ(r.fake.files().get(std::string(kDonnees) + ".bak"), partielle);

    // Shown again: nothing more to tell, nothing more to keep.
    r.fake.files().put(std::string(kDonnees) + ".bak", "effacée");
    // The copy now holds other bytes, as a marker. If the second close made a copy again, the
    // marker would be overwritten or another copy would be named.
    r.fake.run([&] { r.app.main.menuLancer_Click(); });
    ASSERT_TRUE(r.fake.advance(300));
    r.fake.ui().answerNext(MsgAnswer::No);
    r.fake.ui().closeByUser(f);
    // Past the reading's box, only the question whether to quit, once per close.
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 3u);
    EXPECT_EQ(r.fake.ui().messageBoxes()[2].title, "Startivella : Fin du programme");
    EXPECT_EQ(r.fake.files().get(std::string(kDonnees) + ".bak"), "effacée");
}

// An administrator without elevation: the save goes through an elevated
// copy of the launcher, which writes the list it is handed, and only that.
struct CopieElevee {
    // Runs the launcher as Windows would with administrator rights: the same
    // files, which it may write, another copy (the editor's) running.
    static std::optional<int> lancer(fake::FakePlatform& appelant, const std::string& parametres) {
        // A second platform with a state of its own stands for the other process. The two
        // launchers share nothing but the command line and the files handed over below.
        fake::FakePlatform eleve;
        eleve.files() = appelant.files();
        // The caller's refusal came along with its files, so it is lifted here, for the elevated
        // copy only.
        eleve.files().failWriteIn("C:\\Startivella", false);
        eleve.ui().setCommandLine(parametres);
        // The editor that asked for the save is still open. The elevated copy must do its work all
        // the same and not give way to the one already running.
        eleve.ui().setAnotherCopyRunning(true);
        eleve.ui().setElevated(true);
        Launcher copie(eleve.platform());
        eleve.run([&] { copie.main.load(); });
        EXPECT_TRUE(eleve.ui().ended());
        EXPECT_TRUE(eleve.ui().messageBoxes().empty());
        // Only the saved list goes back to the caller's disk. Whatever else the copy may have done
        // to its files does not show there.
        if (auto liste = eleve.files().get(kDonnees)) appelant.files().put(kDonnees, *liste);
        // The exit code is all that the editor learns from the copy, so it decides whether the
        // save counts as done.
        return eleve.ui().exitCode();
    }
};

TEST(Editeur, ARefusedSaveIsHandedToAnElevatedCopyWhenTheUserAgrees) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    // An hour's delay keeps the entry from coming due while the test goes through the save.
    r.ecrireListe({{"C:\\a.exe", 3600}});
    ASSERT_TRUE(r.demarrer());
    r.fake.run([&] { r.app.main.TimerClick_Timer(); });
    fake::FakeForm& f = *r.fake.ui().form("frmLancer");
    r.fake.ui().pickNext("C:\\nouveau.exe");
    r.fake.ui().click(f.control<platform::Button>("cmdAdd"));

    r.fake.files().failWriteIn("C:\\Startivella");
    // Installed before the close, as it is called from within it. The caller waits for the exit
    // code while the copy does its work.
    r.fake.shell().onRunElevated = [&](const std::string&, const std::string& parametres) {
        return CopieElevee::lancer(r.fake, parametres);
    };
    // The two answers are used in the order in which they are queued: the offer comes first, and
    // the question about quitting only after a save that succeeded.
    r.fake.ui().answerNext(MsgAnswer::Yes);  // the offer
    r.fake.ui().answerNext(MsgAnswer::No);   // then the question whether to quit
    r.fake.ui().closeByUser(f);

    ASSERT_EQ(r.fake.shell().elevatedCalls().size(), 1u);
    const auto& appel = r.fake.shell().elevatedCalls()[0];
    EXPECT_EQ(appel.file, "C:\\Startivella\\_startivella.exe");
    const std::string liste = "2\r\n1C:\\a.exe\r\n3600\r\n1C:\\nouveau.exe\r\n20\r\n";
    // The command line carries the path of the handed list, in quotes, and the digest of the exact
    // bytes to be saved.
    EXPECT_EQ(appel.parameters,
              "/enregistrer-liste \"C:\\Users\\Marie\\AppData\\Local\\Temp\\startivella-liste.dat\" " +
                  r.fake.files().sha256(liste));
    EXPECT_EQ(appel.ownerName, "frmLancer");
    EXPECT_EQ(r.fake.files().get(kDonnees), liste);
    // The temporary file is gone once the copy has done its work.
    EXPECT_FALSE(r.fake.files().get("C:\\Users\\Marie\\AppData\\Local\\Temp\\startivella-liste.dat"));
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 2u);
    EXPECT_EQ(r.fake.ui().messageBoxes()[0].text,
              std::string("La liste de démarrage n'a pas pu être enregistrée dans le fichier :\n") + kDonnees +
                  "\n\nIl faut les droits d'administrateur pour modifier ce fichier.\n\n"
                  "Enregistrer la liste avec les droits d'administrateur ?");
    EXPECT_EQ(r.fake.ui().messageBoxes()[1].title, "Startivella : Fin du programme");
    EXPECT_FALSE(f.visible());
}

TEST(Editeur, NoElevationKeepsTheWindowAndTheEdits) {
    // In the first round elevation is offered and then fails. In the second the launcher already
    // has the rights, so asking for them again could not help.
    for (const bool dejaAdministrateur : {false, true}) {
        SCOPED_TRACE(dejaAdministrateur ? "already elevated: nothing to offer" : "the user says no to Windows");
        Edition r;
        r.fake.ui().setElevated(dejaAdministrateur);
        ASSERT_TRUE(r.demarrer());
        r.choisir(0);
        r.fake.ui().click(*r.ed().cmdDesactiv);
        r.fake.files().failWriteIn("C:\\Startivella");
        // No exit code at all: the elevated copy never ran.
        r.fake.shell().onRunElevated = [](const std::string&, const std::string&) { return std::nullopt; };
        r.fake.ui().closeByUser(r.fenetre());
        EXPECT_EQ(r.fake.shell().elevatedCalls().size(), dejaAdministrateur ? 0u : 1u);
        EXPECT_EQ(r.boites().back().title, "Startivella : Enregistrement de la liste");
        // The offer adds one box to the one about the failure. Without an offer, the failure is
        // told at once.
        EXPECT_EQ(r.boites().size(), dejaAdministrateur ? 1u : 2u);
        EXPECT_TRUE(r.fenetre().visible());
        // The disabled row is still marked, so the edit has survived the failed save.
        EXPECT_EQ(r.lignes()[0], "*     20 agenda.exe");
    }
}

// The hand-over's file lies in the user's temporary folder while Windows
// asks: the copy writes it only when it still hashes to what the editor
// gave, and reads as a list whose every path the file can hold, in valid
// UTF-8. A line without a path hands nothing over: refused, no editor.
TEST(Editeur, TheElevatedCopyWritesOnlyTheListItWasHandedAndNothingElse) {
    const std::string transmis = "C:\\Users\\Marie\\AppData\\Local\\Temp\\startivella-liste.dat";
    const std::string autre = "1\r\n1C:\\autre.exe\r\n1\r\n";
    // The file that the copy finds, its exit code and whether the list is written. The two
    // optional fields at the end change the digest or the whole command line.
    struct Cas {
        const char* nom;
        std::optional<std::string> octets;
        int code;
        bool ecrit = false;
        std::optional<std::string> empreinteDe = std::nullopt;  // what the editor hashed, when not octets
        std::optional<std::string> ligne = std::nullopt;        // the whole command line, when not the usual
    };
    const std::string avant = "1\r\n1C:\\a.exe\r\n5\r\n";
    // The codes tell three outcomes apart: 0 for a list written, 1 for a refusal and 3 for a
    // handed file that is not there. The swapped list is valid in itself and is refused only
    // because the digest is that of another one.
    const std::vector<Cas> cas{
        {"a list", "2\r\n1C:\\b.exe\r\n7\r\n0C:\\c.exe\r\n9\r\n", 0, true},
        {"a list in UTF-8",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xE6\x97\xA5\xF0\x9F\x98\x80.exe\r\n7\r\n",
         0, true},
        {"a list swapped for another while Windows asked", "2\r\n1C:\\b.exe\r\n7\r\n0C:\\c.exe\r\n9\r\n", 1, false,
         autre},
        {"no digest", autre, 1, false, std::nullopt, "/enregistrer-liste \"" + transmis + "\""},
        {"something else", "MZ\x90\0binary", 1},
        {"a list with more than it counts", "1\r\n1C:\\b.exe\r\n7\r\n1C:\\c.exe\r\n9\r\n", 1},
        {"a path with a lone carriage return", "1\r\n1C:\\b\r.exe\r\n7\r\n", 1},
        {"a path with a NUL", std::string("1\r\n1C:\\b\0.exe\r\n7\r\n", 17), 1},
        {"UTF-8 with a byte that is no character",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xFF.exe\r\n7\r\n",
         1},
        {"UTF-8 with an overlong form",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xC0\xAF.exe\r\n7\r\n",
         1},
        {"UTF-8 with a surrogate",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xED\xA0\x80.exe\r\n7\r\n",
         1},
        {"UTF-8 cut in a character",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xE6\x97\r\n7\r\n",
         1},
        {"no file", std::nullopt, 3},
        {"an empty path", autre, 1, false, std::nullopt, "/enregistrer-liste \"\""},
        {"no path at all", autre, 1, false, std::nullopt, "/enregistrer-liste"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakePlatform fp;
        fp.files().put(kDonnees, avant);
        if (c.octets) fp.files().put(transmis, *c.octets);
        // By default the digest matches the bytes on the disk, so that a refusal comes from the
        // contents. When there is no file, it is the digest of an empty text.
        const std::string empreinte = fp.files().sha256(c.empreinteDe ? *c.empreinteDe : c.octets.value_or(""));
        std::string ligne = "/enregistrer-liste \"";
        ligne.append(transmis).append("\" ").append(empreinte);
        fp.ui().setCommandLine(c.ligne.value_or(ligne));
        fp.ui().setAnotherCopyRunning(true);
        Launcher copie(fp.platform());
        // The whole job is done while the main form loads, and the program has ended when run()
        // returns.
        EXPECT_FALSE(fp.run([&] { copie.main.load(); }));
        EXPECT_EQ(fp.ui().exitCode(), c.code);
        // After a refusal the old list must be there unchanged, not emptied or half replaced.
        EXPECT_EQ(fp.files().get(kDonnees), c.ecrit ? *c.octets : avant);
        EXPECT_TRUE(fp.ui().messageBoxes().empty());
        EXPECT_FALSE(copie.lancer.loaded());
    }
}

// --- test and resume ---

// Two minutes into an editing run, the test of delays 10, 0 and 300: the first
// two open 5 and 10 s after the click, the third at the first tick after 300
// s from the start; the tick after it ends the run.
TEST(Editeur, TheTestReplaysTheWholeListFiveSecondsApart) {
    Edition r({{"C:\\dix.exe", 10}, {"C:\\zero.exe", 0, 0}, {"C:\\tard.exe", 300}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(120000));
    // The fake's clock counts in seconds while advance() takes milliseconds: the click comes at
    // 120 s, and the times below are counted from it.
    const double clic = r.fake.now();
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdTest);
    ASSERT_EQ(r.boites().size(), 1u);
    EXPECT_EQ(r.boites()[0].title, "Startivella : Test de Lancement");
    EXPECT_EQ(r.boites()[0].text,
              "Etes-vous sûr(e) de vouloir (re)lancer\n"
              "tous les programmes ou documents de cette liste ?\n"
              "(La temporisation sera de 5 secondes entre les lancements pour ce test)");
    // All three entries are queued again, including zero.exe, whose flag is 0: the test does not
    // look at the flags.
    EXPECT_EQ(r.ed().ListLancerTemp->count(), 3);

    r.fake.advance(400000);
    const auto& appels = r.fake.shell().calls();
    std::vector<std::pair<std::string, double>> ouvertures;
    for (const auto& a : appels)
        if (!a.file.ends_with("\\updater.exe")) ouvertures.emplace_back(a.file, a.at - clic);
    // Each tick opens at most one entry, so zero.exe waits for the second tick although its delay
    // is 0. For tard.exe, the tick at 180 s after the click is 300 s from the start, which is not
    // past the delay, so it opens at the next one, 185.
    EXPECT_EQ(ouvertures, (std::vector<std::pair<std::string, double>>{
                              {"C:\\dix.exe", 5}, {"C:\\zero.exe", 10}, {"C:\\tard.exe", 185}}));
    EXPECT_TRUE(r.fake.ui().ended());
    // The tick after the last opening is at 190 s, and the program ends 5 seconds later. The clock
    // stops there, short of the 400 seconds asked for.
    EXPECT_DOUBLE_EQ(r.fake.now() - clic, 195);
    EXPECT_EQ(r.app.main.TimerLancer->interval(), 5000);
}

TEST(Editeur, TestAndResumeAnsweredNoChangeNothing) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // The same answer for both buttons, one after the other, so the box at index 1 belongs to the
    // resume.
    for (auto* bouton : {r.ed().cmdTest.get(), r.ed().cmdCont.get()}) {
        r.fake.ui().answerNext(MsgAnswer::No);
        r.fake.ui().click(*bouton);
    }
    EXPECT_EQ(r.boites().size(), 2u);
    EXPECT_EQ(r.boites()[1].text,
              "Etes-vous sûr(e) de vouloir lancer\nle restant des programmes ou documents\n"
              "suite à un arrêt dans le lancement ?");
    // The timer must be neither started nor set to the test's 5000 ms. The interval may change
    // only once the user has said yes.
    EXPECT_FALSE(r.app.main.TimerLancer->enabled());
    EXPECT_EQ(r.app.main.TimerLancer->interval(), 1000);
    EXPECT_EQ(r.ed().liste.aOuvrir.size(), 2u);
}

TEST(Editeur, ResumeOpensWhatIsLeftAndLeavesTheFlagsAlone) {
    Edition r;
    ASSERT_TRUE(r.demarrer());
    // Past both delays, 20 and 7 seconds, yet nothing has been opened: an editing run does not
    // start the sequence by itself.
    ASSERT_TRUE(r.fake.advance(25000));
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdCont);
    r.fake.advance(3000);
    // Both are overdue, so they open on successive ticks of one second, in the order of the list
    // and not of their delays. The disabled b.exe is left out, unlike in the test of the whole
    // list.
    EXPECT_EQ(testing::fichiersOuverts(r.fake), (std::vector<std::string>{kAgenda, "C:\\c.exe"}));
    EXPECT_EQ(r.ed().liste.entrees[1].actif, 0);
}

// The test's 5 seconds stay for the rest of the run: stopped from the notice
// and resumed, the sequence goes on 5 seconds apart.
TEST(Editeur, ResumeAfterATestKeepsItsFiveSecondTicks) {
    // With delays of 0, only the ticks decide when an entry opens, so the times show the interval
    // directly.
    Edition r({{"C:\\a.exe", 0}, {"C:\\b.exe", 0}, {"C:\\c.exe", 0}});
    ASSERT_TRUE(r.demarrer());
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdTest);
    ASSERT_TRUE(r.fake.advance(5000));
    ASSERT_EQ(testing::fichiersOuverts(r.fake), (std::vector<std::string>{"C:\\a.exe"}));
    // A click on the notice stops the sequence after its first entry and leaves two to open.
    r.fake.ui().click(*r.app.info.Label1);
    ASSERT_FALSE(r.app.main.TimerLancer->enabled());
    // The program has to stay alive while it is stopped, although nothing is opened during these
    // 20 seconds.
    ASSERT_TRUE(r.fake.advance(20000));

    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdCont);
    const double reprise = r.fake.now();
    // 12 seconds take in the ticks at 5 and 10 but not the one at 15, so the run is still going.
    ASSERT_TRUE(r.fake.advance(12000));
    std::vector<std::pair<std::string, double>> ouvertures;
    for (const auto& a : r.fake.shell().calls())
        if (a.at > reprise) ouvertures.emplace_back(a.file, a.at - reprise);
    // Had the resume gone back to one second, the two would have opened at 1 and 2 seconds.
    EXPECT_EQ(ouvertures, (std::vector<std::pair<std::string, double>>{{"C:\\b.exe", 5}, {"C:\\c.exe", 10}}));
    EXPECT_EQ(r.app.main.TimerLancer->interval(), 5000);
}

TEST(Editeur, ResumeWithNothingLeftEndsTheRunAtTheNextTick) {
    // An empty list still starts the editor, and the resume can be clicked with nothing to open.
    Edition r(std::vector<testing::Entree>{});
    ASSERT_TRUE(r.demarrer());
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdCont);
    const double clic = r.fake.now();
    EXPECT_FALSE(r.fake.advance(10000));
    // The first tick comes after 1 second, finds nothing left, and the program ends 5 seconds
    // later, which makes 6.
    EXPECT_DOUBLE_EQ(r.fake.now() - clic, 6);
}

}  // namespace
}  // namespace startivella
