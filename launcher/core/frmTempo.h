#pragma once
// The start-up delay window: a slider (1..120 s) that stores the delay the
// log-on start waits before it puts up the tray icon.

#include <memory>

#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmTempo {
public:
    explicit frmTempo(Launcher& app);
    ~frmTempo();

    void load();                // creates the window hidden and runs its load handler; no-op when loaded
    void show();                // loads when needed, then shows (not modal)
    void unload();
    bool loaded() const { return form_ != nullptr; }
    platform::Form* form() { return form_.get(); }

    // The stored start-up delay, in seconds (5 when it cannot be read).
    double lireTempo();
    // Stores the slider's value; false when it could not be stored.
    bool ecrireTempo();

    platform::Label* Label1 = nullptr;
    platform::Label* Label2 = nullptr;
    platform::Label* Label3 = nullptr;
    platform::Label* Label4 = nullptr;
    platform::Slider* Slider1 = nullptr;
    platform::Image* Image1 = nullptr;
    platform::Button* cmdOk = nullptr;

    void Form_Load();
    void Slider1_Change();
    void cmdOk_Click();

private:
    Launcher& app_;
    std::unique_ptr<platform::Form> form_;
};

}  // namespace startivella
