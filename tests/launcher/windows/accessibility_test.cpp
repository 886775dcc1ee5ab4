// What a screen reader reads of the launcher's windows: a name for every
// control, the one the user sees beside it, and the journal's timeline rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace startivella {
namespace {

using platform::ControlKind;

struct Lecteur : testing::LauncherFixture {
    Lecteur() {
        fake.ui().setCommandLine("/edit");
        ecrireTempo("1");
        ecrireListe({{"C:\\Outils\\agenda.exe", 20}});
        EXPECT_TRUE(demarrer());
    }
    fake::FakeForm& fenetre(const std::string& nom) {
        fake::FakeForm* f = fake.ui().form(nom);
        EXPECT_NE(f, nullptr) << nom;
        return *f;
    }
};

TEST(ScreenReader, EveryControlIsNamedByWhatTheUserSeesBesideIt) {
    Lecteur r;
    r.fake.run([&] {
        r.app.lancer.cmdPlus_Click();  // the full layout, its start-up sources too
        r.app.vueJournal.show();
        r.app.tempo.show();
    });
    struct Attendu {
        const char *fenetre, *controle, *nom;
    };
    const Attendu attendus[] = {
        {"frmLancer", "ListSimple", "Liste des programmes ou documents à lancer au démarrage"},
        {"frmLancer", "TxtTempo", "teporisation de lancement de la sélection"},
        {"frmLancer", "txtChemin", "Chemin de l'élément sélectionné"},
        {"frmLancer", "ListLancerTemp", "Programmes ou documents restant à lancer"},
        {"frmLancer", "listProgReg", "Liste des programmes au démarrage dans la base de registre"},
        {"frmLancer", "listProgDem", "Liste des programmes dans menu démarrage"},
        {"frmLancer", "cmdAdd", "+"},
        {"frmTempo", "Slider1", "Valeur de la tempo au démarrage :"},
        {"frmTempo", "Image1", "Startivella - Temporisation"},
        {"frmInfo", "Image1", "Cliquez pour stopper le démarrage"},
        {"frmJournal", "lstPassages", "Démarrages :"},
    };
    for (const Attendu& a : attendus) {
        fake::FakeForm& f = r.fenetre(a.fenetre);
        EXPECT_EQ(f.accessibleName(f.control<platform::Control>(a.controle)), a.nom) << a.fenetre << " " << a.controle;
    }
    // Whatever a window adds: every control shown but a label without text has a name.
    for (const char* nom : {"frmLancer", "frmTempo", "frmInfo", "frmJournal"}) {
        fake::FakeForm& f = r.fenetre(nom);
        for (const platform::Control* c : f.controls()) {
            if (!c->visible() || (c->kind() == ControlKind::Label && c->caption().empty())) continue;
            EXPECT_NE(f.accessibleName(*c), "") << nom << " " << c->name();
        }
    }
}

TEST(ScreenReader, TheTimelineReadsAsOneRowAnEntry) {
    Lecteur r;
    journal::Passage p;
    p.debut = "2026-12-18 08:01:02";
    p.fin = 6000;
    p.entrees = {
        journal::Ouverture{.texte = "C:\\Outils\\agenda.exe", .delai = 2, .ouverture = 2100, .resultat = 42},
        journal::Ouverture{.texte = "C:\\absent.exe",
                           .delai = 4,
                           .ouverture = 4050,
                           .resultat = 2,
                           .raison = "Le fichier spécifié est introuvable."},
        journal::Ouverture{.texte = "C:\\tard.exe", .delai = 9},
    };
    r.fake.run([&] { r.app.vueJournal.montrer({p}); });
    platform::Canvas& frise = *r.app.vueJournal.picFrise;
    EXPECT_EQ(
        r.fake.ui().accessibleRows(frise),
        (std::vector<std::string>{"C:\\Outils\\agenda.exe : délai 2 s, ouvert à 2,1 s",
                                  "C:\\absent.exe : délai 4 s, échec à 4,1 s : Le fichier spécifié est introuvable.",
                                  "C:\\tard.exe : délai 9 s, pas ouvert"}));
    // The rows follow the run chosen: none for an empty journal.
    r.fake.run([&] { r.app.vueJournal.montrer({}); });
    EXPECT_EQ(r.fake.ui().accessibleRows(frise), std::vector<std::string>{});
}

// In high contrast the timeline takes the system's colours: the current row
// in the highlight, its name in the highlight's text, the others in the text
// colour, a failure's red included.
TEST(ScreenReader, TheTimelineTakesTheSystemsColoursInHighContrast) {
    Lecteur r;
    const platform::ContrastColours hc{{0, 0, 0}, {255, 255, 255}, {26, 235, 255}, {0, 0, 1}};
    r.fake.ui().setHighContrast(hc);
    journal::Passage p;
    p.debut = "2026-12-18 08:01:02";
    p.fin = 6000;
    p.processeur = {50, 20};
    p.entrees = {
        journal::Ouverture{.texte = "C:\\agenda.exe", .delai = 2, .ouverture = 2100, .resultat = 42},
        journal::Ouverture{.texte = "C:\\absent.exe", .delai = 4, .ouverture = 4050, .resultat = 2, .raison = "?"},
    };
    r.fake.run([&] { r.app.vueJournal.montrer({p}); });
    const auto calls = r.fake.ui().paint(*r.app.vueJournal.picFrise);
    bool surligne = false;
    for (const fake::DrawCall& c : calls) {
        EXPECT_TRUE(c.colour == hc.window || c.colour == hc.windowText || c.colour == hc.highlight ||
                    c.colour == hc.highlightText)
            << c.kind << " " << c.text << " " << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
        surligne = surligne || c.colour == hc.highlight;
        if (c.text == "agenda.exe") {
            EXPECT_EQ(c.colour, hc.highlightText);  // the current row
        }
        if (c.text == "absent.exe") {
            EXPECT_EQ(c.colour, hc.windowText);
        }
    }
    EXPECT_TRUE(surligne);
}

}  // namespace
}  // namespace startivella
