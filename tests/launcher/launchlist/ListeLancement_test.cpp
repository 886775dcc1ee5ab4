// The launch list's rows, its data file and Ajouter, on the list in memory.
#include "launcher/launchlist/ListeLancement.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace {

namespace LL = startivella::ListeLancement;

// Stands for one list row: its text and the number kept with it. The defaulted equality lets
// EXPECT_EQ compare whole vectors of rows, order included, and the stream operator makes a failed
// comparison print as "[a.exe] 5".
struct Item {
    std::string text;
    std::int32_t data = 0;
    friend bool operator==(const Item&, const Item&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Item& i) { return os << "[" << i.text << "] " << i.data; }
};
using Items = std::vector<Item>;

// The three lists the editor shows: paths with delays, rows with flags, the to-open list.
struct Vues {
    // In lancer the number is the delay, in simple it is the flag and in temp the delay again, so
    // a mismatch in simple points at the flag, not the time.
    Items lancer, simple, temp;
};

// Flattens a list into plain rows. The first two views walk the same entries, so they have equal
// length and order; the third walks aOuvrir and looks each path up through the list, which is why
// an entry with flag 0 shows in two views and not in the third.
Vues vues(const LL::Liste& l) {
    Vues v;
    for (const auto& e : l.entrees) {
        v.lancer.push_back({e.chemin, e.delai});
        v.simple.push_back({LL::ligne(e), e.actif});
    }
    for (const auto& a : l.aOuvrir) v.temp.push_back({LL::chemin(l, a), a.delai});
    return v;
}

const std::string kDossier = "C:\\Startivella";
// Has to stay inside kDossier: the failed-save test makes writes fail by folder and expects the
// save of this file to fail with them.
const std::string kFichier = "C:\\Startivella\\datakeys_launch.dat";

// A list and the data file's folder.
struct Banc {
    // The folder is made up front because a test may save before it has put any file there.
    Banc() { fp.files().makeFolder(kDossier); }

    // False does not mean an empty list: what could be read is still in it. A count of 1 before
    // three entries loads the first entry and returns false.
    bool charger() { return LL::chargerListe(fp.files(), kFichier, liste); }
    bool enregistrer() { return LL::enregistrerListe(fp.files(), kFichier, liste); }
    Vues listes() const { return vues(liste); }

    // Each Banc has its own fake disk and its own list, so a new one per case keeps files, code
    // page and simulated failures from leaking into the next.
    fake::FakePlatform fp;
    LL::Liste liste;
};

// --- Simple ---

struct SimpleCase {
    // The delay is text, not a number, since the row shows the file's text even when it does not
    // parse: "abc" gives "     abc a.exe" while the entry's delay is 0.
    std::string path, delay;
    std::int32_t flag;
    std::string row;
};

