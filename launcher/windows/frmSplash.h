#pragma once
// The About window: a small borderless picture with the version that fades
// in at the bottom right, stays about eight seconds and closes by itself, or
// at once on a click.

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmSplash {
public:
    explicit frmSplash(Launcher& app);
    ~frmSplash();

    void load();                // creates the window hidden and runs its load handler; no-op when loaded
    void show();                // loads when needed, then shows (not modal)
    void unload();
    bool loaded() const { return form_ != nullptr; }
    platform::Form* form() { return form_.get(); }

    platform::Label* lblVersion = nullptr;
    platform::Timer* Timer1 = nullptr;

    double heureChargement = 0;                 // clock seconds at load
    std::int16_t opacite = 10;

    void Form_Load();
    void Form_Click();
    void Timer1_Timer();

private:
    Launcher& app_;
    std::unique_ptr<platform::Form> form_;
};

}  // namespace startivella
