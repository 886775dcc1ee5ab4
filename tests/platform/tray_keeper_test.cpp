// The tray icon's decisions, taken by one keeper on Windows and in the fake:
// against a task bar that answers as scripted.
#include "platform/tray_keeper.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct TaskBar : platform::TrayShell {
    std::deque<bool> addAnswers, modifyAnswers;  // scripted; true once they run out
    std::vector<std::string> calls;
    bool shellAdd() override { return answer("add", addAnswers); }
    bool shellModify() override { return answer("modify", modifyAnswers); }
    void shellDelete() override { calls.push_back("delete"); }
    void startRetries() override { calls.push_back("start retries"); }
    void stopRetries() override { calls.push_back("stop retries"); }

    bool answer(const char* what, std::deque<bool>& answers) {
        bool ok = answers.empty() || answers.front();
        if (!answers.empty()) answers.pop_front();
        calls.push_back(std::string(what) + (ok ? "" : " refused"));
        return ok;
    }
};

using Calls = std::vector<std::string>;

TEST(TrayKeeper, ARefusedAddIsRetriedUntilTheTaskBarTakesIt) {
    TaskBar bar;
    bar.addAnswers = {false, false, true};
    bar.modifyAnswers = {false, false};
    platform::TrayKeeper keeper(bar);
    keeper.modify();  // nothing to update before the icon is shown
    keeper.add();
    EXPECT_FALSE(keeper.shown());
    EXPECT_TRUE(keeper.retrying());
    keeper.retry();
    keeper.retry();
    EXPECT_TRUE(keeper.shown());
    EXPECT_FALSE(keeper.retrying());
    keeper.retry();  // a late tick of the stopped timer does nothing
    EXPECT_EQ(bar.calls, (Calls{"add refused", "modify refused", "start retries", "add refused", "modify refused",
                                "add", "stop retries"}));
}

TEST(TrayKeeper, ATaskbarCreatedWhileTheIconIsStillThereNeedsNoRetry) {
    TaskBar bar;
    platform::TrayKeeper keeper(bar);
    keeper.add();
    bar.calls.clear();
    // Sent on a DPI change too: the add fails because the icon exists.
    bar.addAnswers = {false};
    keeper.taskbarCreated();
    EXPECT_TRUE(keeper.shown());
    EXPECT_FALSE(keeper.retrying());
    EXPECT_EQ(bar.calls, (Calls{"add refused", "modify"}));
}

TEST(TrayKeeper, ExplorerRestartedPutsTheWantedIconBackAndNeverAnUnwantedOne) {
    TaskBar bar;
    platform::TrayKeeper keeper(bar);
    keeper.add();
    keeper.taskbarCreated();
    EXPECT_TRUE(keeper.shown());
    EXPECT_EQ(bar.calls, (Calls{"add", "add"}));

    bar.calls.clear();
    keeper.remove();
    keeper.taskbarCreated();
    keeper.modify();
    EXPECT_FALSE(keeper.shown());
    EXPECT_EQ(bar.calls, (Calls{"delete"}));
}

TEST(TrayKeeper, RemoveWhileRetryingStopsTheRetries) {
    TaskBar bar;
    bar.addAnswers = {false};
    bar.modifyAnswers = {false};
    platform::TrayKeeper keeper(bar);
    keeper.add();
    keeper.remove();
    keeper.retry();
    EXPECT_FALSE(keeper.shown());
    EXPECT_EQ(bar.calls, (Calls{"add refused", "modify refused", "start retries", "stop retries"}));
}

// The icon both backends build on: the shell is always told the tip and
// image the program gave last, also when it takes the icon only at a retry.
struct Icone final : platform::KeptTrayIcon {
    std::deque<bool> addAnswers;    // scripted; true once they run out
    std::vector<std::string> seen;  // what each call that the task bar took showed
    bool shellAdd() override { return take("add", addAnswers); }
    bool shellModify() override {
        std::deque<bool> refused{!seen.empty()};  // no icon to modify before the first add
        return take("modify", refused);
    }
    void shellDelete() override { seen.push_back("delete"); }
    void startRetries() override {}
    void stopRetries() override {}
    void retry() { keeper().retry(); }

    bool take(const char* what, std::deque<bool>& answers) {
        const bool ok = answers.empty() || answers.front();
        if (!answers.empty()) answers.pop_front();
        if (ok) seen.push_back(std::string(what) + " " + tip() + " " + std::to_string(image()));
        return ok;
    }
};

TEST(KeptTrayIcon, TheShellShowsWhatTheProgramGaveLast) {
    Icone icone;
    icone.addAnswers = {false};
    icone.add("Startivella", 1);
    icone.modify("Startivella (désactivé)", 2);  // before the task bar took it
    icone.retry();
    icone.modify("Startivella", 1);
    icone.remove();
    EXPECT_EQ(icone.seen, (Calls{"add Startivella (désactivé) 2", "modify Startivella 1", "delete"}));
}

}  // namespace
