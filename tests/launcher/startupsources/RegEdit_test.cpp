// Registry keys by full key path: the root-key table, the listing of a key's
// value names and the deletion of one, against the fake registry.
#include "launcher/startupsources/RegEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

using Noms = std::vector<std::string>;

// Exercises RegEdit on full key paths, first the pure splitting into root and subkey, then listing
// and deletion on a fake registry. The listing and deletion tests also check the 32-bit view,
// reached with the same path and a different RegView. Open keys are counted after the listing
// cases and after the deletions, so a handle left open on a failure path shows up. The path ends
// in a lower-case "run" while the 32-bit values are stored under "Run": case must not matter.
const std::string kRun = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";

TEST(RegEdit, RootKeyAndSubKeyOfAPath) {
    struct Cas {
        std::string chemin;
        // 0 means that the path starts with no known root.
        std::uint32_t racine;
        std::string sousCle;
    };
    // The subkey is what follows the root's name and one more character, in upper case. That
    // character is not checked: HKEY_USERSX\abc loses the X as if it were the separator and gives
    // \ABC. A final backslash is kept, and the two bytes of é pass through unchanged, so only
    // ASCII letters are raised.
    const std::vector<Cas> cas{
        {kRun, 0x80000002, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN"},
        {kRun + "\\", 0x80000002, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\"},
        {"hkey_local_machine\\software\\x", 0x80000002, "SOFTWARE\\X"},
        {"HKEY_CLASSES_ROOT\\.txt", 0x80000000, ".TXT"},
        {"HKEY_CURRENT_USER\\Software\\Microsoft", 0x80000001, "SOFTWARE\\MICROSOFT"},
        {"HKEY_USERS\\.DEFAULT\\Software", 0x80000003, ".DEFAULT\\SOFTWARE"},
        {"HKEY_USERSX\\abc", 0x80000003, "\\ABC"},  // only the start is compared
        {"HKEY_LOCAL_MACHINE", 0x80000002, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Caf\xC3\xA9", 0x80000002, "SOFTWARE\\CAF\xC3\xA9"},
        {"SOFTWARE\\Microsoft", 0, ""},
        {"HKEY_LOCAL", 0, ""},
        {"", 0, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin);
        const std::uint32_t racine = RegEdit::GetRootKey(c.chemin);
        EXPECT_EQ(racine, c.racine);
        EXPECT_EQ(RegEdit::GetSubKey(racine, c.chemin), c.sousCle);
    }
    // A root outside the table gives an empty subkey, even for a path that has one.
    EXPECT_EQ(RegEdit::GetSubKey(0x80000005, kRun), "");
}

TEST(RegEdit, ListsTheValueNamesOfAKeyAndClosesIt) {
    struct Cas {
        const char* nom;
        std::function<void(fake::FakeRegistry&)> preparer;
        std::string cle;
        Noms attendus;
    };
    // An empty name in the result has two possible sources: the key's default value, or an
    // enumeration step that failed. A missing key and a path without a root both give an empty
    // list, so a caller cannot tell them from a key without values.
    const std::vector<Cas> cas{
        {"values in their order, blanks kept, the default as an empty name",
         [](fake::FakeRegistry& r) {
             r.set(kRun + "\\Zeta", "z.exe");
             r.set(kRun + "\\  Alpha ", "a.exe");
             r.set(kRun + "\\", "d.exe");
             r.set(kRun + "\\Caf\xC3\xA9 outil", "c.exe");
         },
         kRun,
         {"Zeta", "  Alpha ", "", "Caf\xC3\xA9 outil"}},
        {"the same key with a final backslash and in lower case",
         [](fake::FakeRegistry& r) { r.set(kRun + "\\Zeta", "z.exe"); },
         "hkey_local_machine\\software\\microsoft\\windows\\currentversion\\run\\",
         {"Zeta"}},
        {"an empty key", [](fake::FakeRegistry& r) { r.makeKey(kRun); }, kRun, {}},
        {"a missing key", [](fake::FakeRegistry&) {}, kRun, {}},
        {"no root key",
         [](fake::FakeRegistry& r) { r.set(kRun + "\\Zeta", "z.exe"); },
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run",
         {}},
        {"a root alone lists the values stored right under it",
         [](fake::FakeRegistry& r) { r.set("HKEY_CURRENT_USER\\Racine", "1"); },
         "HKEY_CURRENT_USER",
         {"Racine"}},
        {"a failing step still takes its place",
         [](fake::FakeRegistry& r) {
             r.set(kRun + "\\A", "a");
             r.set(kRun + "\\B", "b");
             // Step 0 is A: its name is lost but its place is kept, and the listing goes on to B.
             r.failEnum(kRun, 0, platform::kRegMoreData);
         },
         kRun,
         {"", "B"}},
        {"a registry that never says it is done",
         [](fake::FakeRegistry& r) {
             r.set(kRun + "\\A", "a");
             // The listing has to stop by itself here, and without repeating A.
             r.endlessEnum(kRun);
         },
         kRun,
         {"A"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakeRegistry registre;
        c.preparer(registre);
        EXPECT_EQ(RegEdit::EnumValues(registre, c.cle), c.attendus);
        // Holds for the failing and the endless enumeration as well, not just for listings that
        // end normally.
        EXPECT_EQ(registre.openKeys(), 0);
    }
}

TEST(RegEdit, ListsThreeHundredValuesAndEachViewOnItsOwn) {
    fake::FakeRegistry registre;
    Noms attendus;
    for (int i = 0; i < 300; ++i) {
        registre.set(kRun + "\\v" + std::to_string(i), "p.exe");
        attendus.push_back("v" + std::to_string(i));
    }
    // Stored by its real path under WOW6432Node; the 32-bit view finds it through kRun, and the
    // native listing must not contain it.
    registre.set("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\Outil32",
                 "o.exe");
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun), attendus);
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun, platform::RegView::Wow32), Noms{"Outil32"});
}

TEST(RegEdit, DeleteValueRemovesOneValueOfItsView) {
    fake::FakeRegistry registre;
    // The same name stands in both views, so a deletion in the wrong one would be seen.
    registre.set(kRun + "\\Outil", "o.exe");
    registre.set("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\Outil",
                 "o32.exe");

    EXPECT_EQ(RegEdit::DeleteValue(registre, kRun, "Outil", platform::RegView::Wow32), platform::kRegSuccess);
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun), Noms{"Outil"});
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun, platform::RegView::Wow32), Noms{});

    // The final backslash is accepted; the error comes from the absent value.
    EXPECT_EQ(RegEdit::DeleteValue(registre, kRun + "\\", "absent"), platform::kRegFileNotFound);
    // A path without a root reports the same code as a missing value.
    EXPECT_EQ(RegEdit::DeleteValue(registre, "SOFTWARE\\Microsoft", "Outil"), platform::kRegFileNotFound);
    registre.denyDelete(kRun);
    // The registry's refusal comes back as its own code, and the value must still be listed
    // afterwards.
    EXPECT_EQ(RegEdit::DeleteValue(registre, kRun, "Outil"), platform::kRegAccessDenied);
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun), Noms{"Outil"});
    registre.denyDelete(kRun, false);
    // Deletes "Outil" under another case, which shows that value names are matched without regard
    // to case.
    EXPECT_EQ(RegEdit::DeleteValue(registre, kRun + "\\", "OUTIL"), platform::kRegSuccess);
    EXPECT_EQ(RegEdit::EnumValues(registre, kRun), Noms{});
    EXPECT_EQ(registre.openKeys(), 0);
}

}  // namespace
}  // namespace startivella
