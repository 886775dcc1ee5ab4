// A log-on run as the Application log receives it: the events, their IDs
// and inserts, and when none is written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/politique/Evenements.h"
#include "platform/fake/fake_eventlog.h"

namespace startivella {
namespace {

using platform::EventType;
using platform::LoggedEvent;

// Feeds hand-built run summaries to evenements::ecrire and compares what reaches a fake event log.
// The first test fixes the exact events: one summary with ID 1000, then an Error with ID 1001 for
// each failure, in the order of the failures. The second keeps one summary and varies the source's
// registration and the policy, either of which can stop all writing. Each case has its own log, so
// counts never add up across cases.
TEST(Evenements, ARunGivesItsSummaryThenOneEventPerFailure) {
    struct Cas {
        const char* nom;
        evenements::Resume resume;
        std::vector<LoggedEvent> attendus;
    };
    const std::string debut = "2027-01-05 08:01:02";
    // The duration is given in milliseconds and shown in whole seconds: 12400 gives 12 s, 1500
    // gives 2 s, and no duration gives "Aucun programme ouvert". A single failure is enough to
    // turn the summary from Information to Warning. The summary names at most three failed
    // programs here: with five, a.exe to c.exe are named and 5 - 3 = 2 become "2 autres", yet all
    // five still get their own event.
    const std::vector<Cas> cas{
        {"all opened",
         {debut, 12400, 3, {}, {}},
         {{EventType::Information, 1000, {debut, "Démarrage en 12 s ; aucun échec.", "3", "0", ""}}}},
        {"nothing opened",
         {debut, std::nullopt, 0, {}, {}},
         {{EventType::Information, 1000, {debut, "Aucun programme ouvert ; aucun échec.", "0", "0", ""}}}},
        {"a half second rounds up",
         {debut, 1500, 1, {}, {}},
         {{EventType::Information, 1000, {debut, "Démarrage en 2 s ; aucun échec.", "1", "0", ""}}}},
        {"one failure",
         {debut, 8000, 2, {{"notes.exe", "Le fichier spécifié est introuvable."}}, {}},
         {{EventType::Warning, 1000, {debut, "Démarrage en 8 s ; 1 échec : notes.exe.", "2", "1", ""}},
          {EventType::Error, 1001, {"notes.exe", "Le fichier spécifié est introuvable."}}}},
        {"five failures, the heaviest measured",
         {debut,
          30000,
          1,
          {{"a.exe", "r1"}, {"b.exe", "r2"}, {"c.exe", "r3"}, {"d.exe", "r4"}, {"e.exe", "r5"}},
          {"lourd.exe", "gros.exe"}},
         {{EventType::Warning,
           1000,
           {debut, "Démarrage en 30 s ; 5 échecs : a.exe, b.exe, c.exe et 2 autres.", "1", "5",
            "Les plus lourds : lourd.exe et gros.exe."}},
          {EventType::Error, 1001, {"a.exe", "r1"}},
          {EventType::Error, 1001, {"b.exe", "r2"}},
          {EventType::Error, 1001, {"c.exe", "r3"}},
          {EventType::Error, 1001, {"d.exe", "r4"}},
          {EventType::Error, 1001, {"e.exe", "r5"}}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakeEventLog log;
        // The returned count includes the summary, so five failures give 1 + 5 = 6.
        EXPECT_EQ(evenements::ecrire(log, c.resume, std::nullopt), c.attendus.size());
        EXPECT_EQ(log.events, c.attendus);
    }
}

TEST(Evenements, NothingWrittenWithoutTheSourceOrAgainstThePolicy) {
    // With one failure a full write is two events, so a count of 0 shows that summary and failure
    // are both held back.
    const evenements::Resume resume{"2027-01-05 08:01:02", 1000, 0, {{"a.exe", "r"}}, {}};
    struct Cas {
        const char* nom;
        bool enregistree;
        // No value means no policy, which must write just as true does.
        std::optional<bool> politique;
        std::size_t ecrits;
    };
    const std::vector<Cas> cas{
        {"registered, no policy", true, std::nullopt, 2},
        {"registered, the policy allows it", true, true, 2},
        {"the source not registered", false, std::nullopt, 0},
        {"the policy turns it off", true, false, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fake::FakeEventLog log;
        log.registered = c.enregistree;
        EXPECT_EQ(evenements::ecrire(log, resume, c.politique), c.ecrits);
        // Checked beside the returned count, so that ecrire cannot report 0 and still have
        // written.
        EXPECT_EQ(log.events.size(), c.ecrits);
    }
}

}  // namespace
}  // namespace startivella
