#pragma once
// The updater's one window: a small notice that slides up at the bottom
// right of the screen once a newer setup is on the disk; a click on it
// installs the setup. The window comes into being only when the notice or a
// message must show: a check that finds nothing makes none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/form_host.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "updater/pageMaj.h"
#include "updater/noticeMaj.h"

namespace startivella {

// Where the updater looks and whom it trusts: "updater.ini" beside the
// program, section [updater]; each key missing or empty keeps its default.
struct Reglages {
    std::string adresseBase;      // the maker's add-ons folder, ending in "zk_addons/"; empty: none
    std::string editeur;          // the signer's name every setup must carry
    std::string empreinte;        // the signer's key, when pinned (SHA-256 in hex)
    int delaiTelechargement = 0;  // seconds a setup's download may take
};
inline constexpr const char* kEditeurDefaut = "Startivella";
extern const char* const kEmpreinteDefaut;  // the release's pin; empty in a build without one
// The address the build gave (STARTIVELLA_UPDATE_ADDRESS); empty when none.
std::string adresseBaseIntegree();
Reglages lireReglages(platform::Profile& profile, const std::string& dossier,
                      const std::string& adresseIntegree = adresseBaseIntegree());

// The updater's run as one state: the page, the setup's download, the
// notice and the clicks on it, each event a step. Plain data, so that each
// step can be judged without a window.
namespace fluxMaj {

enum class Etape {
    Lancement,       // the settings and the command line are read
    Page,            // the page is being read
    Telechargement,  // the setup is coming, the notice waits for it
    Notice,          // the setup is whole: the notice shows, a click installs it
    Installation,    // a checked setup was started; the notice slides out
    Fin,             // nothing more to do: the updater ends
};

struct Etat {
    Etape etape = Etape::Lancement;
    int verifications = 0;         // clicks whose verdict has not come
    bool finApresVerdict = false;  // the notice is over: the last verdict ends the run
    bool refusSignale = false;     // a refused setup was told of, once
};

enum class Evenement {
    RienACherche,          // a manual start, no address, or another updater runs
    PageDemandee,          // the command line holds what the page needs
    PageSansOffre,         // nothing newer, or the page unusable (told already)
    SetupACote,            // the page offers a setup that is whole on the disk
    SetupATelecharger,     // the page offers a setup that must come first
    Telecharge,            // the download is whole
    TelechargementManque,  // the download failed: the next check tries again
    NoticeFinie,           // the notice has slid out
    Clic,                  // a click on the notice: its setup is checked
    Authentique,           // a check's verdict: the setup is the maker's
    Refuse,                // a check's verdict: the setup is not
};

enum class Action {
    Rien,
    Telecharger,
    Attendre,       // the notice waits, out of sight, for the verdicts
    Verifier,       // a check of the setup, in the background
    Installer,      // the setup starts, the notice slides out
    SignalerRefus,  // the setup is deleted and the user told, once
    OublierRefus,   // the setup is deleted, the user told already
};

struct Pas {
    Etat etat;
    Action action = Action::Rien;
};

Pas pas(const Etat& avant, Evenement evenement);
// Whether the setup is whole on the disk.
bool setupPret(const Etat& etat);

}  // namespace fluxMaj

// A page that has not come in this time will not come: the page-not-found message.
inline constexpr int kDelaiPageMs = 20000;

class Form1 : public platform::FormHost {
public:
    Form1(platform::Platform& p, platform::Profile& profile, std::string adresseIntegree = adresseBaseIntegree());
    ~Form1() override;

    platform::Bound<platform::Label> labMess{*this, "labMess"};
    // The program's, not the window's: they run while there is no window.
    std::unique_ptr<platform::Timer> Timer1;       // the page's deadline
    std::unique_ptr<platform::Timer> TimerSplash;  // the notice's steps

    std::vector<std::string> argsMaj;
    std::string adresseBase;
    std::string editeur;
    std::string empreinte;
    int delaiTelechargement = 0;  // seconds
    std::string titreMaj;
    std::string revisionMaj;  // the revision the page offers
    std::string cheminSetup;
    noticeMaj::Phase phaseNotice = noticeMaj::Phase::Attente;
    int compteurAttente = 0;
    const fluxMaj::Etat& etat() const { return etat_; }

    // The start: settings, command line, then the page. Shows nothing
    // unless a message must show.
    void demarrer();
    void Form_Load() override;
    void Form_Click();
    void labMess_Click();
    void Timer1_Timer();
    void TimerSplash_Timer();
    void pageRecue(std::optional<std::string> html);
    void analyserPage();
    void installerMiseAJour();

protected:
    void wire() override;

private:
    platform::Form* fenetre();  // loaded when needed
    void pageIntrouvable();
    std::intptr_t ouvrirDocument(const std::string& texte);
    void verdictSignature(platform::Verification verification);
    void finTelechargement(bool complet);
    void passerA(noticeMaj::Phase phase);
    // One step of the run: the state first, then what it asks, then the end.
    void avancer(fluxMaj::Evenement evenement, platform::Verification* verification = nullptr,
                 const std::string& chemin = {});
    void refuserSetup(platform::Verification& verification, bool signaler);
    void finir();

    platform::Platform& p_;
    platform::Profile& profile_;
    std::string adresseIntegree_;
    std::unique_ptr<platform::WebOperation> chargement_, telechargement_;
    std::vector<std::unique_ptr<platform::WebOperation>> verifications_;
    std::vector<std::unique_ptr<platform::HeldFile>> setupsTenus_;  // started, held until the end
    std::optional<std::string> page_;
    std::string nomSetup_;  // the setup's file name, as the page gives it
    fluxMaj::Etat etat_;
};

// The whole life of the updater process. Returns the exit code.
int runUpdater(platform::Platform& platform, platform::Profile& profile);

}  // namespace startivella
