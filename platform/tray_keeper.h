#pragma once
// What a notification-area icon does when the task bar is not always there to
// take it: the decisions of add, modify, remove, the retries after a refused
// add and the re-add after Explorer restarted, apart from the shell calls
// themselves, so that every backend takes the same ones.

#include <string>

#include "platform/shell.h"
#include "platform/trace.h"

namespace platform {

// The shell as the keeper sees it: each call says whether the task bar took it.
class TrayShell {
public:
    virtual ~TrayShell() = default;
    virtual bool shellAdd() = 0;     // NIM_ADD
    virtual bool shellModify() = 0;  // NIM_MODIFY
    virtual void shellDelete() = 0;  // NIM_DELETE
    // A timer that calls TrayKeeper::retry() every second until stopped.
    virtual void startRetries() = 0;
    virtual void stopRetries() = 0;
};

class TrayKeeper {
public:
    explicit TrayKeeper(TrayShell& shell, Trace* trace = nullptr) : shell_(shell), trace_(trace) {}

    // The icon is wanted. Already shown, it is updated in place.
    void add() {
        wanted_ = true;
        if (shown_)
            shell_.shellModify();
        else
            tryAdd();
    }
    // Before the icon is shown there is nothing to update: the add shows the latest data.
    void modify() {
        if (shown_) shell_.shellModify();
    }
    void remove() {
        wanted_ = false;
        stopRetries();
        if (shown_) shell_.shellDelete();
        shown_ = false;
    }
    // The retry timer ticked.
    void retry() {
        ++retries_;
        tryAdd();
    }
    // Explorer announced a new task bar ("TaskbarCreated"): the old icon is gone.
    void taskbarCreated() {
        shown_ = false;
        tryAdd();
    }

    bool wanted() const { return wanted_; }
    bool shown() const { return shown_; }
    bool retrying() const { return retrying_; }

private:
    void tryAdd() {
        if (!wanted_ || shown_) return;
        // An add refused because the icon is still there (a "TaskbarCreated"
        // sent on a DPI change, say) is as good as a success: the modify
        // tells them apart. Without it the retries would never end.
        if (shell_.shellAdd() || shell_.shellModify()) {
            shown_ = true;
            if (retrying_) trace("icône affichée après " + std::to_string(retries_) + " nouvel(s) essai(s)");
            stopRetries();
        } else if (!retrying_) {
            // Right after log-on the task bar may not take icons yet.
            retrying_ = true;
            retries_ = 0;
            trace("la barre des tâches refuse l'icône : nouvel essai chaque seconde");
            shell_.startRetries();
        }
    }
    void stopRetries() {
        if (retrying_) shell_.stopRetries();
        retrying_ = false;
    }

    void trace(const std::string& text) {
        if (trace_) trace_->line("zone de notification", text);
    }

    TrayShell& shell_;
    Trace* trace_;
    int retries_ = 0;
    bool wanted_ = false, shown_ = false, retrying_ = false;
};

// A tray icon as both backends make it: what the program wants shown, and
// the keeper that decides when the shell is told. A backend adds the shell
// calls and the retry timer, and passes on the retry ticks and the news of
// a new task bar.
class KeptTrayIcon : public TrayIcon, protected TrayShell {
public:
    void add(const std::string& tip, int image) final {
        remember(tip, image);
        keeper_.add();
    }
    void modify(const std::string& tip, int image) final {
        remember(tip, image);
        keeper_.modify();
    }
    void remove() final { keeper_.remove(); }

    // What the program last gave, the one the shell is to show.
    const std::string& tip() const { return tip_; }
    int image() const { return image_; }

protected:
    explicit KeptTrayIcon(Trace* trace = nullptr) : keeper_(*this, trace) {}
    KeptTrayIcon(const KeptTrayIcon&) = delete;
    KeptTrayIcon& operator=(const KeptTrayIcon&) = delete;
    TrayKeeper& keeper() { return keeper_; }

private:
    void remember(const std::string& tip, int image) {
        tip_ = tip;
        image_ = image;
    }

    std::string tip_;
    int image_ = 0;
    TrayKeeper keeper_;
};

}  // namespace platform
