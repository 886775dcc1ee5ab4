// The uninstaller's give-back: the launcher started with /rendre-tout gives
// every transfer back to Windows and ends with a code that says how it went.
#include <gtest/gtest.h>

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

Trace valeur(const std::string& racine, const std::string& cle, const std::string& nom, const std::string& commande) {
    Trace t;
    t.commande = commande;
    t.racine = racine;
    t.nom = nom;
    t.cle = cle;
    t.valeur = {platform::kRegSz, utf16(commande)};
    return t;
}

const std::vector<Trace> kTraces3{
    valeur("HKEY_LOCAL_MACHINE", kRunHklm, "Agenda", "C:\\Outils\\agenda.exe"),
    valeur("HKEY_CURRENT_USER", kRunHkcu, "Perso", "C:\\Perso\\perso.exe /tray"),
    [] {
        Trace t;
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
    struct Cas {
        const char* nom;
        std::string refuse;  // the registry root Windows refuses to write, if any
        int code;
        std::vector<bool> rendues;
        std::vector<std::string> liste;  // the entries left, by their text
    };
    const std::vector<Cas> cas{
        {"all of them", "", RendreTout::kFait, {true, true, true}, {"C:\\a.exe"}},
        {"the all-users value refused",
         "HKEY_LOCAL_MACHINE",
         RendreTout::kEnPartie,
         {false, true, true},
         {"C:\\a.exe", "C:\\Outils\\agenda.exe"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Desinstallation r;
        ASSERT_TRUE(Restitution::ecrire(r.fake.files(), kTraces, kTraces3));
        if (!c.refuse.empty()) r.fake.registry().denyWrite(c.refuse);
        EXPECT_EQ(r.lancer(), c.code);
        std::vector<Trace> restent;
        for (std::size_t i = 0; i < kTraces3.size(); ++i) {
            EXPECT_EQ(r.rendue(kTraces3[i]), c.rendues[i]) << kTraces3[i].nom;
            if (!c.rendues[i]) restent.push_back(kTraces3[i]);
        }
        EXPECT_EQ(Restitution::lire(r.fake.files(), kTraces), restent);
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
