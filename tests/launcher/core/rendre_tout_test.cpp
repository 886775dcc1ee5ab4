// The uninstaller's give-back: the launcher started with /rendre-tout gives
// every transfer back to Windows and ends with a code that says how it went.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/core/RendreTout.h"
#include "launcher/startupsources/Restitution.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::RegRawValue;
using platform::RegView;
using Restitution::Trace;

const std::string kRunHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunHkcu = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kCommun = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp\\";
const std::string kTraces = "C:\\Startivella\\datakeys_transferts.dat";

std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out + std::string(2, '\0');
}

// Each record belongs to the first entry of its text, as a transfer leaves it.
Trace valeur(std::uint32_t numero, const std::string& racine, const std::string& cle, const std::string& nom,
             const std::string& commande) {
    Trace t;
    t.numero = numero;
    t.rang = 0;
    t.commande = commande;
    t.racine = racine;
    t.nom = nom;
    t.cle = cle;
    t.valeur = {platform::kRegSz, utf16(commande)};
    return t;
}

const std::vector<Trace> kTraces3{
    valeur(1, "HKEY_LOCAL_MACHINE", kRunHklm, "Agenda", "C:\\Outils\\agenda.exe"),
    valeur(2, "HKEY_CURRENT_USER", kRunHkcu, "Perso", "C:\\Perso\\perso.exe /tray"),
    [] {
        Trace t;
        t.numero = 3;
        t.rang = 0;
        t.sorte = Trace::Sorte::Raccourci;
        t.commande = "C:\\Outils\\outils.exe";
        t.racine = "HKEY_LOCAL_MACHINE";
        t.nom = "Outils.lnk";
        t.dossier = kCommun;
        t.octets = std::string("L\0\0\0shortcut", 12);
        return t;
    }(),
};

