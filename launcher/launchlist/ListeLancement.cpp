// The launch list and its data file (stub, to be written).
#include "launcher/launchlist/ListeLancement.h"

namespace startivella::ListeLancement {

std::string Simple(std::string_view, std::string_view, std::int32_t) { return {}; }
void chargerListe(platform::Files&, const std::string&, const Listes&) {}
bool enregistrerListe(platform::Files&, const std::string&, const Listes&) { return false; }
std::string encode(platform::Files&, const Listes&) { return {}; }
void decode(platform::Files&, std::string_view, const Listes&) {}
bool Ajouter(const std::string&, const Listes&) { return false; }

}  // namespace startivella::ListeLancement
