// The About window.
#include "launcher/windows/frmSplash.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/windowutil/windowutil.h"
#include "launcher/Programme.h"

namespace startivella {

namespace {

constexpr double kDureeAffichage = 8;  // seconds from the load
constexpr std::int16_t kPasOpacite = 10;
constexpr std::int16_t kOpaciteMax = 255;
constexpr int kIntervalleFondu = 100;  // ms

const platform::FormDef kForm{
    .name = "frmSplash",
    .caption = "Startivella",
    .clientWidth = 2325,
    .clientHeight = 1005,
    .border = platform::BorderStyle::None,
    .taskbarButton = false,
    .back = platform::Rgb{224, 224, 224},
    .picture = "SPLASH",
};

constexpr std::array kControls{
    platform::ControlDef{.kind = platform::ControlKind::Label,
                         .name = "lblVersion",
                         // Wider than the 645 twips first drawn, which hold "V 1.0.1" but
                         // wrap a two-digit revision onto a line that does not show.
                         .left = 1095,
                         .top = 120,
                         .width = 900,
                         .height = 225,
                         .fore = platform::Rgb{255, 255, 192},
                         .font = {.face = "Arial", .points = 9},
                         .align = platform::Align::Center,
                         .transparent = true},
};

// Runs from the load on: the fade-in needs no one to start it.
const std::array kTimers{
    platform::TimerDef{.name = "Timer1", .interval = kIntervalleFondu, .enabled = true},
};

}  // namespace

frmSplash::frmSplash(Programme& app) : FormHost(app.p.ui, kForm, kControls, kTimers), app_(app) {}

void frmSplash::wire() {
    form()->onClick = [this] { Form_Click(); };
    Timer1->onTick = [this] { Timer1_Timer(); };
}

void frmSplash::Form_Load() {
    heureChargement = app_.p.clock.now();
    opacite = kPasOpacite;
    lblVersion->setCaption("V " + numeroVersion(app_.p.ui.version()));
}

void frmSplash::Form_Click() { unload(); }

bool frmSplash::montrer() {
    load();
    platform::Form* f = form();
    if (!f) return false;
    f->setLeft(app_.p.ui.screenWidth() - 2350);
    f->setTop(app_.p.ui.screenHeight() - 1450);
    // Almost transparent at first: the window's own timer fades it in.
    Transparence::appliquerTransparence(*f, 2);
    reprendreFondu();
    show();
    return true;
}

void frmSplash::reprendreFondu() {
    if (loaded()) Timer1->setInterval(kIntervalleFondu);
}

void frmSplash::Timer1_Timer() {
    if (!loaded()) return;
    // A monotonic clock: a window open across midnight still closes on time.
    if (app_.p.clock.now() - heureChargement > kDureeAffichage) {
        unload();
        return;
    }
    opacite = static_cast<std::int16_t>(std::min<int>(opacite + kPasOpacite, kOpaciteMax));
    Transparence::appliquerTransparence(*form(), opacite);
    // Opaque, the window has nothing to change until its close: the next
    // tick is the first one past its time.
    if (opacite == kOpaciteMax) {
        const double reste = kDureeAffichage - (app_.p.clock.now() - heureChargement);
        Timer1->setInterval(std::max(1, static_cast<int>(reste * 1000) + 1));
    }
}

}  // namespace startivella
