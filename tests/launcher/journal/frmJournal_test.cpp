// The log-on journal's window: what it draws of a run, what the mouse and the
// keyboard show, the runs' list and an empty journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/journal/JournalFichier.h"
#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using fake::DrawCall;
using journal::Ouverture;
using journal::Passage;

constexpr const char* kIntrouvable = "Le fichier spécifié est introuvable.";

// A run of three entries: one opened, one that failed, one never reached.
Passage passage(const std::string& debut) {
    Passage p;
    p.debut = debut;
    p.icone = 1000;
    p.fin = 6000;
    p.entrees = {
        Ouverture{.texte = "C:\\Outils\\agenda.exe",
                  .delai = 2,
                  .annonce = 1500,
                  .ouverture = 2100,
                  .programme = "C:\\Outils\\agenda.exe",
                  .resultat = 42},
        Ouverture{.texte = "C:\\absent.exe",
                  .delai = 4,
                  .annonce = 3500,
                  .ouverture = 4050,
                  .programme = "C:\\absent.exe",
                  .resultat = 2,
                  .raison = kIntrouvable},
        Ouverture{.texte = "C:\\tard.exe", .delai = 9},
    };
    p.processeur = {100, 90, 80, 30, 100, 20, 10};
    return p;
}

struct Journal : testing::LauncherFixture {
    explicit Journal(const std::vector<testing::Entree>& liste = {}) {
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe(liste);
        EXPECT_TRUE(demarrer());
    }
    frmJournal& j() { return app.vueJournal; }
    std::vector<DrawCall> dessin() { return fake.ui().paint(*j().picFrise); }
    // The middle of an entry's row, once painted.
    int milieu(int ligne) { return j().trace.haut + (ligne - j().trace.premiere) * j().trace.hauteurLigne + 2; }
};

// The calls whose rectangle, text or first point starts within that row's band.
std::vector<DrawCall> dansLaLigne(const std::vector<DrawCall>& calls, const frmJournal::Trace& t, int ligne,
                                  DrawCall::Kind kind) {
    std::vector<DrawCall> out;
    const int haut = t.haut + (ligne - t.premiere) * t.hauteurLigne;
    for (const DrawCall& c : calls) {
        const int y = c.points.empty() ? c.y : c.points[0].y;
        if (c.kind == kind && y >= haut && y < haut + t.hauteurLigne) out.push_back(c);
    }
    return out;
}

bool deCouleur(const std::vector<DrawCall>& calls, platform::Rgb c) {
    for (const DrawCall& d : calls)
        if (d.colour == c) return true;
    return false;
}

// At every DPI the window is drawn at, sizes grow with it and the marks stand where the times say.
TEST(JournalWindow, AFailedEntryIsDrawnRedAndItsReasonIsTheHoverText) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        Journal r;
        r.fake.ui().setDpi(dpi);
        r.j().montrer({passage("2026-12-18 08:01:02")});
        const auto calls = r.dessin();
        const auto& t = r.j().trace;
        EXPECT_GE(t.hauteurLigne, 16 * dpi / 96);
        for (const DrawCall& c : calls)
            if (c.kind == DrawCall::Polyline && c.colour == frmJournal::kProcesseur) {
                EXPECT_EQ(c.width, 2 * dpi / 96);
            }

        const auto ouverte = dansLaLigne(calls, t, 0, DrawCall::Fill);
        const auto echouee = dansLaLigne(calls, t, 1, DrawCall::Fill);
        EXPECT_TRUE(deCouleur(ouverte, frmJournal::kOuvert));
        EXPECT_FALSE(deCouleur(ouverte, frmJournal::kEchec));
        EXPECT_FALSE(deCouleur(echouee, frmJournal::kOuvert));
        // The failed entry's bar runs from its delay's mark to its opening, in red.
        int debut = 1 << 30, fin = 0;
        for (const DrawCall& c : echouee)
            if (c.colour == frmJournal::kEchec) debut = std::min(debut, c.x), fin = std::max(fin, c.x + c.width);
        EXPECT_EQ(debut, t.x(4000));
        EXPECT_NEAR(fin, t.x(4050), 2.0 * dpi / 96 + 1);
        // Its name in red, the others' not.
        const auto noms = dansLaLigne(calls, t, 1, DrawCall::Text);
        ASSERT_EQ(noms.size(), 1u);
        EXPECT_EQ(noms[0].text, "absent.exe");
        EXPECT_EQ(noms[0].colour, frmJournal::kEchec);
        // Never reached: a mark, no bar.
        EXPECT_FALSE(deCouleur(dansLaLigne(calls, t, 2, DrawCall::Fill), frmJournal::kOuvert));

        r.fake.ui().hover(*r.j().picFrise, t.x0, r.milieu(1));
        EXPECT_EQ(r.j().picFrise->toolTip(), kIntrouvable);
        r.fake.ui().hover(*r.j().picFrise, t.x0, r.milieu(0));
        EXPECT_EQ(r.j().picFrise->toolTip(), "");
        r.fake.ui().hover(*r.j().picFrise, t.x0, r.milieu(1));
        r.fake.ui().leave(*r.j().picFrise);
        EXPECT_EQ(r.j().picFrise->toolTip(), "");
    }
}

