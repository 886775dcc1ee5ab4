// The editor's full layout on the fake platform: Windows' start-up sources
// listed, an item's command shown, the transfer into the launch list and the
// launcher's own registration at log-on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "launcher/startupsources/fileManip.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using Noms = std::vector<std::string>;

const std::string kRunHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
const std::string kRun32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunHkcu = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
const std::string kDossiers = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const std::string kCommun = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
const std::string kPerso = "C:\\Users\\Marie\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const std::string kInscription = kRunHklm + "\\startivella";

// A shortcut's bytes as the shell writes them: the target's drive first, then its path.
std::string raccourci(const std::string& cible, const std::string& suite = "") {
    return std::string("L\0\0\0\x01\x14\x02\0", 8) + "C:\\" + std::string("\0\x14\0", 3) + cible +
           std::string("\0\0", 2) + suite;
}

// An editing run whose Windows start-up holds a few programs.
struct Sources : testing::LauncherFixture {
    Sources() {
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe({{"C:\\a.exe", 5}});
        auto& reg = fake.registry();
        reg.set(kRunHklm + "\\Agenda", "C:\\Program Files\\Outils\\agenda.exe");
        reg.set(kRunHklm + "\\Sync", "\"C:\\Outils\\sync.exe\" /minimized");
        reg.set(kRun32 + "\\Vieux", "C:\\Program Files (x86)\\Vieux\\vieux.exe");
        reg.set(kRunHkcu + "\\Perso", "C:\\Perso\\perso.exe");
        reg.set("HKEY_LOCAL_MACHINE" + kDossiers + "Common Startup", kCommun);
        reg.set("HKEY_CURRENT_USER" + kDossiers + "Startup", kPerso);
        auto& f = fake.files();
        f.put(kCommun + "\\Outils.lnk", raccourci("C:\\Program Files\\Outils\\outils.exe"));
        f.put(kCommun + "\\desktop.ini", "[.ShellClassInfo]", platform::kAttrHidden | platform::kAttrSystem);
        f.makeFolder(kCommun + "\\Dossier");
        f.put(kPerso + "\\Notes.lnk", raccourci("D:\\Documents\\devis.xls"));
    }
    frmLancer& ed() { return app.lancer; }
    bool complet() {
        if (!demarrer()) return false;
        fake.ui().click(*ed().cmdPlus);
        return true;
    }
    Noms items(platform::ListBox& l) {
        Noms out;
        for (int i = 0; i < l.count(); ++i) out.push_back(l.itemText(i));
        return out;
    }
    Noms registre() { return items(*ed().listProgReg); }
    Noms dossier() { return items(*ed().listProgDem); }
    void choisirRegistre(const std::string& nom) { choisir(*ed().listProgReg, nom); }
    void choisirDossier(const std::string& nom) { choisir(*ed().listProgDem, nom); }
    void choisir(platform::ListBox& l, const std::string& nom) {
        for (int i = 0; i < l.count(); ++i)
            if (l.itemText(i) == nom) fake.ui().select(l, i);
    }
    const std::vector<fake::MessageBoxCall>& boites() { return fake.ui().messageBoxes(); }
    Noms entrees() {
        Noms out;
        for (const auto& e : ed().liste.entrees) out.push_back(e.chemin);
        return out;
    }
};

// --- the lists ---

