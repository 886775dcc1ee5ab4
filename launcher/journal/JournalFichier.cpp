#include "launcher/journal/JournalFichier.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <map>

namespace startivella::JournalFichier {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kEntete =
    "temps (ms);événement;entrée;délai (s);texte;programme;arguments;résultat;raison;charge (%)";
constexpr std::size_t kColonnes = 10;
constexpr std::int64_t kRangsMax = 1 << 20;  // more rows than any run has: a damaged file
// No run lasts longer than its greatest delay (a 32-bit count of seconds)
// and a few ticks, nor began longer before that after the log-on: a time
// beyond is a damaged line, and keeps every sum of times far from overflow.
constexpr std::int64_t kInstantMax = std::int64_t{INT32_MAX} * 1000 * 2;
// The load's curve covers a run's first day at most, one point a second.
// Far more than a run of the longest list writes (a few MB), far less
// than would weigh on the launcher's memory.
constexpr std::size_t kOctetsLus = std::size_t{16} << 20;
constexpr std::size_t kSecondesChargeMax = std::size_t{24} * 3600;

// A spreadsheet takes a cell that starts with one of these for a formula
// (or, for the blanks, drops them and looks at what follows).
constexpr std::string_view kDebutsFormule = "=+-@\t\r";

// A text read as a formula: one of the characters above first, or one
// behind apostrophes that are the text's own.
bool formule(std::string_view texte) {
    const auto i = texte.find_first_not_of('\'');
    return i != std::string_view::npos && kDebutsFormule.find(texte[i]) != std::string_view::npos;
}

struct NomGenre {
    journal::Genre genre;
    const char* nom;
};
constexpr std::array kGenres{
    NomGenre{journal::Genre::Icone, "icone"},     NomGenre{journal::Genre::Arret, "arret"},
    NomGenre{journal::Genre::Reprise, "reprise"}, NomGenre{journal::Genre::Test, "test"},
    NomGenre{journal::Genre::Garde, "garde"},     NomGenre{journal::Genre::Fin, "fin"},
};

// A text that a spreadsheet would run gets an apostrophe first, which
// makes the cell a text and which the spreadsheet does not show; the
// reader takes it off again.
void champ(std::string& out, std::string_view texte) {
    const std::string neutre = formule(texte) ? "'" + std::string(texte) : std::string();
    if (!neutre.empty()) texte = neutre;
    if (texte.find_first_of(";\"\r\n") == std::string_view::npos) {
        out += texte;
        return;
    }
    out += '"';
    for (char c : texte) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void nombre(std::string& out, const std::optional<std::int64_t>& n) {
    if (n) out += std::to_string(*n);
}

// The text as it was before `champ` made it harmless.
void restituer(std::string& texte) {
    if (texte.starts_with('\'') && formule(std::string_view(texte).substr(1))) texte.erase(0, 1);
}

std::optional<std::int64_t> entier(std::string_view s) {
    std::int64_t n = 0;
    if (s.empty()) return std::nullopt;
    const auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (erreur != std::errc() || fin != s.data() + s.size()) return std::nullopt;
    return n;
}

// Each of the file's records, a line cut into its fields, handed over as it
// is read: a long file never stands in memory as fields. A last record that
// no line break closes (the file cut while it was written) is left out.
template <class F>
void enregistrements(std::string_view s, F&& chaque) {
    std::vector<std::string> champs(1);
    bool guillemets = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (guillemets) {
            if (c != '"') {
                champs.back() += c;
            } else if (i + 1 < s.size() && s[i + 1] == '"') {
                champs.back() += '"';
                ++i;
            } else {
                guillemets = false;
            }
        } else if (c == '"') {
            guillemets = true;
        } else if (c == ';') {
            champs.emplace_back();
        } else if (c == '\n') {
            if (champs.back().ends_with('\r')) champs.back().pop_back();
            chaque(champs);
            champs.resize(1);
            champs[0].clear();
        } else {
            champs.back() += c;
        }
    }
}

bool nomDePassage(std::string_view nom) {
    // AAAA-MM-JJ_HH-MM-SS, then perhaps _2 to _9, then .csv
    if (!nom.ends_with(".csv")) return false;
    nom.remove_suffix(4);
    if (nom.size() == 21 && nom[19] == '_' && nom[20] >= '2' && nom[20] <= '9') nom.remove_suffix(2);
    if (nom.size() != 19) return false;
    constexpr std::string_view kForme = "0000-00-00_00-00-00";
    for (std::size_t i = 0; i < kForme.size(); ++i)
        if (kForme[i] == '0' ? (nom[i] < '0' || nom[i] > '9') : nom[i] != kForme[i]) return false;
    return true;
}

std::vector<std::string> nomsDePassages(platform::Platform& p, const std::string& dossierPassages) {
    std::vector<std::string> noms;
    for (const platform::DirEntry& e : p.files.list(dossierPassages, 0))
        if (!(e.attributes & platform::kAttrDirectory) && nomDePassage(e.name)) noms.push_back(e.name);
    std::sort(noms.begin(), noms.end());
    return noms;
}

// The run as it is read: each row where its first line put it. Rows come
// numbered 0, 1, 2... in a file the recorder wrote, each at its own place;
// a row out of that order makes the rows' places kept apart.
struct Lecture {
    journal::Passage p;
    bool epars = false;
    LireListe liste;
    bool listeLue = false;
    // Rows whose program and arguments their text gives: the whole text, or
    // as repartir reads it.
    std::vector<std::pair<std::int32_t, bool>> derivees;
    std::map<std::int64_t, std::size_t> rangs;  // once epars: a row's place in p.entrees