// A row is one mark character, the delay right-aligned on seven, a blank, then the name. For "20"
// that is a blank mark, five blanks of padding, "20" and the separator: nine characters, so the
// name starts at the tenth.
TEST(Simple, BuildsTheRowWithTheNameFromTheTenthCharacter) {
    // Only flag 1 leaves the mark blank; 0 and 2 both give "*". The name is what follows the last
    // backslash, but a final backslash stays with its folder ("Jeux\") and a bare root stays
    // whole. An empty path gives an empty row whatever its delay.
    const SimpleCase cases[] = {
        {"C:\\Program Files\\Outils\\agenda.exe", "20", 1, "      20 agenda.exe"},
        {"D:\\Jeux\\", "5", 0, "*      5 Jeux\\"},
        {"notes.txt", "300", 1, "     300 notes.txt"},
        {"C:\\", "0", 1, "       0 C:\\"},
        {"C:\\Outils\\x.exe", "", 0, "*        x.exe"},
        {"notepad.exe", "20", 1, "      20 notepad.exe"},
        {"C:\\a\\b.exe", "1234567", 1, " 1234567 b.exe"},
        {"C:\\a\\b.exe", "-123456", 2, "*-123456 b.exe"},
        {"C:\\Donn\xC3\xA9"
         "es\\\xC3\xA9t\xC3\xA9.doc",
         "-5", 1, "      -5 \xC3\xA9t\xC3\xA9.doc"},
        // Too long for the column: it widens, and the name moves right.
        {"C:\\a\\b.exe", "12345678", 1, " 12345678 b.exe"},
        {"C:\\a\\b.exe", "-1234567", 0, "*-1234567 b.exe"},
        {"", "20", 1, ""},
        // A quoted command: the program's name and its arguments, no stray quote.
        {"\"C:\\Outils\\mt.exe\" -a \"b c\"", "20", 1, "      20 mt.exe -a \"b c\""},
        {"\"C:\\Program Files\\App\\app.exe\"--x", "5", 0, "*      5 app.exe --x"},
        {"\"C:\\Program Files\\App\\app.exe\"", "5", 1, "       5 app.exe"},
        {"\"D:\\Jeux\\\"", "5", 1, "       5 Jeux\\"},
        {"\"C:\\Program Files\\App\\app.exe", "5", 1, "       5 app.exe"},
        {"\"\" -x", "5", 1, "       5 -x"},
    };
    for (const auto& c : cases) EXPECT_EQ(LL::Simple(c.path, c.delay, c.flag), c.row) << c.path << " / " << c.delay;
}

// --- load ---

struct LoadCase {
    const char* what;
    std::string bytes;
    Items lancer, simple, temp;
    // Set by what was lost, not by how many entries came in: blank lines after the last entry keep
    // it true, while text there makes it false.
    bool entiere = true;  // false: the file holds what the list could not take in
};

