// The conditions' file, their link to the list's entries, and the refusal
// of entries that would wait on each other.
#include "launcher/conditions/Conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace {

namespace C = startivella::Conditions;
namespace LL = startivella::ListeLancement;

const std::string kChemin = "C:\\Startivella\\datakeys_conditions.dat";

// Each entry gets the same values apart from its text, so only the text and its place among equal
// texts can tell entries apart.
LL::Liste liste(const std::vector<std::string>& textes) {
    LL::Liste l;
    for (const auto& t : textes) l.entrees.push_back({t, 20, 1, "20"});
    return l;
}

// Every field set, texts that hold what would break a line or a field.
C::Jeu plein() {
    // Entry 2 sets each field that has a name in the file, entry 0 only two, and entry 1 stays at
    // its defaults so that encode has an entry to leave out.
    C::Jeu jeu;
    jeu.entrees.resize(3);
    C::Entree& c = jeu.entrees[2];
    c.apres = C::Apres::Fenetre;
    // An index into the list. In the three-entry lists used here, entry 1 has the same text as
    // entry 2, so the text alone could not say which of them is meant.
    c.autre = 1;
    // The tab is also what separates the fields of a line, so a path written as it stands would be
    // cut in two when read back.
    c.chemin = "\\\\serveur\\partage\\Clé\tx";
    c.reseau = C::Reseau::Hote;
    c.hote = "imap.example";
    c.port = 993;
    c.calme = true;
    c.inactiviteS = 30;
    c.pasPleinEcran = true;
    // Zero is not the default wait, so it has to be written and read back as a value and not be
    // taken for a field left unset.
    c.attenteMaxS = 0;
    c.auBout = C::AuBout::Prevenir;
    c.sansFocus = true;
    jeu.entrees[0].reseau = C::Reseau::Internet;
    jeu.entrees[0].auBout = C::AuBout::Passer;
    return jeu;
}

// Compares field by field so that a failure names the field and, through quoi, the entry. A field
// added to Entree must be added here too, or the round trip no longer proves that it is kept.
void pareil(const C::Entree& a, const C::Entree& b, const std::string& quoi) {
    EXPECT_EQ(a.apres, b.apres) << quoi;
    EXPECT_EQ(a.autre, b.autre) << quoi;
    EXPECT_EQ(a.chemin, b.chemin) << quoi;
    EXPECT_EQ(a.reseau, b.reseau) << quoi;
    EXPECT_EQ(a.hote, b.hote) << quoi;
    EXPECT_EQ(a.port, b.port) << quoi;
    EXPECT_EQ(a.calme, b.calme) << quoi;
    EXPECT_EQ(a.inactiviteS, b.inactiviteS) << quoi;
    EXPECT_EQ(a.pasPleinEcran, b.pasPleinEcran) << quoi;
    EXPECT_EQ(a.attenteMaxS, b.attenteMaxS) << quoi;
    EXPECT_EQ(a.auBout, b.auBout) << quoi;
    EXPECT_EQ(a.sansFocus, b.sansFocus) << quoi;
    EXPECT_EQ(a.inconnus, b.inconnus) << quoi;
}

TEST(ConditionsFichier, ReadsBackWhatItWrites) {
    // Twins: the same text twice, the conditions on the second.
    const LL::Liste l = liste({"C:\\a.exe", "C:\\b.exe", "C:\\b.exe"});
    const C::Jeu jeu = plein();
    const std::string octets = C::encode(jeu, l);
    // rfind with position 0 finds the text only at the very start, so this checks that the header
    // comes first.
    EXPECT_EQ(octets.rfind("startivella-conditions 1\r\n", 0), 0u);
    // The entry without any condition takes no line.
    EXPECT_EQ(std::count(octets.begin(), octets.end(), '\n'), 3);
    C::Jeu lu;
    ASSERT_TRUE(C::decode(octets, l, lu));
    ASSERT_EQ(lu.entrees.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) pareil(lu.entrees[i], jeu.entrees[i], "entry " + std::to_string(i));
    // Writing again what was read must give the same bytes: the order of lines and fields does not
    // depend on where the set came from.
    EXPECT_EQ(C::encode(lu, l), octets);
}