    journal::Ouverture& rangee(std::int64_t rang) {
        auto& e = p.entrees;
        if (!epars) {
            if (rang < static_cast<std::int64_t>(e.size())) return e[static_cast<std::size_t>(rang)];
            if (rang == static_cast<std::int64_t>(e.size()))
                return e.emplace_back(journal::Ouverture{.rang = static_cast<std::int32_t>(rang)});
            for (std::size_t i = 0; i < e.size(); ++i) rangs.emplace(e[i].rang, i);
            epars = true;
        }
        const auto [it, nouveau] = rangs.try_emplace(rang, e.size());
        if (nouveau) e.push_back({.rang = static_cast<std::int32_t>(rang)});
        return e[it->second];
    }
};

void appliquer(Lecture& l, std::vector<std::string>& c);

// A sample covers the seconds since the one before.
void echantillon(std::vector<std::uint8_t>& serie, std::int64_t seconde, std::int64_t charge) {
    if (charge < 0 || charge > 100 || seconde < 0) return;
    const auto jusqua = std::min(static_cast<std::size_t>(seconde), kSecondesChargeMax);
    if (serie.size() < jusqua) serie.resize(jusqua, static_cast<std::uint8_t>(charge));
}

// Samples packed: the loads in charge, each one's distance in seconds from
// the one before in texte, the first at t.
void charges(std::vector<std::uint8_t>& serie, std::int64_t t, const std::vector<std::string>& c) {
    const auto loads = valeurs(c[9], kSecondesChargeMax + 1);
    const auto pas = valeurs(c[4], kSecondesChargeMax + 1);
    if (!loads || !pas || t < 0) return;
    std::int64_t seconde = (t + 500) / 1000;
    for (std::size_t i = 0; i < loads->size() && seconde <= std::int64_t{kSecondesChargeMax}; ++i) {
        if (i > 0) {
            if (i - 1 >= pas->size() || (*pas)[i - 1] < 0) return;
            seconde += (*pas)[i - 1];
        }
        echantillon(serie, seconde, (*loads)[i]);
    }
}

// Rows packed: P to D, each at the time of the one before plus its step,
// the first at t. Openings all have the result; their program is their
// whole text (kTexteEntier in programme) or, with the arguments, what
// repartir reads in it. Notices are their rows' first.
void paquet(Lecture& l, std::int64_t t, const std::vector<std::string>& c, bool ouvertures) {
    const std::string_view rangs = c[4];
    const auto tiret = rangs.find('-');
    const auto deux = rangs.find(" :");
    if (tiret == std::string_view::npos || deux == std::string_view::npos || deux < tiret) return;
    const auto premier = entier(rangs.substr(0, tiret));
    const auto dernier = entier(rangs.substr(tiret + 1, deux - tiret - 1));
    const auto resultat = entier(c[7]);
    if (!premier || !dernier || (ouvertures && !resultat) || *premier < 0 || *dernier < *premier ||
        *dernier >= kRangsMax)
        return;
    const auto n = static_cast<std::size_t>(*dernier - *premier + 1);
    const bool entiers = c[5] == kTexteEntier;
    const std::string_view suite = rangs.substr(deux + 2);
    const auto pas = valeurs(suite.starts_with(' ') ? suite.substr(1) : suite, n);
    if (!pas) return;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (i - 1 >= pas->size()) return;
            t += (*pas)[i - 1];
            if (t < -kInstantMax || t > kInstantMax) return;
        }
        journal::Ouverture& o = l.rangee(*premier + static_cast<std::int64_t>(i));
        if (!ouvertures) {
            if (!o.annonce) o.annonce = t;
            continue;
        }
        o.ouverture = t;
        o.resultat = *resultat;
        o.programme.clear();
        o.arguments.clear();
        o.raison.clear();
        l.derivees.emplace_back(o.rang, entiers);
    }
}

