// The log-on journal's window.
#include "launcher/journal/frmJournal.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string>

#include "launcher/Programme.h"
#include "launcher/journal/Enregistreur.h"
#include "launcher/journal/JournalFichier.h"

namespace startivella {

namespace {

using journal::Instant;
using journal::Ouverture;
using journal::Passage;
using platform::ControlDef;
using platform::ControlKind;
using platform::Point;
using platform::Rgb;

constexpr const char* kAucun = "Aucun démarrage n'a encore été enregistré.";

constexpr Rgb kFond{255, 255, 255}, kTexte{0, 0, 0}, kGrille{190, 190, 190}, kSelection{204, 228, 247};
constexpr Rgb kDelai{90, 90, 90}, kDisque{170, 110, 0}, kFondCourbe{242, 242, 242};

const platform::FormDef kForm{
    .name = "frmJournal",
    .caption = "Startivella - Journal de démarrage",
    .clientWidth = 8640,
    .clientHeight = 5040,
    .border = platform::BorderStyle::Fixed,
    .icon = "APPICON",
    .escapeCloses = true,
};

// Small enough for a 1280 x 800 screen at 200 %. Tab goes from the runs to
// the timeline and back.
constexpr std::array kControls{
    ControlDef{.kind = ControlKind::Label,
               .name = "lblPassages",
               .caption = "Démarrages :",
               .left = 120,
               .top = 120,
               .width = 2280,
               .height = 255},
    ControlDef{
        .kind = ControlKind::ListBox, .name = "lstPassages", .left = 120, .top = 420, .width = 2280, .height = 4500},
    ControlDef{.kind = ControlKind::Label, .name = "lblBilan", .left = 2520, .top = 120, .width = 6000, .height = 720},
    ControlDef{.kind = ControlKind::Canvas,
               .name = "picFrise",
               .left = 2520,
               .top = 900,
               .width = 6000,
               .height = 3600,
               .back = kFond},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblDetail",
               .left = 2520,
               .top = 4590,
               .width = 6000,
               .height = 330,
               .wordWrap = false},
};

// "2026-12-18 08:01:02" as the French read it; any other text as it stands.
std::string dateLisible(const std::string& debut) {
    if (debut.size() < 19 || debut[4] != '-' || debut[7] != '-' || debut[10] != ' ') return debut;
    return debut.substr(8, 2) + "/" + debut.substr(5, 2) + "/" + debut.substr(0, 4) + " à " + debut.substr(11, 8);
}

// A run's start from its file's name, AAAA-MM-JJ_HH-MM-SS.csv, as a run's
// first line writes it: the list shows it before the file is read.
std::string debutDuNom(const std::string& chemin) {
    std::string nom = chemin.substr(chemin.find_last_of('\\') + 1);
    if (nom.size() < 19) return nom;
    std::string d = nom.substr(0, 19);
    d[10] = ' ';
    d[13] = d[16] = ':';
    return d;
}

// The moments of a run drawn across the rows, in the legend's order.
struct Moment {
    journal::Genre genre;
    Rgb couleur;
    const char* nom;
};
constexpr std::array kMoments{
    Moment{journal::Genre::Icone, frmJournal::kIcone, "icône"},
    Moment{journal::Genre::Arret, frmJournal::kArret, "arrêt"},
    Moment{journal::Genre::Reprise, frmJournal::kReprise, "reprise"},
    Moment{journal::Genre::Test, frmJournal::kTest, "test"},
    Moment{journal::Genre::Garde, frmJournal::kGarde, "garde"},
    Moment{journal::Genre::Fin, frmJournal::kFin, "fin"},
};

std::string secondes(Instant ms, const std::string& virgule) {
    const Instant dixiemes = (ms + 50) / 100;
    std::string texte = std::to_string(dixiemes / 10);
    if (dixiemes % 10) texte += virgule + std::to_string(dixiemes % 10);
    return texte + " s";
}

// Cut to the room given, with "..." at the end, at a code point's start.
std::string raccourci(platform::Painter& p, const std::string& texte, int place) {
    if (p.textExtent(texte).x <= place) return texte;
    std::string court = texte;
    while (!court.empty()) {
        do court.pop_back();
        while (!court.empty() && (static_cast<unsigned char>(court.back()) & 0xC0) == 0x80);
        if (!court.empty()) court.pop_back();
        if (p.textExtent(court + "...").x <= place) return court + "...";
    }
    return {};
}

Instant etendueDe(const Passage& r) {
    Instant fin = 1000;
    auto voir = [&](std::optional<Instant> t) {
        if (t) fin = std::max(fin, *t);
    };
    voir(r.fin);
    voir(r.icone);
    for (const Ouverture& o : r.entrees) {
        voir(Instant{o.delai} * 1000);
        voir(o.annonce);
        voir(o.ouverture);
    }
    for (const journal::Marque& m : r.marques) voir(m.t);
    if (!r.processeur.empty()) voir(static_cast<Instant>(r.processeur.size() - 1) * 1000);
    return fin;
}

// The axis's step: the shortest of the usual ones that leaves at most that
// many ticks over the run (eight when the room is not known yet).
Instant pasDe(Instant etendue, Instant graduations = 8) {
    constexpr std::array<Instant, 12> kPas{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600};
    graduations = std::max<Instant>(1, graduations);
    for (Instant s : kPas)
        if (etendue <= s * 1000 * graduations) return s * 1000;
    return ((etendue / (1000 * graduations) + 3599) / 3600) * 3600 * 1000;
}

}  // namespace