TEST(JournalWindow, TheLoadCurveHasOnePointASecondUnderTheRows) {
    Journal r;
    r.j().montrer({passage("2026-12-18 08:01:02")});
    const auto calls = r.dessin();
    const auto& t = r.j().trace;
    std::vector<platform::Point> courbe;
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::Polyline && c.colour == frmJournal::kProcesseur) courbe = c.points;
    const std::vector<int> charges{100, 90, 80, 30, 100, 20, 10};
    ASSERT_EQ(courbe.size(), charges.size());
    for (std::size_t s = 0; s < charges.size(); ++s) {
        EXPECT_EQ(courbe[s].x, t.x(static_cast<journal::Instant>(s) * 1000));
        EXPECT_EQ(courbe[s].y, t.courbeBas - (t.courbeBas - t.courbeHaut) * charges[s] / 100);
    }
    EXPECT_GE(t.courbeHaut, t.haut + 3 * t.hauteurLigne);
    EXPECT_LT(t.courbeBas, t.axe);
}

TEST(JournalWindow, RunsAreListedNewestFirstAndEachShowsItsBilan) {
    Journal r;
    Passage recent = passage("2026-12-18 08:01:02"), ancien = passage("2026-12-17 07:59:00");
    ancien.entrees.resize(1);
    r.j().montrer({recent, ancien});
    auto& liste = *r.j().lstPassages;
    ASSERT_EQ(liste.count(), 2);
    EXPECT_EQ(liste.itemText(0), "18/12/2026 à 08:01:02");
    EXPECT_EQ(liste.itemText(1), "17/12/2026 à 07:59:00");
    EXPECT_EQ(liste.listIndex(), 0);
    // In the middle of the work area.
    const platform::Form& f = *r.j().form();
    const platform::Rect zone = r.fake.ui().workArea();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.left(), (zone.width - f.width()) / 2);
    EXPECT_EQ(f.top(), (zone.height - f.height()) / 2);
    const auto bilan = [](const Passage& p) {
        std::string texte;
        for (const std::string& l : journal::lignesBilan(p)) texte += (texte.empty() ? "" : "\n") + l;
        return texte;
    };
    EXPECT_EQ(r.j().lblBilan->caption(), bilan(recent));
    EXPECT_EQ(r.j().lblDetail->caption(), "C:\\Outils\\agenda.exe : délai 2 s, ouvert à 2,1 s");

    r.fake.ui().select(liste, 1);
    EXPECT_EQ(r.j().lblBilan->caption(), bilan(ancien));
    EXPECT_TRUE(dansLaLigne(r.dessin(), r.j().trace, 1, DrawCall::Text).empty());
}

