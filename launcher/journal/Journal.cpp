/*
 * Turns a recorded run into row labels, a summary and the short French lines that tell what became
 * of it. The summary comes first, from the openings sorted by time and the marks in their stored
 * order; the lines are then worded from it, going back to the run for names and texts. It refers
 * to entries and marks by index, so it has meaning only beside the same, unchanged Passage.
 * Nothing is kept between calls: labels and summary are computed afresh.
 */
#include "launcher/journal/Journal.h"

#include <algorithm>

namespace startivella::journal {

namespace {

// Stricter than having an opening time: an entry whose result was not recorded does not count
// either.
bool ouverte(const Ouverture& o) { return o.ouverture && o.resultat && !o.echec(); }

// The average load of the whole seconds before t, when the run sampled them.
std::optional<double> chargeAvant(const Passage& p, Instant t) {
    // An opening at 12700 ms gives fin 12 and debut 10, so seconds 10 and 11 are averaged and the
    // unfinished second 12 is left out. With 11 samples only second 10 counts; with 10 or fewer,
    // or an opening in the first second, there is no average.
    const Instant fin = std::min<Instant>(t / 1000, static_cast<Instant>(p.processeur.size()));
    const Instant debut = std::max<Instant>(0, t / 1000 - kSecondesAvant);
    if (fin <= debut) return std::nullopt;
    double somme = 0;
    for (Instant s = debut; s < fin; ++s) somme += p.processeur[static_cast<std::size_t>(s)];
    return somme / static_cast<double>(fin - debut);
}

// The name the user knows the entry by: its program's or file's, no folder.
std::string nom(const Ouverture& o) {
    std::string chemin = o.programme.empty() ? o.texte : o.programme;
    // Quotes go first, since a closing one would hide a trailing separator from the loop below,
    // and that separator would leave an empty name.
    std::erase(chemin, '"');
    while (chemin.ends_with('\\') || chemin.ends_with('/')) chemin.pop_back();
    const auto barre = chemin.find_last_of("\\/");
    return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}

// "a", "a et b", "a, b et c", "a, b, c et 1 autre".
std::string enumeration(const Passage& p, const std::vector<std::size_t>& rangs) {
    constexpr std::size_t kNommes = 3;
    std::vector<std::string> noms;
    // Labels are made for the whole run, not just the listed rows, so a name shared with an
    // unlisted row still gets its number.
    const std::vector<std::string> tous = libelles(p);
    for (std::size_t i = 0; i < rangs.size() && i < kNommes; ++i) noms.push_back(tous[rangs[i]]);
    // The min keeps the unsigned subtraction from wrapping when fewer than three rows are given;
    // five rows leave 2, hence "a, b, c et 2 autres".
    if (const std::size_t reste = rangs.size() - std::min(rangs.size(), kNommes); reste > 0)
        noms.push_back(std::to_string(reste) + (reste == 1 ? " autre" : " autres"));
    std::string out;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        if (i > 0) out += i + 1 == noms.size() ? " et " : ", ";
        out += noms[i];
    }
    return out;
}

}  // namespace

std::vector<std::string> libelles(const Passage& p) {
    std::vector<std::string> out;
    out.reserve(p.entrees.size());
    for (const Ouverture& o : p.entrees) out.push_back(nom(o));
    // Names shared by several rows: sorted once, each run of equals marked.
    std::vector<std::size_t> ordre(out.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return out[a] < out[b]; });
    std::vector<bool> jumeau(out.size());
    // Marking both neighbours covers a run of any length. This must be finished before the loop
    // below rewrites the names being compared.
    for (std::size_t k = 1; k < ordre.size(); ++k)
        if (out[ordre[k]] == out[ordre[k - 1]]) jumeau[ordre[k]] = jumeau[ordre[k - 1]] = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Ouverture& o = p.entrees[i];
        // Rows count from 0 but are shown from 1; widening to Instant first keeps the addition
        // from overflowing at the largest 32-bit row.
        const std::string numero = std::to_string(Instant{o.rang} + 1);
        if (out[i].empty())
            out[i] = "entrée " + numero;
        else if (jumeau[i])
            out[i] += (o.arguments.empty() ? "" : " " + o.arguments) + " (n° " + numero + ")";
    }
    return out;
}

