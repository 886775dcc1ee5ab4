#pragma once
// An updater on the fake platform, started by the launcher's command line,
// with the maker's page and files served by the fake web.

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "updater/Form1.h"

namespace startivella::testing {

inline const std::string kLigneLanceur = "setup_startivella\t25\tStartivella\t_startivella.exe";
inline const std::string kBase = "https://www.startivella.example/zk_addons/";
inline const std::string kPage = kBase + "zk_addons.htm";
inline const std::string kSetup26 = "C:\\Startivella\\setup_startivella26.exe";
inline const std::string kOctetsSetup = "MZ setup 26, signed";

inline std::string pageAvecLien(const std::string& nom) {
    return "<HTML><BODY><P>Modules</P><A href=\"" + nom + "\">Startivella</A></BODY></HTML>";
}

struct UpdaterFixture {
    // Starts the updater: its start runs as the first dispatched event.
    bool demarrer(const std::string& ligne = kLigneLanceur, platform::Platform* plateforme = nullptr) {
        fake.ui().setCommandLine(ligne);
        form1 = std::make_unique<Form1>(plateforme ? *plateforme : fake.platform(), profile, adresseIntegree);
        return fake.run([&] { form1->demarrer(); });
    }
    // The maker's page offering revision 26, and that setup signed by the default publisher.
    void servirRevision26() {
        fake.web().serve(kPage, pageAvecLien("setup_startivella26.exe"));
        fake.web().serve(kBase + "setup_startivella26.exe", kOctetsSetup);
        fake.web().sign(kOctetsSetup, kEditeurDefaut);
        fake.web().setVersion(kOctetsSetup, {1, 0, 0, 26});
    }
    std::vector<fake::WebCall> appels(const std::string& genre) {
        std::vector<fake::WebCall> out;
        for (const auto& c : fake.web().calls())
            if (c.kind == genre) out.push_back(c);
        return out;
    }
    bool visible() { return fake.ui().form("Form1") && fake.ui().form("Form1")->visible(); }
    // Advances until the notice is on the screen; false when it never came within maxMs.
    bool jusquALaNotice(int maxMs = 10000) {
        for (int t = 0; t < maxMs && !fake.ui().ended(); t += 10) {
            if (visible()) return true;
            fake.advance(10);
        }
        return visible();
    }

    fake::FakePlatform fake;
    fake::FakeProfile profile;
    std::string adresseIntegree = kBase;  // as a release's build gives it
    std::unique_ptr<Form1> form1;
};

inline const std::string kMessageIntrouvable =
    std::string("Impossible de trouver la page des mises à jour de Startivella !") + "\n\n" +
    "Vous n'êtes peut-être pas connecté(e)" + "\n" + "ou la page zk_Addons n'est pas disponible ou n'est plus conforme";

}  // namespace startivella::testing