// The list's own file: its entree lines alone.
void lireListe(Lecture& l, std::string_view octets) {
    if (octets.starts_with(kBom)) octets.remove_prefix(kBom.size());
    if (!octets.starts_with(kEntete) || octets.size() > kOctetsLus) return;
    bool entete = true;
    enregistrements(octets, [&](std::vector<std::string>& champs) {
        if (!entete && champs.size() == kColonnes && champs[1] == evenement::kEntree) appliquer(l, champs);
        entete = false;
    });
}

// What one record adds to the run. Records that do not fit are passed over.
void appliquer(Lecture& l, std::vector<std::string>& c) {
    journal::Passage& p = l.p;
    const auto t = entier(c[0]);
    if (!t || *t < -kInstantMax || *t > kInstantMax) return;
    for (const std::size_t texte : {1, 4, 5, 6, 8}) restituer(c[texte]);
    const std::string& nom = c[1];
    // The rows come in any order: an entry that opened before the list was
    // written down is first seen in its opening's line. Only the rows the
    // file names take room, whatever their numbers.
    journal::Ouverture* o = nullptr;
    if (const auto rang = entier(c[2]); rang && *rang >= 0 && *rang < kRangsMax) o = &l.rangee(*rang);
    const auto noterEntree = [&] {
        if (!c[4].empty()) o->texte = c[4];
        if (const auto delai = entier(c[3]); delai && *delai >= INT32_MIN && *delai <= INT32_MAX)
            o->delai = static_cast<std::int32_t>(*delai);
    };
    if (nom == evenement::kDebut) {
        p.debut = c[4];
    } else if (nom == evenement::kSession) {
        if (*t <= 0) p.apresOuverture = -*t;
    } else if (nom == evenement::kEntree) {
        if (o) noterEntree();
    } else if (nom == evenement::kAnnonce) {
        if (o && !o->annonce) o->annonce = *t;
    } else if (nom == evenement::kOuverture) {
        if (!o) return;
        noterEntree();
        o->ouverture = *t;
        o->programme = c[5];
        o->arguments = c[6];
        o->resultat = entier(c[7]);
        o->raison = c[8];
    } else if (nom == evenement::kAttente) {
        if (!o) return;
        o->attente = entier(c[3]);
        o->finAttente = *t;
        o->attendu = c[4];
        o->attenteDepassee = entier(c[7]) == 0;
    } else if (nom == evenement::kOuvertures || nom == evenement::kAnnonces) {
        paquet(l, *t, c, nom == evenement::kOuvertures);
    } else if (nom == evenement::kProcesseurs || nom == evenement::kDisques) {
        charges(nom == evenement::kProcesseurs ? p.processeur : p.disque, *t, c);
    } else if (nom == evenement::kListe) {
        // Read once, and only a list's own file beside the runs.
        if (!l.liste || l.listeLue || !estNomListe(c[4])) return;
        l.listeLue = true;
        if (const auto octets = l.liste(c[4])) lireListe(l, *octets);
    } else if (nom == evenement::kProcesseur || nom == evenement::kDisque) {
        auto& serie = nom == evenement::kProcesseur ? p.processeur : p.disque;
        const auto charge = entier(c[9]);
        if (!charge || *charge < 0 || *charge > 100 || *t < 0) return;
        // The sample covers the seconds since the one before.
        const auto jusqua = std::min(static_cast<std::size_t>((*t + 500) / 1000), kSecondesChargeMax);
        if (serie.size() < jusqua) serie.resize(jusqua, static_cast<std::uint8_t>(*charge));
    } else if (const auto genre = genreDe(nom)) {
        p.marques.push_back({*t, *genre, c[4]});
        if (*genre == journal::Genre::Icone && !p.icone) p.icone = *t;
        if (*genre == journal::Genre::Fin) p.fin = *t;
    }
}

}  // namespace