struct Desinstallation : testing::LauncherFixture {
    Desinstallation() {
        fake.ui().setCommandLine(RendreTout::kArgument);
        fake.shell().setStartupFolders(
            kCommun, "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\");
        ecrireListe({{"C:\\a.exe", 5},
                     {"C:\\Outils\\agenda.exe", 20},
                     {"C:\\Perso\\perso.exe /tray", 30},
                     {"C:\\Outils\\outils.exe", 40}});
    }
    // The launcher's run to its end: its exit code, or nullopt when it did not end.
    std::optional<int> lancer() {
        if (demarrer() || !fake.ui().ended()) return std::nullopt;
        return fake.ui().exitCode();
    }
    bool rendue(const Trace& t) {
        if (t.sorte == Trace::Sorte::Raccourci) return fake.files().get(t.dossier + t.nom) == t.octets;
        const auto r = fake.registry().regReadRaw(t.cle + "\\" + t.nom, RegView::Native);
        return r.ok() && r.value == t.valeur;
    }
};

TEST(RendreTout, EveryTransferGoesBackAndLeavesTheList) {
    const std::string ifeo =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\sethc.exe";
    struct Cas {
        const char* nom;
        std::string refuse;  // the registry root Windows refuses to write, if any
        std::function<void(Desinstallation&, std::vector<Trace>&)> avant;  // before the run
        int code;
        std::vector<bool> rendues;
        std::vector<std::string> liste;  // the entries left, by their text
    };
    const std::vector<Cas> cas{
        {"all of them", "", nullptr, RendreTout::kFait, {true, true, true}, {"C:\\a.exe"}},
        {"the all-users value refused",
         "HKEY_LOCAL_MACHINE",
         nullptr,
         RendreTout::kEnPartie,
         {false, true, true},
         {"C:\\a.exe", "C:\\Outils\\agenda.exe"}},
        {"a record that would write elsewhere than a Run key",
         "",
         [&](Desinstallation&, std::vector<Trace>& t) {
             t[0].cle = ifeo;
             t[0].nom = "Debugger";
         },
         RendreTout::kEnPartie,
         {false, true, true},
         {"C:\\a.exe", "C:\\Outils\\agenda.exe"}},
        {"a value Windows has again, of another program",
         "",
         [](Desinstallation& r, std::vector<Trace>& t) {
             ASSERT_TRUE(r.fake.registry()
                             .regWriteRaw(t[1].cle + "\\" + t[1].nom, RegView::Native,
                                          {platform::kRegSz, utf16("C:\\Neuf\\neuf.exe")})
                             .ok());
         },
         RendreTout::kEnPartie,
         {true, false, true},
         {"C:\\a.exe", "C:\\Perso\\perso.exe /tray"}},
        {"an entry the user added with a transfer's text",
         "",
         [](Desinstallation& r, std::vector<Trace>& t) {
             t[0].rang = 1;  // the transfer's entry is the second of that text
             r.ecrireListe({{"C:\\Outils\\agenda.exe", 5},
                            {"C:\\a.exe", 5},
                            {"C:\\Outils\\agenda.exe", 20},
                            {"C:\\Perso\\perso.exe /tray", 30},
                            {"C:\\Outils\\outils.exe", 40}});
         },
         RendreTout::kFait,
         {true, true, true},
         {"C:\\Outils\\agenda.exe", "C:\\a.exe"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Desinstallation r;
        std::vector<Trace> traces = kTraces3;
        if (c.avant) c.avant(r, traces);
        ASSERT_TRUE(Restitution::ecrire(r.fake.files(), kTraces, traces));
        if (!c.refuse.empty()) r.fake.registry().denyWrite(c.refuse);
        EXPECT_EQ(r.lancer(), c.code);
        std::vector<Trace> restent;
        for (std::size_t i = 0; i < traces.size(); ++i) {
            EXPECT_EQ(r.rendue(traces[i]), c.rendues[i]) << traces[i].nom;
            if (!c.rendues[i]) restent.push_back(traces[i]);
        }
        auto lues = Restitution::lire(r.fake.files(), kTraces);
        ASSERT_TRUE(lues);
        // The ranks follow the list as it is saved: the records are compared without them.
        for (Trace& t : *lues) t.rang = 0;
        for (Trace& t : restent) t.rang = 0;
        EXPECT_EQ(*lues, restent);
        ListeLancement::Liste liste;
        ASSERT_TRUE(ListeLancement::chargerListe(r.fake.files(), testing::kDonnees, liste));
        std::vector<std::string> entrees;
        for (const auto& e : liste.entrees) entrees.push_back(e.chemin);
        EXPECT_EQ(entrees, c.liste);
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
    }
}

TEST(RendreTout, RecordsThatCannotBeReadOrWrittenChangeNothing) {
    struct Cas {
        const char* nom;
        std::optional<std::string> fichier;  // the records file's bytes; nullopt: the records of kTraces3
        bool figer;                          // no file can be written in the program folder
        int code;
    };
    const std::vector<Cas> cas{
        {"no records", "", false, RendreTout::kFait},
        {"damaged records", std::string("not a records file"), false, RendreTout::kIllisible},
        {"records that cannot be written", std::nullopt, true, RendreTout::kIllisible},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Desinstallation r;
        if (!c.fichier)
            ASSERT_TRUE(Restitution::ecrire(r.fake.files(), kTraces, kTraces3));
        else if (!c.fichier->empty())
            r.fake.files().put(kTraces, *c.fichier);
        const auto avant = r.fake.files().get(kTraces);
        const auto liste = r.fake.files().get(testing::kDonnees);
        if (c.figer) r.fake.files().failWriteIn("C:\\Startivella");
        EXPECT_EQ(r.lancer(), c.code);
        for (const Trace& t : kTraces3) EXPECT_FALSE(r.rendue(t)) << t.nom;
        EXPECT_EQ(r.fake.files().get(kTraces), avant);
        EXPECT_EQ(r.fake.files().get(testing::kDonnees), liste);
    }
}

}  // namespace
}  // namespace startivella
