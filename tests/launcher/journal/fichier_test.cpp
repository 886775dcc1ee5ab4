// The journal's files: their rotation, their fields, and reading back a
// file cut while it was written.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "launcher/journal/Enregistreur.h"
#include "launcher/journal/Journal.h"
#include "launcher/journal/JournalFichier.h"
#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

constexpr const char* kDossier = "C:\\Users\\Marie\\AppData\\Local\\Startivella\\journal";

std::string nomDuJour(int jour) {
    return std::string("2026-02-") + (jour < 10 ? "0" : "") + std::to_string(jour) + "_08-00-00.csv";
}

// Twenty-one older runs and a file that is no run: the new run's start
// deletes the two oldest runs, so that twenty remain with it; the other
// file stays. Listed newest first.
TEST(JournalFichier, KeepsTheLastTwentyRuns) {
    fake::FakePlatform fake;
    for (int jour = 1; jour <= 21; ++jour) fake.files().put(std::string(kDossier) + "\\" + nomDuJour(jour), "x");
    fake.files().put(std::string(kDossier) + "\\notes.csv", "x");

    const std::string nouveau = JournalFichier::nouveau(fake.platform(), {2026, 3, 7, 9, 0, 0});
    EXPECT_EQ(nouveau, std::string(kDossier) + "\\2026-03-07_09-00-00.csv");
    ASSERT_TRUE(fake.files().append(nouveau, JournalFichier::entete()));

    const std::vector<std::string> passages = JournalFichier::passages(fake.platform());
    ASSERT_EQ(passages.size(), JournalFichier::kPassagesGardes);
    EXPECT_EQ(passages.front(), nouveau);
    EXPECT_EQ(passages.back(), std::string(kDossier) + "\\" + nomDuJour(3));
    EXPECT_FALSE(fake.files().exists(std::string(kDossier) + "\\" + nomDuJour(1)));
    EXPECT_FALSE(fake.files().exists(std::string(kDossier) + "\\" + nomDuJour(2)));
    EXPECT_TRUE(fake.files().exists(std::string(kDossier) + "\\notes.csv"));

    // A second run in the same second takes the next free name, listed first.
    const std::string second = JournalFichier::nouveau(fake.platform(), {2026, 3, 7, 9, 0, 0});
    EXPECT_EQ(second, std::string(kDossier) + "\\2026-03-07_09-00-00_2.csv");
    ASSERT_TRUE(fake.files().append(second, JournalFichier::entete()));
    EXPECT_EQ(JournalFichier::passages(fake.platform()).front(), second);
    EXPECT_EQ(JournalFichier::passages(fake.platform()).size(), JournalFichier::kPassagesGardes);
}

journal::Passage relire(std::string_view octets) {
    auto p = JournalFichier::decoder(octets);
    EXPECT_TRUE(p.has_value());
    return p.value_or(journal::Passage{});
}

