// The updater's start: the manual start, its settings, the maker's page and
// what it makes of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/updater/updater_fixture.h"
#include "updater/pageMaj.h"

namespace startivella {
namespace {

using platform::MsgAnswer;
using testing::kBase;
using testing::kLigneLanceur;
using testing::kMessageIntrouvable;
using testing::kPage;
using testing::pageAvecLien;
using testing::UpdaterFixture;

// The expected text is spelled out here, so that a change of wording, of blanks or of line breaks
// in the notice fails a test.
const std::string kNotice26 = std::string("Une nouvelle version de") + "\n" + "Startivella  (révision 26)" + "\n" +
                              "est disponible !" + "\n\n" + "Cliquez ici pour l'installer.";

// Each case runs the updater's real start against a page served by the fake web, then looks at
// what the user and the network saw, not at how the page was parsed.
TEST(UpdaterPage, WhatThePageOffersDecidesBetweenNoticeSilenceAndFailure) {
    // Notice: a revision above the launcher's own. Silence: the page was understood but offers
    // nothing above it, equal included. Echec: the link or the launcher's line could not be used,
    // and the user is told.
    enum Issue { Notice, Silence, Echec };
    struct Cas {
        const char* nom;
        std::string page;
        // Four fields parted by tabs; the second is the revision already installed. Three fields,
        // or a second one that is not purely digits, lead to Echec even when the page is good.
        std::string ligne;
        Issue issue;
        std::string fichier = {};   // Notice: the setup file name
        // Kept as text because the notice shows the digits as the link has them: "0027" stays
        // "0027", though it compares as 27.
        std::string revision = {};  // Notice: the revision as shown
    };
    // Varies the installed revision alone: ligne("30") makes the page's 26 the older one, while
    // ligne("25 ") spoils the number with a trailing blank.
    auto ligne = [](const std::string& revision) {
        return "setup_startivella\t" + revision + "\tStartivella\t_startivella.exe";
    };
    // The first link decides alone: 27 before 26 offers 27, but 24 before 26 stays silent. Up to
    // six digits before .exe are read, so 1000027 counts as 000027, that is 27. The length cap is
    // 64 characters: 17 for the prefix, 41 times x, 2 digits and 4 for .exe pass, and one more x
    // is refused. The NUL row splits its literal so that \0 does not swallow the 2 after it as an
    // octal escape, and gives the length 24 so that the text does not end there.
    const std::vector<Cas> cas{
        {"26 against 25", pageAvecLien("setup_startivella26.exe"), kLigneLanceur, Notice, "setup_startivella26.exe",
         "26"},
        {"26 against 26", pageAvecLien("setup_startivella26.exe"), ligne("26"), Silence},
        {"26 against 30", pageAvecLien("setup_startivella26.exe"), ligne("30"), Silence},
        {"two links: the first", pageAvecLien("setup_startivella27.exe") + pageAvecLien("setup_startivella26.exe"),
         kLigneLanceur, Notice, "setup_startivella27.exe", "27"},
        {"leading zeros", pageAvecLien("setup_startivella0027.exe"), kLigneLanceur, Notice, "setup_startivella0027.exe",
         "0027"},
        {"seven digits: the last six", pageAvecLien("setup_startivella1000027.exe"), kLigneLanceur, Notice,
         "setup_startivella1000027.exe", "000027"},
        // No version resource can carry it: refused before any download.
        {"the largest revision a version carries", pageAvecLien("setup_startivella65535.exe"), kLigneLanceur, Notice,
         "setup_startivella65535.exe", "65535"},
        {"a revision above it", pageAvecLien("setup_startivella65536.exe"), kLigneLanceur, Echec},
        {"six digits above it", pageAvecLien("setup_startivella234567.exe"), kLigneLanceur, Echec},
        {"a newer revision beside an older one: the first counts",
         pageAvecLien("setup_startivella24.exe") + pageAvecLien("setup_startivella26.exe"), kLigneLanceur, Silence},
        {"the marker in another case", "<a href=\"setup_startivella26.exe\">", kLigneLanceur, Echec},
        {"the file name in another case", pageAvecLien("Setup_Startivella26.exe"), kLigneLanceur, Echec},
        {"a backslash", pageAvecLien("setup_startivella\\..\\26.exe"), kLigneLanceur, Echec},
        {"a backslash alone", pageAvecLien("setup_startivella\\26.exe"), kLigneLanceur, Echec},
        {"a slash", pageAvecLien("setup_startivella/26.exe"), kLigneLanceur, Echec},
        {"a colon", pageAvecLien("setup_startivella:26.exe"), kLigneLanceur, Echec},
        {"a star", pageAvecLien("setup_startivella*26.exe"), kLigneLanceur, Echec},
        {"a question mark", pageAvecLien("setup_startivella?26.exe"), kLigneLanceur, Echec},
        {"two dots", pageAvecLien("setup_startivella..26.exe"), kLigneLanceur, Echec},
        {"no .exe after the marker", pageAvecLien("setup_startivella26.msi"), kLigneLanceur, Echec},
        {".EXE in capitals", pageAvecLien("setup_startivella26.EXE"), kLigneLanceur, Echec},
        {"no digit before .exe", pageAvecLien("setup_startivella.exe"), kLigneLanceur, Echec},
        {"no link at all", "<HTML><BODY>Rien</BODY></HTML>", kLigneLanceur, Echec},
        {"three fields", pageAvecLien("setup_startivella26.exe"), "setup_startivella\t25\tStartivella", Echec},
        {"field 2 not a number", pageAvecLien("setup_startivella26.exe"), ligne("abc"), Echec},
        {"field 2 with a blank", pageAvecLien("setup_startivella26.exe"), ligne("25 "), Echec},
        // Only letters, digits, '.', '_' and '-', up to the link's quote.
        {"dots, dashes and underscores", pageAvecLien("setup_startivella-beta_2.26.exe"), kLigneLanceur, Notice,
         "setup_startivella-beta_2.26.exe", "26"},
        {"a name at the length cap", pageAvecLien("setup_startivella" + std::string(41, 'x') + "26.exe"), kLigneLanceur,
         Notice, "setup_startivella" + std::string(41, 'x') + "26.exe", "26"},
        {"a name past the length cap", pageAvecLien("setup_startivella" + std::string(42, 'x') + "26.exe"),
         kLigneLanceur, Echec},
        {"a quote inside", "<A href=\"setup_startivella\"26.exe\">", kLigneLanceur, Echec},
        {"a tag inside", "<A href=\"setup_startivella<b>26.exe\">", kLigneLanceur, Echec},
        {"a carriage return", pageAvecLien("setup_startivella\r26.exe"), kLigneLanceur, Echec},
        {"a line feed", pageAvecLien("setup_startivella\n26.exe"), kLigneLanceur, Echec},
        {"a NUL",
         pageAvecLien(std::string("setup_startivella\0"
                                  "26.exe",
                                  24)),
         kLigneLanceur, Echec},
        {"a hash", pageAvecLien("setup_startivella#26.exe"), kLigneLanceur, Echec},
        {"a blank", pageAvecLien("setup_startivella 26.exe"), kLigneLanceur, Echec},
        {"a percent", pageAvecLien("setup_startivella%2026.exe"), kLigneLanceur, Echec},
        {"a tilde", pageAvecLien("setup_startivella~26.exe"), kLigneLanceur, Echec},
        {"an accented letter", pageAvecLien("setup_startivellaé26.exe"), kLigneLanceur, Echec},
        {".exe not at the quote", pageAvecLien("setup_startivella26.exe.html"), kLigneLanceur, Echec},
        {".exe then a query", pageAvecLien("setup_startivella26.exe?v=2"), kLigneLanceur, Echec},
        {"the page ends after .exe", "<A href=\"setup_startivella26.exe", kLigneLanceur, Echec},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new fixture for each case, so that clock, files, calls and messages start empty and
        // the counts below belong to this case alone.
        UpdaterFixture r;
        r.fake.web().serve(kPage, c.page);
        // The setup exists just where a download is expected; the other outcomes are held to no
        // download call at all, which would be noted even for an address that is not served.
        if (c.issue == Notice) r.fake.web().serve(kBase + c.fichier, "MZ");
        r.demarrer(c.ligne);
        // Long enough for the page and for the notice's wait of 2 s, yet short of the notice's end
        // after its 15 s hold, so a Notice case must still be running here.
        r.fake.advance(3000);
        const auto& boites = r.fake.ui().messageBoxes();
        switch (c.issue) {
            case Notice: {
                EXPECT_TRUE(boites.empty());
                EXPECT_FALSE(r.fake.ui().ended());
                const auto telechargements = r.appels("download");
                // Asserted rather than expected, since the lines below index the first element; a
                // failure here leaves the whole test, the remaining cases included.
                ASSERT_EQ(telechargements.size(), 1u);
                EXPECT_EQ(telechargements[0].address, kBase + c.fichier);
                EXPECT_EQ(telechargements[0].path, "C:\\Startivella\\" + c.fichier);
                // The path kept for the click must be the one the download writes to, or the check
                // would look at another file.
                EXPECT_EQ(r.form1->cheminSetup, "C:\\Startivella\\" + c.fichier);
                EXPECT_EQ(r.form1->labMess->caption(),
                          std::string("Une nouvelle version de") + "\n" + "Startivella  (révision " + c.revision + ")" +
                              "\n" + "est disponible !" + "\n\n" + "Cliquez ici pour l'installer.");
                break;
            }
            case Silence:
                EXPECT_TRUE(r.fake.ui().ended());
                EXPECT_TRUE(boites.empty());
                EXPECT_TRUE(r.appels("download").empty());
                EXPECT_EQ(r.fake.ui().formsCreated("Form1"), 0);  // nothing to show: no window made
                EXPECT_FALSE(r.visible());
                break;
            case Echec:
                EXPECT_TRUE(r.fake.ui().ended());
                // Exactly one message, and the run is already over: the message's end is followed
                // by no retry and no notice.
                ASSERT_EQ(boites.size(), 1u);
                EXPECT_EQ(boites[0].text, kMessageIntrouvable);
                EXPECT_EQ(boites[0].title, "Mise à jour de Startivella");
                EXPECT_EQ(boites[0].buttons, platform::MsgButtons::Ok);
                EXPECT_EQ(boites[0].icon, platform::MsgIcon::None);
                EXPECT_EQ(boites[0].ownerName, "Form1");  // the window made for it, hidden
                EXPECT_TRUE(r.appels("download").empty());
                EXPECT_FALSE(r.visible());
                break;
        }
    }
}

// An installed program's folder is the machine's: a user who may not write
// there gets the setup in the user's own folder; one already beside the
// program serves as it is.
TEST(UpdaterPage, TheSetupGoesWhereTheUserMayWrite) {
    // The same file name under the user's local application data, the place to turn to when the
    // program's folder takes no writes.
    const std::string perso = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\setup_startivella26.exe";
    // Both runs close the program's folder to writing; they differ only in whether the setup
    // already lies there. That separates "may not write" from "may not use".
    for (const bool dejaLa : {false, true}) {
        SCOPED_TRACE(dejaLa ? "already beside the program" : "downloaded");
        UpdaterFixture r;
        r.fake.web().serve(kPage, pageAvecLien("setup_startivella26.exe"));
        if (dejaLa) r.fake.files().put("C:\\Startivella\\setup_startivella26.exe", "MZ");
        // Writes fail in this folder while reading goes on working, which is why the setup already
        // there can still be found and used.
        r.fake.files().failWriteIn("C:\\Startivella");
        r.demarrer(kLigneLanceur);
        r.fake.advance(3000);
        // A setup beside the program wins even though the folder is closed, because using it needs
        // no write.
        EXPECT_EQ(r.form1->cheminSetup, dejaLa ? "C:\\Startivella\\setup_startivella26.exe" : perso);
        const auto telechargements = r.appels("download");
        // With the file in place nothing is fetched; without it there is one download, straight to
        // the user's folder, with no attempt recorded for the closed one.
        ASSERT_EQ(telechargements.size(), dejaLa ? 0u : 1u);
        if (!dejaLa) {
            EXPECT_EQ(telechargements[0].path, perso);
        }
    }
}

// Calls the text function directly, with no window or page, so a failure here points to the
// wording and not to the run around it.
TEST(UpdaterPage, NoticeTextForTheLauncher) { EXPECT_EQ(pageMaj::texteNotice("Startivella", "26"), kNotice26); }

// The window stays hidden while the page loads; a page that cannot be had,
// or that never completes, ends in the page-not-found message, the latter
// after the time-out.
TEST(UpdaterPage, PageThatDoesNotComeEndsInTheMessage) {
    // One way for the page to stay away, and the moment the message must appear.
    struct Cas {
        const char* nom;
        // Without a value the request fails; with one the page is good and only its lateness
        // counts against it.
        std::optional<std::string> contenu;
        // The delay before the answer in virtual milliseconds; -1 means that none ever comes.
        int apresMs;
        double messageA;  // virtual seconds
    };
    // The first row fails at 0.3 s and its message is looked for around 0.4 s. The last row serves
    // a perfectly good page 5 s after the time-out: the message must still come at the time-out,
    // not at 5 s later and not be replaced by a notice.
    const std::vector<Cas> cas{
        {"no connection", std::nullopt, 300, 0.4},
        {"never answers", std::nullopt, -1, kDelaiPageMs / 1000.0},
        {"answers after the time-out", pageAvecLien("setup_startivella26.exe"), kDelaiPageMs + 5000,
         kDelaiPageMs / 1000.0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        UpdaterFixture r;
        r.fake.web().serve(kPage, c.contenu, c.apresMs);
        // True means that the run goes on after the start, waiting for the page; the starts that
        // end at once return false.
        ASSERT_TRUE(r.demarrer());
        EXPECT_FALSE(r.visible());
        ASSERT_EQ(r.appels("page").size(), 1u);
        EXPECT_EQ(r.appels("page")[0].address, kPage);
        // Goes 5 s beyond even the late page, so that a page still able to revive an ended run
        // would show itself in the checks below.
        r.fake.advance(kDelaiPageMs + 10000);
        ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
        EXPECT_EQ(r.fake.ui().messageBoxes()[0].text, kMessageIntrouvable);
        // The tolerance of 0.11 s lets the first row's message fall between 0.29 and 0.51 s, while
        // a time-out off by a second would fail.
        EXPECT_NEAR(r.fake.ui().messageBoxes()[0].at, c.messageA, 0.11);
        EXPECT_TRUE(r.fake.ui().ended());
        EXPECT_TRUE(r.appels("download").empty());
        EXPECT_FALSE(r.visible());
        EXPECT_EQ(r.fake.web().pending(), 0);  // a page that comes late is not waited for
    }
}

// An empty command line is what makes the start a manual one. The whole exchange happens inside
// the start, so no time is advanced in this test.
TEST(UpdaterPage, ManualStartExplainsItselfAndOpensThePageOnYes) {
    for (const MsgAnswer reponse : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(reponse == MsgAnswer::Yes ? "Yes" : "No");
        UpdaterFixture r;
        // Queued before the start because the question is asked during it; set afterwards, the
        // answer would come too late.
        r.fake.ui().answerNext(reponse);
        // False for both answers: after the question there is nothing left to wait for, even when
        // the page is opened.
        EXPECT_FALSE(r.demarrer(""));
        EXPECT_TRUE(r.fake.ui().ended());
        ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
        const fake::MessageBoxCall& boite = r.fake.ui().messageBoxes()[0];
        EXPECT_EQ(boite.title, "Updater : lancement manuel");
        EXPECT_EQ(boite.buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(boite.icon, platform::MsgIcon::None);
        EXPECT_EQ(boite.text, std::string("Ce programme recherche automatiquement des mises à jour sur :") + "\n" +
                                  kPage + "\n\n" +
                                  "Il se lance à partir d'une application Korvanelix comme par exemple Drovix" +
                                  "\n\n" + "Voulez-vous visiter cette page ?");
        // The updater itself loads nothing, whatever the answer; on Yes the address is handed to
        // the shell, which opens it outside this program.
        EXPECT_TRUE(r.fake.web().calls().empty());
        const auto& appels = r.fake.shell().calls();
        if (reponse == MsgAnswer::Yes) {
            ASSERT_EQ(appels.size(), 1u);
            EXPECT_EQ(appels[0].file, kPage);
            EXPECT_EQ(appels[0].parameters, "");
            // No verb and no folder are given, so the shell applies its default action to the
            // address; an empty string in their place would be a different call.
            EXPECT_FALSE(appels[0].verb);
            EXPECT_FALSE(appels[0].directory);
            EXPECT_EQ(appels[0].showCommand, 1);
        } else {
            EXPECT_TRUE(appels.empty());
        }
    }
}

// updater.ini beside the program; a plain http address leaves the computer
// unprotected and is refused, unless it stays on this computer.
TEST(UpdaterPage, SettingsChooseTheAddressAndOnlySecureOnesAreLoaded) {
    // A value for adresseBase and the page address that must follow from it.
    struct Cas {
        const char* nom;
        // No key and an empty key are different inputs with the same result, the built-in address;
        // that is why this is an optional and not a plain string.
        std::optional<std::string> adresse;  // the file's adresseBase; none: no key
        std::string pageAttendue;            // empty: refused, no connection
    };
    const std::vector<Cas> cas{
        {"no key: the default", std::nullopt, kPage},
        {"an empty key: the default", std::string(""), kPage},
        {"https", std::string("https://miroir.example.net/zk_addons/"),
         "https://miroir.example.net/zk_addons/zk_addons.htm"},
        {"blanks around the value", std::string("  https://miroir.example.net/zk_addons/  "),
         "https://miroir.example.net/zk_addons/zk_addons.htm"},
        {"http to localhost", std::string("http://localhost:8080/zk_addons/"),
         "http://localhost:8080/zk_addons/zk_addons.htm"},
        {"http to 127.0.0.1", std::string("http://127.0.0.1/zk_addons/"), "http://127.0.0.1/zk_addons/zk_addons.htm"},
        {"plain http elsewhere", std::string("http://miroir.example.net/zk_addons/"), ""},
        {"a host that only starts like localhost", std::string("http://localhost.example.net/zk_addons/"), ""},
        {"the loopback as a user name", std::string("http://127.0.0.1@miroir.example.net/zk_addons/"), ""},
        {"no scheme", std::string("miroir.example.net/zk_addons/"), ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        UpdaterFixture r;
        // Written before the start, which is when the settings are read; the row without a value
        // leaves the key out altogether.
        if (c.adresse) r.profile.set("C:\\Startivella\\updater.ini", "updater", "adresseBase", *c.adresse);
        r.demarrer();
        r.fake.advance(1000);
        // No page is served in this test, so an accepted address is judged by the request alone
        // and not by what became of it.
        const auto pages = r.appels("page");
        if (c.pageAttendue.empty()) {
            EXPECT_TRUE(pages.empty());
            ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
            EXPECT_EQ(r.fake.ui().messageBoxes()[0].text, kMessageIntrouvable);
            // The refusal comes before any connection is tried, hence at practically zero; a
            // message at the time-out would mean that the address had been used.
            EXPECT_LT(r.fake.ui().messageBoxes()[0].at, 0.01);
        } else {
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(pages[0].address, c.pageAttendue);
        }
    }
}

// The daily check with nowhere to look (no address built in, none in
// updater.ini), or with another updater of the session at work, ends at
// once: no word, no connection.
TEST(UpdaterPage, DailyCheckWithoutAddressOrBesideAnotherUpdaterEndsAtOnceSilently) {
    // The three things that decide whether a daily check has any work: the address built in, the
    // one in the settings, and another copy at work.
    struct Cas {
        const char* nom;
        std::string integree;
        std::optional<std::string> ini;
        bool autreCopie;
    };
    // The last row has a good address, so only the other copy can explain its silence; the first
    // two have no other copy, so only the lack of an address can.
    const std::vector<Cas> cas{
        {"no address anywhere", "", std::nullopt, false},
        {"an empty key and none built in", "", std::string(""), false},
        {"another updater runs", kBase, std::nullopt, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        UpdaterFixture r;
        r.adresseIntegree = c.integree;
        if (c.ini) r.profile.set("C:\\Startivella\\updater.ini", "updater", "adresseBase", *c.ini);
        r.fake.ui().setAnotherCopyRunning(c.autreCopie);
        // A newer revision is there to be found, so an early end cannot be put down to an empty
        // page. It also shows any request made by mistake in the list of calls.
        r.servirRevision26();
        EXPECT_FALSE(r.demarrer());
        EXPECT_TRUE(r.fake.ui().ended());
        // The clock has not moved: the run ended inside the start, with no timer left to wait for.
        EXPECT_EQ(r.fake.now(), 0);
        EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
        EXPECT_TRUE(r.fake.web().calls().empty());
        EXPECT_TRUE(r.fake.shell().calls().empty());
    }
    // The address of updater.ini alone is enough.
    UpdaterFixture r;
    r.adresseIntegree = "";
    r.profile.set("C:\\Startivella\\updater.ini", "updater", "adresseBase", kBase);
    r.servirRevision26();
    r.demarrer();
    // The counterpart of the cases above: the same page and setup, but one address in the
    // settings, and the run goes all the way to the notice.
    EXPECT_TRUE(r.jusquALaNotice());
}

// Started by hand with no address, the updater says so instead.
TEST(UpdaterPage, ManualStartWithoutAddressSaysItLooksNowhere) {
    // The same empty command line as in the other manual start, with the built-in address taken
    // away and no settings file entry to replace it.
    UpdaterFixture r;
    r.adresseIntegree = "";
    EXPECT_FALSE(r.demarrer(""));
    ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
    const fake::MessageBoxCall& boite = r.fake.ui().messageBoxes()[0];
    EXPECT_EQ(boite.title, "Updater : lancement manuel");
    // Ok alone, where the manual start with an address asks Yes or No: with no page to visit there
    // is no question to put.
    EXPECT_EQ(boite.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(boite.text, std::string("Ce programme recherche automatiquement des mises à jour,") + "\n" +
                              "mais aucune adresse de mise à jour ne lui a été donnée" + "\n" +
                              "(clé adresseBase de updater.ini) : il ne cherche donc rien." + "\n\n" +
                              "Il se lance à partir d'une application Korvanelix comme par exemple Drovix");
    EXPECT_TRUE(r.fake.web().calls().empty());
    EXPECT_TRUE(r.fake.shell().calls().empty());
}

// Every hop of a redirect is held to the rule of the first address.
TEST(UpdaterPage, RedirectLeadsOnlyToSecureAddresses) {
    // One hop: the address that answered, the Location it gave, and the full address to load next,
    // or none when the hop is refused.
    struct Cas {
        const char* depuis;
        const char* location;
        std::optional<std::string> vers;
    };
    const std::vector<Cas> cas{
        {"https://a.example/zk_addons/zk_addons.htm", "https://b.example/x/zk_addons.htm",
         "https://b.example/x/zk_addons.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "/moved/zk_addons.htm", "https://a.example/moved/zk_addons.htm"},
        {"https://a.example:8443/zk_addons/zk_addons.htm?v=1", "neuf.htm", "https://a.example:8443/zk_addons/neuf.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "?v=2", "https://a.example/zk_addons/zk_addons.htm?v=2"},
        {"https://a.example", "page.htm", "https://a.example/page.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "//b.example/p.htm", "https://b.example/p.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "https://b.example/p.htm#haut", "https://b.example/p.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "HTTPS://b.example/p.htm", "HTTPS://b.example/p.htm"},
        {"http://localhost:8080/zk_addons/zk_addons.htm", "/ailleurs.htm", "http://localhost:8080/ailleurs.htm"},
        {"https://a.example/zk_addons/zk_addons.htm", "http://b.example/p.htm", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "HTTP://b.example/p.htm", std::nullopt},
        {"http://localhost/zk_addons/zk_addons.htm", "//b.example/p.htm", std::nullopt},
        {"http://localhost/zk_addons/zk_addons.htm", "https://b.example/p.htm", "https://b.example/p.htm"},
        // Never down from https, not even to this computer.
        {"https://localhost:8443/zk_addons/zk_addons.htm", "http://localhost:8080/p.htm", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "http://127.0.0.1/p.htm", std::nullopt},
        {"HTTPS://a.example/zk_addons/zk_addons.htm", "HTTP://[::1]/p.htm", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "ftp://b.example/p.htm", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "https://moi@b.example/", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "http://127.0.0.1@b.example/", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "/p.htm\r\nSet-Cookie: x", std::nullopt},
        {"https://a.example/zk_addons/zk_addons.htm", "/p q.htm", std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.depuis) + " -> " + c.location);
        // A plain function of two strings: nothing is loaded here, so the rule can be tried on
        // many addresses without a fixture.
        EXPECT_EQ(platform::redirectTarget(c.depuis, c.location), c.vers);
    }
}

// A page moved elsewhere on https is read there; one moved to plain http is
// not read, as if the page were gone.
TEST(UpdaterPage, PageRedirectedToPlainHttpIsNotFound) {
    // Both runs are alike but for the scheme of the target, so the differing results can only come
    // from it.
    for (const bool enClair : {false, true}) {
        SCOPED_TRACE(enClair ? "to http" : "to https");
        UpdaterFixture r;
        const std::string ailleurs = std::string(enClair ? "http" : "https") + "://miroir.example.net/zk_addons.htm";
        r.fake.web().redirect(kPage, ailleurs);
        // Served in both runs, on http too: the page must be turned down for its address and not
        // because nothing is there.
        r.fake.web().serve(ailleurs, pageAvecLien("setup_startivella26.exe"));
        // Likewise present in both runs, so that the missing download after a refused redirect
        // means that none was asked for.
        r.fake.web().serve(kBase + "setup_startivella26.exe", "MZ");
        r.demarrer();
        r.fake.advance(3000);
        if (enClair) {
            ASSERT_EQ(r.fake.ui().messageBoxes().size(), 1u);
            EXPECT_EQ(r.fake.ui().messageBoxes()[0].text, kMessageIntrouvable);
            EXPECT_TRUE(r.appels("download").empty());
        } else {
            EXPECT_TRUE(r.fake.ui().messageBoxes().empty());
            EXPECT_EQ(r.appels("download").size(), 1u);
        }
    }
}

// A length is read whatever its number of digits, and only a number is one.
TEST(UpdaterPage, ContentLengthIsAnyRunOfDigits) {
    // Leading zeros do not count against a length: 40 digits still give 2147483648. The largest
    // 64-bit value is read and the next one gives no value instead of wrapping to 0. The row of
    // twenty nines has as many digits as that largest value, so counting digits would not tell
    // them apart. Blanks are dropped around the number but not accepted inside it, and an empty
    // text is no length, which differs from a length of 0.
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cas{
        {"1234", 1234},
        {std::string(30, '0') + "2147483648", 2147483648u},
        {" 12\t", 12},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [texte, valeur] : cas) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(platform::contentLength(texte), valeur);
    }
}

// The setup's address carries its name percent-encoded, whatever it holds.
TEST(UpdaterPage, SetupAddressIsPercentEncoded) {
    // Letters, digits, dash, dot and underscore go through unchanged, so an ordinary setup name
    // appears in the address as it does on the page.
    EXPECT_EQ(pageMaj::adresseSetup(kBase, "setup_startivella-1.26.exe"), kBase + "setup_startivella-1.26.exe");
    // The length is given because a NUL stands inside the name. It counts bytes, not letters: nine
    // single ones and two for é in UTF-8, 11 in all. Each byte is encoded by itself, so é becomes
    // %C3%A9, and a percent sign becomes %25 so that it cannot start an escape.
    EXPECT_EQ(pageMaj::adresseSetup(kBase, std::string("a b#c%d\"\0é", 11)), kBase + "a%20b%23c%25d%22%00%C3%A9");
}

// The settings name the publisher, and may pin its key: a setup passes
// when its signer is that one.
TEST(UpdaterPage, SettingsGiveThePublisherEverySetupIsCheckedAgainst) {
    // What the settings demand, who signed the setup, and whether a click may start it.
    struct Cas {
        const char* nom;
        // Publisher and key are set independently of each other; without a value the key is left
        // out of the file and the default applies.
        std::optional<std::string> editeur, empreinte;
        platform::Signer signataire;
        bool installe;
    };
    // 64 hexadecimal digits, the length of a SHA-256 in text, so this row is about a wrong key and
    // not about a badly formed one.
    const std::string autreCle(64, 'c');
    // A signature alone is not enough: a publisher in the settings replaces the default name, so a
    // setup signed by Startivella is then refused. A pinned key is asked for in addition to the
    // name, which is why the right name with another key fails. An empty pin counts as no pin;
    // read as a key, it would refuse every setup.
    const std::vector<Cas> cas{
        {"no settings, the default publisher",
         std::nullopt,
         std::nullopt,
         {{"Startivella"}, fake::kMakerKeySha256},
         true},
        {"a publisher set, the default one signed",
         "Éditions Mistral",
         std::nullopt,
         {{"Startivella"}, fake::kMakerKeySha256},
         false},
        {"a publisher set and signing",
         "Éditions Mistral",
         std::nullopt,
         {{"Éditions Mistral"}, fake::kMakerKeySha256},
         true},
        {"the key pinned", std::nullopt, fake::kMakerKeySha256, {{"Startivella"}, fake::kMakerKeySha256}, true},
        {"another key pinned", std::nullopt, autreCle, {{"Startivella"}, fake::kMakerKeySha256}, false},
        {"an empty pin keeps the default", std::nullopt, "", {{"Startivella"}, fake::kMakerKeySha256}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        UpdaterFixture r;
        // Capitals here and small letters on the next line: section and key are found without
        // regard to case. If they were not, the row with its own publisher signing would fall back
        // to the default name and be refused.
        if (c.editeur) r.profile.set("C:\\Startivella\\updater.ini", "UPDATER", "EDITEUR", *c.editeur);
        if (c.empreinte) r.profile.set("C:\\Startivella\\updater.ini", "updater", "empreinte", *c.empreinte);
        r.servirRevision26();
        // Comes after servirRevision26, so that this signer is the last one recorded for these
        // bytes.
        r.fake.web().sign(testing::kOctetsSetup, c.signataire);
        r.demarrer();
        ASSERT_TRUE(r.jusquALaNotice());
        // Queued before the click for the rows that are refused: their message then closes after 1
        // s instead of holding up the run.
        r.fake.ui().answerNext(MsgAnswer::Ok, 1000);
        r.fake.ui().click(*r.fake.ui().form("Form1"));
        // Leaves ample time for the verdict and for the message that follows a refusal, so the
        // counts below are final.
        r.fake.advance(20000);
        // Checked once in every row, refused or not: a setup that does not start was turned down
        // by the check and not simply left alone.
        ASSERT_EQ(r.appels("verify").size(), 1u);
        EXPECT_EQ(r.appels("verify")[0].address, testing::kSetup26);
        // Counts all calls to the shell, so a refused setup must not be started in any other way
        // either.
        EXPECT_EQ(r.fake.shell().calls().size(), c.installe ? 1u : 0u);
    }
}

}  // namespace
}  // namespace startivella
