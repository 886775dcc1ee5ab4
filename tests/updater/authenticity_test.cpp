// What makes a checked setup the maker's update: the signer, the pin, the
// version; and the file held from its check to its start.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/updater/updater_fixture.h"
#include "updater/modAuthenticite.h"

namespace startivella {
namespace {

using testing::kBase;
using testing::kOctetsSetup;
using testing::kSetup26;
using testing::UpdaterFixture;

// Serves both as the key read from the signer and as the pin, so a case with kCle on both sides is
// one where the two agree.
const std::string kCle = fake::kMakerKeySha256;

TEST(UpdaterAuthenticity, SignerIsTheOneCommonNameInFullAndThePinnedKey) {
    // The same pin written as pairs of capitals with colons between them: "ab12cd" becomes
    // "AB:12:CD". A colon goes before each even index except 0, so there is none at either end.
    std::string cleMajuscule;
    for (std::size_t i = 0; i < kCle.size(); ++i) {
        if (i > 0 && i % 2 == 0) cleMajuscule += ':';
        // toupper is only defined for values an unsigned char can hold (and EOF), hence the inner
        // cast; the outer one brings its int back to a char.
        cleMajuscule += static_cast<char>(std::toupper(static_cast<unsigned char>(kCle[i])));
    }
    struct Cas {
        const char* nom;
        std::vector<std::string> noms;
        // cle is the key read from the signature, empty when none could be read; empreinte is the
        // pin it must match, and an empty pin asks for no match.
        std::string cle, empreinte;
        bool reconnu;
    };
    // The cases with a wrong name leave the pin empty, so the name alone refuses them; the cases
    // with a wrong key or pin keep the right name, so the pin alone does. The list must hold
    // exactly one name: even the publisher's given twice is refused. A malformed pin refuses the
    // signer instead of counting as no pin. The one with a stray letter drops a character and adds
    // "g", which keeps its length, so a check on length alone would let it through.
    const std::vector<Cas> cas{
        {"the publisher, no pin", {"Startivella"}, kCle, "", true},
        {"the publisher, its key pinned", {"Startivella"}, kCle, kCle, true},
        {"the pin in capitals with colons", {"Startivella"}, kCle, cleMajuscule, true},
        {"two common names, both the publisher's", {"Startivella", "Startivella"}, kCle, "", false},
        {"the publisher's name and another", {"Startivella", "Autre"}, kCle, "", false},
        {"another name, then the publisher's", {"Autre", "Startivella"}, kCle, "", false},
        {"no common name", {}, kCle, "", false},
        {"a longer name", {"Startivella Ltd"}, kCle, "", false},
        {"a shorter name", {"Startivell"}, kCle, "", false},
        {"another case", {"startivella"}, kCle, "", false},
        {"another key than the pinned one", {"Startivella"}, std::string(64, 'a'), kCle, false},
        {"a pin that is no SHA-256", {"Startivella"}, kCle, kCle.substr(2), false},
        {"a pin with a stray letter", {"Startivella"}, kCle, kCle.substr(1) + "g", false},
        {"no key read, a pin set", {"Startivella"}, "", kCle, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(modAuthenticite::editeurReconnu({c.noms, c.cle}, "Startivella", c.empreinte), c.reconnu);
    }
    // With no publisher expected, an empty common name would be equal to it; a plain comparison of
    // strings would accept this signer.
    EXPECT_FALSE(modAuthenticite::editeurReconnu({{""}, kCle}, "", ""));
}

// Two conditions must hold together: the fourth number equals the page's revision, and it is
// greater than the caller's. With 26 on the page and 25 for the caller, {1, 2, 0, 26} passes both,
// while {1, 0, 0, 27} is newer but is not what was offered.
TEST(UpdaterAuthenticity, VersionsFourthNumberIsThePagesRevisionAboveTheCallers) {
    using V = std::optional<std::array<std::uint16_t, 4>>;
    struct Cas {
        const char* nom;
        V version;
        std::string page, appelant;
        bool attendue;
    };
    // Where the page offers 25 or 24 and the setup matches it, only the comparison with the caller
    // refuses. 65535 is the most a version field holds, so a page saying 65536 must not be clamped
    // to it, or the two would match. "0026" is compared as a number, not as text, and equals 26.
    const std::vector<Cas> cas{
        {"the offered revision", V{{1, 2, 0, 26}}, "26", "25", true},
        {"far above the caller", V{{2, 0, 0, 900}}, "900", "25", true},
        {"an older setup under a newer name", V{{1, 0, 0, 24}}, "999999", "25", false},
        {"an older setup under the offered name", V{{1, 0, 0, 24}}, "26", "25", false},
        {"the caller's own revision", V{{1, 0, 0, 25}}, "26", "25", false},
        {"a newer one than offered", V{{1, 0, 0, 27}}, "26", "25", false},
        {"offered the caller's revision", V{{1, 0, 0, 25}}, "25", "25", false},
        {"offered an older one", V{{1, 0, 0, 24}}, "24", "25", false},
        {"only the third number matches", V{{1, 0, 26, 0}}, "26", "25", false},
        {"no version resource", std::nullopt, "26", "25", false},
        {"a revision no version can hold", V{{1, 0, 0, 65535}}, "65536", "25", false},
        {"leading zeros on the page", V{{1, 0, 0, 26}}, "0026", "25", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(modAuthenticite::versionAttendue(c.version, c.page, c.appelant), c.attendue);
    }
}

// The shell as the updater sees it, noting whether the setup was still held
// when it was started.
struct ShellTemoin final : platform::Shell {
    ShellTemoin(fake::FakeShell& shell, fake::FakeFiles& files) : shell_(shell), files_(files) {}
    std::intptr_t execute(platform::WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                          const std::string& parameters, const std::optional<std::string>& directory,
                          int showCommand) override {
        // Read before the call is passed on, so the entry tells the state at the moment of the
        // start and not after it. Each call adds an entry, whatever file it opens.
        tenu.push_back(files_.held(file));
        return shell_.execute(owner, verb, file, parameters, directory, showCommand);
    }
    // Passed on without an entry in tenu: a setup started this way would leave the list empty, and
    // the test that expects one true would fail.
    std::optional<int> runElevated(const platform::Form* owner, const std::string& file,
                                   const std::string& parameters) override {
        return shell_.runElevated(owner, file, parameters);
    }
    std::optional<std::string> startupFolder(bool allUsers) override { return shell_.startupFolder(allUsers); }
    std::string expandEnvironment(const std::string& text) override { return shell_.expandEnvironment(text); }
    std::optional<platform::ShellLink> readShortcut(const std::string& path) override {
        return shell_.readShortcut(path);
    }
    std::unique_ptr<platform::TrayIcon> createTrayIcon(const platform::Form& owner) override {
        return shell_.createTrayIcon(owner);
    }
    std::vector<bool> tenu;

private:
    fake::FakeShell& shell_;
    fake::FakeFiles& files_;
};

// Runs the updater on the fixture's fakes, with the shell alone replaced by the witness. temoin is
// declared before plateforme because members are built in that order and plateforme is given it.
struct Clic : UpdaterFixture {
    ShellTemoin temoin{fake.shell(), fake.files()};
    platform::Platform plateforme{fake.ui(),  fake.clock(),     temoin,       fake.registry(), fake.files(),
                                  fake.web(), fake.processes(), fake.trace(), fake.machine(),  fake.events()};
    // Brings the updater from its start to the click on the notice. False means it did not get
    // that far, so callers assert on it before they look at anything else.
    bool jusquAuClic() {
        if (!demarrer(testing::kLigneLanceur, &plateforme) || !jusquALaNotice()) return false;
        // Queued before the click, for the message box that a refusal brings up; an accepted setup
        // shows none.
        fake.ui().answerNext(platform::MsgAnswer::Ok, 1000);
        fake.ui().click(*form1->labMess);
        return true;
    }
    // Keeps only the calls whose file name contains the setup's prefix, whatever revision follows
    // it, so that other uses of the shell do not count as a start.
    std::vector<fake::ShellCall> lances() {
        std::vector<fake::ShellCall> out;
        for (const auto& c : fake.shell().calls())
            if (c.file.find("setup_startivella") != std::string::npos) out.push_back(c);
        return out;
    }
};

// Nothing can replace the setup between its check and its start: the file
// that runs is the one that passed. It is let go once started.
TEST(UpdaterAuthenticity, SetupIsHeldFromItsCheckUntilItHasStarted) {
    Clic r;
    // The check is made to last 5000 ms so that the advance of 1000 ms after the click stops
    // before its end, and the attempts to replace or delete the file come while it is still
    // running.
    r.fake.web().setVerifyMs(5000);
    r.servirRevision26();
    ASSERT_TRUE(r.jusquAuClic());
    r.fake.advance(1000);
    EXPECT_FALSE(r.fake.files().writeReplace(kSetup26, "MZ planted"));
    EXPECT_FALSE(r.fake.files().remove(kSetup26));
    r.fake.advance(20000);
    ASSERT_EQ(r.lances().size(), 1u);
    // One entry, and true: the shell was called once in all, with the file held at that moment.
    EXPECT_EQ(r.temoin.tenu, std::vector<bool>{true});
    EXPECT_EQ(r.fake.files().get(kSetup26), kOctetsSetup);
    EXPECT_FALSE(r.fake.files().held(kSetup26));
}

// A running setup reads its payload from its own file: the file stays held
// from its start until the updater ends.
TEST(UpdaterAuthenticity, StartedSetupStaysHeldUntilTheUpdaterEnds) {
    Clic r;
    r.servirRevision26();
    ASSERT_TRUE(r.jusquAuClic());
    // Steps of 10 ms, at most 20 s of fake time, stop soon after the setup starts. A single long
    // advance would also run past the updater's end, when the file is no longer held.
    for (int i = 0; i < 2000 && r.lances().empty(); ++i) r.fake.advance(10);
    ASSERT_EQ(r.lances().size(), 1u);
    // The checks that follow mean something only while the updater is still running.
    ASSERT_FALSE(r.fake.ui().ended());
    EXPECT_TRUE(r.fake.files().held(kSetup26));
    EXPECT_FALSE(r.fake.files().writeReplace(kSetup26, "MZ another payload"));
    r.fake.advance(20000);
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_FALSE(r.fake.files().held(kSetup26));
    EXPECT_EQ(r.fake.files().get(kSetup26), kOctetsSetup);
}

// A setup refused by the check is let go before it is deleted.
TEST(UpdaterAuthenticity, RefusedSetupIsLetGoAndDeleted) {
    Clic r;
    r.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
    // The fake ties a signature to the bytes it signs, so these other bytes, served under the
    // usual name, have none.
    r.fake.web().serve(kBase + "setup_startivella26.exe", "MZ unsigned");
    ASSERT_TRUE(r.jusquAuClic());
    r.fake.advance(20000);
    EXPECT_TRUE(r.lances().empty());
    // The file being gone also shows the order: the fake refuses to remove a file that is held, so
    // the hold had to end first.
    EXPECT_FALSE(r.fake.files().get(kSetup26));
    EXPECT_FALSE(r.fake.files().held(kSetup26));
}

// Only the name on the page says which revision it offers: the version
// inside the signed setup must say the same, and be newer than the caller.
TEST(UpdaterAuthenticity, SignedSetupOfAnotherVersionThanOfferedIsRefused) {
    using V = std::optional<std::array<std::uint16_t, 4>>;
    struct Cas {
        const char* nom;
        std::string fichier;
        V version;
        bool installe;
    };
    // All the cases serve the same bytes with the same valid signature, so only the version and
    // the name on the page decide. In the second, the name offers 65535 while the setup says 24.
    const std::vector<Cas> cas{
        {"the revision offered", "setup_startivella26.exe", V{{1, 0, 0, 26}}, true},
        {"an older setup under a newer name", "setup_startivella65535.exe", V{{1, 0, 0, 24}}, false},
        {"the caller's own version", "setup_startivella26.exe", V{{1, 0, 0, 25}}, false},
        {"no version resource", "setup_startivella26.exe", std::nullopt, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Clic r;
        const std::string chemin = "C:\\Startivella\\" + c.fichier;
        r.fake.web().serve(testing::kPage, testing::pageAvecLien(c.fichier));
        r.fake.web().serve(kBase + c.fichier, kOctetsSetup);
        r.fake.web().sign(kOctetsSetup, kEditeurDefaut);
        // Not called for the case without a version resource, which leaves the setup with no
        // version to report.
        if (c.version) r.fake.web().setVersion(kOctetsSetup, *c.version);
        ASSERT_TRUE(r.jusquAuClic());
        r.fake.advance(20000);
        EXPECT_EQ(r.lances().size(), c.installe ? 1u : 0u);
        // An accepted setup stays on the disk after the updater has ended; a refused one is
        // deleted.
        EXPECT_EQ(r.fake.files().get(chemin).has_value(), c.installe);
        EXPECT_EQ(r.fake.ui().messageBoxes().size(), c.installe ? 0u : 1u);
        EXPECT_EQ(r.fake.processes().terminations().size(), 0u);  // no launcher ran in these cases
    }
}

// A signature whose chain the machine does not trust fails whatever its signer.
TEST(UpdaterAuthenticity, UntrustedChainFailsEvenForThePublishersName) {
    Clic r;
    r.servirRevision26();
    // Comes after servirRevision26, whose setup would be accepted, and signs the same bytes again.
    // Name and key are still the right ones; the final false, for the chain, is all that can
    // refuse it.
    r.fake.web().sign(kOctetsSetup, platform::Signer{{"Startivella"}, kCle}, false);
    ASSERT_TRUE(r.jusquAuClic());
    r.fake.advance(20000);
    EXPECT_TRUE(r.lances().empty());
    EXPECT_FALSE(r.fake.files().get(kSetup26));
}

// The user is told only that the setup is not authentic; the trace says why.
TEST(UpdaterAuthenticity, TraceSaysWhyASetupWasRefused) {
    struct Cas {
        const char* nom;
        // Changes one thing in a setup that would otherwise be accepted, so the reason traced can
        // only come from that change.
        std::function<void(Clic&)> preparer;
        const char* raison;  // nullptr: accepted, no refusal traced
    };
    const std::vector<Cas> cas{
        {"the maker's setup", [](Clic&) {}, nullptr},
        {"unsigned", [](Clic& r) { r.fake.web().serve(kBase + "setup_startivella26.exe", "MZ unsigned"); },
         "signature absente ou non approuvée"},
        {"another signer",
         [](Clic& r) {
             // The key is still the publisher's, so the refusal comes from the name.
             r.fake.web().sign(kOctetsSetup, platform::Signer{{"Autre"}, kCle});
         },
         "signataire autre que l'éditeur attendu"},
        {"another key than the pinned one",
         [](Clic& r) { r.profile.set("C:\\Startivella\\updater.ini", "updater", "empreinte", std::string(64, 'a')); },
         "clé du signataire autre que l'empreinte attendue"},
        {"another version",
         [](Clic& r) {
             // The page still offers 26 and the signature still holds; only the fourth number, 24,
             // is wrong.
             r.fake.web().setVersion(kOctetsSetup, {1, 0, 0, 24});
         },
         "version du setup autre que la révision attendue"},
        {"reached through a link", [](Clic& r) { r.fake.web().linkOnTheWay(kSetup26); },
         "chemin du setup illisible ou passant par un lien"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Clic r;
        r.servirRevision26();
        // After servirRevision26, so that its changes win, and before jusquAuClic, which starts
        // the updater, so that the pin in the ini file is there from the start.
        c.preparer(r);
        ASSERT_TRUE(r.jusquAuClic());
        r.fake.advance(20000);
        // Checked both ways: an accepted setup must leave no refusal in the trace.
        EXPECT_EQ(r.fake.trace().has("setup refusé"), c.raison != nullptr);
        EXPECT_EQ(r.lances().size(), c.raison ? 0u : 1u);
        // The guard is needed as well because a null raison cannot be appended to a std::string.
        // The text looked for ends with the reason, without the closing bracket, so the trace may
        // add details after it.
        if (c.raison) {
            EXPECT_TRUE(r.fake.trace().has(std::string("[mise à jour] setup refusé (") + c.raison))
                << ::testing::PrintToString(r.fake.trace().lines());
        }
    }
}

}  // namespace
}  // namespace startivella
