// The give-back of a transfer, Windows' own "disabled" flags, and the guard
// of a log-on run against a program that writes its Run value back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/journal/JournalFichier.h"
#include "launcher/startupsources/RegEdit.h"
#include "launcher/startupsources/Restitution.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using platform::RegRawValue;
using platform::RegView;

// The last key is spelled "run" here and "Run" in the flag and 32-bit paths. Registry names ignore
// case, so the spellings meet on the same key.
const std::string kRunHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
const std::string kRun32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunHkcu = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
// Starts with a backslash and carries no hive, so the same text follows HKEY_LOCAL_MACHINE for
// all-users items and HKEY_CURRENT_USER for the user's own. The trailing backslash lets the subkey
// and the item name be appended directly.
const std::string kApprouves = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
const std::string kDossiers = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const std::string kCommun = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
const std::string kPerso = "C:\\Users\\Marie\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const std::string kTraces = "C:\\Startivella\\datakeys_transferts.dat";

// The pieces hold zero bytes, so each literal is given its length; built from the bare literal, a
// string would stop at the first zero. A lone "C:\" followed by a zero comes before the target, so
// the first drive path in the bytes is not the answer.
std::string raccourci(const std::string& cible) {
    return std::string("L\0\0\0\x01\x14\x02\0", 8) + "C:\\" + std::string("\0\x14\0", 3) + cible +
           std::string("\0\0\xff\x01", 4);
}

// UTF-16LE with its zero, as Windows stores a string.
std::string utf16(const std::string& ascii) {
    // Works for ASCII text only: each character becomes its byte and a zero, and two zeros close
    // the string. "A" gives 41 00 00 00.
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out + std::string(2, '\0');
}

// Builds 1 + 3 + 8 = 12 bytes around the given first byte; the cases below use 0x02 for enabled
// and 0x03 for disabled. The last eight are distinct non-zero values, so an exact comparison
// notices if they are lost or reordered.
RegRawValue drapeau(unsigned char premier) {
    return {platform::kRegBinary, std::string(1, static_cast<char>(premier)) + std::string(3, '\0') +
                                      std::string("\x10\x20\x30\x40\x50\x60\x70\x01", 8)};
}

// A fake machine with one list entry, three Run values and two startup shortcuts, built anew for
// each case so nothing leaks between them. The command line picks the mode: "/edit" opens the
// editor, an empty one makes a log-on run. Whatever must exist at start-up, such as flags or
// records, is written between construction and demarrer or complet.
struct Editeur : testing::LauncherFixture {
    explicit Editeur(const std::string& ligne = "/edit") {
        fake.ui().setCommandLine(ligne);
        ecrireTempo("1");
        // One entry is there from the start, so a transferred item lands on row 1 and makes the
        // count 2. The tests rely on both numbers.
        ecrireListe({{"C:\\a.exe", 5}});
        auto& reg = fake.registry();
        reg.set(kRunHklm + "\\Agenda", "C:\\Program Files\\Outils\\agenda.exe");
        reg.set(kRun32 + "\\Vieux", "C:\\Program Files (x86)\\Vieux\\vieux.exe");
        // Written raw: an expandable string whose bytes the text alone would not give back.
        reg.regWriteRaw(kRunHkcu + "\\Perso", RegView::Native,
                        {platform::kRegExpandSz, utf16("%LOCALAPPDATA%\\Perso\\perso.exe") + std::string(2, '\0')});
        reg.set("HKEY_LOCAL_MACHINE" + kDossiers + "Common Startup", kCommun);
        reg.set("HKEY_CURRENT_USER" + kDossiers + "Startup", kPerso);
        fake.files().put(kCommun + "\\Outils.lnk", raccourci("C:\\Program Files\\Outils\\outils.exe"));
        fake.files().put(kPerso + "\\Carnet.lnk", raccourci("C:\\Perso\\carnet.exe"));
    }
    frmLancer& ed() { return app.lancer; }
    // Starts the editor and clicks cmdPlus, after which the tests use the browser's lists. A false
    // return means the start failed and nothing was clicked, hence the ASSERT_TRUE around the
    // calls.
    bool complet() {
        if (!demarrer()) return false;
        fake.ui().click(*ed().cmdPlus);
        return true;
    }
    void portee(bool toutLeMonde) { fake.ui().click(toutLeMonde ? *ed().Option1_0 : *ed().Option1_1); }
    // Matches the whole item text, including any " (désactivé)" ending. Without a match it selects
    // nothing and reports nothing; the checks after the transfer are what catch it.
    void choisir(platform::ListBox& l, const std::string& nom) {
        for (int i = 0; i < l.count(); ++i)
            if (l.itemText(i) == nom) fake.ui().select(l, i);
    }
    void transferer(bool registre, const std::string& nom) {
        choisir(registre ? *ed().listProgReg : *ed().listProgDem, nom);
        fake.ui().click(*ed().cmdTransf);
    }
    // The entry's context menu, its command chosen; the boxes answer Yes.
    void rendre(int ligne) {
        // The choice is queued before the click, since the menu is answered while the click is
        // being handled. Rows count from 0.
        fake.ui().chooseNext(0);
        fake.ui().rightClick(*ed().ListSimple, ligne);
    }
    // Reads the paths from the editor's own list, not from the text shown in ListSimple.
    std::vector<std::string> entrees() {
        std::vector<std::string> out;
        for (const auto& e : ed().liste.entrees) out.push_back(e.chemin);
        return out;
    }
    // Keeps type and bytes together, so comparing two results also catches a value rewritten with
    // another type or ending. A read that fails for whatever reason comes back as nullopt, which
    // the tests take as absent.
    std::optional<RegRawValue> brut(const std::string& chemin, RegView vue = RegView::Native) {
        auto r = fake.registry().regReadRaw(chemin, vue);
        return r.ok() ? std::optional(r.value) : std::nullopt;
    }
    // A reference to the fake's growing record: to tell whether a step opened a box, copy the size
    // beforehand.
    const std::vector<fake::MessageBoxCall>& boites() { return fake.ui().messageBoxes(); }
};