void Suite::jeton(std::string& s) const {
    if (n_ == 0) return;
    if (!s.empty()) s += ' ';
    s += std::to_string(v_);
    if (n_ > 1) s += '*' + std::to_string(n_);
}

void Suite::ajouter(std::int64_t v) {
    ++taille_;
    if (n_ > 0 && v == v_) {
        ++n_;
        return;
    }
    jeton(fait_);
    v_ = v;
    n_ = 1;
}

std::string Suite::texte() const {
    std::string s = fait_;
    jeton(s);
    return s;
}

std::optional<std::vector<std::int64_t>> valeurs(std::string_view texte, std::size_t max) {
    std::vector<std::int64_t> out;
    while (!texte.empty()) {
        const auto blanc = texte.find(' ');
        std::string_view jeton = texte.substr(0, blanc);
        texte = blanc == std::string_view::npos ? std::string_view() : texte.substr(blanc + 1);
        std::int64_t n = 1;
        if (const auto etoile = jeton.find('*'); etoile != std::string_view::npos) {
            const auto fois = entier(jeton.substr(etoile + 1));
            if (!fois || *fois < 1) return std::nullopt;
            n = *fois;
            jeton = jeton.substr(0, etoile);
        }
        const auto v = entier(jeton);
        if (!v || n > static_cast<std::int64_t>(max - out.size())) return std::nullopt;
        out.insert(out.end(), static_cast<std::size_t>(n), *v);
    }
    return out;
}

Repartition repartir(std::string_view texte) {
    if (texte.starts_with('"')) {
        const auto fin = texte.find('"', 1);
        if (fin != std::string_view::npos && (fin + 1 == texte.size() || texte[fin + 1] == ' '))
            return {std::string(texte.substr(1, fin - 1)),
                    std::string(fin + 1 == texte.size() ? std::string_view() : texte.substr(fin + 2))};
        return {std::string(texte), {}};
    }
    const auto blanc = texte.find(' ');
    if (blanc == std::string_view::npos) return {std::string(texte), {}};
    return {std::string(texte.substr(0, blanc)), std::string(texte.substr(blanc + 1))};
}

std::string nomListe(platform::Platform& p, std::string_view octets) {
    return "liste_" + p.files.sha256(octets).substr(0, 16) + ".csv";
}