// The file is written for one list and read against another. An entry is found again by its text
// and its rank among equal texts, not by its index: with the order b, b, a, the second b carries
// the conditions at index 1, and its wait points to the first b at index 0.
TEST(ConditionsFichier, AListEditedByHandKeepsConditionsWhileTheTextStays) {
    const LL::Liste avant = liste({"C:\\a.exe", "C:\\b.exe", "C:\\b.exe"});
    const std::string octets = C::encode(plein(), avant);
    struct Cas {
        const char* nom;
        std::vector<std::string> textes;
        std::optional<std::size_t> conditions, attendu;  // where entry 2's and entry 1's went
        bool internet0;
    };
    const std::vector<Cas> cas = {
        {"an entry added in front", {"C:\\z.exe", "C:\\a.exe", "C:\\b.exe", "C:\\b.exe"}, 3, 2, true},
        {"entries moved", {"C:\\b.exe", "C:\\b.exe", "C:\\a.exe"}, 1, 0, true},
        // Only one twin left: it is the first, and had none.
        {"a twin taken out", {"C:\\a.exe", "C:\\b.exe"}, std::nullopt, std::nullopt, true},
        {"the text changed", {"C:\\a2.exe", "C:\\b.exe", "C:\\b.exe"}, 2, 1, false},
    };
    for (const Cas& c : cas) {
        const LL::Liste l = liste(c.textes);
        C::Jeu lu;
        ASSERT_TRUE(C::decode(octets, l, lu)) << c.nom;
        ASSERT_EQ(lu.entrees.size(), l.entrees.size()) << c.nom;
        for (std::size_t i = 0; i < l.entrees.size(); ++i) {
            // With nullopt this is false for each index, so the loop then checks that the
            // conditions landed on no entry, the remaining twin included.
            const bool porte = c.conditions && i == *c.conditions;
            EXPECT_EQ(lu.entrees[i].calme, porte) << c.nom << " entry " << i;
            if (porte) {
                EXPECT_EQ(lu.entrees[i].autre, c.attendu) << c.nom;
            }
            const bool internet = l.entrees[i].chemin == "C:\\a.exe" && c.internet0;
            EXPECT_EQ(lu.entrees[i].reseau == C::Reseau::Internet, internet) << c.nom << " entry " << i;
        }
    }
}

TEST(ConditionsFichier, KeepsWhatALaterVersionWrote) {
    const LL::Liste l = liste({"C:\\a.exe"});
    // After E come the entry's text in hex and its rank among equal texts, 0 for the first. The G
    // line and the cout field are unknown to decode, which must accept them.
    const std::string octets =
        "startivella-conditions 1\r\n"
        "G\tgroupe\t2\r\n"
        "E\t433a5c612e657865\t0\tinternet=1\tcout=haut\tattente=45\r\n";
    C::Jeu lu;
    ASSERT_TRUE(C::decode(octets, l, lu));
    EXPECT_EQ(lu.entrees[0].reseau, C::Reseau::Internet);
    EXPECT_EQ(lu.entrees[0].attenteMaxS, 45);
    lu.entrees[0].calme = true;  // the user's change
    // Known fields come out in a fixed order, so calme goes between internet and attente, and the
    // unknown cout moves behind them. The unknown line stays ahead of the entries.
    EXPECT_EQ(C::encode(lu, l),
              "startivella-conditions 1\r\n"
              "G\tgroupe\t2\r\n"
              "E\t433a5c612e657865\t0\tinternet=1\tcalme=1\tattente=45\tcout=haut\r\n");
}

