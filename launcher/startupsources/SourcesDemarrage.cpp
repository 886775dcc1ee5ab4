#include "launcher/startupsources/SourcesDemarrage.h"

#include <algorithm>

#include "launcher/startupsources/RegEdit.h"
#include "launcher/startupsources/fileManip.h"

namespace startivella::SourcesDemarrage {

namespace {

constexpr std::size_t kMaxValeursRun = 257;

bool desactive(platform::Platform& p, const Element& e) {
    return Restitution::estDesactive(Restitution::lireDrapeau(p.registry, e.racine, e.sorte, e.vue, e.nom));
}

// The record goes first: once the item is gone, only the record can bring
// it back. A record that cannot be kept stops the transfer.
std::optional<std::string> garderTrace(platform::Platform& p, const ListeLancement::Liste& liste,
                                       const std::string& cheminListe, Restitution::Trace& trace) {
    const std::string chemin = Restitution::cheminTraces(cheminListe);
    auto traces = Restitution::lire(p.files, chemin);
    if (!traces) return "Le fichier des transferts n'a pas pu être lu :\n" + chemin;
    // The entry will come last: its rank among those of its text is their number now.
    trace.numero = Restitution::numeroLibre(*traces);
    trace.rang = static_cast<std::int32_t>(std::count_if(liste.entrees.begin(), liste.entrees.end(),
                                                         [&](const auto& e) { return e.chemin == trace.commande; }));
    traces->push_back(trace);
    if (Restitution::ecrire(p.files, chemin, *traces)) return std::nullopt;
    const platform::FileError e = p.files.lastError();
    return "Le fichier des transferts n'a pas pu être écrit :\n" + chemin + "\n" +
           (e.code == platform::kErrorAccessDenied ? "Il faut les droits d'administrateur pour modifier ce fichier."
                                                   : e.text);
}

// The record of a transfer that did not take place goes (an item that stayed where it was).
void oublierTrace(platform::Platform& p, const std::string& cheminListe, std::uint32_t numero) {
    const std::string chemin = Restitution::cheminTraces(cheminListe);
    auto traces = Restitution::lire(p.files, chemin);
    if (!traces || std::erase_if(*traces, [&](const Restitution::Trace& t) { return t.numero == numero; }) == 0) return;
    Restitution::ecrire(p.files, chemin, *traces);
}

Transfert raccourci(platform::Platform& p, const ListeLancement::Liste& liste, const std::string& cheminListe,
                    const Element& e, const std::string& commande, const std::string& dossier) {
    Restitution::Trace trace{.sorte = Restitution::Trace::Sorte::Raccourci,
                             .commande = commande,
                             .racine = e.racine,
                             .nom = e.nom,
                             .dossier = dossier};
    const auto octets = p.files.read(dossier + e.nom);
    if (!octets) return {.erreur = p.files.lastError().text};
    trace.octets = *octets;
    trace.drapeau = Restitution::lireDrapeau(p.registry, trace.racine, trace.sorte, trace.vue, e.nom);
    if (auto raison = garderTrace(p, liste, cheminListe, trace)) return {.erreur = std::move(raison)};
    if (!p.files.remove(dossier + e.nom)) {
        oublierTrace(p, cheminListe, trace.numero);
        return {.erreur = p.files.lastError().text};
    }
    return {.numero = trace.numero};
}

Transfert valeurRun(platform::Platform& p, const ListeLancement::Liste& liste, const std::string& cheminListe,
                    const Element& e, const std::string& commande, const std::string& cleRun) {
    const std::string cle = e.racine + cleRun;
    const auto brute = p.registry.regReadRawIn(cle, e.nom, e.vue);
    if (!brute.ok()) return {.erreur = p.registry.describe(brute.code)};
    Restitution::Trace trace{
        .sorte = Restitution::Trace::Sorte::Registre,
        .commande = commande,
        .racine = e.racine,
        .nom = e.nom,
        .cle = cle,
        .vue = e.vue,
        .valeur = brute.value,
        .drapeau = Restitution::lireDrapeau(p.registry, e.racine, Restitution::Trace::Sorte::Registre, e.vue, e.nom)};
    if (auto raison = garderTrace(p, liste, cheminListe, trace)) return {.erreur = std::move(raison)};
    const std::int32_t resultat = RegEdit::DeleteValue(p.registry, cle, e.nom, e.vue);
    // A value that stays (no right to change the all-users key) would
    // start the program twice at every log-on: once by Windows, once here.
    // Its twin with a blank more at the end is another value.
    if (RegEdit::ValueExists(p.registry, cle, e.nom, e.vue)) {
        oublierTrace(p, cheminListe, trace.numero);
        return {.erreur =
                    p.registry.describe(resultat == platform::kRegSuccess ? platform::kRegAccessDenied : resultat)};
    }
    return {.numero = trace.numero};
}

}  // namespace

std::vector<Element> lireRun(platform::Platform& p, const std::string& racine, const std::string& cleRun) {
    const std::string cle = racine + cleRun;
    std::vector<Element> valeurs;
    for (const std::string& nom : RegEdit::EnumValues(p.registry, cle))
        valeurs.push_back({.nom = nom, .racine = racine, .vue = platform::RegView::Native});
    if (RegEdit::GetRootKey(cle) == platform::kHkeyLocalMachine)
        for (const std::string& nom : RegEdit::EnumValues(p.registry, cle, platform::RegView::Wow32))
            valeurs.push_back({.nom = nom, .racine = racine, .vue = platform::RegView::Wow32});
    if (valeurs.size() > kMaxValeursRun) valeurs.resize(kMaxValeursRun);
    for (Element& e : valeurs) e.desactive = desactive(p, e);
    return valeurs;
}

std::vector<Element> lireDossier(platform::Platform& p, const std::string& racine, std::string& dossier) {
    std::vector<std::string> noms;
    const int n = fileManip::ListFiles(p.files, dossier, true, true, noms);
    std::vector<Element> elements;
    for (int i = 0; i < n; ++i) {
        Element e{
            .sorte = Restitution::Trace::Sorte::Raccourci, .nom = noms[static_cast<std::size_t>(i)], .racine = racine};
        e.desactive = desactive(p, e);
        elements.push_back(std::move(e));
    }
    return elements;
}

std::optional<std::string> commandeRun(platform::Platform& p, const Element& e, const std::string& cleRun) {
    // The name goes apart from the key: it may hold backslashes.
    const auto brute = p.registry.regReadRawIn(e.racine + cleRun, e.nom, e.vue);
    return brute.ok() ? Restitution::commandeDe(p, brute.value) : std::nullopt;
}

std::optional<std::string> commandeRaccourci(platform::Platform& p, const std::string& dossier, const Element& e) {
    const std::string chemin = dossier + e.nom;
    if (const auto lien = p.shell.readShortcut(chemin); lien && !lien->target.empty())
        return lien->arguments.empty() ? lien->target : "\"" + lien->target + "\" " + lien->arguments;
    const auto octets = p.files.read(chemin);
    const auto programme = octets ? fileManip::cheminProgramme(*octets) : std::nullopt;
    if (!programme) return std::nullopt;
    return p.files.fromAnsi(*programme);
}

Transfert transferer(platform::Platform& p, const ListeLancement::Liste& liste, const std::string& cheminListe,
                     const Element& e, const std::string& commande, const std::string& cleRun,
                     const std::string& dossier) {
    if (e.sorte == Restitution::Trace::Sorte::Raccourci) return raccourci(p, liste, cheminListe, e, commande, dossier);
    return valeurRun(p, liste, cheminListe, e, commande, cleRun);
}

}  // namespace startivella::SourcesDemarrage
