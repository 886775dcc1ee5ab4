// The updater's notice in virtual time: the download, the slide up, the
// hold, the slide out, and the click that checks and installs the setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/updater/updater_fixture.h"
#include "updater/ModFileDownload.h"

namespace startivella {
namespace {

using testing::kBase;
using testing::kOctetsSetup;
using testing::kSetup26;
using testing::UpdaterFixture;

constexpr std::uint32_t kLanceur = 4242;

// Each change of the notice's state, as the user would see it.
struct Changement {
    std::int64_t ms;
    int intervalle;
    int gauche, haut;
    bool visible;
    friend bool operator==(const Changement&, const Changement&) = default;
};

std::ostream& operator<<(std::ostream& os, const Changement& c) {
    return os << "{" << c.ms << " ms, " << c.intervalle << ", " << c.gauche << ", " << c.haut << ", "
              << (c.visible ? "shown" : "hidden") << "}";
}

struct Notice : UpdaterFixture {
    // Steps 1 ms at a time until the program ends (or maxMs), noting each change of state.
    std::vector<Changement> deroulement(std::int64_t maxMs = 60000) {
        std::vector<Changement> vu;
        // Until the page is examined there is no window: at 0, 0, hidden.
        auto etat = [&] {
            const platform::Form* f = form1->form();
            return Changement{fake.nowMs(), form1->TimerSplash->enabled() ? form1->TimerSplash->interval() : 0,
                              f ? f->left() : 0, f ? f->top() : 0, f && f->visible()};
        };
        Changement dernier = etat();
        const std::int64_t fin = fake.nowMs() + maxMs;
        while (fake.nowMs() < fin && fake.advance(1)) {
            const Changement c = etat();
            if (c.intervalle != dernier.intervalle || c.visible != dernier.visible) vu.push_back(c);
            dernier = c;
            hauts.push_back(c.haut);
        }
        return vu;
    }
    std::vector<int> hauts;
};

// The 1280 x 800 screen is 19200 x 12000 twips; the window 2955 x 1665.
// Shown at left 19200 - 2955 - 50, top 12000 + 100; it rises 15 twips a tick
// until its top is above 12000 - 1665 - 500 = 9835, is held 15 s, sinks
// until its top is below the screen, and the updater ends.
TEST(UpdaterNotice, SetupAlreadyOnDiskSlidesUpHoldsAndSlidesOutWithoutDownload) {
    Notice r;
    r.servirRevision26();
    r.fake.files().put(kSetup26, kOctetsSetup);
    ASSERT_TRUE(r.demarrer());
    const auto vu = r.deroulement();
    EXPECT_TRUE(r.fake.ui().window(r.form1->form()->handle())->topmost);
    // The page comes at 200 ms and is examined as it comes; the notice waits 2 s.
    const std::vector<Changement> attendu{
        {200, 2000, 0, 0, false},
        {2200, 10, 16195, 12100, true},
        {2200 + 152 * 10, 1000, 16195, 12100 - 152 * 15, true},
        {3720 + 15 * 1000, 11, 16195, 9820, true},
    };
    ASSERT_GE(vu.size(), attendu.size());
    EXPECT_EQ(std::vector<Changement>(vu.begin(), vu.begin() + 4), attendu);
    EXPECT_TRUE(r.fake.ui().ended());
    // 146 steps down from 9820: 12010 is the first top below the screen.
    EXPECT_EQ(r.fake.nowMs(), 18720 + 146 * 11);
    EXPECT_EQ(r.form1->form()->top(), 12010);
    EXPECT_TRUE(r.appels("download").empty());
    EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
    EXPECT_TRUE(r.fake.shell().calls().empty());
}

// The notice comes at the later of the 2 s wait and the download's end.
TEST(UpdaterNotice, DownloadedSetupBringsTheNoticeOnceItIsWholeAndTheWaitIsOver) {
    struct Cas {
        int dureeMs;            // the download's, from the page's examination at 200 ms
        std::int64_t montreeA;  // the notice shown, ms
    };
    for (const Cas& c : {Cas{1000, 2200}, Cas{5000, 5200}}) {
        SCOPED_TRACE(c.dureeMs);
        Notice r;
        r.servirRevision26();
        r.fake.web().serve(kBase + "setup_startivella26.exe", kOctetsSetup, c.dureeMs);
        ASSERT_TRUE(r.demarrer());
        const auto vu = r.deroulement();
        const auto montree = std::find_if(vu.begin(), vu.end(), [](const Changement& x) { return x.visible; });
        ASSERT_NE(montree, vu.end());
        EXPECT_EQ(*montree, (Changement{c.montreeA, 10, 16195, 12100, true}));
        EXPECT_EQ(r.fake.files().get(kSetup26), kOctetsSetup);
        EXPECT_TRUE(r.fake.ui().ended());
    }
}

// A download that brings no file ends the updater, hidden and silent: no
// notice can come, and the next day's check tries again. However the server
// behaves, it cannot hold the updater past the deadline.
TEST(UpdaterNotice, DownloadThatFailsEndsTheUpdaterSilentlyByTheDeadline) {
    const std::string setup = kBase + "setup_startivella26.exe";
    struct Cas {
        const char* nom;
        std::function<void(fake::FakeWeb&)> serveur;
        std::optional<std::string> delai;  // updater.ini's delaiTelechargement
        double finAuPlusTard;              // virtual seconds
    };
    const std::vector<Cas> cas{
        {"the address does not exist", [](fake::FakeWeb&) {}, std::nullopt, 1},
        {"the transfer breaks off", [&](fake::FakeWeb& w) { w.serveBroken(setup); }, std::nullopt, 1},
        {"the server never answers", [&](fake::FakeWeb& w) { w.serve(setup, "MZ", -1); }, std::nullopt, 601},
        {"a trickle past a shortened deadline", [&](fake::FakeWeb& w) { w.serve(setup, "MZ", 9000); }, std::string("5"),
         6},
        {"a deadline that is no number keeps the default", [&](fake::FakeWeb& w) { w.serve(setup, "MZ", -1); },
         std::string("5s"), 601},
        {"a deadline of zero keeps the default", [&](fake::FakeWeb& w) { w.serve(setup, "MZ", -1); }, std::string("0"),
         601},
        {"larger than the cap",
         [&](fake::FakeWeb& w) { w.serve(setup, std::string(ModFileDownload::kTailleMax + 1, 'Z')); }, std::nullopt, 1},
        {"redirected to plain http",
         [&](fake::FakeWeb& w) {
             w.redirect(setup, "http://www.startivella.example/setup_startivella26.exe");
             w.serve("http://www.startivella.example/setup_startivella26.exe", "MZ");
         },
         std::nullopt, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Notice r;
        r.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
        if (c.delai) r.profile.set("C:\\Startivella\\updater.ini", "updater", "delaiTelechargement", *c.delai);
        c.serveur(r.fake.web());
        ASSERT_TRUE(r.demarrer());
        const auto vu = r.deroulement(700000);
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_LE(r.fake.now(), c.finAuPlusTard);
        EXPECT_GE(r.fake.now(), c.finAuPlusTard - 1);
        EXPECT_FALSE(r.visible());
        EXPECT_TRUE(std::none_of(vu.begin(), vu.end(), [](const Changement& x) { return x.visible; }));
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
        EXPECT_FALSE(r.fake.files().get(kSetup26));
        EXPECT_EQ(r.fake.web().pending(), 0);
        const auto telechargements = r.appels("download");
        ASSERT_EQ(telechargements.size(), 1u);
        EXPECT_EQ(telechargements[0].limits.maxBytes, ModFileDownload::kTailleMax);
        EXPECT_EQ(telechargements[0].limits.deadlineMs, c.delai == std::optional<std::string>("5") ? 5000 : 600000);
    }
}

// The download's end leaves its line in the trace, whether it brought the setup or not.
TEST(UpdaterNotice, DownloadsResultIsTraced) {
    for (const bool servi : {true, false}) {
        SCOPED_TRACE(servi);
        Notice r;
        r.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
        if (servi) r.fake.web().serve(kBase + "setup_startivella26.exe", kOctetsSetup);
        ASSERT_TRUE(r.demarrer());
        r.fake.advance(2000);
        EXPECT_TRUE(r.fake.trace().has(std::string("[mise à jour] ") +
                                       (servi ? "setup téléchargé : " : "téléchargement échoué : ") + kSetup26))
            << ::testing::PrintToString(r.fake.trace().lines());
    }
}

// Only a file with normal attributes is a setup: a hidden or system file of
// its name is downloaded afresh, over it.
TEST(UpdaterNotice, HiddenOrSystemFileOfTheSetupsNameCountsAsAbsent) {
    for (const unsigned attributs : {platform::kAttrHidden, platform::kAttrSystem}) {
        SCOPED_TRACE(attributs);
        Notice r;
        r.servirRevision26();
        r.fake.files().put(kSetup26, "leftover", attributs);
        ASSERT_TRUE(r.demarrer());
        r.fake.advance(1000);
        ASSERT_EQ(r.appels("download").size(), 1u);
        EXPECT_EQ(r.appels("download")[0].path, kSetup26);
    }
}

// The download's first step clears the way: a file at the path is gone
// before any byte comes, so that a failed transfer leaves no old file that
// the notice could take for the new one.
TEST(UpdaterNotice, DownloadFirstDeletesTheFileAtItsPath) {
    fake::FakePlatform fake;
    fake.files().put(kSetup26, "an older download");
    fake.web().serve(kBase + "setup_startivella26.exe", "MZ", -1);
    bool rapporte = false;
    const auto operation = ModFileDownload::telechargerFichier(
        fake.web(), fake.files(), kBase + "setup_startivella26.exe", kSetup26, 60, [&](bool) { rapporte = true; });
    EXPECT_FALSE(fake.files().get(kSetup26));
    ASSERT_EQ(fake.web().calls().size(), 1u);
    EXPECT_EQ(fake.web().calls()[0].path, kSetup26);
    EXPECT_EQ(fake.web().calls()[0].limits.deadlineMs, 60000);
    EXPECT_FALSE(rapporte);
}

// The shell as the updater sees it, noting whether the launcher still ran
// when each program was started.
struct ShellTemoin final : platform::Shell {
    ShellTemoin(fake::FakeShell& shell, fake::FakeProcesses& processes) : shell_(shell), processes_(processes) {}
    std::intptr_t execute(platform::WindowHandle owner, const std::optional<std::string>& verb, const std::string& file,
                          const std::string& parameters, const std::optional<std::string>& directory,
                          int showCommand) override {
        lanceurVivant.push_back(processes_.running(kLanceur));
        return shell_.execute(owner, verb, file, parameters, directory, showCommand);
    }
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
    std::vector<bool> lanceurVivant;

private:
    fake::FakeShell& shell_;
    fake::FakeProcesses& processes_;
};

struct Installation : Notice {
    void preparer() {
        servirRevision26();
        fake.processes().start(100, "explorer.exe");
        fake.processes().start(kLanceur, "_STARTIVELLA.EXE");
        ASSERT_TRUE(demarrer(testing::kLigneLanceur, &plateforme));
        ASSERT_TRUE(jusquALaNotice());
    }
    void clic() { fake.ui().click(*form1->labMess); }
    ShellTemoin temoin{fake.shell(), fake.processes()};
    platform::Platform plateforme{fake.ui(),  fake.clock(),     temoin,       fake.registry(), fake.files(),
                                  fake.web(), fake.processes(), fake.trace(), fake.machine(),  fake.events()};
    std::vector<fake::ShellCall> setups() {
        std::vector<fake::ShellCall> out;
        for (const auto& c : fake.shell().calls())
            if (c.file == kSetup26) out.push_back(c);
        return out;
    }
};

// A click while the window rises: once the check passes, the setup starts,
// the launcher is ended, and the window turns and sinks at once.
TEST(UpdaterNotice, ClickDuringTheSlideInInstallsAndTheWindowSinksAtOnce) {
    Installation r;
    r.preparer();
    r.fake.advance(500);
    const int hautAuClic = r.form1->form()->top();
    r.clic();
    EXPECT_TRUE(r.fake.processes().running(kLanceur));  // nothing before the check's verdict
    EXPECT_TRUE(r.setups().empty());
    const auto vu = r.deroulement();
    ASSERT_FALSE(vu.empty());
    EXPECT_EQ(vu[0].intervalle, 11);
    EXPECT_LT(vu[0].haut, hautAuClic);  // it went on rising while the check ran
    ASSERT_EQ(r.fake.processes().terminations().size(), 1u);
    EXPECT_EQ(r.fake.processes().terminations()[0].id, kLanceur);
    EXPECT_EQ(r.fake.processes().terminations()[0].exitCode, 0u);
    EXPECT_TRUE(r.fake.processes().running(100));
    EXPECT_EQ(r.temoin.lanceurVivant, std::vector<bool>{true});  // ended once the setup had started
    const auto setups = r.setups();
    ASSERT_EQ(setups.size(), 1u);
    const fake::ShellCall& s = setups[0];
    EXPECT_EQ(s.parameters, "");
    EXPECT_FALSE(s.verb);
    EXPECT_FALSE(s.directory);
    EXPECT_EQ(s.showCommand, 1);
    EXPECT_EQ(s.owner, r.form1->form()->handle());
    // From the verdict on the window only sinks, and the updater then ends.
    const auto debut = std::find(r.hauts.begin(), r.hauts.end(), vu[0].haut);
    EXPECT_TRUE(std::is_sorted(debut, r.hauts.end()));
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_GT(r.form1->form()->top(), 12000);
    EXPECT_EQ(r.fake.files().get(kSetup26), kOctetsSetup);  // kept for a later run
}

// The launcher is asked to end only once the setup runs: a setup that does
// not start (its elevation declined, say) ends nothing. Asked, the launcher
// that answers is left to end by itself.
TEST(UpdaterNotice, TheLauncherIsAskedToEndOnlyOnceTheSetupRuns) {
    struct Cas {
        const char* nom;
        std::intptr_t resultat;
        platform::EndAnswer reponse;
        std::size_t demandes, arrets;
    };
    const std::vector<Cas> cas{
        {"the elevation declined", 5, platform::EndAnswer::Ended, 0, 0},
        {"the setup missing", 2, platform::EndAnswer::Ended, 0, 0},
        {"started, the launcher ends by itself", 42, platform::EndAnswer::Ended, 1, 0},
        {"started, the launcher does not answer", 42, platform::EndAnswer::NoAnswer, 1, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Installation r;
        r.fake.shell().setResult(kSetup26, c.resultat);
        r.preparer();
        r.fake.processes().answerEnd(kLanceur, c.reponse);
        r.fake.advance(2000);
        r.clic();
        r.deroulement();
        EXPECT_EQ(r.setups().size(), 1u);
        ASSERT_EQ(r.fake.processes().endRequests().size(), c.demandes);
        if (c.demandes) {
            EXPECT_EQ(r.fake.processes().endRequests()[0].id, kLanceur);
        }
        EXPECT_EQ(r.fake.processes().terminations().size(), c.arrets);
        EXPECT_EQ(r.fake.processes().running(kLanceur), c.demandes == 0);
        EXPECT_TRUE(r.fake.ui().ended());
    }
}

TEST(UpdaterNotice, SecondClickFindsNoLauncherAndStartsTheSetupAgain) {
    Installation r;
    r.preparer();
    r.fake.advance(2000);
    r.clic();
    r.fake.advance(600);
    r.clic();
    r.deroulement();
    EXPECT_EQ(r.fake.processes().terminations().size(), 1u);
    EXPECT_EQ(r.setups().size(), 2u);
    EXPECT_EQ(r.appels("verify").size(), 2u);
    EXPECT_TRUE(r.fake.ui().ended());
}

// A setup that is not the publisher's is deleted; nothing is ended or
// started, the user is told, and the window slides out once that is read.
TEST(UpdaterNotice, SetupThatFailsTheCheckIsDeletedAndNeverRuns) {
    struct Cas {
        const char* nom;
        void (*signer)(fake::FakeWeb&);
    };
    const std::vector<Cas> cas{
        {"unsigned, tampered or untrusted", [](fake::FakeWeb&) {}},
        {"signed by another publisher", [](fake::FakeWeb& w) { w.sign(kOctetsSetup + "!", "Autre Editeur"); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Installation r;
        r.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
        r.fake.web().serve(kBase + "setup_startivella26.exe", kOctetsSetup + "!");
        c.signer(r.fake.web());
        r.fake.processes().start(kLanceur, "_startivella.exe");
        ASSERT_TRUE(r.demarrer());
        ASSERT_TRUE(r.jusquALaNotice());
        r.fake.advance(3000);
        r.fake.ui().answerNext(platform::MsgAnswer::Ok, 4000);
        r.clic();
        const auto vu = r.deroulement();
        EXPECT_FALSE(r.fake.files().get(kSetup26));
        EXPECT_TRUE(r.fake.processes().terminations().empty());
        EXPECT_TRUE(r.fake.shell().calls().empty());
        ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
        const fake::MessageBoxCall& boite = r.fake.ui().messageBoxes()[0];
        EXPECT_EQ(boite.title, "Mise à jour de Startivella");
        EXPECT_EQ(boite.text, std::string("La mise à jour téléchargée n'est pas authentique :") + "\n" +
                                  "elle n'est pas signée par Startivella." + "\n\n" +
                                  "Elle a été supprimée sans être installée.");
        EXPECT_EQ(boite.buttons, platform::MsgButtons::Ok);
        // The window waited under the message, then sank.
        ASSERT_FALSE(vu.empty());
        EXPECT_EQ(vu.back().intervalle, 11);
        EXPECT_NEAR(static_cast<double>(vu.back().ms) / 1000, boite.at + 4, 0.02);
        EXPECT_TRUE(r.fake.ui().ended());
    }
}

// A refused setup that cannot be deleted (a folder the user may not write)
// is said to stay, and no later check uses it: the next one downloads into
// the user's folder, and that setup is the one checked and started.
TEST(UpdaterNotice, RefusedSetupThatStaysIsNeverUsedAgain) {
    const std::string perso = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\setup_startivella26.exe";
    Installation premier;
    premier.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
    premier.fake.files().put(kSetup26, "MZ unsigned");
    premier.fake.files().failWriteIn("C:\\Startivella");
    ASSERT_TRUE(premier.demarrer());
    ASSERT_TRUE(premier.jusquALaNotice());
    premier.fake.ui().answerNext(platform::MsgAnswer::Ok, 1000);
    premier.clic();
    premier.deroulement();
    EXPECT_TRUE(premier.fake.ui().ended());
    EXPECT_TRUE(premier.fake.shell().calls().empty());
    ASSERT_EQ(premier.fake.ui().messageBoxes().size(), 1u);
    EXPECT_EQ(premier.fake.ui().messageBoxes()[0].text,
              std::string("La mise à jour téléchargée n'est pas authentique :") + "\n" +
                  "elle n'est pas signée par Startivella." + "\n\n" +
                  "Elle n'a pas été installée, mais elle n'a pas pu être supprimée :" + "\n" + kSetup26 + "\n" +
                  "Elle ne sera plus utilisée.");
    EXPECT_EQ(premier.fake.files().get(kSetup26), "MZ unsigned");

    Installation suivant;
    suivant.fake.files() = premier.fake.files();
    suivant.servirRevision26();
    ASSERT_TRUE(suivant.demarrer());
    ASSERT_TRUE(suivant.jusquALaNotice());
    ASSERT_EQ(suivant.appels("download").size(), 1u);
    EXPECT_EQ(suivant.appels("download")[0].path, perso);
    EXPECT_EQ(suivant.form1->cheminSetup, perso);
    suivant.clic();
    suivant.deroulement();
    ASSERT_EQ(suivant.appels("verify").size(), 1u);
    EXPECT_EQ(suivant.appels("verify")[0].address, perso);
    ASSERT_EQ(suivant.fake.shell().calls().size(), 1u);
    EXPECT_EQ(suivant.fake.shell().calls()[0].file, perso);
}

// A second click's verdict that comes while the first one's message is open
// neither shows another nor lets the window sink under it.
TEST(UpdaterNotice, SecondFailedCheckUnderTheMessageWaitsForIt) {
    Installation r;
    r.fake.web().serve(testing::kPage, testing::pageAvecLien("setup_startivella26.exe"));
    r.fake.web().serve(kBase + "setup_startivella26.exe", "MZ unsigned");
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.jusquALaNotice());
    r.fake.advance(3000);
    r.fake.ui().answerNext(platform::MsgAnswer::Ok, 6000);
    r.clic();
    r.fake.advance(100);
    r.clic();  // its check ends while the first message is open
    const int hautSousLeMessage = r.form1->form()->top();
    r.fake.advance(3000);
    EXPECT_EQ(r.form1->form()->top(), hautSousLeMessage);
    EXPECT_FALSE(r.fake.ui().ended());
    r.deroulement();
    EXPECT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_GT(r.fake.now(), r.fake.ui().messageBoxes()[0].at + 6);
}

// The check still running when the window has sunk: the updater waits,
// hidden, for the verdict, and acts on it.
TEST(UpdaterNotice, CheckStillRunningWhenTheWindowIsOutDecidesBeforeTheEnd) {
    Installation r;
    r.fake.web().setVerifyMs(30000);
    r.preparer();
    r.fake.advance(14000);
    r.clic();
    r.fake.advance(10000);
    EXPECT_FALSE(r.fake.ui().ended());
    EXPECT_FALSE(r.visible());
    EXPECT_TRUE(r.setups().empty());
    r.fake.advance(30000);
    EXPECT_TRUE(r.fake.ui().ended());
    EXPECT_EQ(r.fake.processes().terminations().size(), 1u);
    EXPECT_EQ(r.setups().size(), 1u);
}

}  // namespace
}  // namespace startivella
