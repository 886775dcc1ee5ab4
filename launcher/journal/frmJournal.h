#pragma once
// The log-on journal's window: the runs the journal holds, newest first, and
// the chosen one drawn as a timeline (a row per entry, the processor's load
// under the rows, a time axis), with its bilan above. Made when first shown.

#include <optional>
#include <string>
#include <vector>

#include "launcher/journal/Journal.h"
#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Programme;

class frmJournal : public platform::FormHost {
public:
    explicit frmJournal(Programme& app);

    // Lists the journal's runs, then shows it (not modal): a run's file is
    // read when the run is chosen, and only that one is kept.
    void show();
    // Shows these runs, newest first; the first is chosen.
    void montrer(std::vector<journal::Passage> lus);
    // The run's end asks: while the window is open it waits, and ends the
    // program once the user closes it. False when the window is closed.
    bool retientFin();

    platform::Bound<platform::Label> lblPassages{*this, "lblPassages"};
    platform::Bound<platform::ListBox> lstPassages{*this, "lstPassages"};
    platform::Bound<platform::Label> lblBilan{*this, "lblBilan"};
    platform::Bound<platform::Canvas> picFrise{*this, "picFrise"};
    platform::Bound<platform::Label> lblDetail{*this, "lblDetail"};

    // The colours of an opening, a failure and the processor's curve.
    static constexpr platform::Rgb kOuvert{0, 102, 204}, kEchec{210, 0, 0}, kProcesseur{0, 140, 70};
    static constexpr platform::Rgb kAttente{230, 160, 0};  // an entry's wait on its conditions
    // The run's moments, drawn across the rows, with their legend.
    static constexpr platform::Rgb kIcone{120, 60, 180}, kArret{230, 120, 0}, kReprise{0, 150, 150}, kTest{90, 90, 220},
        kGarde{200, 0, 150}, kFin{90, 90, 90};

    // As the list shows them; of a journal read from its files, only the
    // chosen run holds more than its start.
    std::vector<journal::Passage> passages;
    int ligne = -1;  // the timeline's current row (an entry's index); -1: none

    // Where the timeline's rows and plot stand, in the canvas's pixels.
    struct Trace {
        int dpi = 96;
        int hauteurLigne = 18, haut = 4;       // rows from haut, each hauteurLigne high
        int lignesVisibles = 0, premiere = 0;  // the rows that fit, from the first shown
        int x0 = 0, x1 = 0;                    // the time plot, left to right
        int courbeHaut = 0, courbeBas = 0;     // the processor's band
        int axe = 0;                           // the time axis's line
        journal::Instant etendue = 1000;       // the time at x1
        journal::Instant pas = 1000;           // between two labels of the axis
        int x(journal::Instant t) const;
        std::optional<int> ligneA(int y) const;  // the row at that height
    };
    Trace trace;

    void Form_Load() override;
    void lstPassages_Click();
    void picFrise_Paint(platform::Painter& p);
    bool picFrise_KeyDown(int key);
    void picFrise_MouseMove(int x, int y);
    void picFrise_MouseLeave();
    void picFrise_MouseDown(int x, int y);
    void picFrise_Scroll(int position);
    void Form_Close();

protected:
    void wire() override;

private:
    const journal::Passage* choisi() const;
    void choisirLigne(int nouvelle);
    std::string detail(int i) const;
    void disposer(int largeur, int hauteur, int dpi, int hauteurTexte, int largeurEtiquette);
    void garderEnVue();
    void charger(int i);
    void afficher(std::vector<journal::Passage> lus);
    Programme& app_;
    std::vector<std::string> chemins_;   // the runs' files, when read from them
    std::vector<std::string> libelles_;  // the chosen run's rows' labels
    bool suivre_ = false;                // the current row changed: bring it in sight
    bool finRetenue_ = false;            // the run's end waits for the window's close
};

}  // namespace startivella
