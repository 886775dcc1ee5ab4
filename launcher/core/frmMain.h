#pragma once
// The hidden main window: the hub of the launcher. It owns the timers, the
// tray icon and its menu, the start time of the run, and the public
// operations the other windows call.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "launcher/conditions/Attente.h"
#include "launcher/EtatLancement.h"
#include "launcher/conditions/Sondes.h"
#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmMain : public platform::FormHost {
public:
    explicit frmMain(Launcher& app);
    ~frmMain() override;

    // load() creates the window and runs its load handler: the program's start-up.
    platform::Form& form() { return *FormHost::form(); }

    // Public operations, called by the other windows.
    void menuQuit_Click();
    void Quitter();
    void afficheInfo(const std::string& text);
    void ApplicIcone(int& state);
    std::string ouvrirFichier();
    void garderTransferts();
    // Without focus: shown without taking the focus. With garder, the program
    // it started (when the shell gave one).
    std::optional<std::uint32_t> autoExecuter(const std::string& path, std::int32_t rang = -1, bool sansFocus = false,
                                              bool garder = false);

    // The tray menu's commands, in display order: a command's id is its row.
    enum CommandeMenu : int { kMenuAbout, kMenuTempo, kMenuLancer, kMenuJournal, kMenuActiver, kMenuQuit };

    // Timers (made from the window's definition at load).
    platform::Bound<platform::Timer> TimerLancer{*this, "TimerLancer"};  // 1000 ms: the launch sequencer
    platform::Bound<platform::Timer> TimerSplash{*this, "TimerSplash"};  // 3000 ms: the About window, once at start
    platform::Bound<platform::Timer> TimerClick{*this, "TimerClick"};    // 220 ms: a single tray click opens the editor
    platform::Bound<platform::Timer> TimerEnd{*this, "TimerEnd"};        // 5000 ms: end of the program

    // State of the run.
    std::optional<double> heureDepart;  // clock seconds; unset until the start-up records it
    bool iconeAAjouter = false;
    std::string texteVersion;
    bool menuActiverChecked = true;  // the check mark of "Activer Startivella", as the sequence's state sets it

    // Event handlers.
    void Form_Load() override;
    void TimerLancer_Timer();
    void TimerSplash_Timer();
    void TimerClick_Timer();
    void TimerEnd_Timer();
    void Form_EndRequest();         // another program asks this one to end
    void trayIcon_Event(int code);  // the tray's callback
    void suivreSequence();          // the run's state changed
    void suivreAttentes();          // the same, for the entries' waits
    void menuAbout_Click();
    void menuTempo_Click();
    void menuLancer_Click();
    void menuJournal_Click();
    void menuActiver_Click();

protected:
    void wire() override;

private:
    void verifMiseAJour();  // the daily update-check trigger
    void terminer();        // the end of the program, once the editor's work is kept
    // The waits' rule for this tick, decided before anything is called out.
    struct Choix {
        std::optional<std::int64_t> ouvrir;                   // the to-open item's key (AOuvrir::entree)
        std::map<std::int64_t, Attente::Attendu> commencent;  // with what they wait for
        std::set<std::int64_t> expirees, passees;             // told of their wait's end; skipped
        std::set<std::int64_t> depassees;                     // every wait that ran out at this tick
    };
    Choix choisir(double ecoule);
    const Conditions::Entree* conditionsDe(const ListeLancement::AOuvrir& item) const;

    Launcher& app_;
    std::unique_ptr<platform::TrayIcon> tray_;
    std::string tip_;                        // the icon's tip as last handed to the tray
    Attente::Suivi suivi_;                   // the entries' waits in this run
    std::optional<Attente::Sondes> sondes_;  // none without the system's probes: delays alone
    struct EnAttente {
        double depuis = 0;
        std::string quoi;  // the notice's first line
    };
    std::map<std::int64_t, EnAttente> attendent_;  // the to-open items whose wait was told
    // The journal's line of a wait that ended at this tick.
    void finAttente(const ListeLancement::AOuvrir& item, const Choix& choix);
    bool sondesEnService_ = false;  // some entry waited at the last tick
    EtatLancement::Etat etatSuivi_ = EtatLancement::Etat::Attente;
    int noticesAffichees_ = 0;     // notices shown so far
    int noticeDuBasculement_ = 0;  // the number of the notice that the toggle showed in the
                                   // gesture under way; 0: none
};

}  // namespace startivella