// Texts holding the separator, quotes and line breaks come back whole; a
// file cut anywhere gives back its whole lines, the cut one left out.
TEST(JournalFichier, ReadsBackWhatItWroteAndACutFile) {
    using JournalFichier::Ligne;
    namespace ev = JournalFichier::evenement;
    const std::string bizarre = "C:\\Mes \"outils\"; le tri\r\nsuite.exe";
    const std::vector<std::string> lignes{
        JournalFichier::ligne({.t = 0, .evenement = ev::kDebut, .texte = "2026-03-07 09:00:00"}),
        JournalFichier::ligne({.t = 0, .evenement = ev::kEntree, .entree = 0, .delai = 20, .texte = bizarre}),
        JournalFichier::ligne({.t = 1000, .evenement = ev::kProcesseur, .charge = 40}),
        JournalFichier::ligne({.t = 21000,
                               .evenement = ev::kOuverture,
                               .entree = 0,
                               .delai = 20,
                               .texte = bizarre,
                               .programme = bizarre,
                               .arguments = "-a \"b\"",
                               .resultat = 2,
                               .raison = "Fichier introuvable."}),
    };
    std::string octets = JournalFichier::entete();
    std::vector<std::size_t> fins;
    fins.reserve(lignes.size());
    for (const std::string& l : lignes) fins.push_back((octets += l).size());

    const journal::Passage tout = relire(octets);
    ASSERT_EQ(tout.entrees.size(), 1u);
    EXPECT_EQ(tout.entrees[0].texte, bizarre);
    EXPECT_EQ(tout.entrees[0].programme, bizarre);
    EXPECT_EQ(tout.entrees[0].arguments, "-a \"b\"");
    EXPECT_EQ(tout.entrees[0].ouverture, 21000);
    EXPECT_EQ(tout.entrees[0].raison, "Fichier introuvable.");
    EXPECT_EQ(tout.processeur, std::vector<std::uint8_t>{40});

    // Cut at every byte: each prefix reads as the whole lines it holds.
    for (std::size_t n = JournalFichier::entete().size(); n < octets.size(); ++n) {
        SCOPED_TRACE(n);
        const journal::Passage p = relire(std::string_view(octets).substr(0, n));
        const auto entieres =
            static_cast<std::size_t>(std::count_if(fins.begin(), fins.end(), [&](std::size_t f) { return f <= n; }));
        EXPECT_EQ(p.debut.empty(), entieres < 1);
        EXPECT_EQ(p.entrees.size(), entieres < 2 ? 0u : 1u);
        if (entieres >= 2) {
            EXPECT_EQ(p.entrees[0].texte, bizarre);
        }
        EXPECT_EQ(p.processeur.size(), entieres < 3 ? 0u : 1u);
        EXPECT_EQ(p.entrees.size() == 1 && p.entrees[0].ouverture.has_value(), entieres == 4);
    }
    // A file cut inside its header, or any other file, is no journal.
    EXPECT_FALSE(JournalFichier::decoder(JournalFichier::entete().substr(0, 10)));
    EXPECT_FALSE(JournalFichier::decoder("4\r\n1C:\\a.exe\r\n20\r\n"));
}

// Whatever its first character, a text reads back as it was written; one a
// spreadsheet would take for a formula is written behind an apostrophe, in
// every text column, and no other text is touched (so an older file's own
// apostrophes stay).
TEST(JournalFichier, TextsASpreadsheetWouldRunAreWrittenAsTexts) {
    namespace ev = JournalFichier::evenement;
    const std::string kFormules = "=+-@\t\r";
    const std::string apres = "HYPERLINK(0)";
    std::vector<std::string> textes;
    textes.reserve(256 + 6);
    for (int c = 0; c < 256; ++c) textes.push_back(std::string(1, static_cast<char>(c)) + apres);
    for (const char* t : {"+cmd|' /C calc'!A0", "'=deja", "''-deux", "'texte", "'", "a=b"}) textes.emplace_back(t);
    for (const std::string& texte : textes) {
        SCOPED_TRACE(testing::PrintToString(texte));
        const std::string ligne = JournalFichier::ligne({.t = 1000,
                                                         .evenement = ev::kOuverture,
                                                         .entree = 0,
                                                         .delai = 2,
                                                         .texte = texte,
                                                         .programme = texte,
                                                         .arguments = texte,
                                                         .resultat = 2,
                                                         .raison = texte});
        const std::size_t i = texte.find_first_not_of('\'');
        const bool formule = i != std::string::npos && kFormules.find(texte[i]) != std::string::npos;
        // Each text field, quoted or not, starts with the apostrophe or not.
        std::size_t champs = 0;
        for (std::size_t d = ligne.find(";2;"); d != std::string::npos && champs < 3; ++champs) {
            std::size_t debut = d + (champs == 0 ? 3 : 1);
            if (ligne[debut] == '"') ++debut;
            EXPECT_EQ(ligne.compare(debut, 1, "'") == 0, formule || texte.starts_with('\'')) << ligne;
            if (formule) {
                EXPECT_EQ(ligne.compare(debut + 1, texte.size(), texte), 0) << ligne;
            }
            d = ligne.find(';', debut + texte.size());
        }
        EXPECT_EQ(champs, 3u);
        const journal::Passage p = relire(JournalFichier::entete() + ligne);
        ASSERT_EQ(p.entrees.size(), 1u);
        EXPECT_EQ(p.entrees[0].texte, texte);
        EXPECT_EQ(p.entrees[0].programme, texte);
        EXPECT_EQ(p.entrees[0].arguments, texte);
        EXPECT_EQ(p.entrees[0].raison, texte);
    }
}

