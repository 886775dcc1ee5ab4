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
         {},
         {"Démarrage en 9 s ; 1 échec : notepad2.exe."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 2000, 2), ouverte("C:\\c.exe", 3000, 2),
          ouverte("C:\\d.exe", 4000, 31), ouverte("C:\\e.exe", 5000, 5)},
         {},
         {},
         {"Démarrage en 5 s ; 4 échecs : b.exe, c.exe, d.exe et 1 autre."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\Office\\outlook.exe", 4000)},
         plein,
         {},
         {"Démarrage en 4 s ; aucun échec.",
          "outlook.exe s'est ouvert sur un processeur saturé : donnez-lui un délai plus long."}},
        {{ouverte("C:\\a.exe", 1000), ouverte("C:\\b.exe", 4000), ouverte("C:\\c.exe", 7000)},
         plein,
         {},
         {"Démarrage en 7 s ; aucun échec.",
          "b.exe et c.exe se sont ouverts sur un processeur saturé : donnez-leur un délai plus long."}},
        {{}, {}, 3000, {"Démarrage en 3 s ; aucun échec."}},
        {{}, {}, {}, {"Aucun programme ouvert ; aucun échec."}},
    };
    for (const Cas& c : cas) {
        Passage p;
        p.entrees = c.entrees;
        p.processeur = c.processeur;
        p.fin = c.fin;
        EXPECT_EQ(lignesBilan(p), c.lignes);
    }
}

}  // namespace
}  // namespace startivella::journal