// Checks the returned flag and the three views for each file, so both the numbers taken in and the
// text shown are covered.
TEST(ListeLancement, LoadsWhatTheFileHolds) {
    const std::string agenda = "C:\\Program Files\\Outils\\agenda.exe";
    const std::string devis = "D:\\Documents\\Devis, juin.xls";
    // The count bounds the entries read, and a first line that is no valid count, or is negative
    // or past 16 bits, gives an empty list. A flag that is no digit is dropped as a whole
    // character and the entry becomes inactive. A bad or missing delay counts as 0, yet the row
    // keeps the line's text, blanks included: " -15" and a tab are five characters, padded by two
    // to seven.
    const LoadCase cases[] = {
        {"the two-entry example, a comma in a path, an inactive entry",
         "2\r\n1" + agenda + "\r\n20\r\n0" + devis + "\r\n45\r\n",
         {{agenda, 20}, {devis, 45}},
         {{"      20 agenda.exe", 1}, {"*     45 Devis, juin.xls", 0}},
         {{agenda, 20}}},
        {"count 1 with three entries",
         "1\r\n1a.exe\r\n5\r\n1b.exe\r\n6\r\n1c.exe\r\n7\r\n",
         {{"a.exe", 5}},
         {{"       5 a.exe", 1}},
         {{"a.exe", 5}},
         false},
        {"count larger than the file",
         "3\r\n1a.exe\r\n5\r\n",
         {{"a.exe", 5}},
         {{"       5 a.exe", 1}},
         {{"a.exe", 5}},
         false},
        {"the file ends after an entry line",
         "2\r\n1a.exe\r\n5\r\n1b.exe\r\n",
         {{"a.exe", 5}, {"b.exe", 0}},
         {{"       5 a.exe", 1}, {"         b.exe", 1}},
         {{"a.exe", 5}, {"b.exe", 0}},
         false},
        {"a blank line after the last entry",
         "1\r\n1a.exe\r\n5\r\n\r\n \r\n",
         {{"a.exe", 5}},
         {{"       5 a.exe", 1}},
         {{"a.exe", 5}}},
        {"text after the last entry",
         "1\r\n1a.exe\r\n5\r\n\r\n1b.exe\r\n",
         {{"a.exe", 5}},
         {{"       5 a.exe", 1}},
         {{"a.exe", 5}},
         false},
        {"a non-digit flag", "1\r\nxC:\\a.exe\r\n5\r\n", {{"C:\\a.exe", 5}}, {{"*      5 a.exe", 0}}, {}, false},
        {"a non-digit flag of two bytes",
         "1\r\n\xE9"
         "C:\\a.exe\r\n5\r\n",
         {{"C:\\a.exe", 5}},
         {{"*      5 a.exe", 0}},
         {},
         false},
        {"an entry line with no flag", "1\r\n\r\n5\r\n", {{"", 5}}, {{"", 0}}, {}, false},
        {"flag 2", "1\r\n2C:\\a.exe\r\n5\r\n", {{"C:\\a.exe", 5}}, {{"*      5 a.exe", 2}}, {}},
        {"a bad delay line", "1\r\n1a.exe\r\nabc\r\n", {{"a.exe", 0}}, {{"     abc a.exe", 1}}, {{"a.exe", 0}}, false},
        {"a delay past 32 bits",
         "1\r\n1a.exe\r\n3000000000\r\n",
         {{"a.exe", 0}},
         {{" 3000000000 a.exe", 1}},
         {{"a.exe", 0}},
         false},
        {"blanks and signs around the numbers",
         " +2 \r\n1a.exe\r\n -15\t\r\n1b.exe\r\n-2147483648\r\n",
         {{"a.exe", -15}, {"b.exe", INT32_MIN}},
         {{"    -15\t a.exe", 1}, {" -2147483648 b.exe", 1}},
         {{"a.exe", -15}, {"b.exe", INT32_MIN}}},
        {"a first line that is no number", "x\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"a first line alone that is no number", "x\r\n", {}, {}, {}, false},
        {"a first line with more than a number", "2 entries\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"an empty first line", "\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"a blank first line, then entries", " \t\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"a first line alone and blank", " \r\n", {}, {}, {}},
        {"a negative first line", "-1\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"a first line past 16 bits", "40000\r\n1a.exe\r\n5\r\n", {}, {}, {}, false},
        {"LF line ends",
         "2\n1a.exe\n5\n0C:\\b\\\n6",
         {{"a.exe", 5}, {"C:\\b\\", 6}},
         {{"       5 a.exe", 1}, {"*      6 b\\", 0}},
         {{"a.exe", 5}}},
        {"an empty file", "", {}, {}, {}},
        {"8-bit accented characters",
         "1\r\n1C:\\Donn\xE9"
         "es\\\x80uro.exe\r\n5\r\n",
         {{"C:\\Donn\xC3\xA9"
           "es\\\xE2\x82\xAC"
           "uro.exe",
           5}},
         {{"       5 \xE2\x82\xAC"
           "uro.exe",
           1}},
         {{"C:\\Donn\xC3\xA9"
           "es\\\xE2\x82\xAC"
           "uro.exe",
           5}}},
        {"UTF-8 behind a byte-order mark",
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.exe\r\n5\r\n",
         {{"C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.exe", 5}},
         {{"       5 a.exe", 1}},
         {{"C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.exe", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Banc fresh;
        fresh.fp.files().put(kFichier, c.bytes);
        // The load has to come before the views are taken, as they are copies of the list at that
        // moment.
        EXPECT_EQ(fresh.charger(), c.entiere);
        auto l = fresh.listes();
        EXPECT_EQ(l.lancer, c.lancer);
        EXPECT_EQ(l.simple, c.simple);
        EXPECT_EQ(l.temp, c.temp);
    }
}

TEST(ListeLancement, NoFileOrAnUnreadableOneLeavesTheListsEmpty) {
    Banc b;
    // A missing file is a normal empty start, so it returns true, and saving then writes a count
    // of 0 rather than no file.
    EXPECT_TRUE(b.charger());
    EXPECT_TRUE(b.liste.entrees.empty());
    EXPECT_TRUE(b.liste.aOuvrir.empty());
    ASSERT_TRUE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), "0\r\n");

    Banc unreadable;
    unreadable.fp.files().put(kFichier, "1\r\n1a.exe\r\n5\r\n");
    unreadable.fp.files().failRead(kFichier);
    // The result is left unchecked here; the test holds only that nothing of the file reaches the
    // list.
    unreadable.charger();
    EXPECT_TRUE(unreadable.liste.entrees.empty());
    EXPECT_TRUE(unreadable.liste.aOuvrir.empty());
}

// --- save ---

TEST(ListeLancement, LoadThenSaveReproducesAWellFormedFile) {
    // Flag 2, negative delays and both 32-bit limits must come back unchanged, and the encoding
    // too: a byte-order mark is written only where the text needs it.
    const std::string files[] = {
        "0\r\n",
        "2\r\n1C:\\Program Files\\Outils\\agenda.exe\r\n20\r\n0D:\\Documents\\Devis, juin.xls\r\n45\r\n",
        "3\r\n2C:\\a.exe\r\n-7\r\n1\"C:\\b c\\d.exe\" /x\r\n0\r\n0C:\\\r\n2147483647\r\n",
        // 8-bit code page: accents and the euro sign (octal: a hex escape runs on into the next letter).
        "2\r\n1C:\\Donn\351es\\caf\351.doc\r\n5\r\n0C:\\\x80\\x.exe\r\n-2147483648\r\n",
        // UTF-8: a path the code page cannot hold makes the whole file UTF-8.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one file, cut where each hex escape ends
        "\xEF\xBB\xBF"
        "3\r\n1C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.exe\r\n5\r\n0C:\\\xC5\x81\xC3\xB3"
        "d\xC5\xBA\\b.exe\r\n6\r\n"
        "1C:\\caf\xC3\xA9\\\xE2\x82\xAC.exe\r\n7\r\n",
    };
    for (const auto& bytes : files) {
        SCOPED_TRACE(bytes);
        Banc fresh;
        fresh.fp.files().put(kFichier, bytes);
        fresh.charger();
        ASSERT_TRUE(fresh.enregistrer());
        EXPECT_EQ(fresh.fp.files().get(kFichier), bytes);
    }
}

// Saving writes what the list holds, not what the file held: entries beyond the count are gone, a
// bad flag or delay becomes 0, and an unreadable count leaves "0". A digit flag such as 9 is kept
// as it is.
TEST(ListeLancement, SaveWritesTheListInItsCanonicalForm) {
    struct Case {
        std::string loaded, saved;
    };
    const Case cases[] = {
        {"1\r\n1a.exe\r\n5\r\n1b.exe\r\n6\r\n1c.exe\r\n7\r\n", "1\r\n1a.exe\r\n5\r\n"},
        {"2\n1a.exe\n 5 \n9b.exe\n+6", "2\r\n1a.exe\r\n5\r\n9b.exe\r\n6\r\n"},
        {"1\r\nxa.exe\r\nabc\r\n", "1\r\n0a.exe\r\n0\r\n"},
        {"x\r\n1a.exe\r\n5\r\n", "0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        Banc fresh;
        fresh.fp.files().put(kFichier, c.loaded);
        fresh.charger();
        ASSERT_TRUE(fresh.enregistrer());
        EXPECT_EQ(fresh.fp.files().get(kFichier), c.saved);
    }
}

TEST(ListeLancement, AddedPathsAreWrittenInTheCodePageWhenTheyFitAndAsUtf8Otherwise) {
    Banc b;
    LL::Ajouter("C:\\caf\xC3\xA9.exe", b.liste);
    ASSERT_TRUE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), "1\r\n1C:\\caf\xE9.exe\r\n20\r\n");

    // One character outside the code page changes the encoding of the whole file, so the "é" of
    // the first entry goes from one byte to two and the mark appears at the front.
    LL::Ajouter(
        "C:\\\xC5\x81"
        "a.exe",
        b.liste);
    ASSERT_TRUE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier),
              "\xEF\xBB\xBF"
              "2\r\n1C:\\caf\xC3\xA9.exe\r\n20\r\n1C:\\\xC5\x81"
              "a.exe\r\n20\r\n");
}

// The system's code page switched to UTF-8: the lists written before are in
// Windows-1252, and no byte of theirs may turn into a replacement character.
TEST(ListeLancement, AListTheCodePageCannotReadIsReadAsWindows1252AndSavedToReadTheSame) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> chemins;  // as read, under UTF-8
        std::string saved;
    };
    const std::string cafe = "C:\\caf\xC3\xA9.exe";
    // The choice of encoding is made for the whole file. In the second case the bytes C3 A9 alone
    // would read as "é", but the lone E9 further on is not valid UTF-8, so they are read as the
    // two characters "Ã©". Pure ASCII is saved without a mark.
    const Case cases[] = {
        {"an old 8-bit list",
         "1\r\n1C:\\caf\xE9.exe\r\n5\r\n",
         {cafe},
         "\xEF\xBB\xBF"
         "1\r\n1" +
             cafe + "\r\n5\r\n"},
        // One line that happens to be valid UTF-8 does not make the file UTF-8.
        {"an 8-bit list with a line that reads as UTF-8",
         "2\r\n1C:\\\xC3\xA9\r\n5\r\n1C:\\caf\xE9.exe\r\n6\r\n",
         {"C:\\\xC3\x83\xC2\xA9", cafe},
         "\xEF\xBB\xBF"
         "2\r\n1C:\\\xC3\x83\xC2\xA9\r\n5\r\n1" +
             cafe + "\r\n6\r\n"},
        {"the five holes of 1252",
         "1\r\n1C:\\\x81\x8D\x8F\x90\x9D\r\n5\r\n",
         {"C:\\\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
         "\xEF\xBB\xBF"
         "1\r\n1C:\\\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\r\n5\r\n"},
        {"8-bit text in UTF-8",
         "1\r\n1" + cafe + "\r\n5\r\n",
         {cafe},
         "\xEF\xBB\xBF"
         "1\r\n1" +
             cafe + "\r\n5\r\n"},
        {"ASCII only", "1\r\n1C:\\a.exe\r\n5\r\n", {"C:\\a.exe"}, "1\r\n1C:\\a.exe\r\n5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Banc b;
        // 65001 is UTF-8. It is set before the load, since the code page matters when the bytes
        // are decoded.
        b.fp.files().setAnsiCodePage(65001);
        b.fp.files().put(kFichier, c.bytes);
        // Falling back to Windows-1252 loses nothing, so the load still counts as complete.
        EXPECT_TRUE(b.charger());
        std::vector<std::string> chemins;
        for (const auto& e : b.liste.entrees) chemins.push_back(e.chemin);
        EXPECT_EQ(chemins, c.chemins);
        ASSERT_TRUE(b.enregistrer());
        EXPECT_EQ(b.fp.files().get(kFichier), c.saved);

        // The saved file reads the same whatever the system's code page.
        for (unsigned codePage : {65001u, 1252u}) {
            Banc again;
            again.fp.files().setAnsiCodePage(codePage);
            // The saved bytes go to a new disk with its own code page, so only the file's content
            // can carry the encoding over.
            again.fp.files().put(kFichier, *b.fp.files().get(kFichier));
            again.charger();
            std::vector<std::string> relus;
            for (const auto& e : again.liste.entrees) relus.push_back(e.chemin);
            EXPECT_EQ(relus, c.chemins) << "code page " << codePage;
        }
    }
}

TEST(ListeLancement, AFailedSaveLeavesTheOldFileAndSaysSo) {
    Banc b;
    const std::string old = "1\r\n1a.exe\r\n5\r\n";
    b.fp.files().put(kFichier, old);
    b.charger();
    // Makes the list differ from the file; otherwise an overwritten file would look the same as
    // one left alone.
    LL::Ajouter("C:\\b.exe", b.liste);

    b.fp.files().failWriteIn(kDossier);
    EXPECT_FALSE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), old);
    b.fp.files().failWriteIn(kDossier, false);

    // A second way to fail, with the first switched off so that each is tested by itself.
    b.fp.files().setDiskFull(true);
    EXPECT_FALSE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), old);
    b.fp.files().setDiskFull(false);

    // Neither failure may cost the list anything: the same list, saved again, writes both entries.
    ASSERT_TRUE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), "2\r\n1a.exe\r\n5\r\n1C:\\b.exe\r\n20\r\n");
}

