// What the journal says of a run at a glance: its length, its failures, and
// the entries that opened on a processor still saturated by the one before.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "launcher/journal/Journal.h"

namespace startivella::journal {
namespace {

// An entry opened at t ms with that shell result.
Ouverture ouverte(const std::string& programme, Instant t, std::int64_t resultat = 42) {
    Ouverture o;
    o.texte = programme;
    o.programme = programme;
    o.ouverture = t;
    o.resultat = resultat;
    return o;
}

TEST(Arrondi, AsTheLibraryRoundsHalvesAwayFromZero) {
    for (const double x : {0.0, 0.4, 0.5, 0.49999999999999994, 1.5, 2.5, 2.4999, 1234.5, 3e15 + 0.5, 9.0e15, -0.5,
                           -0.49999999999999994, -2.5, -7.6, -3e15 - 0.5}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(arrondi(x), std::llround(x));
    }
}

TEST(Bilan, SaturatedOpeningsAndFailures) {
    struct Cas {
        const char* nom;
        std::vector<Ouverture> entrees;
        std::vector<std::uint8_t> processeur;
        std::vector<std::size_t> satures, echecs;
        std::optional<Instant> duree;
    };
    const std::vector<std::uint8_t> plein(30, 100);
    const std::vector<Cas> cas{
        {"the second opens 3 s after the first on a full processor",
         {ouverte("C:\\a.exe", 2000), ouverte("C:\\b.exe", 5000)},
         plein,
         {1},
         {},
         5000},
        {"the first of a run has no one before it", {ouverte("C:\\a.exe", 2000)}, plein, {}, {}, 2000},
        {"10 s after the one before is long enough, 9.9 s is not",
         {ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 11000), ouverte("C:\\c.exe", 20900)},
         plein,
         {2},
         {},
         20900},
        {"an average of 89 % over the two seconds before is not saturated",
         {ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000)},
         {100, 100, 100, 78, 100},
         {},
         {},
         4000},
        {"90 % is", {ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000)}, {0, 0, 80, 100, 0}, {1}, {}, 4000},
        {"only the seconds before the opening count",
         {ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000)},
         {100, 100, 10, 10, 100, 100},
         {},
         {},
         4000},
        {"seconds not sampled are no load", {ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000)}, {}, {}, {}, 4000},
        {"a failed opening is no cause nor victim; it counts in the length",
         {ouverte("C:\\a.exe", 1000), ouverte("C:\\absent.exe", 3000, 2), ouverte("C:\\c.exe", 14000),
          ouverte("C:\\d.exe", 16000, 0)},
         plein,
         {},
         {1, 3},
         16000},
        {"rows in another order than the openings (a test run)",
         {ouverte("C:\\b.exe", 5000), ouverte("C:\\a.exe", 2000)},
         plein,
         {0},
         {},
         5000},
        {"openings at the same instant in their rows' order",
         {ouverte("C:\\a.exe", 1000), ouverte("C:\\c.exe", 4000), ouverte("C:\\b.exe", 4000)},
         plein,
         {1, 2},
         {},
         4000},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Passage p;
        p.entrees = c.entrees;
        p.processeur = c.processeur;
        const Bilan b = bilan(p);
        EXPECT_EQ(b.surProcesseurPlein, c.satures);
        EXPECT_EQ(b.echecs, c.echecs);
        EXPECT_EQ(b.duree, c.duree);
    }
}

TEST(Bilan, OneOrTwoShortFrenchLines) {
    const std::vector<std::uint8_t> plein(30, 100);
    // An entry that waited on its conditions from debut until fin.
    const auto attendue = [](Ouverture o, Instant debut, Instant fin) {
        o.attente = debut;
        o.finAttente = fin;
        o.attendu = "En attente du réseau :";
        return o;
    };
    struct Cas {
        std::vector<Ouverture> entrees;
        std::vector<std::uint8_t> processeur;
        std::optional<Instant> fin;
        std::vector<std::string> lignes;
    };
    const std::vector<Cas> cas{
        {{ouverte("C:\\a.exe", 41600)}, {}, 50000, {"Démarrage en 42 s ; aucun échec."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\Outils\\notepad2.exe", 9000, 2)},
         {},
         15000,
         {"Démarrage en 9 s ; 1 échec : notepad2.exe."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 2000, 2), ouverte("C:\\c.exe", 3000, 2),
          ouverte("C:\\d.exe", 4000, 31), ouverte("C:\\e.exe", 5000, 5)},
         {},
         10000,
         {"Démarrage en 5 s ; 4 échecs : b.exe, c.exe, d.exe et 1 autre."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\Office\\outlook.exe", 4000)},
         plein,
         9000,
         {"Démarrage en 4 s ; aucun échec.",
          "outlook.exe s'est ouvert sur un processeur saturé : donnez-lui un délai plus long."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000), ouverte("C:\\c.exe", 7000)},
         plein,
         12000,
         {"Démarrage en 7 s ; aucun échec.",
          "b.exe et c.exe se sont ouverts sur un processeur saturé : donnez-leur un délai plus long."}},
        {{ouverte("C:\\a.exe", 1000), attendue(ouverte("C:\\b.exe", 9000), 2000, 9000)},
         {},
         12000,
         {"Démarrage en 9 s ; aucun échec.", "Attente : b.exe (7 s au plus)."}},
        {{attendue(ouverte("C:\\a.exe", 4000), 2000, 4000), attendue(ouverte("C:\\b.exe", 30000), 3000, 30000),
          ouverte("C:\\c.exe", 5000), attendue(ouverte("C:\\d.exe", 12000), 2000, 12000)},
         {},
         40000,
         {"Démarrage en 30 s ; aucun échec.", "Attentes les plus longues : b.exe, d.exe et a.exe (27 s au plus)."}},
        {{}, {}, 3000, {"Aucun programme ouvert."}},
        {{}, {}, {}, {"Démarrage en cours : 0 entrée ouverte sur 0."}},
    };
    for (const Cas& c : cas) {
        Passage p;
        p.entrees = c.entrees;
        p.processeur = c.processeur;
        p.fin = c.fin;
        EXPECT_EQ(lignesBilan(p), c.lignes);
    }
}

