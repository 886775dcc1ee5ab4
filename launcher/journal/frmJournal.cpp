// The log-on journal's window.
#include "launcher/journal/frmJournal.h"

#include <algorithm>
#include <array>
#include <string>

#include "launcher/Programme.h"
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
constexpr Rgb kIcone{120, 60, 180}, kArret{230, 120, 0};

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
    ControlDef{.kind = ControlKind::Label, .name = "lblBilan", .left = 2520, .top = 120, .width = 6000, .height = 600},
    ControlDef{.kind = ControlKind::Canvas,
               .name = "picFrise",
               .left = 2520,
               .top = 780,
               .width = 6000,
               .height = 3720,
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

// The entry's file name, as the notices name it: the program's for a command.
std::string nomEntree(const Ouverture& o) {
    std::string nom = o.programme.empty() ? o.texte : o.programme;
    std::erase(nom, '"');
    const auto barre = nom.find_last_of("\\/");
    return barre == std::string::npos ? nom : nom.substr(barre + 1);
}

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

// The axis's step: about eight ticks at most over the run.
Instant pasDe(Instant etendue) {
    constexpr std::array<Instant, 12> kPas{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600};
    for (Instant s : kPas)
        if (etendue <= s * 8000) return s * 1000;
    return ((etendue / 8000 + 3599) / 3600) * 3600 * 1000;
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
    form()->onCloseRequest = [this] { unload(); };
}

void frmJournal::show() {
    std::vector<Passage> lus;
    for (const std::string& chemin : JournalFichier::passages(app_.p))
        if (auto r = JournalFichier::lire(app_.p, chemin)) lus.push_back(std::move(*r));
    montrer(std::move(lus));
}

void frmJournal::montrer(std::vector<Passage> lus) {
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
    const Passage* r = choisi();
    if (!r) return;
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
    std::string texte = nomEntree(o) + " : délai " + std::to_string(o.delai) + " s";
    if (!o.ouverture) return texte + ", pas ouvert";
    if (o.echec()) return texte + ", échec à " + secondes(*o.ouverture, virgule) + " : " + o.raison;
    return texte + ", ouvert à " + secondes(*o.ouverture, virgule);
}

void frmJournal::choisirLigne(int nouvelle) {
    const Passage* r = choisi();
    const int n = r ? static_cast<int>(r->entrees.size()) : 0;
    if (n == 0) return;
    nouvelle = std::clamp(nouvelle, 0, n - 1);
    if (nouvelle == ligne) return;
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
    picFrise->setToolTip(o.echec() ? o.raison : "");
}

void frmJournal::picFrise_MouseLeave() { picFrise->setToolTip(""); }

void frmJournal::picFrise_MouseDown(int x, int y) { picFrise_MouseMove(x, y); }

void frmJournal::disposer(int largeur, int hauteur, int dpi, int hauteurTexte) {
    const auto px = [dpi](int n) { return n * dpi / 96; };
    Trace& t = trace;
    t.dpi = dpi;
    t.hauteurLigne = std::max(hauteurTexte + px(4), px(16));
    t.haut = px(4);
    t.axe = hauteur - hauteurTexte - px(8);
    t.courbeBas = t.axe - px(2);
    t.courbeHaut = t.courbeBas - px(48);
    t.lignesVisibles = std::max(0, (t.courbeHaut - px(6) - t.haut) / t.hauteurLigne);
    t.x0 = largeur * 3 / 10;
    t.x1 = std::max(t.x0 + 1, largeur - px(16));
    const Passage* r = choisi();
    const Instant etendue = r ? etendueDe(*r) : 1000;
    const Instant pas = pasDe(etendue);
    t.etendue = (etendue + pas - 1) / pas * pas;
    const int n = r ? static_cast<int>(r->entrees.size()) : 0;
    t.premiere = std::clamp(t.premiere, 0, std::max(0, n - t.lignesVisibles));
    garderEnVue();
}

// The current row stays in sight (once the rows that fit are known).
void frmJournal::garderEnVue() {
    Trace& t = trace;
    if (t.lignesVisibles <= 0 || ligne < 0) return;
    if (ligne < t.premiere) t.premiere = ligne;
    if (ligne >= t.premiere + t.lignesVisibles) t.premiere = ligne - t.lignesVisibles + 1;
}

// Every size is in 96-dpi pixels scaled to the canvas's DPI, drawn at device
// pixels: nothing is stretched.
void frmJournal::picFrise_Paint(platform::Painter& p) {
    const int dpi = p.dpi();
    const auto px = [dpi](int n) { return std::max(1, n * dpi / 96); };
    const int hauteurTexte = p.textExtent("Ag").y;
    disposer(p.width(), p.height(), dpi, hauteurTexte);
    const Passage* r = choisi();
    if (!r) return;
    const Trace& t = trace;
    const int n = static_cast<int>(r->entrees.size());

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
        p.text(px(4), y + (h - hauteurTexte) / 2, raccourci(p, nomEntree(o), t.x0 - px(12)),
               o.echec() ? kEchec : kTexte);
        const int xDelai = t.x(Instant{o.delai} * 1000);
        if (o.ouverture) {
            // From the delay's mark to the opening, which ends the bar.
            const int xOuvert = t.x(*o.ouverture);
            const int debut = std::min(xDelai, xOuvert);
            p.fillRect(debut, y + h / 3, xOuvert - debut + 1, h - 2 * (h / 3), couleur);
            p.fillRect(xOuvert - px(1), y + px(2), 2 * px(1) + 1, h - 2 * px(2), couleur);
        }
        p.fillRect(xDelai, y + px(3), px(2), h - 2 * px(3), kDelai);
    }

    // The run's own moments, across the rows.
    const int bas = t.haut + std::min(n, t.lignesVisibles) * t.hauteurLigne;
    if (r->icone) p.line({t.x(*r->icone), t.haut}, {t.x(*r->icone), bas}, kIcone, px(1));
    for (const journal::Marque& m : r->marques) {
        if (m.genre == journal::Genre::Icone || m.genre == journal::Genre::Test) continue;
        const Rgb c = m.genre == journal::Genre::Fin ? kDelai : kArret;
        p.line({t.x(m.t), t.haut}, {t.x(m.t), bas}, c, px(1));
    }

    // The machine's load under the rows, one point a second.
    p.fillRect(t.x0, t.courbeHaut, t.x1 - t.x0 + 1, t.courbeBas - t.courbeHaut + 1, kFondCourbe);
    p.text(px(4), t.courbeHaut, "Processeur", kProcesseur);
    const auto courbe = [&](const std::vector<std::uint8_t>& charges, Rgb c) {
        std::vector<Point> points;
        points.reserve(charges.size());
        for (std::size_t s = 0; s < charges.size(); ++s)
            points.push_back({t.x(static_cast<Instant>(s) * 1000),
                              t.courbeBas - (t.courbeBas - t.courbeHaut) * std::min<int>(charges[s], 100) / 100});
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
    const Instant pas = pasDe(t.etendue);
    for (Instant s = 0; s <= t.etendue; s += pas) {
        const int x = t.x(s);
        p.line({x, t.axe}, {x, t.axe + px(3)}, kGrille, px(1));
        const std::string etiquette = secondes(s, app_.p.ui.decimalSeparator());
        const int l = p.textExtent(etiquette).x;
        p.text(std::clamp(x - l / 2, 0, p.width() - l), t.axe + px(4), etiquette, kTexte);
    }
}

}  // namespace startivella
