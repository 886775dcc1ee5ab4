// The waits on conditions in virtual time: the rule, fed by the probes of
// the fake platform, ticking once a second as the sequencer does.
#include "launcher/conditions/Attente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/conditions/Sondes.h"
#include "platform/fake/fake_platform.h"

namespace {

namespace C = startivella::Conditions;
namespace A = startivella::Attente;
using platform::ProcessState;

constexpr double kPreavis = 5;  // the sequencer's announcement

// A run of the list as the sequencer would tick it, second after second.
struct Course {
    fake::FakePlatform fp;
    fake::FakeReadiness& r = fp.readiness();
    A::Sondes sondes{fp.readiness(), fp.machine(), fp.clock()};
    A::Suivi suivi;
    std::vector<int> delais;
    std::vector<C::Entree> conds;
    std::vector<std::size_t> reste;
    struct Ouverture {
        std::size_t entree;
        int tic;
        bool expiree;
    };
    std::vector<Ouverture> ouvertes;
    std::vector<std::pair<std::size_t, int>> passees;
    std::vector<std::string> notices;
    int tic = 0;
    bool arrete = false;
    std::function<void(int)> avantTic;       // the world at that tick
    std::vector<std::size_t> sansProgramme;  // entries whose opening gives no process

    explicit Course(std::vector<int> d) : delais(std::move(d)), conds(delais.size()) {
        for (std::size_t k = 0; k < delais.size(); ++k) reste.push_back(k);
    }
    static std::uint32_t pid(std::size_t entree) { return 100 + static_cast<std::uint32_t>(entree); }
    std::optional<int> ouverte(std::size_t entree) const {
        for (const auto& o : ouvertes)
            if (o.entree == entree) return o.tic;
        return std::nullopt;
    }
    void pas() {
        fp.advance(1000);
        ++tic;
        if (avantTic) avantTic(tic);
        if (arrete) return;
        const double maintenant = fp.clock().now();
        std::vector<A::Candidat> dus, bientot;
        std::vector<std::size_t> quelle;
        bool calme = false;
        for (const std::size_t k : reste) {
            const A::Candidat c{static_cast<std::int64_t>(k), &conds[k]};
            if (tic + kPreavis > delais[k]) calme = calme || conds[k].calme;
            if (tic > delais[k]) {
                dus.push_back(c);
                quelle.push_back(k);
            } else if (tic + kPreavis > delais[k]) {
                bientot.push_back(c);
            }
        }
        sondes.tic(calme);
        A::preparer(bientot, sondes);
        const A::Decision d = suivi.decider(dus, sondes, maintenant);
        for (const auto& [i, quoi] : d.commencent) notices.push_back(A::texteAttente(quoi) + std::to_string(quelle[i]));
        for (const auto& [i, suite] : d.expirees) notices.push_back(A::texteExpiree(suite) + std::to_string(quelle[i]));
        std::vector<std::size_t> partir;
        for (const std::size_t i : d.passees) {
            passees.emplace_back(quelle[i], tic);
            partir.push_back(quelle[i]);
        }
        if (d.ouvrir) {
            const std::size_t k = quelle[*d.ouvrir];
            ouvertes.push_back({k, tic, d.ouvrirExpiree});
            const bool aucun = std::find(sansProgramme.begin(), sansProgramme.end(), k) != sansProgramme.end();
            sondes.ouverte(k, aucun ? std::nullopt : std::optional(pid(k)), C::attendue(C::Jeu{conds, {}}, k));
            partir.push_back(k);
        }
        for (const std::size_t k : partir) reste.erase(std::find(reste.begin(), reste.end(), k));
        if (!suivi.attend() && bientot.empty()) sondes.repos();
    }
    void jusqua(int dernier) {
        while (tic < dernier) pas();
    }
};

// Each kind of condition: how it is set on an entry, and the world that
// meets it or not at a tick. Entry 0 (delay 0, no condition) is the other
// entry the first three wait for; its program has process id 100.
struct Genre {
    const char* nom;
    std::function<void(C::Entree&)> poser;
    std::function<void(Course&, bool)> monde;
    int retardApres;  // ticks from the world meeting it to the opening
};

const std::vector<Genre>& genres() {
    static const std::vector<Genre> g = {
        {"ouverte", [](C::Entree& c) { c.apres = C::Apres::Ouverte, c.autre = 0; },
         [](Course& k, bool oui) {
             // Entry 0 is not due before the world allows it.
             k.delais[0] = oui ? 0 : 1000;
         },
         1},
        {"fenetre", [](C::Entree& c) { c.apres = C::Apres::Fenetre, c.autre = 0; },
         [](Course& k, bool oui) { k.r.setProcess(100, oui ? ProcessState::ShowsWindow : ProcessState::Starting); }, 0},
        {"terminee", [](C::Entree& c) { c.apres = C::Apres::Terminee, c.autre = 0; },
         [](Course& k, bool oui) { k.r.setProcess(100, oui ? ProcessState::Ended : ProcessState::ShowsWindow); }, 0},
        {"chemin", [](C::Entree& c) { c.chemin = "E:\\"; }, [](Course& k, bool oui) { k.r.setPath("E:\\", oui); }, 2},
        {"internet", [](C::Entree& c) { c.reseau = C::Reseau::Internet; },
         [](Course& k, bool oui) { k.r.setInternet(oui); }, 0},
        {"hote",
         [](C::Entree& c) {
             c.reseau = C::Reseau::Hote;
             c.hote = "mail.example";
             c.port = 993;
         },
         [](Course& k, bool oui) { k.r.setListening("mail.example", 993, oui); }, 2},
        {"calme", [](C::Entree& c) { c.calme = true; },
         [](Course& k, bool oui) { k.fp.machine().setProcessorLoad(oui ? 5 : 60); }, 5},
        {"inactivite", [](C::Entree& c) { c.inactiviteS = 2; },
         [](Course& k, bool oui) {
             if (!oui) k.r.input();
         },
         1},
        {"plein-ecran", [](C::Entree& c) { c.pasPleinEcran = true; },
         [](Course& k, bool oui) { k.r.setUserState(oui ? platform::UserState::Free : platform::UserState::Busy); }, 0},
    };
    return g;
}

// Entry 1, delay 5, carries the condition: due at tick 6.
TEST(Attente, EachKindMetAtOnceOpensAtItsDelaysTick) {
    for (const Genre& g : genres()) {
        Course k({0, 5});
        g.poser(k.conds[1]);
        k.avantTic = [&](int) { g.monde(k, true); };
        k.jusqua(10);
        EXPECT_EQ(k.ouverte(1), std::optional<int>(6)) << g.nom;
        EXPECT_TRUE(k.notices.empty()) << g.nom;
    }
}

TEST(Attente, EachKindMetLaterOpensOnceMetAndSaysOnceWhatItWaitsFor) {
    for (const Genre& g : genres()) {
        Course k({0, 5});
        g.poser(k.conds[1]);
        k.avantTic = [&](int t) { g.monde(k, t >= 20); };
        k.jusqua(40);
        EXPECT_EQ(k.ouverte(1), std::optional<int>(20 + g.retardApres)) << g.nom;
        ASSERT_EQ(k.notices.size(), 1u) << g.nom;
        EXPECT_EQ(k.notices[0].rfind("En attente ", 0), 0u) << g.nom;
        EXPECT_FALSE(k.ouvertes.back().expiree) << g.nom;
    }
}

TEST(Attente, EachKindNeverMetEndsAtItsLongestWaitAsTheUserChose) {
    struct Cas {
        C::AuBout suite;
        bool ouvre;
    };
    for (const Cas cas : {Cas{C::AuBout::Ouvrir, true}, Cas{C::AuBout::Passer, false}, Cas{C::AuBout::Prevenir, true}})
        for (const Genre& g : genres()) {
            Course k({0, 5});
            g.poser(k.conds[1]);
            k.conds[1].attenteMaxS = 30;
            k.conds[1].auBout = cas.suite;
            k.avantTic = [&](int) { g.monde(k, false); };
            k.jusqua(60);
            // Waiting since tick 6: the wait has run out at the first tick past 36.
            if (cas.ouvre) {
                EXPECT_EQ(k.ouverte(1), std::optional<int>(37)) << g.nom;
                EXPECT_TRUE(k.ouvertes.back().expiree) << g.nom;
            } else {
                EXPECT_EQ(k.ouverte(1), std::nullopt) << g.nom;
                EXPECT_EQ(k.passees, (std::vector<std::pair<std::size_t, int>>{{1, 37}})) << g.nom;
            }
            ASSERT_EQ(k.notices.size(), 2u) << g.nom;
            EXPECT_EQ(k.notices[1], A::texteExpiree(cas.suite) + "1") << g.nom;
            EXPECT_TRUE(k.reste.empty() || k.reste == std::vector<std::size_t>{0}) << g.nom;
        }
}

// A document handed to a program already running, or a program gone before
// it could be watched: nothing is left to wait for once it is opened.
TEST(Attente, AnOpeningWithoutAProgramToWatchIsNotWaitedFor) {
    for (const C::Apres etape : {C::Apres::Fenetre, C::Apres::Terminee})
        for (const bool sansProgramme : {true, false}) {
            Course k({0, 0});
            k.conds[1].apres = etape;
            k.conds[1].autre = 0;
            if (sansProgramme) k.sansProgramme = {0};
            // A program that was watched says it is still starting.
            k.r.setProcess(Course::pid(0), ProcessState::Starting);
            k.jusqua(5);
            EXPECT_EQ(k.ouverte(1), sansProgramme ? std::optional<int>(2) : std::nullopt)
                << static_cast<int>(etape) << sansProgramme;
        }
}

TEST(Attente, TheLongestWaitIs120SecondsUnlessSet) {
    Course k({0});
    k.conds[0].reseau = C::Reseau::Internet;
    k.jusqua(130);
    EXPECT_EQ(k.ouverte(0), std::optional<int>(122));  // waiting since tick 1
}

TEST(Attente, AHeldEntryDoesNotHoldBackLaterOnesButHoldsThoseThatWaitForIt) {
    Course k({0, 0, 0, 0});
    k.conds[0].chemin = "\\\\serveur\\partage";  // a share that never answers
    k.r.setPathHangs("\\\\serveur\\partage");
    k.conds[0].attenteMaxS = 10;
    k.conds[2].apres = C::Apres::Ouverte;
    k.conds[2].autre = 0;
    k.conds[3].sansFocus = true;  // an option, not a condition
    k.jusqua(20);
    // Entries without a condition open at the ticks they always did.
    EXPECT_EQ(k.ouverte(1), std::optional<int>(1));
    EXPECT_EQ(k.ouverte(3), std::optional<int>(2));
    EXPECT_EQ(k.ouverte(0), std::optional<int>(12));
    EXPECT_EQ(k.ouverte(2), std::optional<int>(13));
}

TEST(Attente, AListWithoutConditionsOpensTickForTickAsBefore) {
    Course k({30, 10, 0, 0, 0});
    k.jusqua(40);
    std::vector<std::pair<std::size_t, int>> vu;
    for (const auto& o : k.ouvertes) vu.emplace_back(o.entree, o.tic);
    EXPECT_EQ(vu, (std::vector<std::pair<std::size_t, int>>{{2, 1}, {3, 2}, {4, 3}, {1, 11}, {0, 31}}));
    // Nothing waited: nothing was asked of the system.
    EXPECT_EQ(k.r.probes(), 0);
    EXPECT_EQ(k.fp.machine().processorReads(), 0);
    EXPECT_TRUE(k.notices.empty());
}

TEST(Attente, AStoppedRunStopsTheWaitsClock) {
    Course k({0});
    k.conds[0].reseau = C::Reseau::Internet;
    k.conds[0].attenteMaxS = 30;
    k.avantTic = [&](int t) {
        if (t == 10) k.suivi.arreter(k.fp.clock().now()), k.arrete = true;
        if (t == 30) k.suivi.reprendre(k.fp.clock().now()), k.arrete = false;
    };
    k.jusqua(60);
    // Waiting since tick 1; 20 s stopped do not count.
    EXPECT_EQ(k.ouverte(0), std::optional<int>(52));
}

TEST(Attente, AHostSeesOneAttemptEveryFewSecondsAndNoneOnceNothingWaits) {
    Course k({0, 0, 40});
    for (std::size_t e : {0u, 1u}) {
        k.conds[e].reseau = C::Reseau::Hote;
        k.conds[e].hote = "vpn.example";
        k.conds[e].port = 443;
    }
    k.r.setSilent("vpn.example", 443);
    k.jusqua(30);
    // Two entries, 30 s, attempts that each take 3 s to give up: one every 5 s.
    EXPECT_EQ(k.r.tcpAttempts("vpn.example", 443), 6);
    k.r.setSilent("vpn.example", 443, false);
    k.r.setListening("vpn.example", 443, true);
    k.jusqua(45);
    ASSERT_TRUE(k.ouverte(0) && k.ouverte(1));
    const int tentatives = k.r.tcpAttempts("vpn.example", 443);
    k.jusqua(80);
    EXPECT_EQ(k.r.tcpAttempts("vpn.example", 443), tentatives);
    EXPECT_GE(k.r.forgets(), 1);
}

// The machine's calm from its counters: 500 ms windows, 5 s in a row.
TEST(Calme, FiveSecondsOfQuietWindowsInARow) {
    struct Fenetre {
        double duree;
        int processeur;             // % busy
        std::optional<int> disque;  // nullopt: no counters
    };
    struct Cas {
        const char* nom;
        std::vector<Fenetre> fenetres;
        bool calme;
    };
    auto pareilles = [](int n, Fenetre f) { return std::vector<Fenetre>(static_cast<std::size_t>(n), f); };
    auto suite = [](std::vector<Fenetre> a, const std::vector<Fenetre>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Cas> cas = {
        {"ten quiet windows", pareilles(10, {0.5, 10, 10}), true},
        {"nine are not enough", pareilles(9, {0.5, 10, 10}), false},
        {"a busy window starts over",
         suite(pareilles(6, {0.5, 10, 10}), suite({{0.5, 40, 10}}, pareilles(6, {0.5, 10, 10}))), false},
        {"a busy disk keeps it busy", pareilles(12, {0.5, 10, 30}), false},
        {"no disk counters: the processors alone", pareilles(10, {0.5, 10, std::nullopt}), true},
        {"20 % is not under", pareilles(10, {0.5, 20, 0}), false},
        {"readings a second apart", pareilles(5, {1.0, 19, 19}), true},
        // Readings too close together make one window of them.
        {"short gaps add up to windows", pareilles(20, {0.25, 10, 10}), true},
        {"short gaps are not more windows", pareilles(19, {0.25, 10, 10}), false},
    };
    for (const Cas& c : cas) {
        A::Calme calme;
        platform::BusyTimes p{0, 0}, d{0, 0};
        double t = 0;
        calme.lecture(t, p, d);
        for (const Fenetre& f : c.fenetres) {
            const auto total = static_cast<std::uint64_t>(f.duree * 10'000'000);
            t += f.duree;
            p.total += total;
            p.idle += total * static_cast<std::uint64_t>(100 - f.processeur) / 100;
            d.total += total;
            d.idle += total * static_cast<std::uint64_t>(100 - f.disque.value_or(0)) / 100;
            calme.lecture(t, p, f.disque ? std::optional(d) : std::nullopt);
        }
        EXPECT_EQ(calme.atteint(), c.calme) << c.nom;
    }
}

}  // namespace