int frmJournal::Trace::x(Instant t) const {
    return x0 + static_cast<int>((static_cast<long long>(x1 - x0) * std::clamp<Instant>(t, 0, etendue)) / etendue);
}

std::optional<int> frmJournal::Trace::ligneA(int y) const {
    if (y < haut || hauteurLigne <= 0) return std::nullopt;
    const int k = (y - haut) / hauteurLigne;
    if (k >= lignesVisibles) return std::nullopt;
    return premiere + k;
}

frmJournal::frmJournal(Programme& app) : FormHost(app.p.ui, kForm, kControls), app_(app) {}

void frmJournal::wire() {
    lstPassages->onClick = [this] { lstPassages_Click(); };
    picFrise->onPaint = [this](platform::Painter& p) { picFrise_Paint(p); };
    picFrise->onKeyDown = [this](int key) { return picFrise_KeyDown(key); };
    picFrise->onMouseMove = [this](int x, int y) { picFrise_MouseMove(x, y); };
    picFrise->onMouseLeave = [this] { picFrise_MouseLeave(); };
    picFrise->onMouseDown = [this](int x, int y) { picFrise_MouseDown(x, y); };
    picFrise->setAccessibleRows([this](int i) { return detail(i); });
    picFrise->onRowsScrolled = [this](int position) { picFrise_Scroll(position); };
    form()->onCloseRequest = [this] { Form_Close(); };
}

// Only the files' names are read here; a run's lines when it is chosen.
void frmJournal::show() {
    std::vector<std::string> chemins = JournalFichier::passages(app_.p);
    std::vector<Passage> lus(chemins.size());
    for (std::size_t i = 0; i < chemins.size(); ++i) lus[i].debut = debutDuNom(chemins[i]);
    chemins_ = std::move(chemins);
    afficher(std::move(lus));
}

// The window keeps nothing of the journal once closed.
void frmJournal::Form_Close() {
    std::vector<Passage>().swap(passages);
    std::vector<std::string>().swap(chemins_);
    std::vector<std::string>().swap(libelles_);
    unload();
    if (finRetenue_) {
        finRetenue_ = false;
        app_.quitter();
    }
}

// The run shown is read again: it has its end now.
bool frmJournal::retientFin() {
    if (!loaded() || !form()->visible()) return false;
    finRetenue_ = true;
    const int i = lstPassages->listIndex();
    if (i >= 0 && static_cast<std::size_t>(i) < chemins_.size() && i < static_cast<int>(passages.size())) {
        passages[static_cast<std::size_t>(i)] = Passage{.debut = passages[static_cast<std::size_t>(i)].debut};
        const int garde = ligne;
        lstPassages_Click();
        choisirLigne(garde);
    }
    return true;
}

// The run chosen is read from its file; the one shown before is let go.
void frmJournal::charger(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= chemins_.size() || i >= static_cast<int>(passages.size())) return;
    for (std::size_t k = 0; k < passages.size(); ++k)
        if (static_cast<int>(k) != i && !passages[k].entrees.empty()) passages[k] = Passage{.debut = passages[k].debut};
    Passage& p = passages[static_cast<std::size_t>(i)];
    if (!p.entrees.empty() || !p.marques.empty()) return;
    // The run under way packs some of its lines a while before writing them.
    app_.journal().vider();
    if (auto lu = JournalFichier::lire(app_.p, chemins_[static_cast<std::size_t>(i)])) p = std::move(*lu);
}