// Tab goes from the runs to the timeline; there the arrows move the row
// whose details show, and the row stays in sight; Escape closes.
TEST(JournalWindow, ArrowsMoveBetweenRowsAndShowTheirDetails) {
    Journal r;
    Passage p = passage("2026-12-18 08:01:02");
    for (int i = 0; i < 40; ++i)
        p.entrees.push_back(
            {.texte = "C:\\n" + std::to_string(i) + ".exe", .delai = 10, .ouverture = 10000, .resultat = 42});
    r.j().montrer({p});
    auto& form = *r.fake.ui().form("frmJournal");
    r.j().lstPassages->setFocus();
    r.fake.ui().tab(form);
    ASSERT_TRUE(r.j().picFrise->hasFocus());
    r.dessin();
    const auto& t = r.j().trace;
    ASSERT_LT(t.lignesVisibles, 43);

    r.fake.ui().key(*r.j().picFrise, platform::kKeyDown);
    EXPECT_EQ(r.j().ligne, 1);
    EXPECT_EQ(r.j().lblDetail->caption(), std::string("C:\\absent.exe : délai 4 s, échec à 4,1 s : ") + kIntrouvable);
    // The current row is shaded, and outlined while the timeline has the focus.
    const auto calls = r.dessin();
    EXPECT_FALSE(dansLaLigne(calls, t, 1, DrawCall::Polyline).empty());
    EXPECT_TRUE(dansLaLigne(calls, t, 0, DrawCall::Polyline).empty());
    r.fake.ui().key(*r.j().picFrise, platform::kKeyDown);
    EXPECT_EQ(r.j().lblDetail->caption(), "C:\\tard.exe : délai 9 s, pas ouvert");
    r.fake.ui().key(*r.j().picFrise, platform::kKeyUp);
    EXPECT_EQ(r.j().ligne, 1);

    r.fake.ui().key(*r.j().picFrise, platform::kKeyEnd);
    EXPECT_EQ(r.j().ligne, 42);
    const auto bas = r.dessin();
    EXPECT_GT(t.premiere, 0);
    const auto dernier = dansLaLigne(bas, t, 42, DrawCall::Text);
    ASSERT_EQ(dernier.size(), 1u);
    EXPECT_EQ(dernier[0].text, "n39.exe");
    r.fake.ui().key(*r.j().picFrise, platform::kKeyHome);
    EXPECT_EQ(r.j().ligne, 0);
    r.dessin();
    EXPECT_EQ(t.premiere, 0);

    r.fake.ui().tab(form);
    EXPECT_EQ(form.focused(), "lstPassages");
    r.fake.ui().key(*r.j().picFrise, platform::kKeyEscape);
    EXPECT_FALSE(r.j().loaded());
}

TEST(JournalWindow, AnEmptyJournalSaysSo) {
    Journal r;
    r.j().show();
    ASSERT_TRUE(r.j().loaded());
    EXPECT_EQ(r.j().lstPassages->count(), 0);
    EXPECT_EQ(r.j().lblBilan->caption(), "Aucun démarrage n'a encore été enregistré.");
    EXPECT_TRUE(r.dessin().empty());
    r.fake.ui().key(*r.j().picFrise, platform::kKeyDown);
    EXPECT_EQ(r.j().ligne, -1);
}

// The editor's list offers the journal in its context menu, after its own command.
TEST(JournalWindow, TheEditorsContextMenuOpensIt) {
    Journal e({{"C:\\a.exe", 5}});
    ASSERT_EQ(e.app.lancer.ListSimple->count(), 1);
    e.fake.ui().chooseNext(1);
    e.fake.ui().rightClick(*e.app.lancer.ListSimple, 0);
    ASSERT_FALSE(e.fake.ui().menus().empty());
    EXPECT_EQ(e.fake.ui().menus().back().entries.at(1).caption, "Journal de démarrage");
    EXPECT_TRUE(e.app.vueJournal.loaded() && e.app.vueJournal.form()->visible());
}

