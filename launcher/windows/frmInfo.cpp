// The notice window.
#include "launcher/windows/frmInfo.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/windowutil/windowutil.h"
#include "launcher/Programme.h"
#include "launcher/journal/Enregistreur.h"
#include "launcher/windows/frmSplash.h"

namespace startivella {

namespace {

constexpr int kPasFondu = 5;
constexpr int kHauteurNotice = 960;    // twips above the screen's bottom edge
constexpr int kDepuisLaDroite = 2400;  // twips from the screen's right edge

constexpr const char* kBulle = "Cliquez pour stopper le démarrage";

const platform::FormDef kForm{
    .name = "frmInfo",
    .caption = "",
    .clientWidth = 2295,
    .clientHeight = 555,
    .border = platform::BorderStyle::None,
    .taskbarButton = false,
    .back = platform::Rgb{128, 255, 255},
    .icon = "APPICON",
};

// The text takes the whole right part of the window, over its cyan.
constexpr std::array kControls{
    platform::ControlDef{.kind = platform::ControlKind::Image,
                         .name = "Image1",
                         .toolTip = kBulle,
                         .left = 20,
                         .top = 20,
                         .width = 480,
                         .height = 480,
                         .picture = "INFO"},
    platform::ControlDef{.kind = platform::ControlKind::Label,
                         .name = "Label1",
                         .toolTip = kBulle,
                         // Up to the window's right edge, in a font small enough for
                         // "Lancement automatique :" to stand on one line there.
                         .left = 560,
                         .top = 0,
                         .width = 1735,
                         .height = 555,
                         .font = {.points = 7},
                         .wordWrap = false},
    platform::ControlDef{.kind = platform::ControlKind::Label,
                         .name = "labCount",
                         .left = 600,
                         .top = 240,
                         .width = 1095,
                         .height = 255,
                         .visible = false},
};

// Off at load because compteur is still 0 then: a tick before a notice has set it would go
// straight to the end of the fade.
const std::array kTimers{
    platform::TimerDef{.name = "Timer1", .interval = 100, .enabled = false},
};

}  // namespace

frmInfo::frmInfo(Programme& app, frmSplash* aPropos)
    : FormHost(app.p.ui, kForm, kControls, kTimers), app_(app), aPropos_(aPropos) {}

void frmInfo::wire() {
    Image1->onClick = [this] { Image1_Click(); };
    Label1->onClick = [this] { Label1_Click(); };
    Timer1->onTick = [this] { Timer1_Timer(); };
}

void frmInfo::Form_Load() { AlwaysOnTheTop::premierPlan(*form(), true); }

void frmInfo::Image1_Click() { arreterLancement(); }
void frmInfo::Label1_Click() { arreterLancement(); }

void frmInfo::mettreEnPlace() {
    load();
    form()->setLeft(app_.p.ui.screenWidth() - kDepuisLaDroite);
    ranger();
    show();
}

// The notice window stays shown for the whole run; out of sight it sits just below the screen.
void frmInfo::annoncer(const std::string& texte) {
    load();
    Label1->setCaption(texte);
    compteur_ = 255;
    placer(app_.p.ui.screenHeight() - kHauteurNotice);
    Timer1->setEnabled(true);
}

void frmInfo::presser() {
    if (loaded()) compteur_ = 4;
}

void frmInfo::ranger() {
    load();
    form()->setTop(app_.p.ui.screenHeight());
}

// The opacity changes only here; a fade that ends leaves the last one applied.
void frmInfo::Timer1_Timer() {
    compteur_ -= kPasFondu;
    if (compteur_ < kPasFondu) {
        Timer1->setEnabled(false);
        ranger();
        return;
    }
    replacer();
    Transparence::appliquerTransparence(*form(), static_cast<std::int16_t>(compteur_));
}

void frmInfo::placer(int haut) {
    hautVoulu_ = haut;
    platform::Form* f = form();
    if (!f) return;
    int top = haut;
    const platform::Form* a = aPropos_ && aPropos_->loaded() ? aPropos_->form() : nullptr;
    if (a && a->visible() && a->left() < f->left() + f->width() && f->left() < a->left() + a->width() &&
        a->top() < haut + f->height() && haut < a->top() + a->height())
        top = a->top() - f->height();
    if (f->top() != top) f->setTop(top);
}

void frmInfo::replacer() {
    if (loaded() && Timer1->enabled()) placer(hautVoulu_);
}

void frmInfo::arreterLancement() {
    if (!app_.sequence.enMarche()) return;
    app_.sequence.arreter();
    app_.journal().marque(journal::Genre::Arret, "Clic sur la notice");
    app_.afficheInfo(std::string("La liste de démarrage") + "\r" + "a été stoppée !");
}

}  // namespace startivella
