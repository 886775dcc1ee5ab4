#include "launcher/startupsources/RegEdit.h"

#include <array>
#include <memory>
#include <utility>

namespace startivella::RegEdit {

namespace {

struct Racine {
    std::string_view nom;
    std::uint32_t handle;
    std::size_t debutSousCle;  // from 0: two characters after the name
};

// The offset is the name's length plus one for the backslash: HKEY_USERS has 10 characters, so its
// subkey starts at 11. No name here begins another, so the order of the rows does not affect the
// prefix search.
constexpr std::array<Racine, 4> kRacines{{
    {"HKEY_CLASSES_ROOT", platform::kHkeyClassesRoot, 18},
    {"HKEY_CURRENT_USER", platform::kHkeyCurrentUser, 18},
    {"HKEY_LOCAL_MACHINE", platform::kHkeyLocalMachine, 19},
    {"HKEY_USERS", platform::kHkeyUsers, 11},
}};

// ASCII only: the registry compares names without regard to case anyway, and
// a name beyond ASCII must reach it unchanged.
std::string majuscules(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The key of a full key path, opened for one call; no root-key name opens none.
platform::RegResult<std::unique_ptr<platform::RegKey>> ouvrir(platform::Registry& registry, const std::string& keyPath,
                                                              platform::RegView view) {
    const std::uint32_t racine = GetRootKey(keyPath);
    if (racine == 0) return {platform::kRegFileNotFound, nullptr};
    return registry.openKey(racine, GetSubKey(racine, keyPath), view);
}

}  // namespace

std::uint32_t GetRootKey(std::string_view keyPath) {
    const std::string chemin = majuscules(keyPath);
    for (const Racine& r : kRacines)
        if (std::string_view(chemin).starts_with(r.nom)) return r.handle;
    return 0;
}

std::string GetSubKey(std::uint32_t root, std::string_view keyPath) {
    for (const Racine& r : kRacines) {
        if (r.handle != root) continue;
        // A path that stops at the root or at its backslash gives an empty subkey. HKEY_USERS\Run
        // has 14 characters against an offset of 11 and gives RUN.
        return keyPath.size() > r.debutSousCle ? majuscules(keyPath.substr(r.debutSousCle)) : std::string();
    }
    return {};
}

namespace {

// The names as the registry holds them.
std::vector<std::string> nomsBruts(platform::Registry& registry, const std::string& keyPath, platform::RegView view) {
    std::vector<std::string> noms;
    const auto cle = ouvrir(registry, keyPath, view);
    if (!cle.ok()) return noms;
    int echecs = 0;
    for (std::uint32_t index = 0;; ++index) {
        auto [r, nom] = cle.value->enumValue(index);
        if (r == platform::kRegNoMoreItems) break;
        // A step that fails still takes its place in the list, as an empty name.
        noms.push_back(r == platform::kRegSuccess ? std::move(nom) : std::string());
        echecs = r == platform::kRegSuccess ? 0 : echecs + 1;
        // Three names followed by eight failures make eleven entries, cut back to three. A success
        // in between resets the count, so scattered failures stay in the list as empty names.
        if (echecs == kEchecsDeSuite) {
            noms.resize(noms.size() - kEchecsDeSuite);
            break;
        }
    }
    return noms;
}

}  // namespace

std::vector<std::string> EnumValues(platform::Registry& registry, const std::string& keyPath, platform::RegView view) {
    return nomsBruts(registry, keyPath, view);
}

bool ValueExists(platform::Registry& registry, const std::string& keyPath, const std::string& name,
                 platform::RegView view) {
    const std::string cherche = majuscules(name);
    for (const std::string& nom : nomsBruts(registry, keyPath, view))
        if (majuscules(nom) == cherche) return true;
    return false;
}

std::int32_t DeleteValue(platform::Registry& registry, const std::string& keyPath, const std::string& name,
                         platform::RegView view) {
    const auto cle = ouvrir(registry, keyPath, view);
    if (!cle.ok()) return cle.code;
    return cle.value->deleteValue(name).code;
}

}  // namespace startivella::RegEdit