TEST(ConditionsFichier, ADamagedFileGivesNoConditionAtAll) {
    const LL::Liste l = liste({"C:\\a.exe", "C:\\b.exe"});
    // A valid line for the first entry, put before the damage in most cases: one bad line must
    // make decode drop the good ones as well.
    const std::string bon = "E\t433a5c612e657865\t0\tinternet=1\r\n";
    const std::vector<std::pair<const char*, std::string>> cas = {
        {"empty", ""},
        {"no header", bon},
        {"another header", "startivella-transferts 1\r\n" + bon},
        {"odd hex", "startivella-conditions 1\r\n" + bon + "E\t433\t0\tcalme=1\r\n"},
        {"not hex", "startivella-conditions 1\r\n" + bon + "E\t43zz\t0\tcalme=1\r\n"},
        {"no rank", "startivella-conditions 1\r\n" + bon + "E\t433a5c622e657865\r\n"},
        {"a bad number", "startivella-conditions 1\r\n" + bon + "E\t433a5c622e657865\t0\tinactivite=-3\r\n"},
        {"a port out of range", "startivella-conditions 1\r\n" + bon + "E\t433a5c622e657865\t0\thote=61:70000\r\n"},
        {"an unknown outcome", "startivella-conditions 1\r\n" + bon + "E\t433a5c622e657865\t0\tau-bout=jamais\r\n"},
        {"the same entry twice", "startivella-conditions 1\r\n" + bon + bon},
        {"a field without a name", "startivella-conditions 1\r\nE\t433a5c612e657865\t0\t=1\r\n"},
    };
    for (const auto& [nom, octets] : cas) {
        C::Jeu lu;
        // Left over from an earlier use: a failed decode must clear it, not only leave the set as
        // it was.
        lu.lignesInconnues = {"before"};
        EXPECT_FALSE(C::decode(octets, l, lu)) << nom;
        // Even after a failure there is one entry for each of the list's, so a caller can index
        // the set by the list.
        EXPECT_EQ(lu.entrees.size(), 2u) << nom;
        EXPECT_FALSE(C::aDesConditions(lu.entrees[0])) << nom;
        EXPECT_TRUE(lu.lignesInconnues.empty()) << nom;
    }
}

TEST(ConditionsFichier, WrittenWholeOrNotAtAll) {
    fake::FakePlatform fp;
    auto& files = fp.files();
    files.makeFolder("C:\\Startivella");
    const LL::Liste l = liste({"C:\\a.exe", "C:\\b.exe", "C:\\b.exe"});
    C::Jeu jeu;
    EXPECT_EQ(C::charger(files, kChemin, l, jeu), C::Lecture::Absent);
    // A missing file still gives a set as long as the list, with no conditions in it.
    EXPECT_EQ(jeu.entrees.size(), 3u);

    ASSERT_TRUE(C::enregistrer(files, kChemin, plein(), l));
    const std::string ecrit = *files.get(kChemin);
    // Differs from what is stored, so a write that got through in part or in whole would show in
    // the comparison below.
    C::Jeu autre = plein();
    autre.entrees[0] = {};
    files.failWriteIn("C:\\Startivella");
    EXPECT_FALSE(C::enregistrer(files, kChemin, autre, l));
    EXPECT_EQ(files.get(kChemin), ecrit);
    files.failWriteIn("C:\\Startivella", false);
    std::string octets;
    EXPECT_EQ(C::charger(files, kChemin, l, jeu, &octets), C::Lecture::Lu);
    EXPECT_TRUE(jeu.entrees[2].calme);

    // A damaged file: no condition, and its bytes for the editor to keep.
    files.put(kChemin, "startivella-conditions 1\r\nE\tzz\r\n");
    EXPECT_EQ(C::charger(files, kChemin, l, jeu, &octets), C::Lecture::Abime);
    EXPECT_EQ(octets, "startivella-conditions 1\r\nE\tzz\r\n");
    for (const auto& c : jeu.entrees) EXPECT_FALSE(C::aDesConditions(c));
    files.put(kChemin, ecrit);
    // The content is good again and only the reading fails. That must come back as Abime and not
    // as Absent, which would pass for a list that never had conditions.
    files.failRead(kChemin);
    EXPECT_EQ(C::charger(files, kChemin, l, jeu), C::Lecture::Abime);
    files.failRead(kChemin, false);

    // No condition left: no file left.
    EXPECT_TRUE(C::enregistrer(files, kChemin, C::Jeu{}, l));
    // The file held good content until the empty set was saved, so its absence shows that
    // enregistrer removed it.
    EXPECT_FALSE(files.exists(kChemin));
}