void frmJournal::montrer(std::vector<Passage> lus) {
    chemins_.clear();
    afficher(std::move(lus));
}

// The first run is read and drawn before the window shows.
void frmJournal::afficher(std::vector<Passage> lus) {
    passages = std::move(lus);
    ligne = -1;
    // Opened in the middle of the work area; after that, where the user left it.
    if (!loaded()) {
        load();
        const platform::Rect zone = app_.p.ui.workArea();
        form()->setLeft(zone.left + std::max(0, (zone.width - form()->width()) / 2));
        form()->setTop(zone.top + std::max(0, (zone.height - form()->height()) / 2));
    }
    while (lstPassages->count() > 0) lstPassages->removeItem(0);
    for (const Passage& r : passages) lstPassages->addItem(dateLisible(r.debut));
    if (passages.empty()) {
        lblBilan->setCaption(kAucun);
        lblDetail->setCaption("");
        picFrise->redraw();
    } else {
        lstPassages->setListIndex(0);
    }
    FormHost::show();
}

void frmJournal::Form_Load() { lblBilan->setCaption(kAucun); }

const Passage* frmJournal::choisi() const {
    if (!lstPassages) return nullptr;
    const int i = lstPassages->listIndex();
    return i >= 0 && i < static_cast<int>(passages.size()) ? &passages[static_cast<std::size_t>(i)] : nullptr;
}

void frmJournal::lstPassages_Click() {
    charger(lstPassages ? lstPassages->listIndex() : -1);
    const Passage* r = choisi();
    if (!r) return;
    libelles_ = journal::libelles(*r);
    std::string bilan;
    for (const std::string& l : journal::lignesBilan(*r)) bilan += (bilan.empty() ? "" : "\n") + l;
    lblBilan->setCaption(bilan);
    ligne = -1;
    trace.premiere = 0;
    choisirLigne(r->entrees.empty() ? -1 : 0);
    if (r->entrees.empty()) lblDetail->setCaption("");
    picFrise->setToolTip("");
    picFrise->redraw();
}

std::string frmJournal::detail(int i) const {
    const Passage* r = choisi();
    if (!r || i < 0 || i >= static_cast<int>(r->entrees.size())) return {};
    const Ouverture& o = r->entrees[static_cast<std::size_t>(i)];
    const std::string virgule = app_.p.ui.decimalSeparator();
    // The whole command, as the list holds it.
    const std::string& commande = o.texte.empty() ? libelles_[static_cast<std::size_t>(i)] : o.texte;
    std::string texte = commande + " : délai " + std::to_string(o.delai) + " s";
    if (!o.ouverture) return texte + ", pas ouvert";
    if (o.echec()) return texte + ", échec à " + secondes(*o.ouverture, virgule) + " : " + o.raison;
    return texte + ", ouvert à " + secondes(*o.ouverture, virgule);
}

void frmJournal::choisirLigne(int nouvelle) {
    const Passage* r = choisi();
    const int n = r ? static_cast<int>(r->entrees.size()) : 0;
    if (n == 0) return;
    nouvelle = std::clamp(nouvelle, 0, n - 1);
    // The same row again still comes back in sight, if scrolled away.
    suivre_ = true;
    if (nouvelle == ligne) {
        picFrise->redraw();
        return;
    }
    ligne = nouvelle;
    garderEnVue();
    lblDetail->setCaption(detail(ligne));
    picFrise->redraw();
}

bool frmJournal::picFrise_KeyDown(int key) {
    const Passage* r = choisi();
    if (!r || r->entrees.empty()) return false;
    switch (key) {
        case platform::kKeyUp:
            choisirLigne(ligne - 1);
            return true;
        case platform::kKeyDown:
            choisirLigne(ligne + 1);
            return true;
        case platform::kKeyHome:
            choisirLigne(0);
            return true;
        case platform::kKeyEnd:
            choisirLigne(static_cast<int>(r->entrees.size()) - 1);
            return true;
        default:
            return false;
    }
}