TEST(Sources, TheFullLayoutListsBothViewsOfTheRunKeyAndTheStartupFiles) {
    Sources r;
    ASSERT_TRUE(r.demarrer());
    EXPECT_TRUE(r.registre().empty());  // nothing until the full layout opens
    r.fake.ui().click(*r.ed().cmdPlus);

    EXPECT_EQ(r.registre(), (Noms{"Agenda", "Sync", "Vieux"}));
    EXPECT_EQ(r.ed().listProgReg->toolTip(), kRunHklm);
    EXPECT_EQ(r.ed().Label4->toolTip(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");
    EXPECT_EQ(r.dossier(), (Noms{"desktop.ini", "Outils.lnk"}));
    EXPECT_EQ(r.ed().dossierDemarrage, kCommun + "\\");
    EXPECT_EQ(r.ed().listProgDem->toolTip(), kCommun + "\\");
}

TEST(Sources, TheCurrentUserScopeShowsItsOwnKeyAndFolder) {
    Sources r;
    ASSERT_TRUE(r.complet());
    r.ed().cmdTransf->setVisible(true);
    r.fake.ui().click(*r.ed().Option1_1);
    EXPECT_FALSE(r.ed().cmdTransf->visible());
    EXPECT_EQ(r.app.racineRegistre, "HKEY_CURRENT_USER");
    EXPECT_EQ(r.registre(), Noms{"Perso"});
    EXPECT_EQ(r.ed().listProgReg->toolTip(), kRunHkcu);
    EXPECT_EQ(r.dossier(), Noms{"Notes.lnk"});
    EXPECT_EQ(r.ed().Label4->toolTip(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");

    r.fake.ui().click(*r.ed().Option1_0);
    EXPECT_EQ(r.registre(), (Noms{"Agenda", "Sync", "Vieux"}));
}

TEST(Sources, AtMost257RunValuesAcrossBothViews) {
    Sources r;
    for (int i = 0; i < 300; ++i) r.fake.registry().set(kRunHklm + "\\v" + std::to_string(i), "p.exe");
    ASSERT_TRUE(r.complet());
    ASSERT_EQ(r.registre().size(), 257u);
    EXPECT_EQ(r.registre().back(), "v254");
}

TEST(Sources, AStartupFolderSettingThatCannotBeReadIsAskedOfTheShell) {
    Sources r;
    r.fake.registry().erase("HKEY_LOCAL_MACHINE" + kDossiers + "Common Startup");
    r.fake.shell().setStartupFolders(kCommun, std::nullopt);
    ASSERT_TRUE(r.complet());
    EXPECT_EQ(r.dossier(), (Noms{"desktop.ini", "Outils.lnk"}));
}

TEST(Sources, ClickingAnItemShowsItsCommandAndOffersTheTransferBesideIt) {
    Sources r;
    r.fake.registry().set(kRunHklm + "\\", "C:\\defaut.exe");
    ASSERT_TRUE(r.complet());
    r.choisirRegistre("Sync");
    EXPECT_EQ(r.ed().txtChemin->caption(), "\"C:\\Outils\\sync.exe\" /minimized");
    EXPECT_EQ(r.fake.ui().form("frmLancer")->backColorOf("txtChemin"), (platform::Rgb{255, 224, 192}));
    EXPECT_TRUE(r.ed().cmdTransf->visible());
    EXPECT_EQ(r.ed().cmdTransf->top(), 4680);
    EXPECT_EQ(r.ed().cmdTransf->left(), 5040);

    r.choisirRegistre("Vieux");  // read from the view it was listed in
    EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\Program Files (x86)\\Vieux\\vieux.exe");
    r.choisirRegistre("");  // the key's default value
    EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\defaut.exe");

    r.choisirDossier("Outils.lnk");
    EXPECT_EQ(r.ed().listProgReg->listIndex(), -1);
    EXPECT_EQ(r.ed().txtChemin->caption(), "C:\\Program Files\\Outils\\outils.exe");
    EXPECT_EQ(r.fake.ui().form("frmLancer")->backColorOf("txtChemin"), (platform::Rgb{192, 255, 192}));
    EXPECT_EQ(r.ed().cmdTransf->top(), 5400);

    r.choisirDossier("desktop.ini");
    EXPECT_EQ(r.ed().txtChemin->caption(), "Impossible de trouver le .exe");
    EXPECT_FALSE(r.ed().cmdTransf->visible());

    // A click on the launch list takes the transfer away again.
    r.choisirRegistre("Agenda");
    r.fake.ui().select(*r.ed().ListSimple, 0);
    EXPECT_FALSE(r.ed().cmdTransf->visible());
}

TEST(Sources, RegEditOpensAtTheRunKeyOfTheScopeAndExploreAtTheFolder) {
    Sources r;
    ASSERT_TRUE(r.complet());
    r.fake.ui().click(*r.ed().Option1_1);
    r.fake.ui().click(*r.ed().cmdRegEdit);
    EXPECT_EQ(r.fake.registry().get(
                  "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit\\lastkey"),
              "Poste de travail\\" + kRunHkcu);
    r.fake.ui().click(*r.ed().cmdExplore);
    const auto& appels = r.fake.shell().calls();
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_EQ(appels[0].file, "regedit");
    EXPECT_EQ(appels[0].showCommand, 1);
    EXPECT_EQ(appels[1].file, kPerso + "\\");
}

// --- the program in a shortcut ---

TEST(Sources, TheProgramOfAShortcut) {
    struct Cas {
        std::string octets;
        std::optional<std::string> programme;
    };
    const std::vector<Cas> cas{
        {raccourci("C:\\Program Files\\Outils\\agenda.exe"), "C:\\Program Files\\Outils\\agenda.exe"},
        {raccourci("C:\\PROGRA~1\\OUTILS\\AGENDA.EXE"), "C:\\PROGRA~1\\OUTILS\\AGENDA.EXE"},
        {raccourci("D:\\Documents\\devis.xls"), std::nullopt},
        {"junk C:\\ then D:\\Documents\\devis.xls then C:\\Outils\\agenda.exe",
         "D:\\Documents\\devis.xls then C:\\Outils\\agenda.exe"},
        // The bytes between a document's path and its icon's are no path.
        {raccourci("D:\\Documents\\devis.xls", std::string(3, '\0') + "C:\\Outils\\agenda.exe"), std::nullopt},
        {"only C:\\Outils\\agenda.exe", std::nullopt},
        {"", std::nullopt},
        {"C:\\", std::nullopt},
        {std::string("C\0:\0\\\0a\0.\0e\0x\0e\0C\0:\0\\\0", 22), std::nullopt},
        {"C:\\ then C:\\Outils\\agenda.exeX", "C:\\Outils\\agenda.exe"},
    };
    for (const Cas& c : cas) EXPECT_EQ(fileManip::cheminProgramme(c.octets), c.programme) << c.octets;
}

// Shortcut files as Wine's shell-link object writes them (tests/data/lnk).
TEST(Sources, TheProgramOfRealShortcutFiles) {
    struct Cas {
        const char* fichier;
        std::string programme;  // UTF-8, as the path box shows it
    };
    const std::vector<Cas> cas{
        {"programme.lnk", "C:\\Program Files\\Outils\\agenda.exe"},
        {"arguments.lnk", "C:\\Outils\\sync.exe"},
        {"document-icone.lnk", "Impossible de trouver le .exe"},
        {"accents.lnk",
         "C:\\Programmes\\\xC3\x89"
         "diteur \xC3\xA9t\xC3\xA9\\caf\xC3\xA9.exe"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier);
        std::ifstream in(std::string(STARTIVELLA_SOURCE_DIR) + "/tests/data/lnk/" + c.fichier, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string octets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Sources r;
        r.fake.files().put(kCommun + "\\" + c.fichier, octets);
        ASSERT_TRUE(r.complet());
        r.choisirDossier(c.fichier);
        EXPECT_EQ(r.ed().txtChemin->caption(), c.programme);
        EXPECT_EQ(r.ed().cmdTransf->visible(), c.programme != "Impossible de trouver le .exe");
    }
}

// --- the transfer ---

struct Etape {
    MsgAnswer reponse;
    std::string titre;
};

TEST(Sources, TheTransferOfEachKindOfItem) {
    struct Cas {
        const char* nom;
        std::function<void(Sources&)> preparer;  // select the item, edit the path box
        std::vector<Etape> boites;               // the boxes shown, in order, and the answers
        Noms entrees;                            // the launch list after
        bool sourceOtee;                         // the item left Windows' start-up
        std::string valeur, fichier;             // where the item lives
    };
    const std::string agenda = "C:\\Program Files\\Outils\\agenda.exe";
    const std::string registreT = "Startivella : Transférer (Registre)";
    const std::vector<Cas> cas{
        {"a plain program",
         [](Sources& r) { r.choisirRegistre("Agenda"); },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", agenda},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"a quoted program keeps its quotes",
         [](Sources& r) {
             r.choisirRegistre("Agenda");
             r.fake.ui().type(*r.ed().txtChemin, "\"C:\\Outils\\AGENDA.EXE\"");
         },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "\"C:\\Outils\\AGENDA.EXE\""},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"arguments are warned of",
         [](Sources& r) { r.choisirRegistre("Sync"); },
         {{MsgAnswer::Yes, registreT}, {MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "\"C:\\Outils\\sync.exe\" /minimized"},
         true,
         kRunHklm + "\\Sync",
         ""},
        {"a command whose program exists is not warned of",
         [](Sources& r) {
             r.fake.files().put("C:\\Outils\\sync.exe", "MZ");
             r.choisirRegistre("Sync");
         },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "\"C:\\Outils\\sync.exe\" /minimized"},
         true,
         kRunHklm + "\\Sync",
         ""},
        {"a command whose program is on the search path is not warned of",
         [](Sources& r) {
             r.fake.files().put("C:\\Windows\\system32\\cmd.exe", "MZ");
             r.choisirRegistre("Agenda");
             r.fake.ui().type(*r.ed().txtChemin, "cmd /c start");
         },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "cmd /c start"},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"an address has no arguments to warn of",
         [](Sources& r) {
             r.choisirRegistre("Agenda");
             r.fake.ui().type(*r.ed().txtChemin, "https://example.com/");
         },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "https://example.com/"},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"No to the warning",
         [](Sources& r) { r.choisirRegistre("Sync"); },
         {{MsgAnswer::No, registreT}},
         {"C:\\a.exe"},
         false,
         kRunHklm + "\\Sync",
         ""},
        {"No to the confirmation",
         [](Sources& r) { r.choisirRegistre("Agenda"); },
         {{MsgAnswer::No, registreT}},
         {"C:\\a.exe"},
         false,
         kRunHklm + "\\Agenda",
         ""},
        {"an empty path box deletes the value and adds nothing",
         [](Sources& r) {
             r.choisirRegistre("Agenda");
             r.fake.ui().type(*r.ed().txtChemin, "");
         },
         {{MsgAnswer::Yes, registreT}, {MsgAnswer::Yes, registreT}},
         {"C:\\a.exe"},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"a 32-bit program's value goes from its own view",
         [](Sources& r) { r.choisirRegistre("Vieux"); },
         {{MsgAnswer::Yes, registreT}},
         {"C:\\a.exe", "C:\\Program Files (x86)\\Vieux\\vieux.exe"},
         true,
         kRun32 + "\\Vieux",
         ""},
        {"a value that cannot be deleted adds nothing",
         [](Sources& r) {
             r.fake.registry().denyDelete(kRunHklm);
             r.choisirRegistre("Agenda");
         },
         {{MsgAnswer::Yes, registreT}, {MsgAnswer::Ok, "Startivella"}},
         {"C:\\a.exe"},
         false,
         kRunHklm + "\\Agenda",
         ""},
        {"a refill that fails after the entry was added",
         [](Sources& r) {
             r.choisirRegistre("Agenda");
             r.fake.registry().erase("HKEY_LOCAL_MACHINE" + kDossiers + "Common Startup");
         },
         {{MsgAnswer::Yes, registreT}, {MsgAnswer::Ok, "Startivella"}},
         {"C:\\a.exe", agenda},
         true,
         kRunHklm + "\\Agenda",
         ""},
        {"a shortcut",
         [](Sources& r) { r.choisirDossier("Outils.lnk"); },
         {{MsgAnswer::Yes, "Startivella : Transférer"}},
         {"C:\\a.exe", "C:\\Program Files\\Outils\\outils.exe"},
         true,
         "",
         kCommun + "\\Outils.lnk"},
        {"a shortcut the shell reads keeps its arguments",
         [](Sources& r) {
             r.fake.shell().setShortcut(kCommun + "\\Outils.lnk",
                                        {"C:\\Program Files\\Outils\\outils.exe", "/x \"D:\\A B\\c.txt\"", "D:\\"});
             r.choisirDossier("Outils.lnk");
         },
         {{MsgAnswer::Yes, "Startivella : Transférer"}},
         {"C:\\a.exe", "\"C:\\Program Files\\Outils\\outils.exe\" /x \"D:\\A B\\c.txt\""},
         true,
         "",
         kCommun + "\\Outils.lnk"},
        {"a shortcut without arguments gives its target alone",
         [](Sources& r) {
             r.fake.shell().setShortcut(kCommun + "\\Outils.lnk", {"C:\\Outils\\autre.exe", "", ""});
             r.choisirDossier("Outils.lnk");
         },
         {{MsgAnswer::Yes, "Startivella : Transférer"}},
         {"C:\\a.exe", "C:\\Outils\\autre.exe"},
         true,
         "",
         kCommun + "\\Outils.lnk"},
        {"No to the shortcut",
         [](Sources& r) { r.choisirDossier("Outils.lnk"); },
         {{MsgAnswer::No, "Startivella : Transférer"}},
         {"C:\\a.exe"},
         false,
         "",
         kCommun + "\\Outils.lnk"},
        {"a shortcut whose file cannot be deleted",
         [](Sources& r) {
             r.fake.files().lock(kCommun + "\\Outils.lnk");
             r.choisirDossier("Outils.lnk");
         },
         {{MsgAnswer::Yes, "Startivella : Transférer"}, {MsgAnswer::Ok, "Startivella"}},
         {"C:\\a.exe"},
         false,
         "",
         kCommun + "\\Outils.lnk"},
        {"a shortcut without a program",
         [](Sources& r) {
             r.choisirDossier("desktop.ini");
             r.ed().cmdTransf->setVisible(true);
         },
         {},
         {"C:\\a.exe"},
         false,
         "",
         kCommun + "\\desktop.ini"},
        // The launch list opens any document, as the shortcut did.
        {"a shortcut to a document the shell reads",
         [](Sources& r) {
             r.fake.shell().setShortcut(kCommun + "\\Outils.lnk", {"D:\\Documents\\devis.xls", "", ""});
             r.choisirDossier("Outils.lnk");
             EXPECT_TRUE(r.ed().cmdTransf->visible());
         },
         {{MsgAnswer::Yes, "Startivella : Transférer"}},
         {"C:\\a.exe", "D:\\Documents\\devis.xls"},
         true,
         "",
         kCommun + "\\Outils.lnk"},
        {"a shortcut to a script keeps its arguments",
         [](Sources& r) {
             r.fake.shell().setShortcut(kCommun + "\\Outils.lnk", {"C:\\Mes scripts\\sauve.bat", "/q", ""});
             r.choisirDossier("Outils.lnk");
             EXPECT_TRUE(r.ed().cmdTransf->visible());
         },
         {{MsgAnswer::Yes, "Startivella : Transférer"}},
         {"C:\\a.exe", "\"C:\\Mes scripts\\sauve.bat\" /q"},
         true,
         "",
         kCommun + "\\Outils.lnk"},
        {"nothing selected",
         [](Sources& r) { r.ed().cmdTransf->setVisible(true); },
         {},
         {"C:\\a.exe"},
         false,
         kRunHklm + "\\Agenda",
         ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sources r;
        ASSERT_TRUE(r.complet());
        c.preparer(r);
        const std::size_t avant = r.boites().size();
        for (const Etape& e : c.boites) r.fake.ui().answerNext(e.reponse);
        r.fake.ui().click(*r.ed().cmdTransf);

        ASSERT_EQ(r.boites().size() - avant, c.boites.size());
        for (std::size_t i = 0; i < c.boites.size(); ++i) EXPECT_EQ(r.boites()[avant + i].title, c.boites[i].titre);
        EXPECT_EQ(r.entrees(), c.entrees);
        if (!c.valeur.empty()) {
            EXPECT_EQ(r.fake.registry().get(c.valeur).has_value(), !c.sourceOtee);
        }
        if (!c.fichier.empty()) {
            EXPECT_EQ(r.fake.files().get(c.fichier).has_value(), !c.sourceOtee);
        }
        if (c.sourceOtee && c.entrees.size() == 2) {
            EXPECT_EQ(r.ed().ListSimple->listIndex(), 1);
            EXPECT_FALSE(r.ed().cmdTransf->visible());
        }
    }
}

TEST(Sources, TheBoxesOfARunValueTransferSayWhatWillHappen) {
    Sources r;
    ASSERT_TRUE(r.complet());
    r.choisirRegistre("Sync");
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdTransf);
    const auto& b = r.boites();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].text,
              "Cette clé de registre lance une application avec des arguments.\n"
              "Startivella ne pourra pas lancer correctement cette commande\n"
              "Etes-vous sûr(e) de vouloir continuer ?");
    EXPECT_EQ(b[1].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(b[2].text,
              "Transférer la clé ci-dessous et supprimer la clé de la base de registre ?\nSync\n\n"
              "Valeur à ajouter dans la liste de démarrage de Startivella : \n"
              "\"C:\\Outils\\sync.exe\" /minimized");
    // The refill shows the value gone.
    EXPECT_EQ(r.registre(), (Noms{"Agenda", "Vieux"}));
}

TEST(Sources, AFailedDeletionSaysWhy) {
    Sources r;
    r.fake.registry().denyDelete(kRunHklm);
    ASSERT_TRUE(r.complet());
    r.choisirRegistre("Agenda");
    r.fake.ui().answerNext(MsgAnswer::Yes);
    r.fake.ui().click(*r.ed().cmdTransf);
    ASSERT_FALSE(r.boites().empty());
    EXPECT_EQ(r.boites().back().text, "Erreur pendant le transfert.\nAccès refusé.");
    EXPECT_EQ(r.boites().back().buttons, platform::MsgButtons::Ok);
}

// Only a string value holds a command: for anything else the box says none
// was found, the transfer is withdrawn, and even a click on it does nothing.
TEST(Sources, ARunValueWithoutAStringOffersNoTransfer) {
    struct Cas {
        const char* nom;
        std::function<void(fake::FakeRegistry&)> preparer;  // before the listing
        std::function<void(fake::FakeRegistry&)> ensuite;   // after it
    };
    const std::string bizarre = kRunHklm + "\\Bizarre";
    const std::vector<Cas> cas{
        {"bytes", [&](fake::FakeRegistry& reg) { reg.set(bizarre, "43 3a 5c", "REG_BINARY"); }, nullptr},
        {"a list of strings", [&](fake::FakeRegistry& reg) { reg.set(bizarre, "C:\\x.exe", "REG_MULTI_SZ"); }, nullptr},
        {"a number", [&](fake::FakeRegistry& reg) { reg.set(bizarre, "5", "REG_DWORD"); }, nullptr},
        {"a value that cannot be read", [&](fake::FakeRegistry& reg) { reg.set(bizarre, "C:\\x.exe"); },
         [&](fake::FakeRegistry& reg) { reg.failRead(bizarre); }},
        {"a value gone since the listing", [&](fake::FakeRegistry& reg) { reg.set(bizarre, "C:\\x.exe"); },
         [&](fake::FakeRegistry& reg) { reg.erase(bizarre); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sources r;
        c.preparer(r.fake.registry());
        ASSERT_TRUE(r.complet());
        if (c.ensuite) c.ensuite(r.fake.registry());
        r.choisirRegistre("Agenda");
        r.choisirRegistre("Bizarre");
        EXPECT_EQ(r.ed().txtChemin->caption(), "Impossible de trouver le .exe");
        EXPECT_FALSE(r.ed().cmdTransf->visible());

        const std::size_t avant = r.boites().size();
        r.ed().cmdTransf->setVisible(true);
        r.fake.ui().click(*r.ed().cmdTransf);
        EXPECT_EQ(r.boites().size(), avant);
        EXPECT_EQ(r.entrees(), Noms{"C:\\a.exe"});
        EXPECT_TRUE(r.fake.registry().get(kRunHklm + "\\Agenda"));
    }
}

// Twins are two values: each row shows its own name (a blank at either end
// or a control character made visible), reads its own command, and its
// transfer deletes that value and no other, in its own view.
TEST(Sources, TheCheckAfterTheDeletionLooksForTheValueDeletedOnly) {
    struct Cas {
        const char* nom;
        std::string valeur, jumeau;
        int rang;  // the value's row; the native view's rows come first
        Noms lignes;
    };
    const std::vector<Cas> cas{
        {"a twin whose name ends with a blank",
         kRunHklm + "\\Outil",
         kRunHklm + "\\Outil ",
         0,
         {"Outil", "Outil\u00b7"}},
        {"a twin whose name starts with a blank",
         kRunHklm + "\\Outil",
         kRunHklm + "\\ Outil",
         0,
         {"Outil", "\u00b7Outil"}},
        {"a twin whose name holds a tab", kRunHklm + "\\Outil", kRunHklm + "\\Out\til", 0, {"Outil", "Out^Iil"}},
        {"a namesake in the 32-bit view", kRunHklm + "\\Outil", kRun32 + "\\Outil", 0, {"Outil", "Outil"}},
        {"a namesake in the native view", kRun32 + "\\Outil", kRunHklm + "\\Outil", 1, {"Outil", "Outil"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sources r;
        auto& reg = r.fake.registry();
        for (const std::string& v : {kRunHklm + "\\Agenda", kRunHklm + "\\Sync", kRun32 + "\\Vieux"}) reg.erase(v);
        reg.set(c.valeur, "C:\\Outils\\outil.exe");
        reg.set(c.jumeau, "C:\\Outils\\jumeau.exe");
        ASSERT_TRUE(r.complet());
        ASSERT_EQ(r.registre(), c.lignes);
        r.fake.ui().select(*r.ed().listProgReg, c.rang);
        ASSERT_EQ(r.ed().txtChemin->caption(), "C:\\Outils\\outil.exe");
        r.fake.ui().answerNext(MsgAnswer::Yes);
        const std::size_t avant = r.boites().size();
        r.fake.ui().click(*r.ed().cmdTransf);

        ASSERT_EQ(r.boites().size(), avant + 1);  // the confirmation, no failure
        EXPECT_EQ(r.entrees(), (Noms{"C:\\a.exe", "C:\\Outils\\outil.exe"}));
        EXPECT_FALSE(reg.get(c.valeur));
        EXPECT_EQ(reg.get(c.jumeau), "C:\\Outils\\jumeau.exe");
        EXPECT_EQ(r.registre(), Noms{c.lignes[1 - c.rang]});
        // The twin, now alone, is read and transferred by its own name.
        r.fake.ui().select(*r.ed().listProgReg, 0);
        ASSERT_EQ(r.ed().txtChemin->caption(), "C:\\Outils\\jumeau.exe");
        r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().click(*r.ed().cmdTransf);
        EXPECT_EQ(r.entrees(), (Noms{"C:\\a.exe", "C:\\Outils\\outil.exe", "C:\\Outils\\jumeau.exe"}));
        EXPECT_FALSE(reg.get(c.jumeau));
        EXPECT_EQ(r.registre(), Noms{});
    }
}

// What the list could not take is never taken out of Windows' start-up.
TEST(Sources, AnItemTheListCannotTakeStaysWhereItIs) {
    struct Cas {
        const char* nom;
        std::function<void(Sources&)> preparer;  // once the lists are filled: select the item
        int confirmations;
        std::string raison, valeur, fichier;
    };
    const std::string pleine = "La liste de démarrage est pleine.";
    const std::string controle = "Le chemin contient un caractère de contrôle (un saut de ligne, par exemple).";
    const auto remplir = [](Sources& r) {
        auto& e = r.ed().liste.entrees;
        while (static_cast<int>(e.size()) < ListeLancement::kMaxEntrees) e.push_back({"C:\\p.exe", 20, 1, "20"});
    };
    const std::vector<Cas> cas{
        {"a Run value into a full list",
         [&](Sources& r) {
             remplir(r);
             r.choisirRegistre("Agenda");
         },
         1, pleine, kRunHklm + "\\Agenda", ""},
        {"a shortcut into a full list",
         [&](Sources& r) {
             remplir(r);
             r.choisirDossier("Outils.lnk");
         },
         1, pleine, "", kCommun + "\\Outils.lnk"},
        {"a Run value holding a line feed",
         [](Sources& r) {
             r.fake.registry().set(kRunHklm + "\\Agenda", "C:\\Outils\\agenda.exe\nC:\\Outils\\autre.exe");
             r.choisirRegistre("Agenda");
         },
         1, controle, kRunHklm + "\\Agenda", ""},
        {"a Run value holding a carriage return",
         [](Sources& r) {
             r.fake.registry().set(kRunHklm + "\\Agenda", "C:\\Outils\\agenda.exe\r");
             r.choisirRegistre("Agenda");
         },
         2, controle, kRunHklm + "\\Agenda", ""},
        {"a path box given a tab",
         [](Sources& r) {
             r.choisirRegistre("Agenda");
             r.fake.ui().type(*r.ed().txtChemin, "C:\\Outils\\\tagenda.exe");
         },
         1, controle, kRunHklm + "\\Agenda", ""},
        {"a path box given a NUL",
         [](Sources& r) {
             r.choisirDossier("Outils.lnk");
             r.fake.ui().type(*r.ed().txtChemin, std::string("C:\\Outils\\a\0.exe", 16));
         },
         1, controle, "", kCommun + "\\Outils.lnk"},
        {"a shortcut given the lowest control character",
         [](Sources& r) {
             r.choisirDossier("Outils.lnk");
             r.fake.ui().type(*r.ed().txtChemin, "C:\\Outils\\\x01.exe");
         },
         1, controle, "", kCommun + "\\Outils.lnk"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sources r;
        ASSERT_TRUE(r.complet());
        c.preparer(r);
        const std::size_t taille = r.ed().liste.entrees.size();
        const std::size_t avant = r.boites().size();
        for (int i = 0; i < c.confirmations; ++i) r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().click(*r.ed().cmdTransf);

        ASSERT_EQ(r.boites().size(), avant + c.confirmations + 1);
        EXPECT_EQ(r.boites().back().title, "Startivella");
        EXPECT_EQ(r.boites().back().text, "Erreur pendant le transfert.\n" + c.raison);
        EXPECT_EQ(r.ed().liste.entrees.size(), taille);
        if (!c.valeur.empty()) {
            EXPECT_TRUE(r.fake.registry().get(c.valeur));
        }
        if (!c.fichier.empty()) {
            EXPECT_TRUE(r.fake.files().get(c.fichier));
        }
    }
}

// Every box the transfer may show, whole: title, text, buttons and icon.
TEST(Sources, TheBoxesOfTheTransferWhole) {
    struct Cas {
        const char* nom;
        std::function<void(Sources&)> preparer;
        std::size_t boite;  // which of the boxes the click shows, from 0
        fake::MessageBoxCall attendue;
    };
    const auto oui = platform::MsgButtons::YesNo;
    const auto ok = platform::MsgButtons::Ok;
    const std::vector<Cas> cas{
        {"the shortcut's confirmation",
         [](Sources& r) { r.choisirDossier("Outils.lnk"); },
         0,
         {.text = "Transférer le fichier ci-dessous et supprimer le raccourci ?\nOutils.lnk\n\n"
                  "Valeur à ajouter dans la liste de démarrage de Startivella : \n"
                  "C:\\Program Files\\Outils\\outils.exe",
          .title = "Startivella : Transférer",
          .buttons = oui,
          .icon = platform::MsgIcon::None}},
        {"the arguments warning",
         [](Sources& r) { r.choisirRegistre("Sync"); },
         0,
         {.text = "Cette clé de registre lance une application avec des arguments.\n"
                  "Startivella ne pourra pas lancer correctement cette commande\n"
                  "Etes-vous sûr(e) de vouloir continuer ?",
          .title = "Startivella : Transférer (Registre)",
          .buttons = oui,
          .icon = platform::MsgIcon::Warning}},
        {"the Run value's confirmation",
         [](Sources& r) { r.choisirRegistre("Agenda"); },
         0,
         {.text = "Transférer la clé ci-dessous et supprimer la clé de la base de registre ?\nAgenda\n\n"
                  "Valeur à ajouter dans la liste de démarrage de Startivella : \n"
                  "C:\\Program Files\\Outils\\agenda.exe",
          .title = "Startivella : Transférer (Registre)",
          .buttons = oui,
          .icon = platform::MsgIcon::None}},
        {"the failure",
         [](Sources& r) {
             r.fake.files().lock(kCommun + "\\Outils.lnk");
             r.choisirDossier("Outils.lnk");
         },
         1,
         {.text = "Erreur pendant le transfert.\nLe processus ne peut pas accéder au fichier car ce fichier est "
                  "utilisé par un autre processus.",
          .title = "Startivella",
          .buttons = ok,
          .icon = platform::MsgIcon::None}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sources r;
        ASSERT_TRUE(r.complet());
        c.preparer(r);
        const std::size_t avant = r.boites().size();
        r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().answerNext(MsgAnswer::Yes);
        r.fake.ui().click(*r.ed().cmdTransf);
        ASSERT_GT(r.boites().size(), avant + c.boite);
        const fake::MessageBoxCall& b = r.boites()[avant + c.boite];
        EXPECT_EQ(b.title, c.attendue.title);
        EXPECT_EQ(b.text, c.attendue.text);
        EXPECT_EQ(b.buttons, c.attendue.buttons);
        EXPECT_EQ(b.icon, c.attendue.icon);
        EXPECT_EQ(b.ownerName, "frmLancer");
    }
}

// --- the registration ---

TEST(Sources, TheLoadShowsTheRegistrationAndChangesNothing) {
    for (const bool inscrit : {true, false}) {
        SCOPED_TRACE(inscrit);
        Sources r;
        if (inscrit) r.fake.registry().set(kInscription, "D:\\ailleurs\\autre.exe");
        ASSERT_TRUE(r.demarrer());
        EXPECT_EQ(r.ed().chkInscrip->value(), inscrit ? 1 : 0);
        EXPECT_EQ(r.fake.registry().get(kInscription).has_value(), inscrit);
        if (inscrit) {
            EXPECT_EQ(r.fake.registry().get(kInscription), "D:\\ailleurs\\autre.exe");
        }
        EXPECT_TRUE(r.boites().empty());
    }
}

TEST(Sources, TickingRegistersTheExecutableAndUntickingRemovesIt) {
    struct Cas {
        std::string dossier, donnee;
    };
    for (const Cas& c :
         {Cas{"C:\\Startivella", "C:\\Startivella\\_startivella.exe"},
          Cas{"C:\\Program Files\\Startivella", "\"C:\\Program Files\\Startivella\\_startivella.exe\""}}) {
        SCOPED_TRACE(c.dossier);
        Sources r;
        r.fake.ui().setProgramFolder(c.dossier);
        r.fake.files().put(c.dossier + "\\datakeys_launch.dat", "0\r\n");
        ASSERT_TRUE(r.complet());
        r.fake.ui().click(*r.ed().Option1_1);  // the scope shown changes nothing
        r.fake.ui().click(*r.ed().chkInscrip);
        EXPECT_EQ(r.fake.registry().get(kInscription), c.donnee);
        EXPECT_EQ(r.fake.registry().typeOf(kInscription), "REG_SZ");
        r.fake.ui().click(*r.ed().chkInscrip);
        EXPECT_FALSE(r.fake.registry().get(kInscription));
        EXPECT_EQ(r.boites().size(), 1u);  // the full layout's warning only
    }
}

TEST(Sources, ARegistrationRefusedTellsTheUserAndTheBoxShowsTheTruth) {
    const std::string texte =
        "Erreur dans l'inscription\nAccès refusé.\n\nFaites un nouvel essai\n"
        "ou ouvrez l'éditeur de registre pour contrôler";
    {
        SCOPED_TRACE("no right to write");
        Sources r;
        r.fake.registry().denyWrite(kRunHklm);
        ASSERT_TRUE(r.demarrer());
        r.fake.ui().click(*r.ed().chkInscrip);
        ASSERT_EQ(r.boites().size(), 1u);
        EXPECT_EQ(r.boites()[0].title, "Startivella : inscrire / désinscrire Startivella");
        EXPECT_EQ(r.boites()[0].text, texte);
        EXPECT_EQ(r.boites()[0].icon, platform::MsgIcon::Warning);
        EXPECT_FALSE(r.fake.registry().get(kInscription));
        EXPECT_EQ(r.ed().chkInscrip->value(), 1);
    }
    {
        SCOPED_TRACE("no right to delete");
        Sources r;
        r.fake.registry().set(kInscription, "C:\\Startivella\\_startivella.exe");
        r.fake.registry().denyDelete(kRunHklm);
        ASSERT_TRUE(r.demarrer());
        r.fake.ui().click(*r.ed().chkInscrip);
        ASSERT_EQ(r.boites().size(), 1u);
        EXPECT_EQ(r.boites()[0].text, texte);
        EXPECT_TRUE(r.fake.registry().get(kInscription));
        EXPECT_EQ(r.ed().chkInscrip->value(), 1);
    }
}

}  // namespace
}  // namespace startivella