// A few bytes cost the reader no more than a run could have written: times
// beyond any run's, rows numbered far apart and a sample after a long gap
// are skipped or bounded, and the window draws what is left.
TEST(JournalFichier, DamagedLinesCostNoMoreThanARunWrites) {
    struct Cas {
        const char* lignes;
        std::size_t entrees, processeur;
    };
    const std::vector<Cas> cas{
        {"9000000000000;processeur;;;;;;;;50\r\n", 0, 0},
        {"86000000;processeur;;;;;;;;50\r\n", 0, 86000},
        {"4000000000000;processeur;;;;;;;;50\r\n", 0, 86400},
        {"0;entree;1048575;5;x.exe;;;;;\r\n", 1, 0},
        {"0;entree;1048575;5;x.exe;;;;;\r\n0;entree;3;5;y.exe;;;;;\r\n", 2, 0},
        {"9223372036854775807;ouverture;0;1;a.exe;a.exe;;42;;\r\n", 0, 0},
        {"-9223372036854775808;session;;;;;;;;\r\n", 0, 0},
        {"5000000000000;fin;;;;;;;;\r\n-5000000000000;arret;;;;;;;;\r\n", 0, 0},
        {"4294967294000;ouverture;0;2147483647;a.exe;a.exe;;42;;\r\n", 1, 0},
        {"0;entree;0;9223372036854775807;a.exe;;;;;\r\n1;annonce;0;;;;;;;\r\n", 1, 0},
        {"-4294967295000;session;;;;;;;;\r\n0;entree;0;-2147483648;a.exe;;;;;\r\n", 1, 0},
        // Packed lines: their counts bounded as the rows and seconds are.
        {"0;ouvertures;;;0-1048575 : 1*99999999;;;42;;\r\n", 0, 0},
        {"0;ouvertures;;;0-1048576 :;;;42;;\r\n3;ouvertures;;;3-1 :;;;42;;\r\n", 0, 0},
        {"0;ouvertures;;;0-1 : x;;;42;;\r\n0;ouvertures;;;0-1 : 5*0;;;42;;\r\n", 0, 0},
        {"0;ouvertures;;;0-2 : 4294967294000*2;;;42;;\r\n", 2, 0},
        {"0;processeurs;;;1*999999;;;;;50 50*999999\r\n", 0, 0},
        {"1000;processeurs;;;-1;;;;;50 50\r\n0;processeurs;;;1;;;;;101 50\r\n", 0, 1},
        {"0;processeurs;;;86400 86400;;;;;50 50 50\r\n", 0, 86400},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.lignes);
        const journal::Passage p = relire(JournalFichier::entete() + c.lignes);
        EXPECT_EQ(p.entrees.size(), c.entrees);
        EXPECT_EQ(p.processeur.size(), c.processeur);
        EXPECT_TRUE(p.marques.empty());
        for (const journal::Ouverture& o : p.entrees) EXPECT_LE(o.ouverture.value_or(0), 4294967294000);
        // Rows keep their order, and their own numbers.
        for (std::size_t i = 1; i < p.entrees.size(); ++i) EXPECT_LT(p.entrees[i - 1].rang, p.entrees[i].rang);
    }
}

