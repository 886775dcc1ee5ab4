// The hidden main window and the launcher's start-up.
#include "launcher/core/frmMain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "launcher/Launcher.h"
#include "launcher/core/ModPause.h"
#include "launcher/core/RendreTout.h"
#include "launcher/startupsources/Restitution.h"

namespace startivella {

namespace {

const platform::FormDef kForm{
    .name = "frmMain",
    .caption = "Startivella",
    .border = platform::BorderStyle::None,
    .taskbarButton = false,
    .topLevelHidden = true,
    .icon = "APPICON",
};

// All four wait for the start-up or a user action to enable them.
const std::array kTimers{
    platform::TimerDef{.name = "TimerLancer", .interval = 1000, .enabled = false},
    platform::TimerDef{.name = "TimerSplash", .interval = 3000, .enabled = false},
    platform::TimerDef{.name = "TimerClick", .interval = 220, .enabled = false},
    platform::TimerDef{.name = "TimerEnd", .interval = 5000, .enabled = false},
};

constexpr int kEtatActif = 0;
constexpr int kEtatDesactive = 1;

// What follows the elevated writer's argument: the list's path, quoted, then
// the SHA-256 of its content. nullopt when the line is not that argument's.
struct Transmission {
    std::string chemin, empreinte;
};
std::optional<Transmission> argumentEnregistrer(const std::string& ligne) {
    const std::string argument = frmLancer::kArgumentEnregistrer;
    if (ligne != argument && !ligne.starts_with(argument + " ")) return std::nullopt;
    std::string reste = ligne.substr(std::min(ligne.size(), argument.size() + 1));
    Transmission t;
    if (reste.starts_with('"')) {
        const auto fin = reste.find('"', 1);
        if (fin == std::string::npos) return t;
        t.chemin = reste.substr(1, fin - 1);
        reste.erase(0, fin + 1);
    } else {
        t.chemin = reste.substr(0, reste.find(' '));
        reste.erase(0, t.chemin.size());
    }
    if (reste.starts_with(' ')) t.empreinte = reste.substr(1);
    return t;
}

}  // namespace

frmMain::frmMain(Launcher& app) : FormHost(app.p.ui, kForm, {}, kTimers), app_(app) {
    if (app.p.readiness) sondes_.emplace(*app.p.readiness, app.p.machine, app.p.clock);
}
frmMain::~frmMain() = default;

void frmMain::wire() {
    TimerLancer->onTick = [this] { TimerLancer_Timer(); };
    app_.sequence.onChange = [this] { suivreSequence(); };
    TimerSplash->onTick = [this] { TimerSplash_Timer(); };
    TimerClick->onTick = [this] { TimerClick_Timer(); };
    TimerEnd->onTick = [this] { TimerEnd_Timer(); };
    form().onEndRequest = [this] { Form_EndRequest(); };
}

// The start-up. Events are processed twice in here (once before the start
// time is taken, then throughout the wait): every handler may run meanwhile,
// and the end of a launch run can end the program inside the wait.
void frmMain::Form_Load() {
    platform::Ui& ui = app_.p.ui;
    // Started elevated to write a list handed over by an editor without the
    // rights to: that and nothing else, whatever other copy runs.
    if (auto t = argumentEnregistrer(ui.commandLine())) {
        // Without a path there is nothing handed over: refused, not an editor.
        if (t->chemin.empty()) ui.endProgram(ListeLancement::kPasUneListe);
        ui.endProgram(ListeLancement::recopier(app_.p.files, t->chemin, t->empreinte, app_.lancement.cheminDonnees()));
    }
    // The uninstaller's: every transfer given back, and nothing else.
    if (ui.commandLine() == RendreTout::kArgument) ui.endProgram(RendreTout::toutRendre(app_.p, app_.lancement));
    if (ui.anotherCopyRunning()) {
        ui.messageBox("Startivella est déjà lancé", "Startivella : Lancements multiples", platform::MsgButtons::Ok,
                      platform::MsgIcon::None, nullptr);
        ui.endProgram(0);
    }
    form().hide();
    app_.baseRegistre = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\";

    // The list is the run's in both modes; the editor comes up only when
    // shown, at once in an editing run.
    const bool modeEditeur = !ui.commandLine().empty();
    app_.lancement.charger();
    if (modeEditeur) {
        app_.lancer.show();
        app_.editeurAffiche = true;
    } else {
        app_.enregistreur.commencer();
        app_.sequence.demarrer();
        TimerSplash->setEnabled(true);
        app_.editeurAffiche = false;
        garderTransferts();
    }

    const std::int32_t secondes = app_.tempo.lireAuDemarrage();

    app_.info.mettreEnPlace();

    ui.processEvents();
    heureDepart = app_.p.clock.now();

    // The wait holds back the tray icon only: the sequence already runs.
    if (!modeEditeur) {
        ModPause::Pause(app_.p.clock, ui, secondes * 1000);
    }

    iconeAAjouter = true;
    int etat = app_.sequence.active() ? kEtatActif : kEtatDesactive;
    ApplicIcone(etat);
}

// A program taken over may have written its Run value back since: Windows
// is told to skip it, so that the list's entry stays its only start. What
// could not be disabled waits in the user's folder for the next editor.
void frmMain::garderTransferts() {
    platform::Files& files = app_.p.files;
    auto traces = Restitution::lire(files, Restitution::cheminTraces(app_.lancement.cheminDonnees()));
    if (!traces) return;
    // An entry the user removed no longer starts the program: Windows' start must stay.
    const auto& entrees = app_.lancement.liste.entrees;
    std::erase_if(*traces, [&](const Restitution::Trace& t) {
        return std::none_of(entrees.begin(), entrees.end(), [&](const auto& e) { return e.chemin == t.commande; });
    });
    if (traces->empty()) return;
    std::vector<std::string> desactives;
    const std::vector<std::string> echecs = Restitution::garder(app_.p, *traces, &desactives);
    app_.enregistreur.garde(desactives, echecs);
    if (echecs.empty()) return;
    const std::string chemin = Restitution::cheminDoublons(files);
    std::string noms = files.read(chemin).value_or(std::string());
    for (const std::string& nom : echecs)
        if (("\n" + noms).find("\n" + nom + "\r\n") == std::string::npos) noms += nom + "\r\n";
    files.writeReplace(chemin, noms);
}

// One existing file, chosen in the system's open dialog; empty when the user
// cancels. The dialog runs its own message loop: the sequencer goes on under it.
std::string frmMain::ouvrirFichier() {
    app_.p.ui.processEvents();
    return app_.p.ui.openFileDialog(FormHost::form(), " (*.*)", "*.*").value_or(std::string());
}

}  // namespace startivella
