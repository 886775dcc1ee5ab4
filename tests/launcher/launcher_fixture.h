#pragma once
// A launcher on the fake platform: the data file written, the stored delay
// set, and the start-up run as the first dispatched event.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "launcher/Launcher.h"
#include "platform/fake/fake_platform.h"

namespace startivella::testing {

inline constexpr const char* kTempoSv = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\set.bak\\tempoSv";
inline constexpr const char* kDonnees = "C:\\Startivella\\datakeys_launch.dat";

struct Entree {
    std::string chemin;
    std::int32_t delai = 0;
    int actif = 1;
};

// The launch list's file for these entries, byte for byte as the launcher writes it.
inline std::string fichierDonnees(const std::vector<Entree>& entrees) {
    std::string texte = std::to_string(entrees.size()) + "\r\n";
    for (const Entree& e : entrees)
        texte += std::to_string(e.actif) + e.chemin + "\r\n" + std::to_string(e.delai) + "\r\n";
    return texte;
}

// The shell calls that opened entries of the list: the end of a run also
// starts the update check, which is none of them.
inline std::vector<std::string> fichiersOuverts(const fake::FakePlatform& fake) {
    std::vector<std::string> out;
    for (const fake::ShellCall& c : const_cast<fake::FakePlatform&>(fake).shell().calls())
        if (!c.file.ends_with("\\updater.exe")) out.push_back(c.file);
    return out;
}

// The machine's policies by name and number, as Group Policy writes them.
using PolitiquesMachine = std::vector<std::pair<std::string, std::string>>;

struct LauncherFixture {
    LauncherFixture() = default;
    // Written before the launcher reads them, at its start.
    explicit LauncherFixture(const PolitiquesMachine& politiques) : app{avec(politiques)} {}
    void ecrireListe(const std::vector<Entree>& entrees) { fake.files().put(kDonnees, fichierDonnees(entrees)); }
    void ecrireTempo(const std::string& valeur) { fake.registry().set(kTempoSv, valeur); }
    // The start-up; false when the program ended inside it.
    bool demarrer() {
        return fake.run([&] { app.main.load(); });
    }

    fake::FakePlatform fake;
    Launcher app{fake.platform()};

private:
    platform::Platform& avec(const PolitiquesMachine& politiques) {
        for (const auto& [nom, valeur] : politiques)
            fake.registry().set(std::string(politique::kCleMachine) + "\\" + nom, valeur, "REG_DWORD");
        return fake.platform();
    }
};

}  // namespace startivella::testing
