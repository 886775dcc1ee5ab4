#pragma once
// The notice window: a small borderless, topmost window at the bottom right
// of the screen that shows a short text while it fades out. It lives for the
// whole run, parked just below the screen when no notice is shown.

#include <string>

#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Programme;

class frmSplash;

class frmInfo : public platform::FormHost {
public:
    // aPropos: the About window, which shows in the same corner.
    frmInfo(Programme& app, frmSplash* aPropos);

    platform::Bound<platform::Image> Image1{*this, "Image1"};
    platform::Bound<platform::Label> Label1{*this, "Label1"};
    platform::Bound<platform::Label> labCount{*this, "labCount"};
    platform::Bound<platform::Timer> Timer1{*this, "Timer1"};  // 100 ms fade

    // Loaded, at its corner, parked below the screen and shown: the run's start.
    void mettreEnPlace();
    // A text shown at once, fully opaque, then faded out.
    void annoncer(const std::string& texte);
    // A notice under way fades out at the next tick.
    void presser();
    // Parked just below the screen.
    void ranger();
    // The fade's opacity, 0 to 255.
    int compteur() const { return compteur_; }

    void Form_Load() override;
    void Image1_Click();
    void Label1_Click();
    void Timer1_Timer();
    void arreterLancement();
    // On screen with its top edge at haut or, while the About window shows
    // where it would cover the notice, just above that window. Each fade
    // tick places it again: the About window comes and goes meanwhile.
    void placer(int haut);
    // The same at the place last asked for, while a notice shows.
    void replacer();

protected:
    void wire() override;

private:
    Programme& app_;
    frmSplash* aPropos_;
    int hautVoulu_ = 0;
    int compteur_ = 0;  // set by each notice, lowered by every tick
};

}  // namespace startivella
