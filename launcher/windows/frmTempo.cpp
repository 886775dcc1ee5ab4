// The start-up delay window.
#include "launcher/windows/frmTempo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <string>
#include <string_view>

#include "launcher/Programme.h"

namespace startivella {

namespace {

using platform::ControlDef;
using platform::ControlKind;

constexpr int kTempoMin = 1, kTempoMax = 120;
constexpr int kTempoDefaut = 5;

const char* const kValeurTempo = "set.bak\\tempoSv";

const char* const kExplication =
    "Lorsque window démarre, il arrive fréquemment que Startivella se lance trop rapidement. "
    "Il est alors impossible au système d'afficher correctement la barre de tâches et vous ne "
    "pouvez pas accéder aux menus de Startivella. Cette temporisation permet de contourner ce "
    "problème. Valeur conseillée 60 secondes.";

const platform::FormDef kForm{
    .name = "frmTempo",
    .caption = "Startivella - Temporisation",
    .clientWidth = 7200,
    .clientHeight = 3420,
    .border = platform::BorderStyle::Fixed,
    .icon = "APPICON",
    // A dialog in all but name: Enter keeps the value, Escape closes as the close box does.
    .defaultButton = "cmdOk",
    .escapeCloses = true,
};

// 120 tick marks need about 3 pixels each: the slider spans most of the window.
constexpr std::array kControls{
    ControlDef{.kind = ControlKind::Image,
               .name = "Image1",
               .left = 240,
               .top = 240,
               .width = 720,
               .height = 720,
               .picture = "TEMPO"},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label4",
               .left = 4620,
               .top = 300,
               .width = 420,
               .height = 255,
               .align = platform::Align::Right},
    ControlDef{.kind = ControlKind::Label,
               .name = "Label3",
               .caption = "secondes",
               .left = 5115,
               .top = 300,
               .width = 1000,
               .height = 255},
    // Just before the slider, which screen readers name by it.
    ControlDef{.kind = ControlKind::Label,
               .name = "Label2",
               .caption = "Valeur de la tempo au démarrage :",
               .left = 1200,
               .top = 300,
               .width = 3420,
               .height = 255},
    ControlDef{.kind = ControlKind::Slider,
               .name = "Slider1",
               .left = 1080,
               .top = 660,
               .width = 5880,
               .height = 450,
               .slider = {.min = kTempoMin, .max = kTempoMax, .smallChange = 1, .largeChange = 5, .tickFrequency = 1}},
    ControlDef{.kind = ControlKind::Label, .name = "Label1", .left = 240, .top = 1260, .width = 6720, .height = 1320},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdOk",
               .caption = "OK",
               .left = 5745,
               .top = 2820,
               .width = 1215,
               .height = 375},
};

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool estChiffre(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// 2^-n written as the n decimal digits after the point (5^n, zero-padded).
std::string puissanceDemi(int n) {
    std::string chiffres(static_cast<std::size_t>(n), '0');
    chiffres.back() = '1';
    for (int k = 0; k < n; ++k) {
        int retenue = 0;
        for (auto it = chiffres.rbegin(); it != chiffres.rend(); ++it) {
            const int v = (*it - '0') * 5 + retenue;
            *it = static_cast<char>('0' + v % 10);
            retenue = v / 10;
        }
    }
    return chiffres;
}

// One half plus or minus 2^-n, as the digits after the point.
std::string demiPlus(int n, bool plus) {
    const std::string ecart = puissanceDemi(n);
    std::string demi(ecart.size(), '0');
    demi[0] = '5';
    int retenue = 0;
    for (std::size_t k = demi.size(); k-- > 0;) {
        int v = plus ? (demi[k] - '0') + (ecart[k] - '0') + retenue : (demi[k] - '0') - (ecart[k] - '0') + retenue;
        retenue = plus ? v / 10 : (v < 0 ? -1 : 0);
        if (v < 0) v += 10;
        demi[k] = static_cast<char>('0' + v % 10);
    }
    return demi;
}

// Two fractions compared by their digits after the point, zeros past the end.
int comparerFractions(std::string_view a, std::string_view b) {
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        const char x = k < a.size() ? a[k] : '0', y = k < b.size() ? b[k] : '0';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// What the slider shows for the number at the start of a stored text. The
// setting has always been read as a double (leading blanks skipped, then a
// decimal number up to the first character that cannot continue it, no
// number at all reading as 0), rounded halves to the even neighbour: a
// value that is no delay (0, negative, no number) shows the default, a
// longer one stops at the maximum. The decimal is read exactly here, and
// where the double could not tell it from a half, it is taken for that half.
int valeurCurseur(std::string_view texte) {
    std::size_t i = 0;
    while (i < texte.size() && estBlanc(texte[i])) ++i;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
        negatif = texte[i] == '-';
        ++i;
    }
    // The digits without the point; `virgule` of them come before it.
    std::string chiffres;
    const std::size_t debut = i;
    while (i < texte.size() && estChiffre(texte[i])) chiffres += texte[i++];
    long virgule = static_cast<long>(chiffres.size());
    if (i < texte.size() && texte[i] == '.') {
        ++i;
        while (i < texte.size() && estChiffre(texte[i])) chiffres += texte[i++];
    }
    if (i == debut || (i == debut + 1 && texte[debut] == '.')) return kTempoDefaut;
    // An exponent counts only when digits follow it; far past any delay, its
    // size no longer matters.
    if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
        std::size_t j = i + 1;
        bool exposantNegatif = false;
        if (j < texte.size() && (texte[j] == '+' || texte[j] == '-')) exposantNegatif = texte[j++] == '-';
        long exposant = 0;
        for (; j < texte.size() && estChiffre(texte[j]); ++j)
            exposant = std::min(exposant * 10 + (texte[j] - '0'), 100000L);
        virgule += exposantNegatif ? -exposant : exposant;
    }
    const auto premier = chiffres.find_first_not_of('0');
    if (negatif || premier == std::string::npos) return kTempoDefaut;  // no positive delay
    chiffres.erase(0, premier);
    virgule -= static_cast<long>(premier);
    // The value is 0.<chiffres> x 10^virgule, its first digit not 0.
    if (virgule > 3) return kTempoMax;
    if (virgule < -30) return kTempoDefaut;
    int entier = 0;
    for (long k = 0; k < virgule; ++k)
        entier =
            entier * 10 + (k < static_cast<long>(chiffres.size()) ? chiffres[static_cast<std::size_t>(k)] - '0' : 0);
    if (entier >= kTempoMax) return kTempoMax;
    const std::string fraction = virgule >= 0
                                     ? chiffres.substr(std::min(chiffres.size(), static_cast<std::size_t>(virgule)))
                                     : std::string(static_cast<std::size_t>(-virgule), '0') + chiffres;
    // The double nearest to entier + 0.5 is that half itself within half its
    // spacing: 2^(m-53) for a half in [2^m, 2^(m+1)); below 0.5 the spacing halves.
    const int m = entier == 0 ? -1 : static_cast<int>(std::bit_width(static_cast<unsigned>(entier))) - 1;
    const int dessous = comparerFractions(fraction, demiPlus(entier == 0 ? 55 : 53 - m, false));
    const int dessus = comparerFractions(fraction, demiPlus(53 - m, true));
    int arrondi;
    if (dessous >= 0 && dessus <= 0)
        arrondi = entier % 2 == 0 ? entier : entier + 1;
    else
        arrondi = dessous < 0 ? entier : entier + 1;
    return arrondi < kTempoMin ? kTempoDefaut : arrondi;
}

}  // namespace