void frmJournal::picFrise_MouseMove(int, int y) {
    const Passage* r = choisi();
    const auto i = trace.ligneA(y);
    if (!r || !i || *i >= static_cast<int>(r->entrees.size())) {
        picFrise->setToolTip("");
        return;
    }
    choisirLigne(*i);
    const Ouverture& o = r->entrees[static_cast<std::size_t>(*i)];
    if (o.echec()) {
        picFrise->setToolTip(o.raison);
    } else if (!o.attendu.empty()) {
        // The condition waited for, as the notice said it, without its colon.
        std::string quoi = o.attendu;
        if (quoi.ends_with(" :")) quoi.resize(quoi.size() - 2);
        picFrise->setToolTip(quoi + (o.attenteDepassee ? " (attente dépassée)" : ""));
    } else {
        picFrise->setToolTip("");
    }
}

void frmJournal::picFrise_MouseLeave() { picFrise->setToolTip(""); }

void frmJournal::picFrise_MouseDown(int x, int y) { picFrise_MouseMove(x, y); }

// The bar shows other rows; the current row stays what it was.
void frmJournal::picFrise_Scroll(int position) {
    trace.premiere = position;
    suivre_ = false;
    picFrise->redraw();
}

void frmJournal::disposer(int largeur, int hauteur, int dpi, int hauteurTexte, int largeurEtiquette) {
    const auto px = [dpi](int n) { return n * dpi / 96; };
    Trace& t = trace;
    t.dpi = dpi;
    t.hauteurLigne = std::max(hauteurTexte + px(4), px(16));
    t.haut = hauteurTexte + px(8);  // under the legend
    t.axe = hauteur - hauteurTexte - px(8);
    t.courbeBas = t.axe - px(2);
    t.courbeHaut = t.courbeBas - px(48);
    t.lignesVisibles = std::max(0, (t.courbeHaut - px(6) - t.haut) / t.hauteurLigne);
    t.x0 = largeur * 7 / 20;
    t.x1 = std::max(t.x0 + 1, largeur - px(16));
    const Passage* r = choisi();
    const Instant etendue = r ? etendueDe(*r) : 1000;
    // As many labels as fit, each with room around it.
    t.pas = pasDe(etendue, (t.x1 - t.x0) / std::max(1, largeurEtiquette + px(24)));
    t.etendue = (etendue + t.pas - 1) / t.pas * t.pas;
    const int n = r ? static_cast<int>(r->entrees.size()) : 0;
    t.premiere = std::clamp(t.premiere, 0, std::max(0, n - t.lignesVisibles));
    if (suivre_) garderEnVue();
}

// The current row stays in sight (once the rows that fit are known).
void frmJournal::garderEnVue() {
    Trace& t = trace;
    if (t.lignesVisibles <= 0 || ligne < 0) return;
    suivre_ = false;
    if (ligne < t.premiere) t.premiere = ligne;
    if (ligne >= t.premiere + t.lignesVisibles) t.premiere = ligne - t.lignesVisibles + 1;
}