// Runs read from damaged files, at the far ends of what a run can last:
// drawn, scrolled and summed without overflow (the sanitizer stops the
// test on any), with a handful of labels on the axis.
TEST(JournalWindow, RunsAtTheLimitsOfTimeAreDrawn) {
    const std::vector<std::string> fichiers{
        "9223372036854775807;fin;;;;;;;;\r\n-9223372036854775808;session;;;;;;;;\r\n"
        "9223372036854775807;ouverture;0;2147483647;a.exe;a.exe;;42;;\r\n",
        "4294967294000;fin;;;;;;;;\r\n-4294967294000;session;;;;;;;;\r\n"
        "4294967294000;ouverture;0;2147483647;a.exe;a.exe;;42;;\r\n"
        "-4294967294000;ouverture;1;-2147483648;b.exe;b.exe;;2;;\r\n"
        "4294967294000;processeur;;;;;;;;100\r\n",
    };
    Journal r;
    for (const std::string& f : fichiers) {
        SCOPED_TRACE(f);
        const auto p = JournalFichier::decoder(JournalFichier::entete() + f);
        ASSERT_TRUE(p);
        r.j().montrer({*p, *p});
        int etiquettes = 0;
        for (const DrawCall& c : r.dessin())
            if (c.kind == DrawCall::Text && c.y > r.j().trace.axe) ++etiquettes;
        EXPECT_GE(etiquettes, 2);
        EXPECT_LE(etiquettes, 12);
        r.fake.ui().key(*r.j().picFrise, platform::kKeyEnd);
        r.fake.ui().select(*r.j().lstPassages, 1);
        r.dessin();
    }
}

std::vector<std::string> textes(const std::vector<DrawCall>& calls) {
    std::vector<std::string> out;
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::Text) out.push_back(c.text);
    return out;
}

// Rows of one program read with their arguments and numbers, the details
// give the whole command; the run's moments are drawn across the rows in
// their colours, the guard's too, with a legend of the kinds present.
TEST(JournalWindow, RowsAreToldApartAndTheMomentsHaveALegend) {
    Journal r;
    Passage p = passage("2026-12-18 08:01:02");
    p.entrees.clear();
    for (int i = 0; i < 3; ++i)
        p.entrees.push_back({.rang = i,
                             .texte = "C:\\Outils\\mt.exe -P" + std::to_string(i + 1),
                             .delai = i,
                             .ouverture = 1000 * i + 500,
                             .programme = "C:\\Outils\\mt.exe",
                             .arguments = "-P" + std::to_string(i + 1),
                             .resultat = 42});
    p.marques = {{1000, journal::Genre::Icone, ""},
                 {2000, journal::Genre::Garde, "Outil : réinscrit au démarrage, désactivé"},
                 {6000, journal::Genre::Fin, "Tous les programmes ont été lancés."}};
    r.j().montrer({p});
    const auto calls = r.dessin();
    const auto& t = r.j().trace;
    for (int i = 0; i < 3; ++i) {
        const auto nom = dansLaLigne(calls, t, i, DrawCall::Text);
        ASSERT_EQ(nom.size(), 1u);
        EXPECT_EQ(nom[0].text, "mt.exe -P" + std::to_string(i + 1) + " (n° " + std::to_string(i + 1) + ")");
    }
    EXPECT_EQ(r.j().lblDetail->caption(), "C:\\Outils\\mt.exe -P1 : délai 0 s, ouvert à 0,5 s");
    const std::vector<std::string> legende{"icône", "garde", "fin"};
    const auto tous = textes(calls);
    for (const std::string& nom : legende) EXPECT_NE(std::find(tous.begin(), tous.end(), nom), tous.end()) << nom;
    EXPECT_EQ(std::find(tous.begin(), tous.end(), "arrêt"), tous.end());
    bool garde = false;
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::Line && c.colour == frmJournal::kGarde)
            garde = garde || (c.points[0].x == t.x(2000) && c.points[1].y > c.points[0].y);
    EXPECT_TRUE(garde);
    EXPECT_NE(r.j().lblBilan->caption().find("Garde à 2 s : Outil"), std::string::npos) << r.j().lblBilan->caption();
}