bool estNomListe(std::string_view nom) {
    constexpr std::string_view kDebut = "liste_";
    if (nom.size() != kDebut.size() + 16 + 4 || !nom.starts_with(kDebut) || !nom.ends_with(".csv")) return false;
    const std::string_view hex = nom.substr(kDebut.size(), 16);
    return hex.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void rangerListes(platform::Platform& p, std::string_view enCours) {
    const std::string d = dossier(p);
    const std::vector<std::string> runs = nomsDePassages(p, d);
    for (const platform::DirEntry& e : p.files.list(d, 0)) {
        if ((e.attributes & platform::kAttrDirectory) || !estNomListe(e.name)) continue;
        const auto octets = p.files.read(d + "\\" + e.name);
        if (!octets) continue;
        bool tenue = false;
        enregistrements(*octets, [&](const std::vector<std::string>& c) {
            if (c.size() == kColonnes && c[1] == evenement::kPassage &&
                (c[4] == enCours || std::binary_search(runs.begin(), runs.end(), c[4])))
                tenue = true;
        });
        // A file that cannot be deleted stays, and the next run tries again.
        if (!tenue) p.files.remove(d + "\\" + e.name);
    }
}

std::string entete() { return std::string(kBom) + std::string(kEntete) + "\r\n"; }

std::string ligne(const Ligne& l) {
    std::string out = std::to_string(l.t);
    out += ';';
    champ(out, l.evenement);
    out += ';';
    nombre(out, l.entree);
    out += ';';
    nombre(out, l.delai);
    out += ';';
    champ(out, l.texte);
    out += ';';
    champ(out, l.programme);
    out += ';';
    champ(out, l.arguments);
    out += ';';
    nombre(out, l.resultat);
    out += ';';
    champ(out, l.raison);
    out += ';';
    nombre(out, l.charge);
    out += "\r\n";
    return out;
}

const char* nomDe(journal::Genre genre) {
    for (const NomGenre& g : kGenres)
        if (g.genre == genre) return g.nom;
    return "";
}

std::optional<journal::Genre> genreDe(std::string_view nom) {
    for (const NomGenre& g : kGenres)
        if (nom == g.nom) return g.genre;
    return std::nullopt;
}

std::string dossier(platform::Platform& p) { return p.files.userFolder() + "\\journal"; }

std::string chemin(platform::Platform& p, const platform::LocalDateTime& d) {
    return dossier(p) + "\\" + platform::dateTimeText(d, '-', '_', '-') + ".csv";
}

std::string nouveau(platform::Platform& p, const platform::LocalDateTime& debut, std::size_t gardes) {
    const std::string d = dossier(p);
    if (!p.files.createFolder(d)) return {};
    const std::vector<std::string> noms = nomsDePassages(p, d);
    // A file that cannot be deleted stays, and the next run tries again.
    for (std::size_t i = 0; i + gardes <= noms.size(); ++i) p.files.remove(d + "\\" + noms[i]);
    const std::string base = chemin(p, debut);
    std::string c = base;
    for (char n = '2'; p.files.exists(c) && n <= '9'; ++n) c = base.substr(0, base.size() - 4) + "_" + n + ".csv";
    return p.files.exists(c) ? std::string() : c;
}

std::vector<std::string> passages(platform::Platform& p) {
    const std::string d = dossier(p);
    std::vector<std::string> noms = nomsDePassages(p, d);
    std::vector<std::string> out;
    out.reserve(noms.size());
    for (auto it = noms.rbegin(); it != noms.rend(); ++it) out.push_back(d + "\\" + *it);
    return out;
}

std::optional<journal::Passage> decoder(std::string_view octets, const LireListe& liste) {
    if (octets.starts_with(kBom)) octets.remove_prefix(kBom.size());
    if (!octets.starts_with(kEntete)) return std::nullopt;
    Lecture l;
    l.liste = liste;
    // A file longer than any run writes is read as far as that.
    if (octets.size() > kOctetsLus) {
        octets = octets.substr(0, octets.rfind('\n', kOctetsLus) + 1);
        l.p.tronque = true;
    }
    bool entete = true;
    enregistrements(octets, [&](std::vector<std::string>& champs) {
        if (!entete && champs.size() == kColonnes) appliquer(l, champs);
        entete = false;
    });
    // In the rows' order, as the run had them.
    const auto parRang = [](const journal::Ouverture& a, const journal::Ouverture& b) { return a.rang < b.rang; };
    std::sort(l.p.entrees.begin(), l.p.entrees.end(), parRang);
    for (const auto& [rang, entiers] : l.derivees) {
        const auto o =
            std::lower_bound(l.p.entrees.begin(), l.p.entrees.end(), journal::Ouverture{.rang = rang}, parRang);
        // A long line read after the packed one has its own.
        if (o == l.p.entrees.end() || o->rang != rang || !o->programme.empty()) continue;
        auto [programme, arguments] = entiers ? Repartition{o->texte, {}} : repartir(o->texte);
        o->programme = std::move(programme);
        o->arguments = std::move(arguments);
    }
    return std::move(l.p);
}

std::optional<journal::Passage> lire(platform::Platform& p, const std::string& chemin) {
    const auto octets = p.files.read(chemin);
    if (!octets) return std::nullopt;
    const std::string d = chemin.substr(0, chemin.rfind('\\') + 1);
    return decoder(*octets, [&](const std::string& nom) { return p.files.read(d + nom); });
}

}  // namespace startivella::JournalFichier