// Every size is in 96-dpi pixels scaled to the canvas's DPI, drawn at device
// pixels: nothing is stretched.
void frmJournal::picFrise_Paint(platform::Painter& p) {
    const int dpi = p.dpi();
    const auto px = [dpi](int n) { return std::max(1, n * dpi / 96); };
    const int hauteurTexte = p.textExtent("Ag").y;
    const Passage* r = choisi();
    const std::string virgule = app_.p.ui.decimalSeparator();
    const int largeurEtiquette = p.textExtent(secondes(r ? etendueDe(*r) : 1000, virgule) + "0").x;
    disposer(p.width(), p.height(), dpi, hauteurTexte, largeurEtiquette);
    const Trace& t = trace;
    const int n = r ? static_cast<int>(r->entrees.size()) : 0;
    picFrise->setScroll(t.premiere, n - 1, t.lignesVisibles);
    if (!r) return;

    for (int k = 0; k < t.lignesVisibles && t.premiere + k < n; ++k) {
        const int i = t.premiere + k;
        const Ouverture& o = r->entrees[static_cast<std::size_t>(i)];
        const int y = t.haut + k * t.hauteurLigne, h = t.hauteurLigne;
        if (i == ligne) {
            p.fillRect(0, y, p.width(), h, kSelection);
            // The keyboard's row, outlined while the timeline has the focus.
            if (picFrise->hasFocus()) {
                const Point coins[] = {{0, y}, {p.width() - 1, y}, {p.width() - 1, y + h - 1}, {0, y + h - 1}, {0, y}};
                p.polyline(coins, kTexte, px(1));
            }
        }
        const Rgb couleur = o.echec() ? kEchec : kOuvert;
        const std::string& libelle =
            static_cast<std::size_t>(i) < libelles_.size() ? libelles_[static_cast<std::size_t>(i)] : o.texte;
        p.text(px(4), y + (h - hauteurTexte) / 2, raccourci(p, libelle, t.x0 - px(12)), o.echec() ? kEchec : kTexte);
        const int xDelai = t.x(Instant{o.delai} * 1000);
        if (o.ouverture) {
            // From the delay's mark to the opening, which ends the bar.
            const int xOuvert = t.x(*o.ouverture);
            const int debut = std::min(xDelai, xOuvert);
            p.fillRect(debut, y + h / 3, xOuvert - debut + 1, h - 2 * (h / 3), couleur);
            p.fillRect(xOuvert - px(1), y + px(2), 2 * px(1) + 1, h - 2 * px(2), couleur);
        }
        if (o.attente && o.finAttente) {
            // The wait, between the delay's mark and the opening, above the bar.
            const int a = t.x(*o.attente), b = t.x(*o.finAttente);
            p.fillRect(std::min(a, b), y + px(2), std::abs(b - a) + 1, std::max(1, h / 3 - px(2)), kAttente);
        }
        p.fillRect(xDelai, y + px(3), px(2), h - 2 * px(3), kDelai);
    }

    // The run's own moments, across the rows, and their legend above them:
    // only the kinds this run has.
    const int bas = t.haut + std::min(n, t.lignesVisibles) * t.hauteurLigne;
    int xLegende = t.x0;
    for (const Moment& m : kMoments) {
        bool present = false;
        for (const journal::Marque& k : r->marques)
            if (k.genre == m.genre) {
                present = true;
                p.line({t.x(k.t), t.haut}, {t.x(k.t), bas}, m.couleur, px(1));
            }
        if (m.genre == journal::Genre::Icone && r->icone && !present) {
            present = true;
            p.line({t.x(*r->icone), t.haut}, {t.x(*r->icone), bas}, m.couleur, px(1));
        }
        if (!present) continue;
        p.fillRect(xLegende, px(4), px(2), hauteurTexte, m.couleur);
        p.text(xLegende + px(5), px(4), m.nom, m.couleur);
        xLegende += px(5) + p.textExtent(m.nom).x + px(12);
    }

    // The machine's load under the rows, one point a second; a long run's
    // seconds share a pixel, its highest load drawn.
    p.fillRect(t.x0, t.courbeHaut, t.x1 - t.x0 + 1, t.courbeBas - t.courbeHaut + 1, kFondCourbe);
    p.text(px(4), t.courbeHaut, "Processeur", kProcesseur);
    const auto courbe = [&](const std::vector<std::uint8_t>& charges, Rgb c) {
        std::vector<Point> points;
        const auto point = [&](std::size_t s, int charge) {
            return Point{t.x(static_cast<Instant>(s) * 1000),
                         t.courbeBas - (t.courbeBas - t.courbeHaut) * std::min(charge, 100) / 100};
        };
        for (std::size_t s = 0; s < charges.size(); ++s) {
            Point q = point(s, charges[s]);
            if (!points.empty() && points.back().x == q.x) {
                points.back().y = std::min(points.back().y, q.y);
                continue;
            }
            points.push_back(q);
        }
        if (points.size() == 1) points.push_back({points[0].x + 1, points[0].y});
        p.polyline(points, c, px(2));
    };
    if (!r->processeur.empty()) courbe(r->processeur, kProcesseur);
    if (!r->disque.empty()) {
        p.text(px(4), t.courbeHaut + hauteurTexte, "Disque", kDisque);
        courbe(r->disque, kDisque);
    }

    // The time axis.
    p.line({t.x0, t.axe}, {t.x1, t.axe}, kGrille, px(1));
    for (Instant s = 0; s <= t.etendue; s += t.pas) {
        const int x = t.x(s);
        p.line({x, t.axe}, {x, t.axe + px(3)}, kGrille, px(1));
        const std::string etiquette = secondes(s, virgule);
        const int l = p.textExtent(etiquette).x;
        p.text(std::clamp(x - l / 2, 0, p.width() - l), t.axe + px(4), etiquette, kTexte);
    }
}

}  // namespace startivella
