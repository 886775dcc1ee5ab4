// The updater's run as steps of one state: each event moves it on and says
// what the window must do; the run ends once, after the last verdict.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "updater/Form1.h"

namespace startivella {
namespace {

using fluxMaj::Action;
using fluxMaj::Etape;
using fluxMaj::Evenement;

// One path through the run: where it starts, the events in order and where it must stop. Starting
// midway, at Page or Notice, keeps a case from replaying all that comes before.
struct Cas {
    const char* nom;
    Etape depart;
    std::vector<std::pair<Evenement, Action>> pas;  // each event and what it asks
    Etape fin;
};

TEST(FluxMaj, EachEventMovesTheRunOnAndSaysWhatToDo) {
    // Events are applied in turn to the same state, so their order within a case matters: Clic
    // twice and then NoticeFinie asks for Attendre, where a single Refuse before the notice ends
    // leaves the run at Notice.
    const std::vector<Cas> cas{
        {"a manual start ends at once", Etape::Lancement, {{Evenement::RienACherche, Action::Rien}}, Etape::Fin},
        {"a page with nothing new ends",
         Etape::Lancement,
         {{Evenement::PageDemandee, Action::Rien}, {Evenement::PageSansOffre, Action::Rien}},
         Etape::Fin},
        {"a failed download ends with no notice",
         Etape::Page,
         {{Evenement::SetupATelecharger, Action::Telecharger}, {Evenement::TelechargementManque, Action::Rien}},
         Etape::Fin},
        {"a setup beside the program shows the notice without a download",
         Etape::Page,
         {{Evenement::SetupACote, Action::Rien}},
         Etape::Notice},
        {"a notice that slides out unclicked ends the run",
         Etape::Page,
         {{Evenement::SetupATelecharger, Action::Telecharger},
          {Evenement::Telecharge, Action::Rien},
          {Evenement::NoticeFinie, Action::Rien}},
         Etape::Fin},
        {"an authentic setup is installed, the run ends with the notice",
         Etape::Notice,
         {{Evenement::Clic, Action::Verifier},
          {Evenement::Authentique, Action::Installer},
          {Evenement::NoticeFinie, Action::Rien}},
         Etape::Fin},
        {"the notice over, the run waits for the last of two verdicts; a refusal is told once",
         Etape::Notice,
         {{Evenement::Clic, Action::Verifier},
          {Evenement::Clic, Action::Verifier},
          {Evenement::NoticeFinie, Action::Attendre},
          {Evenement::Refuse, Action::SignalerRefus},
          {Evenement::Refuse, Action::OublierRefus}},
         Etape::Fin},
        {"a verdict before the notice ends leaves it to the notice",
         Etape::Notice,
         {{Evenement::Clic, Action::Verifier}, {Evenement::Refuse, Action::SignalerRefus}},
         Etape::Notice},
        {"a click after the end checks nothing", Etape::Fin, {{Evenement::Clic, Action::Rien}}, Etape::Fin},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Just the step is set, so a case that starts at Notice begins with no check running.
        fluxMaj::Etat etat{.etape = c.depart};
        int fins = 0;
        for (std::size_t i = 0; i < c.pas.size(); ++i) {
            // Kept apart from the old state, because the count below compares the two.
            const fluxMaj::Pas pas = fluxMaj::pas(etat, c.pas[i].first);
            EXPECT_EQ(pas.action, c.pas[i].second) << "step " << i;
            // Counts arrivals at Fin, not events received there: Fin to Fin adds 0, so a late
            // click is no second end.
            fins += etat.etape != Etape::Fin && pas.etat.etape == Etape::Fin ? 1 : 0;
            etat = pas.etat;
        }
        EXPECT_EQ(etat.etape, c.fin);
        // One arrival for a run that ends, none for a case that stays at Notice or began at Fin.
        EXPECT_EQ(fins, c.fin == Etape::Fin && c.depart != Etape::Fin ? 1 : 0);
        // Each check started has had its verdict: two clicks and two refusals give 0. A new row
        // needs a verdict for each Clic that asks for Verifier.
        EXPECT_EQ(etat.verifications, 0);
    }
}

}  // namespace
}  // namespace startivella