// --- the give-back ---

struct Source {
    const char* nom;
    bool toutLeMonde, registre;
    std::string item;    // as the browser names it
    std::string valeur;  // the Run value's path, or the shortcut's
    RegView vue = RegView::Native;
    // Follows the kind of item: Run for a native value, Run32 for a 32-bit one, StartupFolder for
    // a shortcut, under the hive of its scope.
    std::string cleDrapeau;  // where Windows keeps its flag for it
};

// The 32-bit value is named by its plain path plus the Wow32 view, though the fixture seeds it
// under WOW6432Node. Both must reach the same value, or the first assertion on it fails.
const std::vector<Source> kSources{
    {"an all-users value", true, true, "Agenda", kRunHklm + "\\Agenda", RegView::Native,
     "HKEY_LOCAL_MACHINE" + kApprouves + "Run\\Agenda"},
    {"a 32-bit value", true, true, "Vieux",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Vieux", RegView::Wow32,
     "HKEY_LOCAL_MACHINE" + kApprouves + "Run32\\Vieux"},
    {"a user's expandable value", false, true, "Perso", kRunHkcu + "\\Perso", RegView::Native,
     "HKEY_CURRENT_USER" + kApprouves + "Run\\Perso"},
    {"an all-users shortcut", true, false, "Outils.lnk", kCommun + "\\Outils.lnk", RegView::Native,
     "HKEY_LOCAL_MACHINE" + kApprouves + "StartupFolder\\Outils.lnk"},
    {"a user's shortcut", false, false, "Carnet.lnk", kPerso + "\\Carnet.lnk", RegView::Native,
     "HKEY_CURRENT_USER" + kApprouves + "StartupFolder\\Carnet.lnk"},
};

Restitution::Trace traceAgenda() {
    // Performs a real transfer on a throwaway machine, so the guard tests start from a record the
    // program itself wrote. EXPECT is used because ASSERT cannot stop a function that returns a
    // value.
    Editeur r;
    EXPECT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    const auto traces = Restitution::lire(r.fake.files(), kTraces);
    EXPECT_TRUE(traces && traces->size() == 1);
    return traces->at(0);
}

TEST(Restitution, ATransferGivenBackLeavesWindowsAsItWas) {
    for (const Source& s : kSources) {
        for (const bool desactive : {false, true}) {
            SCOPED_TRACE(std::string(s.nom) + (desactive ? ", disabled by Windows" : ""));
            Editeur r;
            if (desactive) r.fake.registry().regWriteRaw(s.cleDrapeau, RegView::Native, drapeau(0x03));
            ASSERT_TRUE(r.complet());
            if (!s.toutLeMonde) r.portee(false);
            const auto avantValeur = r.brut(s.valeur, s.vue);
            const auto avantFichier = r.fake.files().get(s.valeur);
            const auto avantDrapeau = r.brut(s.cleDrapeau);
            ASSERT_TRUE(s.registre ? avantValeur.has_value() : avantFichier.has_value());

            r.transferer(s.registre, s.item + (desactive ? " (désactivé)" : ""));
            ASSERT_EQ(r.entrees().size(), 2u);
            EXPECT_FALSE(s.registre ? r.brut(s.valeur, s.vue).has_value() : r.fake.files().get(s.valeur).has_value());
            // The program wrote itself back, and a log-on run disabled it since.
            r.fake.registry().regWriteRaw(s.cleDrapeau, RegView::Native, drapeau(0x03));

            r.rendre(1);
            const auto& menu = r.fake.ui().menus().back();
            EXPECT_EQ(menu.control, "ListSimple");
            ASSERT_EQ(menu.entries.size(), 3u);
            EXPECT_EQ(menu.entries[0].caption, "Rendre à Windows");
            EXPECT_EQ(menu.entries[1].caption, "Journal de démarrage");
            EXPECT_EQ(menu.entries[2].caption, "Conditions…");
            EXPECT_TRUE(menu.entries[0].enabled);
            EXPECT_EQ(r.boites().back().title, "Startivella : Rendre à Windows");
            EXPECT_EQ(r.entrees(), std::vector<std::string>{"C:\\a.exe"});
            EXPECT_EQ(r.brut(s.valeur, s.vue), avantValeur);
            EXPECT_EQ(r.fake.files().get(s.valeur), avantFichier);
            EXPECT_EQ(r.brut(s.cleDrapeau), avantDrapeau);
            EXPECT_EQ(Restitution::lire(r.fake.files(), kTraces), std::vector<Restitution::Trace>{});
            // Given back, the item is Windows' again: and again transferable.
            r.transferer(s.registre, s.item + (desactive ? " (désactivé)" : ""));
            EXPECT_EQ(r.entrees().size(), 2u);
        }
    }
}