// With more rows than fit, the canvas has a scroll bar (which takes its
// width from the drawing): it shows other rows and leaves the current one.
TEST(JournalWindow, ManyRowsScrollWithTheBar) {
    Journal r;
    Passage p = passage("2026-12-18 08:01:02");
    p.entrees.clear();
    for (int i = 0; i < 200; ++i)
        p.entrees.push_back({.rang = i,
                             .texte = "C:\\n" + std::to_string(i) + ".exe",
                             .delai = i,
                             .ouverture = 1000 * i + 900,
                             .resultat = 42});
    r.j().montrer({p});
    const int largeur = r.j().picFrise->width() * 96 / 1440;
    r.dessin();
    const auto& t = r.j().trace;
    ASSERT_GT(t.lignesVisibles, 5);
    ASSERT_LT(t.lignesVisibles, 200);
    const auto calls = r.dessin();
    int droite = 0;
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::Fill) droite = std::max(droite, c.x + c.width);
    EXPECT_LE(droite, largeur - 17);

    r.fake.ui().scroll(*r.j().picFrise, 50);
    EXPECT_EQ(r.j().picFrise->scrollPosition(), 50);
    auto haut = dansLaLigne(r.dessin(), t, 50, DrawCall::Text);
    ASSERT_EQ(haut.size(), 1u);
    EXPECT_EQ(haut[0].text, "n50.exe");
    EXPECT_EQ(r.j().ligne, 0);
    // As far as the last row, no further.
    r.fake.ui().scroll(*r.j().picFrise, 1000);
    r.dessin();
    EXPECT_EQ(t.premiere, 200 - t.lignesVisibles);
    EXPECT_FALSE(dansLaLigne(r.dessin(), t, 199, DrawCall::Text).empty());
    // The keyboard's row comes back in sight, moved or not.
    r.fake.ui().key(*r.j().picFrise, platform::kKeyHome);
    r.dessin();
    EXPECT_EQ(t.premiere, 0);
    EXPECT_EQ(r.j().picFrise->scrollPosition(), 0);
    r.fake.ui().scroll(*r.j().picFrise, 80);
    r.fake.ui().key(*r.j().picFrise, platform::kKeyDown);
    r.dessin();
    EXPECT_EQ(r.j().ligne, 1);
    EXPECT_EQ(t.premiere, 1);
}

// However long the run, the axis has labels as many as fit, none over
// another, at each DPI.
TEST(JournalWindow, TheAxisHasAsManyLabelsAsFit) {
    for (const int dpi : {96, 192})
        for (const journal::Instant fin : {3000LL, 47000LL, 650000LL, 90000000LL, 4000000000LL}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, " + std::to_string(fin) + " ms");
            Journal r;
            r.fake.ui().setDpi(dpi);
            Passage p = passage("2026-12-18 08:01:02");
            p.fin = fin;
            r.j().montrer({p});
            const auto calls = r.dessin();
            std::vector<DrawCall> etiquettes;
            for (const DrawCall& c : calls)
                if (c.kind == DrawCall::Text && c.y > r.j().trace.axe) etiquettes.push_back(c);
            EXPECT_GE(etiquettes.size(), 3u);
            for (std::size_t i = 1; i < etiquettes.size(); ++i)
                EXPECT_GT(etiquettes[i].x, etiquettes[i - 1].x + etiquettes[i - 1].width) << etiquettes[i].text;
        }
}

// The runs' list costs only the files' names: a run is read when chosen,
// the one before let go, and the window keeps nothing once closed.
TEST(JournalWindow, ARunIsReadWhenChosenAndLetGoOnClose) {
    Journal r;
    const std::string dossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\journal\\";
    for (const char* nom : {"2026-12-17_07-59-00.csv", "2026-12-18_08-01-02.csv"})
        r.fake.files().put(dossier + nom, JournalFichier::entete() + "0;entree;0;2;C:\\" + std::string(nom, 10) +
                                              ".exe;;;;;\r\n"
                                              "6000;fin;;;;;;;;\r\n");
    r.j().show();
    ASSERT_EQ(r.j().passages.size(), 2u);
    EXPECT_EQ(r.j().lstPassages->itemText(1), "17/12/2026 à 07:59:00");
    ASSERT_EQ(r.j().passages[0].entrees.size(), 1u);
    EXPECT_EQ(r.j().passages[0].entrees[0].texte, "C:\\2026-12-18.exe");
    EXPECT_TRUE(r.j().passages[1].entrees.empty());
    r.fake.ui().select(*r.j().lstPassages, 1);
    EXPECT_TRUE(r.j().passages[0].entrees.empty());
    ASSERT_EQ(r.j().passages[1].entrees.size(), 1u);
    EXPECT_EQ(r.j().lblDetail->caption(), "C:\\2026-12-17.exe : délai 2 s, pas ouvert");
    r.fake.ui().key(*r.j().picFrise, platform::kKeyEscape);
    EXPECT_FALSE(r.j().loaded());
    EXPECT_TRUE(r.j().passages.empty());
}

