#pragma once
// The rule that says which due entry opens at a tick once entries may wait
// on conditions, and the bookkeeping of the waits. It only decides: the
// sequencer opens, takes off and announces; what the system says comes in
// through Mesures, asked only about entries that wait.
//
// The rule grows the sequencer's, it does not change it: of the entries
// whose delay has passed, in list order, the first that is ready opens, one
// per tick. An entry without conditions is always ready, so a list without
// any opens exactly as it always did; an entry held by its conditions does
// not hold back a later one that is ready.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/conditions/Conditions.h"
#include "platform/machine.h"

namespace startivella::Attente {

// The first condition of an entry that does not hold, in the order the
// user sees them; Rien when all hold.
enum class Attendu { Rien, Entree, Chemin, Internet, Hote, Calme, Inactivite, PleinEcran };

// What the system says now. An answer not known yet counts as not met.
class Mesures {
public:
    virtual ~Mesures() = default;
    // Whether entry `entree` of the list has got that far in this run.
    virtual bool atteint(std::size_t entree, Conditions::Apres etape) = 0;
    virtual std::optional<bool> chemin(const std::string& path) = 0;
    virtual std::optional<bool> internet() = 0;
    virtual std::optional<bool> hote(const std::string& host, std::uint16_t port) = 0;
    virtual bool calme() = 0;
    virtual std::optional<double> inactifDepuis() = 0;  // seconds since the last input
    virtual bool occupe() = 0;                          // full screen, presenting
};

// What the entry lacks now, asking only what it needs, in order.
Attendu manque(const Conditions::Entree& c, Mesures& m);

// The notice's first line when an entry starts waiting, and when its wait
// ends without its conditions (opened, or not opened).
std::string texteAttente(Attendu quoi);
std::string texteExpiree(Conditions::AuBout suite);

// An entry whose delay has passed, in the to-open list's order.
struct Candidat {
    std::int64_t cle = 0;                            // names the to-open item from tick to tick
    const Conditions::Entree* conditions = nullptr;  // nullptr: none
};

struct Decision {
    std::optional<std::size_t> ouvrir;  // the candidate to open at this tick
    bool ouvrirExpiree = false;         // it opens because its wait ran out
    // Candidates that began to wait at this tick, with what for: told once.
    std::vector<std::pair<std::size_t, Attendu>> commencent;
    // Candidates whose longest wait ran out at this tick, with what follows.
    std::vector<std::pair<std::size_t, Conditions::AuBout>> expirees;
    // Candidates to take off the list without opening them (their wait ran
    // out, and the user chose to skip them), in order.
    std::vector<std::size_t> passees;
};

// Entries in their announcement's seconds, before their delay has passed:
// their probes are asked already, so that an answer is there when they are
// due and an entry whose conditions hold opens at the tick it would without.
void preparer(const std::vector<Candidat>& bientot, Mesures& m);

// The waits of a run: since when each entry waits, kept from tick to tick.
class Suivi {
public:
    // The tick's decision. The opened and skipped candidates are forgotten:
    // the caller takes them off its list.
    Decision decider(const std::vector<Candidat>& candidats, Mesures& m, double maintenant);
    // A stopped run stops the waits' clocks too; a resume lets them run on.
    void arreter(double maintenant);
    void reprendre(double maintenant);
    // A test run: every entry waits anew.
    void effacer();
    // Whether some entry waits: when none does, nothing need be checked.
    bool attend() const { return !attentes_.empty(); }

private:
    struct Attente {
        double depuis = 0;
        bool expiree = false;
    };
    std::map<std::int64_t, Attente> attentes_;
    std::optional<double> arret_;
};

// The machine has settled once 5 s in a row of its windows of at least
// 500 ms saw the processors, and the disk where it has counters, each less
// than 20 % busy. Fed with the machine's readings, at whatever pace (each
// gap between readings is one window, so that a reading a second gives
// windows of a second).
class Calme {
public:
    static constexpr double kFenetre = 0.5, kDuree = 5.0;
    static constexpr int kSeuil = 20;  // % busy
    void lecture(double maintenant, const std::optional<platform::BusyTimes>& processeur,
                 const std::optional<platform::BusyTimes>& disque);
    bool atteint() const { return calmeDepuis_ >= kDuree; }
    void effacer() { *this = Calme{}; }

private:
    struct Lecture {
        double t = 0;
        std::optional<platform::BusyTimes> processeur, disque;
    };
    std::optional<Lecture> base_;
    double calmeDepuis_ = 0;
};

}  // namespace startivella::Attente
