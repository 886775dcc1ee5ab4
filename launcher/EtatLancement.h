#pragma once
// Whether the launch sequence runs, kept in one place. The windows change it
// through its commands only; the sequencer's timer and what the tray shows
// (the check mark of "Activer Startivella", the icon's image and tip) follow
// it through onChange, called after every command.

#include "platform/handler.h"

namespace startivella {

class EtatLancement {
public:
    enum class Etat {
        Attente,  // not started yet, or an editing run: nothing runs, nobody stopped it
        EnCours,  // the log-on sequence, or its resume
        Arrete,   // stopped by the user (the notice, the tray)
        Test,     // the editor's test of the whole list
        Fini,     // every entry opened
    };
    static constexpr int kIntervalle = 1000;      // ms between the sequencer's ticks
    static constexpr int kIntervalleTest = 5000;  // from a test on, for the rest of the run

    Etat etat() const { return etat_; }
    // The sequencer's timer ticks.
    bool enMarche() const { return etat_ == Etat::EnCours || etat_ == Etat::Test; }
    // What the tray shows as activated: all but a stop by the user.
    bool active() const { return etat_ != Etat::Arrete; }
    int intervalle() const { return cadenceTest_ ? kIntervalleTest : kIntervalle; }

    void demarrer() { changer(Etat::EnCours); }
    void arreter() { changer(Etat::Arrete); }
    void reprendre() { changer(Etat::EnCours); }
    void tester() {
        cadenceTest_ = true;
        changer(Etat::Test);
    }
    void finir() { changer(Etat::Fini); }

    platform::Handler<void()> onChange;

private:
    void changer(Etat etat) {
        etat_ = etat;
        if (onChange) {
            auto handler = onChange;
            handler();
        }
    }

    Etat etat_ = Etat::Attente;
    bool cadenceTest_ = false;
};

}  // namespace startivella
