// The launch-list editor (stub, to be written).
#include "launcher/launchlist/frmLancer.h"

#include "launcher/core/Launcher.h"

namespace startivella {

frmLancer::frmLancer(Launcher& app) : app_(app) {}
frmLancer::~frmLancer() = default;
void frmLancer::load() {}
void frmLancer::show() {}
void frmLancer::Ajouter(const std::string&) {}
std::string frmLancer::Simple(std::string_view path, std::string_view delayText, std::int32_t flag) {
    return ListeLancement::Simple(path, delayText, flag);
}
void frmLancer::chargerListe() {}
bool frmLancer::enregistrerListe() { return false; }
std::string frmLancer::cheminDonnees() const { return {}; }
ListeLancement::Listes frmLancer::listes() { return {*ListLancer, *ListSimple, *ListLancerTemp}; }
void frmLancer::Form_Load() {}

}  // namespace startivella
