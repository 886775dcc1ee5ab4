// The organisation's policies as the launcher reads them: each value, its
// absence, the machine's over the user's, and what is malformed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/politique/Politique.h"
#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

// Writes raw values under the machine's and the user's policy keys of a fake registry, then checks
// what politique::lire makes of them. The large table covers valid, absent, out-of-range and
// wrongly typed values, and which key wins. The last test covers a value that exists but cannot be
// read. In both, the trace is checked as well as the result, because an ignored value must leave a
// message.
const std::string kMachine = std::string(politique::kCleMachine) + "\\";
const std::string kUtilisateur = std::string(politique::kCleUtilisateur) + "\\";

// A value as the template writes it: type and data, under one of the keys.
struct Valeur {
    // Full path: one of the two key prefixes followed by the value's name.
    std::string chemin;
    std::string donnee;
    // Most policies are numbers, so a case may leave the type out; an address has to name REG_SZ,
    // or it is written as a number and ignored.
    std::string type = "REG_DWORD";
};

// Every case compares all eight policies, so a value read into the wrong one fails as surely as a
// value not read.
TEST(Politique, EachValueReadsAsTheTemplateWritesIt) {
    using P = politique::Politiques;
    struct Cas {
        const char* nom;
        std::vector<Valeur> valeurs;
        // Policies a case does not name keep their defaults, which is how "no policy" reads.
        P attendu;
        // False is checked too: an empty address, an address beside a check turned off, and the
        // machine-only values found under the user's key must all be passed over without a
        // message.
        bool trace = false;  // a value was ignored, and said so
    };
    const std::string adresse = "https://maj.entreprise.example/zk_addons/";
    // Ranges are tested at their edges: for the runs kept, 1000 is taken while 0 and 1001 are
    // ignored, not clamped. An address needs https, a final slash and no blank; plain http is
    // accepted for localhost. The fallback goes value by value: a malformed machine value, such as
    // "oui" for TransfertDemarrage, is traced and the user's 0 is then used, while a valid machine
    // value hides the user's.
    const std::vector<Cas> cas{
        {"nothing written: no policy", {}, {}},
        {"update check off", {{kMachine + "VerificationMiseAJour", "0"}}, {.miseAJour = false}},
        {"update check on, with its address",
         {{kMachine + "VerificationMiseAJour", "1"}, {kMachine + "AdresseMiseAJour", adresse, "REG_SZ"}},
         {.miseAJour = true, .adresseMiseAJour = adresse}},
        {"an address alone", {{kMachine + "AdresseMiseAJour", adresse, "REG_SZ"}}, {.adresseMiseAJour = adresse}},
        {"an address is not taken when the check is off",
         {{kMachine + "VerificationMiseAJour", "0"}, {kMachine + "AdresseMiseAJour", adresse, "REG_SZ"}},
         {.miseAJour = false}},
        {"an empty address is none", {{kMachine + "AdresseMiseAJour", "", "REG_SZ"}}, {}},
        {"a plain http address is refused",
         {{kMachine + "AdresseMiseAJour", "http://maj.entreprise.example/zk_addons/", "REG_SZ"}},
         {},
         true},
        {"an address that does not end in /",
         {{kMachine + "AdresseMiseAJour", "https://maj.entreprise.example/zk_addons", "REG_SZ"}},
         {},
         true},
        {"an address with a blank",
         {{kMachine + "AdresseMiseAJour", "https://maj.entreprise.example/zk addons/", "REG_SZ"}},
         {},
         true},
        {"http to this computer",
         {{kMachine + "AdresseMiseAJour", "http://localhost:8080/z/", "REG_SZ"}},
         {.adresseMiseAJour = "http://localhost:8080/z/"}},
        {"the update check is the machine's only: the user's is not read",
         {{kUtilisateur + "VerificationMiseAJour", "0"},
          {kUtilisateur + "AdresseMiseAJour", adresse, "REG_SZ"},
          {kUtilisateur + "JournalEvenements", "0"}},
         {}},
        {"journal off", {{kMachine + "Journal", "0"}}, {.journal = false}},
        {"journal on, keeping 5 runs",
         {{kMachine + "Journal", "1"}, {kMachine + "PassagesGardes", "5"}},
         {.journal = true, .passagesGardes = 5u}},
        {"runs kept, at the highest", {{kMachine + "PassagesGardes", "1000"}}, {.passagesGardes = 1000u}},
        {"no run kept is no policy", {{kMachine + "PassagesGardes", "0"}}, {}, true},
        {"runs kept above the highest", {{kMachine + "PassagesGardes", "1001"}}, {}, true},
        {"editor read-only", {{kMachine + "EditeurLectureSeule", "1"}}, {.editeurLectureSeule = true}},
        {"editor open", {{kMachine + "EditeurLectureSeule", "0"}}, {.editeurLectureSeule = false}},
        {"transfer not allowed", {{kMachine + "TransfertDemarrage", "0"}}, {.transfertDemarrage = false}},
        {"own list allowed", {{kMachine + "ListePersonnelle", "1"}}, {.listePersonnelle = true}},
        {"event log off", {{kMachine + "JournalEvenements", "0"}}, {.journalEvenements = false}},
        {"the user's own key where the machine says nothing",
         {{kUtilisateur + "EditeurLectureSeule", "1"}, {kUtilisateur + "Journal", "0"}},
         {.journal = false, .editeurLectureSeule = true}},
        {"the machine's key wins over the user's",
         {{kMachine + "EditeurLectureSeule", "0"},
          {kUtilisateur + "EditeurLectureSeule", "1"},
          {kMachine + "PassagesGardes", "3"},
          {kUtilisateur + "PassagesGardes", "9"}},
         {.passagesGardes = 3u, .editeurLectureSeule = false}},
        {"a malformed machine value leaves the user's",
         {{kMachine + "TransfertDemarrage", "oui", "REG_SZ"}, {kUtilisateur + "TransfertDemarrage", "0"}},
         {.transfertDemarrage = false},
         true},
        {"a number out of its two values", {{kMachine + "EditeurLectureSeule", "2"}}, {}, true},
        {"a number written as text", {{kMachine + "Journal", "0", "REG_SZ"}}, {}, true},
        {"an address written as a number", {{kMachine + "AdresseMiseAJour", "1"}}, {}, true},
        {"a quad word", {{kMachine + "ListePersonnelle", "0", "REG_QWORD"}}, {}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new platform for each case: a message left in the trace by an earlier one would
        // satisfy the check at the end of the loop.
        fake::FakePlatform fake;
        for (const Valeur& v : c.valeurs) fake.registry().set(v.chemin, v.donnee, v.type);
        const P lu = politique::lire(fake.registry(), fake.trace());
        // Compared one by one, so that a failure names the policy at fault. A policy added to
        // Politiques needs its own line here, or a wrong reading of it goes unnoticed.
        EXPECT_EQ(lu.miseAJour, c.attendu.miseAJour);
        EXPECT_EQ(lu.adresseMiseAJour, c.attendu.adresseMiseAJour);
        EXPECT_EQ(lu.journal, c.attendu.journal);
        EXPECT_EQ(lu.passagesGardes, c.attendu.passagesGardes);
        EXPECT_EQ(lu.editeurLectureSeule, c.attendu.editeurLectureSeule);
        EXPECT_EQ(lu.transfertDemarrage, c.attendu.transfertDemarrage);
        EXPECT_EQ(lu.listePersonnelle, c.attendu.listePersonnelle);
        EXPECT_EQ(lu.journalEvenements, c.attendu.journalEvenements);
        // Looks for the one word the messages share, so rewording them in lire breaks this check.
        EXPECT_EQ(fake.trace().has("ignorée"), c.trace);
    }
}

// A key that cannot be read is no policy, and the next key is read.
TEST(Politique, AnUnreadableMachineValueIsTracedAndTheUsersRead) {
    fake::FakePlatform fake;
    // The machine says 0 and the user 1, so the result tells which of the two was used.
    fake.registry().set(kMachine + "EditeurLectureSeule", "0", "REG_DWORD");
    // The value stays in place and only its reading fails, which sets this case apart from an
    // absent value.
    fake.registry().failRead(kMachine + "EditeurLectureSeule");
    fake.registry().set(kUtilisateur + "EditeurLectureSeule", "1", "REG_DWORD");
    EXPECT_EQ(politique::lire(fake.registry(), fake.trace()).editeurLectureSeule, true);
    // The message must give both the value's name and the reason, not just the word the table
    // looks for.
    EXPECT_TRUE(fake.trace().has("EditeurLectureSeule ignorée : illisible"));
}

}  // namespace
}  // namespace startivella