// What became of the run, said as it is: done, stopped and when, ended
// before every entry opened, still under way, a test; rows of one program
// told apart by their arguments and numbers.
TEST(Bilan, SaysWhatBecameOfTheRun) {
    const auto attend = [](const std::string& texte, std::int32_t delai) {
        Ouverture o;
        o.texte = texte;
        o.delai = delai;
        return o;
    };
    const auto avecArguments = [](Ouverture o, std::int32_t rang, const std::string& arguments) {
        o.rang = rang;
        o.arguments = arguments;
        return o;
    };
    struct Cas {
        const char* nom;
        std::vector<Ouverture> entrees;
        std::vector<Marque> marques;
        std::optional<Instant> fin;
        std::vector<std::string> lignes;
    };
    const std::vector<Cas> cas{
        {"stopped by a click on the notice, nothing opened, then ended",
         {attend("C:\\a.exe", 30)},
         {{1000, Genre::Icone, ""},
          {2400, Genre::Arret, "Clic sur la notice"},
          {36000, Genre::Fin, "Fin du programme"}},
         36000,
         {"Lancements stoppés à 2 s ; 1 entrée non ouverte."}},
        {"stopped and still there",
         {ouverte("C:\\a.exe", 1000), attend("C:\\b.exe", 30), attend("C:\\c.exe", 40)},
         {{2400, Genre::Arret, "Activer Startivella"}},
         {},
         {"Lancements stoppés à 2 s ; 2 entrées non ouvertes, programme encore actif ; aucun échec."}},
        {"stopped then resumed: done",
         {ouverte("C:\\a.exe", 9000)},
         {{2000, Genre::Arret, "Activer Startivella"}, {5000, Genre::Reprise, "Activer Startivella"}},
         10000,
         {"Démarrage en 9 s ; aucun échec."}},
        {"ended by \"Quitter\" with an entry never opened",
         {ouverte("C:\\a.exe", 2000, 2), attend("C:\\b.exe", 600)},
         {{20000, Genre::Fin, "Fin du programme"}},
         20000,
         {"Fin du programme à 20 s avant la fin du démarrage ; 1 entrée non ouverte ; 1 échec : a.exe."}},
        {"still under way",
         {ouverte("C:\\a.exe", 7000), attend("C:\\b.exe", 60)},
         {},
         {},
         {"Démarrage en cours : 1 entrée ouverte sur 2 ; aucun échec."}},
        {"a test from the editor",
         {attend("C:\\a.exe", 0), ouverte("C:\\a.exe", 12000)},
         {{10000, Genre::Test, "Tester"}, {18000, Genre::Fin, "Tous les programmes ont été lancés."}},
         18000,
         {"Test (Tester) : fin du programme à 18 s avant la fin du démarrage ; 1 entrée non ouverte ; aucun échec."}},
        {"equal names told apart",
         {avecArguments(ouverte("C:\\mt.exe", 1000, 2), 0, "-P1"),
          avecArguments(ouverte("C:\\mt.exe", 2000, 2), 1, "-P2"), avecArguments(ouverte("C:\\mt.exe", 3000), 2, "-P3"),
          avecArguments(ouverte("C:\\b.exe", 4000), 3, "-x")},
         {},
         5000,
         {"Démarrage en 4 s ; 2 échecs : mt.exe -P1 (n° 1) et mt.exe -P2 (n° 2)."}},
        {"the guard's doings",
         {ouverte("C:\\a.exe", 1000)},
         {{3000, Genre::Garde, "Outil : réinscrit au démarrage, désactivé"},
          {3000, Genre::Garde, "Autre : réinscrit au démarrage, non désactivé"},
          {4000, Genre::Garde, "Trois : réinscrit au démarrage, désactivé"}},
         5000,
         {"Démarrage en 1 s ; aucun échec.",
          "Garde à 3 s : Outil : réinscrit au démarrage, désactivé ; Autre : "
          "réinscrit au démarrage, non désactivé ; et 1 de plus."}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Passage p;
        p.entrees = c.entrees;
        p.marques = c.marques;
        p.fin = c.fin;
        EXPECT_EQ(lignesBilan(p), c.lignes);
    }
    // A row whose text a cut file lost goes by its number.
    Passage cut;
    cut.entrees = {ouverte("C:\\a.exe", 1000), Ouverture{.rang = 4}};
    EXPECT_EQ(libelles(cut), (std::vector<std::string>{"a.exe", "entrée 5"}));
}

}  // namespace
}  // namespace startivella::journal
