#include "launcher/launchlist/Commande.h"

#include "launcher/launchlist/ListeLancement.h"

#include <algorithm>
#include <optional>

namespace startivella::Commande {

namespace {

bool blanc(char c) { return c == ' ' || c == '\t'; }

std::string_view sansBlancs(std::string_view s) {
    while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
    while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view sansGuillemets(std::string_view s) {
    // The size test keeps a lone quote from counting as both ends. Text like "a" "b" loses its
    // outer quotes too, so the caller keeps the original for the command reading.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

Ouverture programme(std::string fichier, std::string_view arguments, bool cherche) {
    Ouverture o{Sorte::Programme, std::move(fichier), std::string(sansBlancs(arguments)), {}};
    if (cherche) return o;
    o.dossier = ListeLancement::dossierDe(o.fichier);
    // A drive's root keeps its backslash: "C:" alone is that drive's current folder.
    if (o.dossier.size() == 2 && o.dossier[1] == ':') o.dossier += '\\';
    return o;
}

bool sansDossier(std::string_view nom) { return nom.find_first_of("\\/:") == std::string_view::npos; }

// The search folders, asked for only when a name needs them.
using Recherche = std::function<const std::vector<std::string>&()>;

// The program a command's first part names, as CreateProcess finds it:
// with a folder, the file itself; without one, the first of the search
// folders that holds it, ".exe" added when it has no extension.

std::optional<std::string> trouver(const std::string& nom, const std::function<bool(const std::string&)>& existe,
                                   const Recherche& recherche) {
    if (nom.empty()) return std::nullopt;
    if (!sansDossier(nom)) return existe(nom) ? std::optional(nom) : std::nullopt;
    const std::string fichier = nom.find('.') == std::string::npos ? nom + ".exe" : nom;
    for (const std::string& dossier : recherche()) {
        std::string chemin = dossier;
        if (!chemin.empty() && chemin.back() != '\\' && chemin.back() != '/') chemin += '\\';
        chemin += fichier;
        if (existe(chemin)) return chemin;
    }
    return std::nullopt;
}

Ouverture resoudreAvec(std::string_view texte, const std::function<bool(const std::string&)>& existe,
                       const std::function<std::string(const std::string&)>& expand, const Recherche& recherche) {
    const std::string tel(sansGuillemets(texte));
    if (!tel.empty() && existe(tel)) return {Sorte::Chemin, tel, {}, {}};

    const std::string commande = expand(std::string(texte));
    const std::string_view c = sansBlancs(commande);
    if (c.empty()) return {};
    if (c.front() == '"') {
        // Without its closing quote, the program runs to the end.
        const auto fin = c.find('"', 1);
        const std::string nom(c.substr(1, fin == std::string_view::npos ? std::string_view::npos : fin - 1));
        const auto fichier = trouver(nom, existe, recherche);
        if (!fichier) return {};
        return programme(*fichier, fin == std::string_view::npos ? std::string_view() : c.substr(fin + 1),
                         sansDossier(nom));
    }
    for (std::size_t i = 1; i <= c.size(); ++i) {
        if (i < c.size() && !blanc(c[i])) continue;
        if (blanc(c[i - 1])) continue;  // a run of blanks is tried once, at its start
        const std::string nom(c.substr(0, i));
        if (const auto fichier = trouver(nom, existe, recherche))
            return programme(*fichier, c.substr(i), sansDossier(nom));
    }
    return {};
}

}  // namespace

Ouverture resoudre(std::string_view texte, const std::function<bool(const std::string&)>& existe,
                   const std::function<std::string(const std::string&)>& expand,
                   const std::vector<std::string>& recherche) {
    return resoudreAvec(texte, existe, expand, [&recherche]() -> const std::vector<std::string>& { return recherche; });
}

Ouverture resoudre(platform::Platform& p, std::string_view texte) {
    std::optional<std::vector<std::string>> dossiers;
    return resoudreAvec(
        texte, [&p](const std::string& chemin) { return p.files.exists(chemin); },
        [&p](const std::string& t) { return p.shell.expandEnvironment(t); },
        [&]() -> const std::vector<std::string>& {
            if (!dossiers) dossiers = p.shell.programSearchFolders();
            return *dossiers;
        });
}

bool unSeulNom(std::string_view texte) {
    std::string_view c = sansBlancs(texte);
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = c.substr(1, c.size() - 2);
    if (c.empty()) return false;
    return std::none_of(c.begin(), c.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) <= ' ' || ch == '"' || ch == '\x7f'; });
}

std::string chemin(const Ouverture& ouverture, std::string_view texte) {
    return ouverture.sorte == Sorte::Rien ? std::string(texte) : ouverture.fichier;
}

std::intptr_t ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte) {
    return ouvrir(p, owner, texte, resoudre(p, texte));
}

platform::Opened ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte, const Ouverture& o,
                        int showCommand, bool keepProcess) {
    if (o.sorte == Sorte::Programme)
        return p.shell.open(owner, o.fichier, o.arguments,
                            o.dossier.empty() ? std::nullopt : std::optional<std::string>(o.dossier), showCommand,
                            keepProcess);
    return p.shell.open(owner, std::string(texte), "", std::nullopt, showCommand, keepProcess);
}

std::intptr_t ouvrir(platform::Platform& p, platform::WindowHandle owner, std::string_view texte, const Ouverture& o) {
    if (o.sorte == Sorte::Programme)
        return p.shell.execute(owner, std::nullopt, o.fichier, o.arguments,
                               o.dossier.empty() ? std::nullopt : std::optional<std::string>(o.dossier),
                               platform::kSwShowNormal);
    return p.shell.execute(owner, std::nullopt, std::string(texte), "", std::nullopt, platform::kSwShowNormal);
}

}  // namespace startivella::Commande