TEST(Restitution, OnlyATransferredEntryCanBeGivenBackAndTheMenuKeyOpensTheMenuToo) {
    Editeur r;
    ASSERT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    const std::size_t boites = r.boites().size();
    // Row 0 was in the list from the start and was not transferred: its command is shown but
    // greyed, and no confirmation box appears.
    r.rendre(0);
    ASSERT_FALSE(r.fake.ui().menus().back().entries[0].enabled);
    EXPECT_EQ(r.boites().size(), boites);
    EXPECT_EQ(r.entrees().size(), 2u);
    // The menu key has no mouse position, so the row is selected first. The answer No and the menu
    // choice are both queued before the key is pressed.
    r.fake.ui().select(*r.ed().ListSimple, 1);
    r.fake.ui().answerNext(MsgAnswer::No);
    r.fake.ui().chooseNext(0);
    r.fake.ui().menuKey(*r.ed().ListSimple);
    EXPECT_TRUE(r.fake.ui().menus().back().entries[0].enabled);
    EXPECT_EQ(r.entrees().size(), 2u);  // No to the confirmation
    EXPECT_FALSE(r.brut(kRunHklm + "\\Agenda"));
    // A right click outside the rows opens nothing.
    const std::size_t menus = r.fake.ui().menus().size();
    // The list has rows 0 and 1, so row 5 lies outside it.
    r.fake.ui().rightClick(*r.ed().ListSimple, 5);
    EXPECT_EQ(r.fake.ui().menus().size(), menus);
}

TEST(Restitution, AGiveBackThatCannotWriteChangesNothing) {
    for (const Source& s : kSources) {
        // The refusals below concern the machine hive and the common startup folder, so the user's
        // own sources are skipped.
        if (!s.toutLeMonde) continue;
        SCOPED_TRACE(s.nom);
        Editeur r;
        ASSERT_TRUE(r.complet());
        r.transferer(s.registre, s.item);
        const auto traces = r.fake.files().get(kTraces);
        ASSERT_TRUE(traces);
        // Writing is refused only after the transfer, which itself has to remove the item and keep
        // its record.
        if (s.registre)
            r.fake.registry().denyWrite("HKEY_LOCAL_MACHINE");
        else
            r.fake.files().failWriteIn(kCommun);
        r.rendre(1);
        EXPECT_EQ(r.boites().back().title, "Startivella : Rendre à Windows");
        EXPECT_NE(r.boites().back().text.find("droits d'administrateur"), std::string::npos);
        EXPECT_EQ(r.entrees().size(), 2u);
        EXPECT_FALSE(r.brut(s.valeur, s.vue));
        EXPECT_FALSE(r.fake.files().get(s.valeur));
        // The records stay byte for byte and the entry stays listed, so the original can still be
        // given back later.
        EXPECT_EQ(r.fake.files().get(kTraces), traces);
    }
}

// The records could not be written once the item was back: the give-back
// is undone, so that the records and Windows agree again.
TEST(Restitution, AGiveBackWhoseRecordsCannotBeWrittenIsUndone) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.nom);
        Editeur r;
        ASSERT_TRUE(r.complet());
        if (!s.toutLeMonde) r.portee(false);
        r.transferer(s.registre, s.item);
        ASSERT_EQ(r.entrees().size(), 2u);
        // What a log-on run set since: it stands again after the undo.
        r.fake.registry().regWriteRaw(s.cleDrapeau, RegView::Native, drapeau(0x03));
        const auto traces = r.fake.files().get(kTraces);
        r.fake.files().failWriteIn("C:\\Startivella");
        r.rendre(1);
        ASSERT_FALSE(r.boites().empty());
        EXPECT_EQ(r.boites().back().title, "Startivella : Rendre à Windows");
        EXPECT_NE(r.boites().back().text.find("n'a pas pu être écrit"), std::string::npos);
        EXPECT_FALSE(s.registre ? r.brut(s.valeur, s.vue).has_value() : r.fake.files().get(s.valeur).has_value());
        EXPECT_EQ(r.brut(s.cleDrapeau), drapeau(0x03));
        EXPECT_EQ(r.entrees().size(), 2u);
        EXPECT_EQ(r.fake.files().get(kTraces), traces);
    }
}