// What the window shows of a run, row by row, and its load.
std::vector<std::string> vu(const journal::Passage& p) {
    std::vector<std::string> out;
    for (const journal::Ouverture& o : p.entrees)
        out.push_back(std::to_string(o.rang) + "|" + o.texte + "|" + std::to_string(o.delai) + "|" +
                      (o.ouverture ? std::to_string(*o.ouverture) : "-") + "|" + o.programme + "|" + o.arguments + "|" +
                      (o.resultat ? std::to_string(*o.resultat) : "-") + "|" + o.raison);
    out.push_back(std::string(p.processeur.begin(), p.processeur.end()));
    for (const journal::Marque& m : p.marques) out.push_back(std::to_string(m.t) + JournalFichier::nomDe(m.genre));
    return out;
}

// A big list's run refers to its list's file and packs its openings and
// samples: read back, it is the run its long form writes, rows, openings
// and load alike. The packed and long lines mix (a failure, a program
// found on the path). A reader that knows nothing of the list's file
// still has the run's marks and its unpacked rows.
TEST(JournalFichier, TheCompactFormReadsBackAsTheLongForm) {
    using JournalFichier::Ligne;
    namespace ev = JournalFichier::evenement;
    const auto lignes = [](const std::vector<Ligne>& ls) {
        std::string out;
        for (const Ligne& l : ls) out += JournalFichier::ligne(l);
        return out;
    };
    struct Rang {
        const char* texte;
        std::int32_t delai;
        journal::Instant t;
        const char *programme, *arguments;
        std::int64_t resultat;
    };
    const std::vector<Rang> rangs{
        {"C:\\Program Files\\Outil\\outil.exe", 2, 2001, "C:\\Program Files\\Outil\\outil.exe", "", 42},
        {"C:\\Program Files\\Ecrire.exe", 2, 2950, "C:\\Program Files\\Ecrire.exe", "", 42},
        {"C:\\a.exe -P1 \"b c\"", 3, 3002, "C:\\a.exe", "-P1 \"b c\"", 42},
        {"\"C:\\Mes outils\\b.exe\" /x", 3, 3002, "C:\\Mes outils\\b.exe", "/x", 42},
        {"C:\\absent.exe", 4, 4000, "C:\\absent.exe", "", 2},
        {"notepad x.txt", 4, 4010, "C:\\Windows\\notepad.exe", "x.txt", 42},
    };
    std::vector<Ligne> entrees, ouvertures;
    for (std::size_t i = 0; i < rangs.size(); ++i) {
        const Rang& r = rangs[i];
        const auto rang = static_cast<std::int64_t>(i);
        entrees.push_back({.evenement = ev::kEntree, .entree = rang, .delai = r.delai, .texte = r.texte});
        ouvertures.push_back({.t = r.t,
                              .evenement = ev::kOuverture,
                              .entree = rang,
                              .delai = r.delai,
                              .texte = r.texte,
                              .programme = r.programme,
                              .arguments = r.arguments,
                              .resultat = r.resultat,
                              .raison = journal::raisonEchec(r.resultat)});
    }
    const std::string debut = JournalFichier::entete() + "0;debut;;;2026-03-07 09:00:00;;;;;\r\n";
    const std::string liste = JournalFichier::entete() + lignes(entrees);
    const std::string longue = debut + lignes(entrees) + "1000;icone;;;;;;;;\r\n" +
                               lignes({ouvertures[0], ouvertures[1], ouvertures[2], ouvertures[3]}) +
                               "2001;processeur;;;;;;;;30\r\n2950;processeur;;;;;;;;30\r\n" +
                               lignes({ouvertures[4], ouvertures[5]}) +
                               "4000;processeur;;;;;;;;95\r\n6000;processeur;;;;;;;;95\r\n6000;fin;;;;;;;;\r\n";
    // The failure and the program found on the path keep their long lines.
    const std::string compacte = debut + "0;liste;;;liste_0123456789abcdef.csv;;;;;\r\n1000;icone;;;;;;;;\r\n" +
                                 lignes({ouvertures[4], ouvertures[5]}) +
                                 "2001;ouvertures;;;0-1 : 949;texte;;42;;\r\n"
                                 "3002;ouvertures;;;2-3 : 0;;;42;;\r\n"
                                 "2001;processeurs;;;1 1 2;;;;;30*2 95*2\r\n"
                                 "6000;fin;;;;;;;;\r\n";
    const auto lu = JournalFichier::decoder(compacte, [&](const std::string& nom) -> std::optional<std::string> {
        if (nom == "liste_0123456789abcdef.csv") return liste + "0;passage;;;2026-03-07_09-00-00.csv;;;;;\r\n";
        return std::nullopt;
    });
    ASSERT_TRUE(lu.has_value());
    const journal::Passage attendu = relire(longue);
    EXPECT_EQ(vu(*lu), vu(attendu));
    EXPECT_EQ(lu->debut, attendu.debut);
    EXPECT_EQ(lu->fin, attendu.fin);
    EXPECT_EQ(journal::lignesBilan(*lu), journal::lignesBilan(attendu));

    // Without the list's file: the marks, and the rows of their own lines.
    const journal::Passage seul = relire(compacte);
    EXPECT_EQ(seul.marques.size(), 2u);
    EXPECT_EQ(seul.fin, 6000);
    ASSERT_GE(seul.entrees.size(), 2u);
    EXPECT_EQ(seul.entrees.back().programme, "C:\\Windows\\notepad.exe");
    EXPECT_EQ(seul.processeur.size(), 6u);
}

