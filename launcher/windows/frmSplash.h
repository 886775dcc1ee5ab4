#pragma once
// The About window: a small borderless picture with the version that fades
// in at the bottom right, stays about eight seconds and closes by itself, or
// at once on a click.

#include <cstdint>

#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Programme;

class frmSplash : public platform::FormHost {
public:
    explicit frmSplash(Programme& app);

    platform::Bound<platform::Label> lblVersion{*this, "lblVersion"};
    platform::Bound<platform::Timer> Timer1{*this, "Timer1"};

    double heureChargement = 0;  // clock seconds at load
    std::int16_t opacite = 10;

    void Form_Load() override;
    void Form_Click();
    void Timer1_Timer();
    // At the screen's bottom right, almost transparent at first, then faded
    // in by its own timer. Whether it could be loaded.
    bool montrer();

protected:
    void wire() override;

private:
    // Shown again from almost transparent: the fade-in ticks once more.
    void reprendreFondu();

    Programme& app_;
};

}  // namespace startivella
