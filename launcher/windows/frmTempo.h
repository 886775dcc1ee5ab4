#pragma once
// The start-up delay window: a slider (1..120 s) that stores the delay the
// log-on start waits before it puts up the tray icon.

#include <optional>

#include "platform/form_host.h"
#include "platform/platform.h"

namespace startivella {

struct Programme;

class frmTempo : public platform::FormHost {
public:
    explicit frmTempo(Programme& app);

    // The stored start-up delay as the slider shows it, in seconds (5 when
    // it cannot be read or is no delay, 120 at most).
    int lireTempo();
    // The stored delay as the slider takes it, read once for the start-up's
    // wait: the window's first showing starts from that same reading.
    int lireAuDemarrage();
    // Stores the chosen delay; false when it could not be stored.
    bool ecrireTempo();

    platform::Bound<platform::Label> Label1{*this, "Label1"};
    platform::Bound<platform::Label> Label2{*this, "Label2"};
    platform::Bound<platform::Label> Label3{*this, "Label3"};
    platform::Bound<platform::Label> Label4{*this, "Label4"};
    platform::Bound<platform::Slider> Slider1{*this, "Slider1"};
    platform::Bound<platform::Image> Image1{*this, "Image1"};
    platform::Bound<platform::Button> cmdOk{*this, "cmdOk"};

    // The delay the window shows, in seconds: the stored one once loaded,
    // then the user's choice on the slider.
    int secondes = 0;

    void Form_Load() override;
    void Slider1_Change();
    void cmdOk_Click();

protected:
    void wire() override;

private:
    Programme& app_;
    std::optional<int> luAuDemarrage_;
};

}  // namespace startivella