Bilan bilan(const Passage& p) {
    Bilan b;
    std::optional<Instant> precedente;
    // In the order they opened, whatever their rows.
    std::vector<std::size_t> ordre;
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (p.entrees[i].ouverture) ordre.push_back(i);
    // Ties in their rows' order: a stable sort, without the library's merge
    // machinery that std::stable_sort would bring along.
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t c) {
        const Instant ta = *p.entrees[a].ouverture, tc = *p.entrees[c].ouverture;
        return ta != tc ? ta < tc : a < c;
    });
    for (std::size_t i : ordre) {
        const Ouverture& o = p.entrees[i];
        // Failed openings lengthen the duration too, as this comes before the filter on success.
        b.duree = std::max(b.duree.value_or(0), *o.ouverture);
        if (!ouverte(o)) continue;
        const Instant t = *o.ouverture;
        // The first successful opening has no predecessor and is not flagged. After one at 3000
        // ms, an opening at 12000 is checked for load (gap 9000), one at 13000 is not.
        if (precedente && t - *precedente < kEcartMax) {
            if (const auto c = chargeAvant(p, t); c && *c >= kChargeSaturee) b.surProcesseurPlein.push_back(i);
        }
        precedente = t;
    }
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (p.entrees[i].echec()) b.echecs.push_back(i);
    // Counts every entry with an opening time, failures included, so an entry can be in both
    // ouvertes and echecs.
    b.ouvertes = ordre.size();
    b.nonOuvertes = p.entrees.size() - ordre.size();
    b.enCours = !p.fin;
    for (std::size_t i = 0; i < p.marques.size(); ++i) {
        const Marque& m = p.marques[i];
        // The first stop is kept until a resume or a test clears it: stops at 5000 and 8000 give
        // 5000, but with a resume between them, 8000. This relies on the marks being in time
        // order.
        if (m.genre == Genre::Arret && !b.arret) b.arret = m.t;
        if (m.genre == Genre::Reprise || m.genre == Genre::Test) b.arret.reset();
        if (m.genre == Genre::Test) b.test = true;
        if (m.genre == Genre::Garde) b.gardes.push_back(i);
    }
    // -1 stands for no complete wait, so a wait of zero length is still listed.
    const auto attente = [&](std::size_t i) {
        const Ouverture& o = p.entrees[i];
        return o.attente && o.finAttente ? *o.finAttente - *o.attente : Instant{-1};
    };
    for (std::size_t i = 0; i < p.entrees.size(); ++i)
        if (attente(i) >= 0) b.attentes.push_back(i);
    std::sort(b.attentes.begin(), b.attentes.end(),
              [&](std::size_t a, std::size_t c) { return attente(a) != attente(c) ? attente(a) > attente(c) : a < c; });
    // Without any opening the duration runs to the end of the run, and stays empty if no end was
    // noted.
    if (!b.duree) b.duree = p.fin;
    return b;
}

std::vector<std::string> lignesBilan(const Passage& p) {
    const Bilan b = bilan(p);
    // Rounded to whole seconds: 1499 ms reads "1 s", 1500 ms "2 s".
    const auto s = [](Instant ms) { return std::to_string(arrondi(static_cast<double>(ms) / 1000)) + " s"; };
    const auto entrees = [](std::size_t n, const char* etat) {
        return std::to_string(n) + (n > 1 ? " entrées " : " entrée ") + etat + (n > 1 ? "s" : "");
    };
    std::string premiere;
    // The order of the cases matters: a stop outranks the rest, and once enCours is ruled out
    // p.fin holds a value, which the third case dereferences.
    if (b.arret) {
        premiere = "lancements stoppés à " + s(*b.arret) + " ; " + entrees(b.nonOuvertes, "non ouverte");
        if (b.enCours) premiere += ", programme encore actif";
    } else if (b.enCours) {
        premiere =
            "démarrage en cours : " + entrees(b.ouvertes, "ouverte") + " sur " + std::to_string(p.entrees.size());
    } else if (b.nonOuvertes > 0) {
        premiere =
            "fin du programme à " + s(*p.fin) + " avant la fin du démarrage ; " + entrees(b.nonOuvertes, "non ouverte");
    } else if (b.ouvertes > 0) {
        premiere = "démarrage en " + s(*b.duree);
    } else {
        premiere = "aucun programme ouvert";
    }
    if (b.test) premiere = "test (Tester) : " + premiere;
    // Done after the test prefix so that the capital falls on the line's real first letter. The
    // arithmetic needs an unaccented lowercase letter there, which every wording above begins
    // with; a new one must too.
    premiere[0] = static_cast<char>(premiere[0] - 'a' + 'A');
    if (!b.echecs.empty())
        premiere += " ; " + std::to_string(b.echecs.size()) + (b.echecs.size() == 1 ? " échec : " : " échecs : ") +
                    enumeration(p, b.echecs) + ".";
    else if (b.ouvertes > 0)
        premiere += " ; aucun échec.";
    else
        premiere += ".";
    std::vector<std::string> lignes{premiere};
    if (p.tronque) lignes.emplace_back("Fichier du journal trop long : seul son début est montré.");
    if (!b.surProcesseurPlein.empty()) {
        const bool un = b.surProcesseurPlein.size() == 1;
        lignes.push_back(enumeration(p, b.surProcesseurPlein) +
                         (un ? " s'est ouvert sur un processeur saturé : donnez-lui un délai plus long."
                             : " se sont ouverts sur un processeur saturé : donnez-leur un délai plus long."));
    }
    if (!b.gardes.empty()) {
        // The time given is the first guard mark's alone; two texts at most follow, and the others
        // are only counted.
        std::string garde = "Garde à " + s(p.marques[b.gardes.front()].t) + " : ";
        for (std::size_t k = 0; k < b.gardes.size() && k < 2; ++k)
            garde += (k ? " ; " : "") + p.marques[b.gardes[k]].texte;
        if (b.gardes.size() > 2) garde += " ; et " + std::to_string(b.gardes.size() - 2) + " de plus";
        lignes.push_back(garde + ".");
    }
    if (!b.attentes.empty()) {
        // The list is sorted longest first, so its front gives the maximum, and bilan lists only
        // entries with both ends of the wait set.
        const Ouverture& o = p.entrees[b.attentes.front()];
        lignes.push_back(std::string(b.attentes.size() == 1 ? "Attente : " : "Attentes les plus longues : ") +
                         enumeration(p, b.attentes) + " (" + s(*o.finAttente - *o.attente) + " au plus).");
    }
    return lignes;
}

}  // namespace startivella::journal
