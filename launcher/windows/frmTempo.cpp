// The start-up delay window.
#include "launcher/windows/frmTempo.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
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
const std::array kControls{
    ControlDef{.kind = ControlKind::Image, .name = "Image1",
               .left = 240, .top = 240, .width = 720, .height = 720, .picture = "TEMPO"},
    ControlDef{.kind = ControlKind::Label, .name = "Label2", .caption = "Valeur de la tempo au démarrage :",
               .left = 1200, .top = 300, .width = 3420, .height = 255},
    ControlDef{.kind = ControlKind::Label, .name = "Label4",
               .left = 4620, .top = 300, .width = 420, .height = 255, .align = platform::Align::Right},
    ControlDef{.kind = ControlKind::Label, .name = "Label3", .caption = "secondes",
               .left = 5115, .top = 300, .width = 1000, .height = 255},
    ControlDef{.kind = ControlKind::Slider, .name = "Slider1",
               .left = 1080, .top = 660, .width = 5880, .height = 450,
               .slider = {.min = kTempoMin, .max = kTempoMax, .smallChange = 1, .largeChange = 5,
                          .tickFrequency = 1}},
    ControlDef{.kind = ControlKind::Label, .name = "Label1",
               .left = 240, .top = 1260, .width = 6720, .height = 1320},
    ControlDef{.kind = ControlKind::Button, .name = "cmdOk", .caption = "OK",
               .left = 5745, .top = 2820, .width = 1215, .height = 375},
};


bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool estChiffre(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number at the start of a text, as the stored setting has always been
// read: leading blanks skipped, then a decimal number up to the first
// character that cannot continue it; no number at all reads as 0.
double valeurNumerique(std::string_view texte) {
    std::size_t i = 0;
    while (i < texte.size() && estBlanc(texte[i])) ++i;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
        negatif = texte[i] == '-';
        ++i;
    }
    const std::size_t debut = i;
    while (i < texte.size() && estChiffre(texte[i])) ++i;
    if (i < texte.size() && texte[i] == '.') {
        ++i;
        while (i < texte.size() && estChiffre(texte[i])) ++i;
    }
    if (i == debut || (i == debut + 1 && texte[debut] == '.')) return 0;
    // An exponent counts only when digits follow it.
    if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < texte.size() && (texte[j] == '+' || texte[j] == '-')) ++j;
        if (j < texte.size() && estChiffre(texte[j])) {
            while (j < texte.size() && estChiffre(texte[j])) ++j;
            i = j;
        }
    }
    // Only digits, a point and an exponent are left: strtod in the program's
    // "C" locale reads them, out-of-range magnitudes as HUGE_VAL or 0.
    const std::string nombre(texte.substr(debut, i - debut));
    const double valeur = std::strtod(nombre.c_str(), nullptr);
    return negatif ? -valeur : valeur;
}

// What the slider shows for a stored value. A value that is no delay at all
// (0, negative, no number) shows the default; a longer one stops at the
// slider's maximum.
int valeurCurseur(double tempo) {
    if (tempo > kTempoMax) return kTempoMax;
    const double arrondi = std::nearbyint(tempo);   // halves to the even neighbour
    if (!(arrondi >= kTempoMin)) return kTempoDefaut;
    return static_cast<int>(arrondi);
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

double frmTempo::lireTempo() {
    const auto texte = app_.p.registry.regRead(app_.baseRegistre + kValeurTempo);
    return valeurNumerique(texte.value_or(std::to_string(kTempoDefaut)));
}

int frmTempo::lireAuDemarrage() {
    luAuDemarrage_ = valeurCurseur(lireTempo());
    return *luAuDemarrage_;
}

bool frmTempo::ecrireTempo() {
    if (!Slider1) return false;
    return app_.p.registry.regWrite(app_.baseRegistre + kValeurTempo, std::to_string(secondes), "REG_SZ").ok();
}

void frmTempo::Form_Load() {
    Label1->setCaption(kExplication);
    // The first showing keeps the start-up's reading; after a close the window reads again.
    secondes = luAuDemarrage_.value_or(valeurCurseur(lireTempo()));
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