// Something else made again where the transfer removed the item: the box
// shows both, and the first answer, the default, keeps what Windows has.
TEST(Restitution, WhatWindowsHasNowIsKeptUnlessTheUserChoosesToReplaceIt) {
    struct Cas {
        const char* nom;
        const Source& source;
        std::function<void(Editeur&)> refaire;  // after the transfer
        std::optional<MsgAnswer> choix;         // the answer to the choice; none: no choice asked
        std::string montre;                     // what the choice shows stands now
    };
    const Source& valeur = kSources[0];
    const Source& lien = kSources[3];
    const auto autreValeur = [](Editeur& r) {
        r.fake.registry().set(kRunHklm + "\\Agenda", "C:\\Neuf\\agenda.exe /maj");
    };
    const auto autreRaccourci = [](Editeur& r) {
        r.fake.files().put(kCommun + "\\Outils.lnk", raccourci("C:\\Neuf\\outils.exe"));
        r.fake.shell().setShortcut(kCommun + "\\Outils.lnk", {"C:\\Neuf\\outils.exe", "/maj", ""});
    };
    const std::vector<Cas> cas{
        {"a value made again, kept", valeur, autreValeur, MsgAnswer::Yes, "C:\\Neuf\\agenda.exe /maj"},
        {"a value made again, replaced", valeur, autreValeur, MsgAnswer::No, "C:\\Neuf\\agenda.exe /maj"},
        {"a shortcut made again, kept", lien, autreRaccourci, MsgAnswer::Yes, "C:\\Neuf\\outils.exe /maj"},
        {"a shortcut made again, replaced", lien, autreRaccourci, MsgAnswer::No, "C:\\Neuf\\outils.exe /maj"},
        {"the same value made again asks nothing", valeur,
         [](Editeur& r) { r.fake.registry().set(kRunHklm + "\\Agenda", "C:\\Program Files\\Outils\\agenda.exe"); },
         std::nullopt, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Editeur r;
        ASSERT_TRUE(r.complet());
        const auto lire = [&] {
            return c.source.registre
                       ? (r.brut(c.source.valeur) ? std::optional(r.brut(c.source.valeur)->bytes) : std::nullopt)
                       : r.fake.files().get(c.source.valeur);
        };
        const auto avant = lire();
        r.transferer(c.source.registre, c.source.item);
        ASSERT_EQ(r.entrees().size(), 2u);
        const auto traces = r.fake.files().get(kTraces);
        c.refaire(r);
        const auto refait = lire();
        const std::size_t boites = r.boites().size();
        r.fake.ui().answerNext(MsgAnswer::Yes);  // the confirmation
        if (c.choix) r.fake.ui().answerNext(*c.choix);
        r.rendre(1);
        ASSERT_EQ(r.boites().size(), boites + (c.choix ? 2 : 1));
        const bool remplace = !c.choix || *c.choix == MsgAnswer::No;
        if (c.choix) {
            const auto& choix = r.boites().back();
            EXPECT_EQ(choix.title, "Startivella : Rendre à Windows");
            EXPECT_EQ(choix.buttons, platform::MsgButtons::YesNo);
            EXPECT_NE(choix.text.find("En place maintenant :\n" + c.montre + "\n\n"), std::string::npos) << choix.text;
            EXPECT_NE(choix.text.find("Rendu par Startivella :\nC:\\Program Files\\Outils\\"), std::string::npos)
                << choix.text;
            EXPECT_NE(choix.text.find("Garder ce que Windows a maintenant ?"), std::string::npos);
        }
        EXPECT_EQ(lire(), remplace ? avant : refait);
        EXPECT_EQ(r.entrees().size(), remplace ? 1u : 2u);
        if (!remplace) {
            EXPECT_EQ(r.fake.files().get(kTraces), traces);
        }
    }
}

// Two transfers of one name: the first given back, the second finds it in
// its place and keeps it unless told otherwise; neither program is lost.
TEST(Restitution, TwoTransfersOfOneNameNeitherReplacesTheOther) {
    Editeur r;
    ASSERT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    r.fake.registry().set(kRunHklm + "\\Agenda", "C:\\Autre\\agenda2.exe");
    r.fake.ui().click(*r.ed().cmdRefresh);
    r.transferer(true, "Agenda");
    ASSERT_EQ(r.entrees(), (std::vector<std::string>{"C:\\a.exe", "C:\\Program Files\\Outils\\agenda.exe",
                                                     "C:\\Autre\\agenda2.exe"}));
    r.rendre(1);
    EXPECT_EQ(r.fake.registry().get(kRunHklm + "\\Agenda"), "C:\\Program Files\\Outils\\agenda.exe");
    ASSERT_EQ(r.entrees(), (std::vector<std::string>{"C:\\a.exe", "C:\\Autre\\agenda2.exe"}));
    r.rendre(1);  // the confirmation, then the choice: both answered by the default
    EXPECT_EQ(r.fake.registry().get(kRunHklm + "\\Agenda"), "C:\\Program Files\\Outils\\agenda.exe");
    EXPECT_EQ(r.entrees(), (std::vector<std::string>{"C:\\a.exe", "C:\\Autre\\agenda2.exe"}));
    EXPECT_EQ(Restitution::lire(r.fake.files(), kTraces)->size(), 1u);
}

// A records file that cannot be read: the command says so, rather than greyed without a word.
TEST(Restitution, ADamagedRecordsFileIsToldOfAtTheGiveBack) {
    Editeur r;
    ASSERT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    r.fake.files().put(kTraces, "startivella-transferts 1\r\nR\t00");
    r.rendre(1);
    EXPECT_TRUE(r.fake.ui().menus().back().entries[0].enabled);
    EXPECT_EQ(r.boites().back().title, "Startivella : Rendre à Windows");
    EXPECT_NE(r.boites().back().text.find("endommagé"), std::string::npos);
    EXPECT_EQ(r.entrees().size(), 2u);
    EXPECT_FALSE(r.brut(kRunHklm + "\\Agenda"));
}

// An entry the user made with the same text as a transferred one is the
// user's: only the entry the transfer made offers the give-back, through
// removals, saves and loads of the list.
TEST(Restitution, OnlyTheEntryTheTransferMadeIsGivenBack) {
    const std::string agenda = "C:\\Program Files\\Outils\\agenda.exe";
    const auto offert = [](Editeur& r, int ligne) {
        r.fake.ui().chooseNext(-1);
        r.fake.ui().rightClick(*r.ed().ListSimple, ligne);
        return r.fake.ui().menus().back().entries[0].enabled;
    };
    // Saved as the close saves it, then opened again in a new run.
    const auto rouvrir = [](Editeur& r) {
        EXPECT_TRUE(r.app.lancement.enregistrer());
        auto suite = std::make_unique<Editeur>();
        suite->fake.files().put(testing::kDonnees, *r.fake.files().get(testing::kDonnees));
        suite->fake.files().put(kTraces, *r.fake.files().get(kTraces));
        suite->fake.registry().erase(kRunHklm + "\\Agenda");
        EXPECT_TRUE(suite->complet());
        return suite;
    };
    Editeur r;
    r.ecrireListe({{"C:\\a.exe", 5}, {agenda, 7}, {agenda, 9}});  // the user's own, before the transfer
    ASSERT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    r.ed().Ajouter(agenda);  // and another, after it
    ASSERT_EQ(r.entrees(), (std::vector<std::string>{"C:\\a.exe", agenda, agenda, agenda, agenda}));
    const auto offerts = [&](Editeur& e) {
        std::vector<bool> out;
        for (int i = 1; i < static_cast<int>(e.entrees().size()); ++i) out.push_back(offert(e, i));
        return out;
    };
    EXPECT_EQ(offerts(r), (std::vector<bool>{false, false, true, false}));

    auto s = rouvrir(r);
    EXPECT_EQ(offerts(*s), (std::vector<bool>{false, false, true, false}));
    // One of the user's before it removed: the transfer's entry is one rank nearer.
    s->fake.ui().select(*s->ed().ListSimple, 2);
    s->fake.ui().answerNext(MsgAnswer::Yes);
    s->fake.ui().click(*s->ed().cmdDel);
    ASSERT_EQ(s->entrees(), (std::vector<std::string>{"C:\\a.exe", agenda, agenda, agenda}));
    auto t = rouvrir(*s);
    EXPECT_EQ(offerts(*t), (std::vector<bool>{false, true, false}));
    // Given back, it leaves the list; the user's entries stay, with their delays.
    t->rendre(2);
    ASSERT_EQ(t->entrees(), (std::vector<std::string>{"C:\\a.exe", agenda, agenda}));
    EXPECT_EQ(t->ed().liste.entrees[1].delai, 7);
    EXPECT_EQ(t->fake.registry().get(kRunHklm + "\\Agenda"), agenda);
    EXPECT_EQ(offerts(*t), (std::vector<bool>{false, false}));
}

// A records file is anyone's who can write the program's folder, and each
// record an instruction to write the registry or the disk: a record is given
// back only into a Run key the browser lists, or as a plain shortcut of a
// Startup folder. Anything else is refused, said, and left as it is.
TEST(Restitution, ARecordIsGivenBackOnlyWhereATransferTakesItemsFrom) {
    const Restitution::Trace valeur = traceAgenda();
    Restitution::Trace raccourci;
    {
        Editeur r;
        ASSERT_TRUE(r.complet());
        r.transferer(false, "Outils.lnk");
        raccourci = Restitution::lire(r.fake.files(), kTraces)->at(0);
    }
    const std::string ifeo =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\sethc.exe";
    const std::string system32 = "C:\\Windows\\System32\\";
    struct Cas {
        const char* nom;
        std::function<void(Restitution::Trace&)> changer;
        std::string cible;  // where it must not have written
    };
    const auto cle = [](const std::string& c, const std::string& n) {
        return [c, n](Restitution::Trace& t) { t.cle = c, t.nom = n; };
    };
    const auto fichier = [](const std::string& n) { return [n](Restitution::Trace& t) { t.nom = n; }; };
    const std::vector<std::pair<bool, Cas>> cas{
        {true, {"a debugger for sethc.exe", cle(ifeo, "Debugger"), ifeo + "\\Debugger"}},
        {true, {"a key below the Run key", cle(kRunHklm + "\\Sous", "Agenda"), kRunHklm + "\\Sous\\Agenda"}},
        {true,
         {"another root",
          [](Restitution::Trace& t) {
              t.racine = "HKEY_CLASSES_ROOT", t.cle = "HKEY_CLASSES_ROOT" + std::string(Restitution::kCleRun);
          },
          "HKEY_CLASSES_ROOT" + std::string(Restitution::kCleRun) + "\\Agenda"}},
        {true, {"the user's key under the all-users root", cle(kRunHkcu, "Agenda"), kRunHkcu + "\\Agenda"}},
        {true,
         {"the 32-bit view of the user's key",
          [](Restitution::Trace& t) { t.racine = "HKEY_CURRENT_USER", t.cle = kRunHkcu, t.vue = RegView::Wow32; },
          kRunHkcu + "\\Agenda"}},
        {false,
         {"a folder outside the Startup folders", [&](Restitution::Trace& t) { t.dossier = system32; },
          system32 + "Outils.lnk"}},
        {false,
         {"a climb out of the Startup folder", fichier("..\\..\\..\\..\\..\\..\\Windows\\System32\\x.lnk"),
          system32 + "x.lnk"}},
        {false, {"a forward slash", fichier("../x.lnk"), kCommun + "\\../x.lnk"}},
        {false, {"a name that is no shortcut", fichier("Outils.exe"), kCommun + "\\Outils.exe"}},
        {false, {"a stream of another file", fichier("Outils.exe:x.lnk"), kCommun + "\\Outils.exe:x.lnk"}},
        {false, {"a device", fichier("CON.lnk"), kCommun + "\\CON.lnk"}},
        {false, {"a device with blanks", fichier("lpt1 .lnk"), kCommun + "\\lpt1 .lnk"}},
        {false, {"a device of a superscript digit", fichier("COM\xc2\xb9.lnk"), kCommun + "\\COM\xc2\xb9.lnk"}},
        {false, {"a control character", fichier("Ou\ntils.lnk"), kCommun + "\\Ou\ntils.lnk"}},
        {false, {"a drive", fichier("C:x.lnk"), kCommun + "\\C:x.lnk"}},
    };
    for (const auto& [registre, c] : cas) {
        SCOPED_TRACE(c.nom);
        Restitution::Trace t = registre ? valeur : raccourci;
        c.changer(t);
        Editeur r;
        r.fake.files().put(kTraces, Restitution::encode({t}));
        r.ecrireListe({{"C:\\a.exe", 5}, {t.commande, 20}});
        ASSERT_TRUE(r.complet());
        r.rendre(1);
        ASSERT_FALSE(r.boites().empty());
        EXPECT_EQ(r.boites().back().title, "Startivella : Rendre à Windows");
        EXPECT_EQ(r.boites().back().text.rfind("Erreur pendant la restitution à Windows.", 0), 0u);
        EXPECT_EQ(r.entrees().size(), 2u);
        EXPECT_EQ(Restitution::lire(r.fake.files(), kTraces), std::vector<Restitution::Trace>{t});
        EXPECT_FALSE(r.brut(c.cible, t.vue));
        EXPECT_FALSE(r.fake.files().get(c.cible));
        EXPECT_FALSE(r.brut(t.racine + kApprouves + (registre ? "Run\\" : "StartupFolder\\") + t.nom));
    }
    // The records as a transfer writes them are given back.
    for (const Restitution::Trace& t : {valeur, raccourci}) {
        Editeur r;
        r.fake.files().put(kTraces, Restitution::encode({t}));
        r.ecrireListe({{"C:\\a.exe", 5}, {t.commande, 20}});
        r.fake.registry().erase(kRunHklm + "\\Agenda");
        r.fake.files().remove(kCommun + "\\Outils.lnk");
        ASSERT_TRUE(r.complet());
        r.rendre(1);
        EXPECT_EQ(r.entrees().size(), 1u);
    }
}

// A value's name may hold backslashes: it is read, transferred and given
// back by that name, in the Run key itself, never in a key below it.
TEST(Restitution, AValueNameWithABackslashIsTransferredAndGivenBackInTheRunKey) {
    const std::string nom = "Outils\\Sauvegarde";
    const RegRawValue valeur{platform::kRegSz, utf16("C:\\Outils\\sauvegarde.exe")};
    Editeur r;
    r.fake.registry().regWriteRawIn(kRunHklm, nom, RegView::Native, valeur);
    ASSERT_TRUE(r.complet());
    r.choisir(*r.ed().listProgReg, nom);
    EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\Outils\\sauvegarde.exe");
    r.fake.ui().click(*r.ed().cmdTransf);
    ASSERT_EQ(r.entrees(), (std::vector<std::string>{"C:\\a.exe", "C:\\Outils\\sauvegarde.exe"}));
    EXPECT_FALSE(r.fake.registry().regReadRawIn(kRunHklm, nom, RegView::Native).ok());
    r.rendre(1);
    EXPECT_EQ(r.entrees(), std::vector<std::string>{"C:\\a.exe"});
    const auto rendue = r.fake.registry().regReadRawIn(kRunHklm, nom, RegView::Native);
    ASSERT_TRUE(rendue.ok());
    EXPECT_EQ(rendue.value, valeur);
    EXPECT_FALSE(r.fake.registry().regReadRawIn(kRunHklm + "\\Outils", "Sauvegarde", RegView::Native).ok());
    const auto noms = RegEdit::EnumValues(r.fake.registry(), kRunHklm);
    EXPECT_NE(std::find(noms.begin(), noms.end(), nom), noms.end());
}

// The confirmation shows a name as it is: a line break or a blank at its end
// cannot pass for another name.
TEST(Restitution, TheConfirmationMakesControlCharactersVisible) {
    Restitution::Trace t = traceAgenda();
    t.nom = "Agenda\r\nMise à jour\t ";
    Editeur r;
    r.fake.files().put(kTraces, Restitution::encode({t}));
    r.ecrireListe({{"C:\\a.exe", 5}, {t.commande, 20}});
    ASSERT_TRUE(r.complet());
    r.fake.ui().answerNext(MsgAnswer::No);
    r.rendre(1);
    ASSERT_FALSE(r.boites().empty());
    EXPECT_NE(r.boites().back().text.find("la valeur Agenda^M^JMise à jour^I\u00b7 de la clé"), std::string::npos)
        << r.boites().back().text;
}

// The records are written before the item goes: without them, no transfer.
TEST(Restitution, ATransferWhoseRecordCannotBeKeptRemovesNothing) {
    Editeur r;
    ASSERT_TRUE(r.complet());
    // The folder that holds the records file, blocked after start-up so that only the transfer
    // meets the failure.
    r.fake.files().failWriteIn("C:\\Startivella");
    r.transferer(true, "Agenda");
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // the phrase.
    EXPECT_EQ(r.boites().back().text.rfind("Erreur pendant le transfert.", 0), 0u);
    EXPECT_TRUE(r.brut(kRunHklm + "\\Agenda"));
    EXPECT_EQ(r.entrees().size(), 1u);
}

// A failed deletion keeps the item where it was: its record goes with it.
TEST(Restitution, ATransferThatCannotDeleteKeepsNoRecord) {
    Editeur r;
    r.fake.registry().denyDelete(kRunHklm);
    ASSERT_TRUE(r.complet());
    r.transferer(true, "Agenda");
    ASSERT_EQ(r.boites().back().text.rfind("Erreur pendant le transfert.", 0), 0u);
    EXPECT_EQ(r.entrees().size(), 1u);
    EXPECT_EQ(Restitution::lire(r.fake.files(), kTraces), std::vector<Restitution::Trace>{});
}

// A records file cut short or damaged anywhere is refused whole: a record
// is given back whole or not at all. Each piece is read from a buffer of its
// own size, so that a read past its end shows under the address sanitizer.
TEST(Restitution, ARecordsFileCutOrDamagedIsRefused) {
    Restitution::Trace avecDrapeau = traceAgenda();
    avecDrapeau.drapeau = drapeau(0x03);
    avecDrapeau.numero = 2;
    const std::vector<Restitution::Trace> traces{traceAgenda(), avecDrapeau};
    const std::string entier = Restitution::encode(traces);
    const auto lire = [](std::string_view octets) {
        const auto tampon = std::make_unique<char[]>(octets.size());
        std::copy(octets.begin(), octets.end(), tampon.get());
        return Restitution::decode(std::string_view(tampon.get(), octets.size()));
    };
    ASSERT_EQ(lire(entier), traces);
    for (std::size_t n = 0; n < entier.size(); ++n) {
        SCOPED_TRACE(n);
        const auto lu = lire(entier.substr(0, n));
        // Cut after a whole line, the records before it; anywhere else, none.
        if (n > 0 && entier[n - 1] == '\n') {
            ASSERT_TRUE(lu);
            EXPECT_TRUE(std::equal(lu->begin(), lu->end(), traces.begin()));
        } else {
            EXPECT_FALSE(lu);
        }
    }
    // Any character of the last line's fields missing (a hexadecimal field
    // of odd length) or not what its field holds.
    const std::size_t debut = entier.rfind('\n', entier.size() - 2) + 1;
    for (std::size_t i = debut; i + 2 < entier.size(); ++i) {
        if (entier[i] == '\t' || entier[i] == ':') continue;
        SCOPED_TRACE(i);
        std::string court = entier, faux = entier;
        court.erase(i, 1);
        faux[i] = 'g';
        EXPECT_FALSE(lire(court));
        EXPECT_FALSE(lire(faux));
    }
}

// A records file of the first form (no numbers, no ranks) is still read:
// the k-th record of a command is taken for the k-th entry of that text.
TEST(Restitution, ARecordsFileOfTheFirstFormIsStillRead) {
    const Restitution::Trace t = traceAgenda();
    std::string v1 = "startivella-transferts 1\r\n";
    for (int i = 0; i < 2; ++i) {
        const std::string ligne = Restitution::encode({t}).substr(std::string("startivella-transferts 2\r\n").size());
        v1 += ligne.substr(0, ligne.rfind('\t', ligne.rfind('\t') - 1)) + "\r\n";
    }
    const auto lu = Restitution::decode(v1);
    ASSERT_TRUE(lu);
    ASSERT_EQ(lu->size(), 2u);
    EXPECT_EQ((std::vector{lu->at(0).numero, lu->at(1).numero}), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ((std::vector{lu->at(0).rang, lu->at(1).rang}), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(lu->at(0).valeur, t.valeur);
}

// --- Windows' flags in the browser ---

TEST(Restitution, TheBrowserMarksWhatWindowsSkips) {
    struct Cas {
        const char* nom;
        std::optional<RegRawValue> drapeau;
        bool marque;
    };
    const std::vector<Cas> cas{
        {"no flag", std::nullopt, false},
        {"enabled", drapeau(0x02), false},
        {"disabled", drapeau(0x03), true},
        {"enabled, the other byte", drapeau(0x06), false},
        {"disabled, the other byte", drapeau(0x07), true},
        // Bytes Windows does not write: no flag of Windows', so enabled.
        {"a zero byte", drapeau(0x00), false},
        {"byte 0x01", drapeau(0x01), false},
        {"byte 0x04", drapeau(0x04), false},
        {"byte 0x0b", drapeau(0x0B), false},
        {"a flag of another length", RegRawValue{platform::kRegBinary, std::string("\x03\0\0\0", 4)}, false},
        {"a disabled byte in a flag of another type", RegRawValue{platform::kRegDword, drapeau(0x03).bytes}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Editeur r;
        if (c.drapeau) {
            r.fake.registry().regWriteRaw("HKEY_LOCAL_MACHINE" + kApprouves + "Run\\Agenda", RegView::Native,
                                          *c.drapeau);
            r.fake.registry().regWriteRaw("HKEY_LOCAL_MACHINE" + kApprouves + "StartupFolder\\Outils.lnk",
                                          RegView::Native, *c.drapeau);
        }
        ASSERT_TRUE(r.complet());
        const std::string marque = c.marque ? " (désactivé)" : "";
        EXPECT_EQ(r.ed().listProgReg->itemText(0), "Agenda" + marque);
        EXPECT_EQ(r.ed().listProgDem->itemText(0), "Outils.lnk" + marque);
        r.choisir(*r.ed().listProgReg, "Agenda" + marque);
        EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\Program Files\\Outils\\agenda.exe");
    }
}

// --- the guard at log-on ---

// What the run's journal says the guard did, a second after the start-up
// (the journal's file is made once it is over).
std::vector<std::string> gardes(fake::FakePlatform& fake) {
    fake.advance(1000);
    std::vector<std::string> out;
    const auto passages = JournalFichier::passages(fake.platform());
    if (passages.empty()) return out;
    if (const auto p = JournalFichier::lire(fake.platform(), passages.front()))
        for (const journal::Marque& m : p->marques)
            if (m.genre == journal::Genre::Garde) out.push_back(m.texte);
    return out;
}

TEST(Restitution, ALogOnRunDisablesAValueThatCameBackForItsProgram) {
    const Restitution::Trace trace = traceAgenda();
    const std::string flag = "HKEY_LOCAL_MACHINE" + kApprouves + "Run\\Agenda";
    struct Cas {
        const char* nom;
        std::optional<std::string> commande;  // the value written back, if any
        bool desactive;
        bool entreeOtee = false;  // the user removed the entry since
    };
    const std::vector<Cas> cas{
        {"not back", std::nullopt, false},
        {"back, the same program", "\"C:\\PROGRAM FILES\\Outils\\Agenda.exe\" /tray", true},
        {"back for another program", "C:\\Autre\\agenda.exe", false},
        {"back, its entry removed from the list", "C:\\Program Files\\Outils\\agenda.exe", false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Editeur r("");
        r.fake.files().put(kTraces, Restitution::encode({trace}));
        if (!c.entreeOtee) r.ecrireListe({{"C:\\a.exe", 5}, {trace.commande, 20}});
        r.fake.registry().erase(kRunHklm + "\\Agenda");
        if (c.commande) r.fake.registry().set(kRunHklm + "\\Agenda", *c.commande);
        ASSERT_TRUE(r.demarrer());
        const auto d = r.brut(flag);
        EXPECT_EQ(Restitution::estDesactive(d), c.desactive);
        EXPECT_EQ(d.has_value(), c.desactive);
        EXPECT_EQ(gardes(r.fake), c.desactive ? std::vector<std::string>{"Agenda : réinscrit au démarrage, désactivé"}
                                              : std::vector<std::string>{});
    }
}

TEST(Restitution, AFlagThatCannotBeWrittenIsToldAtTheNextEditor) {
    const Restitution::Trace trace = traceAgenda();
    Editeur logon("");
    logon.fake.files().put(kTraces, Restitution::encode({trace}));
    logon.ecrireListe({{"C:\\a.exe", 5}, {trace.commande, 20}});
    logon.fake.registry().denyWrite("HKEY_LOCAL_MACHINE" + kApprouves);
    ASSERT_TRUE(logon.demarrer());
    EXPECT_FALSE(logon.brut("HKEY_LOCAL_MACHINE" + kApprouves + "Run\\Agenda"));
    EXPECT_EQ(gardes(logon.fake), std::vector<std::string>{"Agenda : réinscrit au démarrage, non désactivé"});

    // The same machine, opened in the editor next.
    Editeur r;
    r.fake.files().put(kTraces, Restitution::encode({trace}));
    const std::string doublons = Restitution::cheminDoublons(logon.fake.files());
    const auto noms = logon.fake.files().get(doublons);
    ASSERT_TRUE(noms);
    r.fake.files().put(doublons, *noms);
    ASSERT_TRUE(r.demarrer());
    ASSERT_FALSE(r.boites().empty());
    EXPECT_EQ(r.boites().back().title, "Startivella : Démarrages en double");
    EXPECT_NE(r.boites().back().text.find("\nAgenda\r\n"), std::string::npos);
    EXPECT_FALSE(r.fake.files().get(doublons));
}

// The names file is the user's to fill: the box shows a bounded part of it.
TEST(Restitution, TheBoxOfProgramsStartedTwiceShowsABoundedPart) {
    Editeur r;
    std::string noms = "Bip\x07\r\n" + std::string(5000, 'n') + "\r\n";
    for (int i = 0; i < 20000; ++i) noms += "Programme " + std::to_string(i) + "\r\n";
    r.fake.files().put(Restitution::cheminDoublons(r.fake.files()), noms);
    ASSERT_TRUE(r.demarrer());
    ASSERT_FALSE(r.boites().empty());
    const std::string& texte = r.boites().back().text;
    EXPECT_EQ(r.boites().back().title, "Startivella : Démarrages en double");
    EXPECT_LT(std::count(texte.begin(), texte.end(), '\n'), 40);
    EXPECT_LT(texte.size(), 2000u);
    EXPECT_NE(texte.find("\nBip^G\r\n"), std::string::npos);
    EXPECT_NE(texte.find("Programme 17\r\n(et 19982 autres)"), std::string::npos) << texte;
}

// The record comes from a transfer made with no flag present, so giving back must leave none, even
// though the guard has set one since.
TEST(Restitution, TheGiveBackClearsTheFlagTheGuardSet) {
    const Restitution::Trace trace = traceAgenda();
    const std::string flag = "HKEY_LOCAL_MACHINE" + kApprouves + "Run\\Agenda";
    Editeur logon("");
    logon.fake.files().put(kTraces, Restitution::encode({trace}));
    logon.ecrireListe({{"C:\\a.exe", 5}, {trace.commande, 20}});
    ASSERT_TRUE(logon.demarrer());
    ASSERT_TRUE(Restitution::estDesactive(logon.brut(flag)));

    Editeur r;
    r.fake.files().put(kTraces, Restitution::encode({trace}));
    r.ecrireListe({{"C:\\a.exe", 5}, {trace.commande, 20}});
    // Copies the very bytes the guard wrote rather than a made-up flag; the assertion above
    // ensures there is something to copy.
    r.fake.registry().regWriteRaw(flag, RegView::Native, *logon.brut(flag));
    ASSERT_TRUE(r.complet());
    r.rendre(1);
    EXPECT_FALSE(r.brut(flag));
    EXPECT_EQ(r.brut(kRunHklm + "\\Agenda"), trace.valeur);
}

// The flag Windows' own page writes: the flag byte, three zeros, a FILETIME.
TEST(Restitution, TheDisabledFlagHasWindowsLayout) {
    const RegRawValue d = Restitution::drapeauDesactive({.year = 2024, .month = 3, .day = 1, .hour = 12});
    ASSERT_EQ(d.bytes.size(), 12u);
    EXPECT_EQ(d.type, platform::kRegBinary);
    EXPECT_EQ(d.bytes.substr(0, 4), std::string("\x03\0\0\0", 4));
    std::uint64_t ft = 0;
    // The time is the last eight bytes, lowest first, so the loop runs from byte 11 down to byte
    // 4. The cast to unsigned char keeps a byte of 0x80 or more from extending its sign over the
    // bits already gathered.
    for (int i = 7; i >= 0; --i) ft = (ft << 8) | static_cast<unsigned char>(d.bytes[4 + i]);
    // A FILETIME counts 100 ns steps from 1601: 13353768000 seconds, less the 11644473600 up to
    // 1970, leaves 1709294400, which is noon UTC that day. The given hour is thus stored without a
    // time zone shift.
    EXPECT_EQ(ft, 133537680000000000ULL);  // 2024-03-01 12:00:00
    EXPECT_TRUE(Restitution::estDesactive(d));
}

}  // namespace
}  // namespace startivella