TEST(ConditionsListe, FollowTheirEntryThroughInsertionsAndRemovals) {
    C::Jeu jeu;
    jeu.entrees.resize(4);
    jeu.entrees[2].apres = C::Apres::Ouverte;
    jeu.entrees[2].autre = 1;
    jeu.entrees[3].apres = C::Apres::Terminee;
    jeu.entrees[3].autre = 0;
    C::inserer(jeu, 1);  // a new entry at 1
    // The insertion at 1 moves old entry 2 to 3 and its target from 1 to 2. Old entry 3 moves to
    // 4, but its target 0 lies before the insertion and stays.
    EXPECT_EQ(jeu.entrees[3].autre, std::optional<std::size_t>(2));
    EXPECT_EQ(jeu.entrees[4].autre, std::optional<std::size_t>(0));
    EXPECT_FALSE(C::aDesConditions(jeu.entrees[1]));
    C::supprimer(jeu, 2);  // the entry that entry 3 (now 2) waited for
    ASSERT_EQ(jeu.entrees.size(), 4u);
    // Removing the awaited entry clears both the kind of wait and the index, as a leftover index
    // would point to whichever entry moved into its place.
    EXPECT_EQ(jeu.entrees[2].apres, C::Apres::Rien);
    EXPECT_FALSE(jeu.entrees[2].autre);
    EXPECT_EQ(jeu.entrees[3].autre, std::optional<std::size_t>(0));
    C::supprimer(jeu, 0);
    // Old entry 3 is now at 2, and the entry it waited for has just been removed, so nothing is
    // left of its only condition.
    EXPECT_FALSE(C::aDesConditions(jeu.entrees[2]));
}

TEST(ConditionsListe, EntriesWaitingOnEachOtherAreRefused) {
    C::Jeu jeu;
    jeu.entrees.resize(4);
    jeu.entrees[1].apres = C::Apres::Ouverte;  // 1 after 2, 2 after 3
    jeu.entrees[1].autre = 2;
    jeu.entrees[2].apres = C::Apres::Fenetre;
    jeu.entrees[2].autre = 3;
    auto apres = [](std::size_t autre) {
        C::Entree c;
        c.apres = C::Apres::Terminee;
        c.autre = autre;
        return c;
    };
    struct Cas {
        std::size_t entree;
        C::Entree proposees;
        bool refuse;
    };
    // Each case is tried against the same chain, 1 after 2 after 3. Proposing 3 after 1 closes the
    // loop 3, 1, 2, 3. Proposing 2 after 0 drops the link to 3, and the chain 1, 2, 0 ends there.
    const std::vector<Cas> cas = {
        {0, apres(0), true},   // on itself
        {3, apres(2), true},   // on the one that waits on it
        {3, apres(1), true},   // through another
        {0, apres(1), false},  // a chain without a loop
        {2, apres(0), false},  // an entry's new wait replaces its old one
        {3, C::Entree{}, false},
    };
    // refus answers with a text, and an empty one means that the proposed wait is accepted.
    for (const Cas& c : cas)
        EXPECT_EQ(!C::refus(jeu, c.entree, c.proposees).empty(), c.refuse)
            << c.entree << " after " << c.proposees.autre.value_or(99);
}

}  // namespace