frmTempo::frmTempo(Programme& app) : FormHost(app.p.ui, kForm, kControls), app_(app) {}

void frmTempo::wire() {
    Slider1->onChange = [this] { Slider1_Change(); };
    Slider1->onClick = [this] { Slider1_Change(); };
    cmdOk->onClick = [this] { cmdOk_Click(); };
    // Closing the window any other way than OK keeps the stored value.
    form()->onCloseRequest = [this] { unload(); };
}

int frmTempo::lireTempo() {
    const auto texte = app_.p.registry.regRead(app_.baseRegistre + kValeurTempo);
    return texte ? valeurCurseur(*texte) : kTempoDefaut;
}

int frmTempo::lireAuDemarrage() {
    luAuDemarrage_ = lireTempo();
    return *luAuDemarrage_;
}

bool frmTempo::ecrireTempo() {
    if (!Slider1) return false;
    return app_.p.registry.regWrite(app_.baseRegistre + kValeurTempo, std::to_string(secondes), "REG_SZ").ok();
}

void frmTempo::Form_Load() {
    Label1->setCaption(kExplication);
    // The first showing keeps the start-up's reading; after a close the window reads again.
    secondes = luAuDemarrage_.value_or(lireTempo());
    luAuDemarrage_.reset();
    Slider1->setValue(secondes);
    Label4->setCaption(std::to_string(secondes));
}

void frmTempo::Slider1_Change() {
    if (!Slider1) return;
    secondes = Slider1->value();
    if (Label4) Label4->setCaption(std::to_string(secondes));
}

void frmTempo::cmdOk_Click() {
    if (ecrireTempo()) {
        unload();
        return;
    }
    // The setting lives below HKEY_LOCAL_MACHINE, which a user without
    // elevation may not write. The window stays open with the choice shown.
    app_.p.ui.messageBox(std::string("La tempo de démarrage n'a pas pu être enregistrée.") + "\n\n" +
                             "Il faut les droits d'administrateur pour modifier ce réglage.",
                         "Startivella : Tempo de démarrage", platform::MsgButtons::Ok, platform::MsgIcon::Warning,
                         form());
}

}  // namespace startivella