// Opened from the tray, the window stays when the run ends; the program
// ends once the user closes it.
TEST(JournalWindow, TheRunsEndWaitsForTheWindowsClose) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    r.ecrireListe({{"C:\\a.exe", 3}});
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(2500));
    r.app.afficheJournal();
    ASSERT_TRUE(r.app.vueJournal.loaded());
    EXPECT_EQ(r.app.vueJournal.lblBilan->caption(), "Démarrage en cours : 0 entrée ouverte sur 1.");
    r.fake.advance(30000);
    EXPECT_FALSE(r.fake.ui().ended());
    // What it shows is the run as it ended.
    EXPECT_EQ(r.app.vueJournal.lblBilan->caption(), "Démarrage en 4 s ; aucun échec.");
    EXPECT_EQ(testing::fichiersOuverts(r.fake), std::vector<std::string>{"C:\\a.exe"});
    EXPECT_TRUE(r.app.vueJournal.form()->visible());
    r.fake.ui().key(*r.app.vueJournal.picFrise, platform::kKeyEscape);
    EXPECT_FALSE(r.fake.ui().ended());
    r.fake.advance(6000);
    EXPECT_TRUE(r.fake.ui().ended());
}

// A big list's run packs its openings a while before writing them: the
// window opened meanwhile shows each one opened so far.
TEST(JournalWindow, ABigListsRunShowsItsOpeningsSoFar) {
    testing::LauncherFixture r;
    r.ecrireTempo("1");
    std::vector<testing::Entree> entrees;
    entrees.reserve(1000);
    for (int i = 0; i < 1000; ++i) entrees.push_back({"C:\\p" + std::to_string(i) + ".exe", 2});
    r.ecrireListe(entrees);
    ASSERT_TRUE(r.demarrer());
    ASSERT_TRUE(r.fake.advance(30000));
    const std::size_t ouvertes = testing::fichiersOuverts(r.fake).size();
    ASSERT_GT(ouvertes, 10u);
    r.app.afficheJournal();
    ASSERT_TRUE(r.app.vueJournal.loaded());
    EXPECT_EQ(r.app.vueJournal.lblBilan->caption(),
              "Démarrage en cours : " + std::to_string(ouvertes) + " entrées ouvertes sur 1000 ; aucun échec.");
}

// A wait on conditions: a band from its start to its end, above the bar,
// and the condition as the row's hover text.
TEST(JournalWindow, AWaitIsDrawnBetweenTheDelayAndTheOpeningWithItsCondition) {
    Journal r;
    Passage p = passage("2026-12-18 08:01:02");
    p.entrees[0].attente = 2000;
    p.entrees[0].finAttente = 2100;
    p.entrees[0].attendu = "En attente du réseau :";
    p.entrees[0].attenteDepassee = true;
    r.j().montrer({p});
    const auto calls = r.dessin();
    const auto& t = r.j().trace;
    int debut = 1 << 30, fin = 0;
    for (const DrawCall& c : dansLaLigne(calls, t, 0, DrawCall::Fill))
        if (c.colour == frmJournal::kAttente) debut = std::min(debut, c.x), fin = std::max(fin, c.x + c.width);
    EXPECT_EQ(debut, t.x(2000));
    EXPECT_EQ(fin, t.x(2100) + 1);
    EXPECT_FALSE(deCouleur(dansLaLigne(calls, t, 2, DrawCall::Fill), frmJournal::kAttente));
    r.fake.ui().hover(*r.j().picFrise, t.x0, r.milieu(0));
    EXPECT_EQ(r.j().picFrise->toolTip(), "En attente du réseau (attente dépassée)");
    r.fake.ui().hover(*r.j().picFrise, t.x0, r.milieu(1));
    EXPECT_EQ(r.j().picFrise->toolTip(), kIntrouvable);
}

}  // namespace
}  // namespace startivella