// --- Ajouter ---

TEST(ListeLancement, AjouterAddsAnActiveEntryOfTwentySecondsOutsideTheRunsList) {
    Banc b;
    b.fp.files().put(kFichier, "1\r\n1a.exe\r\n5\r\n");
    b.charger();
    // Added twice on purpose: duplicates are accepted and stay separate entries.
    EXPECT_TRUE(LL::Ajouter("C:\\Outils\\x.exe", b.liste));
    EXPECT_TRUE(LL::Ajouter("C:\\Outils\\x.exe", b.liste));
    EXPECT_FALSE(LL::Ajouter("", b.liste));
    // One line per field: a control character would split or cut the entry.
    const std::vector<std::string> controles{"C:\\a\nb.exe", "C:\\a\rb.exe",  std::string("C:\\a\0b.exe", 10),
                                             "C:\\a\tb.exe", "\037C:\\b.exe", "C:\\b.exe\x01"};
    // The string with a zero byte is built with its length, 10, as it would otherwise end at
    // "C:\a" and hold no control character.
    for (const std::string& chemin : controles) EXPECT_FALSE(LL::Ajouter(chemin, b.liste)) << chemin;

    // Checked after the refusals too, so it also shows that a refused path leaves no partial
    // entry.
    EXPECT_EQ(b.listes().lancer, (Items{{"a.exe", 5}, {"C:\\Outils\\x.exe", 20}, {"C:\\Outils\\x.exe", 20}}));
    EXPECT_EQ(b.listes().simple, (Items{{"       5 a.exe", 1}, {"      20 x.exe", 1}, {"      20 x.exe", 1}}));
    // An added entry is active but not in the list to open, which still holds only what the load
    // put there.
    EXPECT_EQ(b.listes().temp, (Items{{"a.exe", 5}}));
}

TEST(ListeLancement, AjouterRefusesAnEntryPastWhatTheFileCanCount) {
    Banc b;
    // Written out as text, so it has to agree with kMaxEntrees: 32767, the largest signed 16-bit
    // number.
    std::string bytes = "32767\r\n";
    for (int i = 0; i < LL::kMaxEntrees; ++i) bytes += "0a.exe\r\n1\r\n";
    b.fp.files().put(kFichier, bytes);
    b.charger();
    ASSERT_EQ(b.liste.entrees.size(), std::size_t{LL::kMaxEntrees});

    // One more entry would need a count past 16 bits, and a file with such a count loads as an
    // empty list, as the 40000 case shows. Refusing the entry keeps the others readable.
    EXPECT_FALSE(LL::Ajouter("C:\\b.exe", b.liste));
    EXPECT_EQ(b.liste.entrees.size(), std::size_t{LL::kMaxEntrees});
    ASSERT_TRUE(b.enregistrer());
    EXPECT_EQ(b.fp.files().get(kFichier), bytes);
}

}  // namespace