// The packed values, written and read back; a text that is no such list
// of values is no list.
TEST(JournalFichier, SuitesOfValuesReadBack) {
    const std::vector<std::vector<std::int64_t>> cas{
        {}, {0}, {1000, 1000, 1000}, {-3, 5, 5, -3, -3, 0}, {INT64_MIN, INT64_MAX, INT64_MAX}};
    for (const auto& valeurs : cas) {
        JournalFichier::Suite s;
        for (const std::int64_t v : valeurs) s.ajouter(v);
        SCOPED_TRACE(s.texte());
        EXPECT_EQ(s.taille(), valeurs.size());
        EXPECT_EQ(JournalFichier::valeurs(s.texte(), 100), valeurs);
    }
    JournalFichier::Suite mille;
    for (int i = 0; i < 1000; ++i) mille.ajouter(1000);
    EXPECT_EQ(mille.texte(), "1000*1000");
    for (const char* faux : {"1 x", "1*0", "1*", "*2", "1  2", "1*-2", "1.5"})
        EXPECT_FALSE(JournalFichier::valeurs(faux, 100)) << faux;
    EXPECT_FALSE(JournalFichier::valeurs("1*101", 100));
    EXPECT_FALSE(JournalFichier::valeurs("1*50 2*51", 100));
}

// A file longer than any run writes is read as far as that, to a whole
// line, and says so; what it holds there reads as usual.
TEST(JournalFichier, AFileLongerThanARunWritesIsReadAsFarAsThat) {
    std::string octets = JournalFichier::entete();
    const std::string chemin(40, 'x');
    int lignes = 0;
    while (octets.size() < (std::size_t{17} << 20))
        octets += "0;entree;" + std::to_string(lignes++) + ";5;C:\\" + chemin + ".exe;;;;;\r\n";
    const journal::Passage p = relire(octets);
    EXPECT_TRUE(p.tronque);
    EXPECT_GT(p.entrees.size(), 200000u);
    EXPECT_LT(p.entrees.size(), static_cast<std::size_t>(lignes));
    EXPECT_EQ(p.entrees.back().texte, "C:\\" + chemin + ".exe");
    EXPECT_EQ(journal::lignesBilan(p).at(1), "Fichier du journal trop long : seul son début est montré.");
    EXPECT_FALSE(relire(octets.substr(0, 4096)).tronque);
}

}  // namespace
}  // namespace startivella
