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
    bool setupPret = false;  // the setup is whole at cheminSetup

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
    void finir();

    platform::Platform& p_;
    platform::Profile& profile_;
    std::string adresseIntegree_;
    std::unique_ptr<platform::WebOperation> chargement_, telechargement_;
    std::vector<std::unique_ptr<platform::WebOperation>> verifications_;
    std::vector<std::unique_ptr<platform::HeldFile>> setupsTenus_;  // started, held until the end
    std::optional<std::string> page_;
    int verificationsEnCours_ = 0;
    bool finApresVerdict_ = false;
    bool echecSignale_ = false;
};

// The whole life of the updater process. Returns the exit code.
int runUpdater(platform::Platform& platform, platform::Profile& profile);

}  // namespace startivella
