#pragma once
// The notice window: a small borderless, topmost window at the bottom right
// of the screen that shows a short text while it fades out. It lives for the
// whole run, parked just below the screen when no notice is shown.

#include <memory>

#include "platform/platform.h"

namespace startivella {

struct Launcher;

class frmInfo {
public:
    explicit frmInfo(Launcher& app);
    ~frmInfo();

    void load();                // creates the window hidden and runs its load handler; no-op when loaded
    void show();                // loads when needed, then shows (not modal)
    platform::Form* form() { return form_.get(); }

    platform::Image* Image1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* labCount = nullptr;        // the opacity counter, as decimal text
    platform::Timer* Timer1 = nullptr;          // 100 ms fade

    void Form_Load();
    void Image1_Click();
    void Label1_Click();
    void Timer1_Timer();
    void arreterLancement();

private:
    Launcher& app_;
    std::unique_ptr<platform::Form> form_;
};

}  // namespace startivella
