// The journal's files, read back. Until the recorder writes them, there are none.
#include "launcher/journal/JournalFichier.h"

namespace startivella::journal {

namespace JournalFichier {

std::vector<std::string> passages(platform::Platform&) { return {}; }
std::optional<Passage> lire(platform::Platform&, const std::string&) { return std::nullopt; }

}  // namespace JournalFichier

Bilan bilan(const Passage& p) {
    Bilan b;
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (p.entrees[i].echec()) b.echecs.push_back(i);
    return b;
}

std::vector<std::string> lignesBilan(const Passage& p) {
    const Bilan b = bilan(p);
    if (b.echecs.empty()) return {"Tout a été ouvert."};
    return {std::to_string(b.echecs.size()) + " échec(s)."};
}

}  // namespace startivella::journal
