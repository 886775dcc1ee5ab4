/*
 * Turns the summary of one log-on run into French event-log entries and writes them. evenements
 * builds the events without touching the log: first the run itself, a warning if an entry failed
 * and information otherwise, then one error per failure. ecrire checks the policy and the source,
 * then hands those events to the log one by one. No state is kept between calls.
 */
#include "launcher/politique/Evenements.h"

#include <algorithm>

namespace startivella::evenements {

namespace {

// "a", "a et b", "a, b et c", "a, b, c et 1 autre", as the journal names them.
std::string enumeration(const std::vector<std::string>& tous) {
    // Names past the third are folded into one last item: five names give "a, b, c et 2 autres".
    // An empty list gives an empty string.
    constexpr std::size_t kNommes = 3;
    std::vector<std::string> noms(tous.begin(),
                                  tous.begin() + static_cast<std::ptrdiff_t>(std::min(tous.size(), kNommes)));
    if (const std::size_t reste = tous.size() - noms.size(); reste > 0)
        noms.push_back(std::to_string(reste) + (reste == 1 ? " autre" : " autres"));
    std::string out;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        if (i > 0) out += i + 1 == noms.size() ? " et " : ", ";
        out += noms[i];
    }
    return out;
}

// The journal's first line of the run's summary.
std::string premiereLigne(const Resume& r) {
    // Rounded to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. The test is for
    // presence, so a duration of 0 ms still reads as a start.
    std::string ligne = r.dureeMs ? "Démarrage en " + std::to_string((*r.dureeMs + 500) / 1000) + " s"
                                  : std::string("Aucun programme ouvert");
    if (r.echecs.empty()) return ligne + " ; aucun échec.";
    std::vector<std::string> noms;
    for (const Echec& e : r.echecs) noms.push_back(e.nom);
    return ligne + " ; " + std::to_string(r.echecs.size()) + (r.echecs.size() == 1 ? " échec : " : " échecs : ") +
           enumeration(noms) + ".";
}

}  // namespace

std::vector<platform::LoggedEvent> evenements(const Resume& r) {
    std::vector<platform::LoggedEvent> out;
    // Left empty when no cost was measured, rather than dropped, so the run's event carries five
    // strings in a fixed order.
    const std::string lourds =
        r.plusLourds.empty() ? std::string() : "Les plus lourds : " + enumeration(r.plusLourds) + ".";
    out.push_back({r.echecs.empty() ? platform::EventType::Information : platform::EventType::Warning,
                   kPassage,
                   {r.debut, premiereLigne(r), std::to_string(r.ouvertures), std::to_string(r.echecs.size()), lourds}});
    for (const Echec& e : r.echecs) out.push_back({platform::EventType::Error, kEchecOuverture, {e.nom, e.raison}});
    return out;
}

std::size_t ecrire(platform::EventLog& log, const Resume& r, std::optional<bool> politique) {
    // No policy counts as on. A report that fails later does not stop the ones after it; it is
    // only missing from the count.
    if (!politique.value_or(true) || !log.sourceRegistered()) return 0;
    std::size_t ecrits = 0;
    for (const platform::LoggedEvent& e : evenements(r))
        if (log.report(e)) ++ecrits;
    return ecrits;
}

}  // namespace startivella::evenements
