// The fake platform's semantics that every window's tests rely on: virtual
// time, timers and nested event loops, the end of the program, disposal from
// a handler, controls, code page 1252, files, the tray icon and the calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace {

using platform::ControlDef;
using platform::ControlKind;
using platform::FormDef;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::TimerDef;

// Definitions field by field: designated initialisers leave members out.
FormDef formDef(std::string_view name, int width, int height,
                platform::BorderStyle border = platform::BorderStyle::Fixed) {
    FormDef f;
    f.name = name;
    f.clientWidth = width;
    f.clientHeight = height;
    f.border = border;
    return f;
}

// The default index of -1 is for a control that stands alone under its name; the members of a
// group, as in the option button test, get 0, 1, 2.
ControlDef controlDef(ControlKind kind, std::string_view name, std::string_view caption = "", int index = -1) {
    ControlDef c;
    c.kind = kind;
    c.name = name;
    c.caption = caption;
    c.index = index;
    return c;
}

// One firing: the timer's name and the virtual time it ran at. The defaulted equality lets a whole
// log be compared with an expected list in one check.
struct Tick {
    std::string timer;
    std::int64_t atMs;
    friend bool operator==(const Tick&, const Tick&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints B@200 rather
// than raw bytes.
void PrintTo(const Tick& t, std::ostream* os) { *os << t.timer << "@" << t.atMs; }

// One window with the given timers; every tick is logged with its time.
struct Bench {
    // An enabled timer counts from its creation, at virtual time 0. The handlers hold this, so a
    // Bench must stay where it was built; each also owns a copy of its timer's name, since it
    // outlives the table passed in. A test that sets its own onTick replaces the logging for that
    // timer.
    explicit Bench(std::vector<TimerDef> timers, std::vector<ControlDef> controls = {}) {
        form = fp.ui().createForm(formDef("frmTest", 3000, 2000), controls, timers);
        for (const auto& t : timers) {
            std::string name(t.name);
            form->timer(name).onTick = [this, name] { ticks.push_back({name, fp.nowMs()}); };
        }
    }
    platform::Timer& timer(const std::string& name) { return form->timer(name); }

    // Declared before form, so destroyed after it: the window goes while its platform still
    // exists.
    fake::FakePlatform fp;
    std::unique_ptr<platform::Form> form;
    std::vector<Tick> ticks;
};

TEST(FakeTimers, FireAtTheirDueTimesWithTiesInEnableOrder) {
    // B and C tie at 200 and 400, and all three tie at 600, where A comes first because it was
    // enabled first. Off is disabled and Zero has an interval of 0, so neither may appear in the
    // log.
    Bench b({{"A", 300, true}, {"B", 200, true}, {"C", 200, true}, {"Off", 100, false}, {"Zero", 0, true}});
    ASSERT_TRUE(b.fp.advance(600));
    const std::vector<Tick> expected{{"B", 200}, {"C", 200}, {"A", 300}, {"B", 400},
                                     {"C", 400}, {"A", 600}, {"B", 600}, {"C", 600}};
    EXPECT_EQ(b.ticks, expected);
    // The ticks due at exactly 600 are part of the advance, which ends there and not at a later
    // due time.
    EXPECT_EQ(b.fp.nowMs(), 600);
}

TEST(FakeTimers, EnableDisableAndSetIntervalRestartTheCount) {
    Bench b({{"T", 1000, false}});
    // These 300 ms pass while T is disabled and do not count: enabled at 300 with an interval of
    // 1000, it first ticks at 1300.
    b.fp.advance(300);
    b.timer("T").setEnabled(true);
    b.timer("T").setEnabled(true);  // already enabled: the count goes on
    b.fp.advance(1200);             // to 1500
    b.timer("T").setInterval(500);  // restarts: next at 2000, not 2300 nor 1800
    b.fp.advance(600);              // to 2100
    // Drops the tick that would have come at 2500; the next advance goes to 4100 with nothing
    // logged.
    b.timer("T").setEnabled(false);
    b.fp.advance(2000);
    const std::vector<Tick> expected{{"T", 1300}, {"T", 2000}};
    EXPECT_EQ(b.ticks, expected);

    // A disabled timer keeps a new interval for later; re-enabled, it
    // counts from now; an interval of 0 stops it.
    b.timer("T").setInterval(1000);
    // From 4100 to 7100 the timer is still disabled: setting an interval does not enable it.
    b.fp.advance(3000);
    b.timer("T").setEnabled(true);  // at 7100
    b.fp.advance(1000);
    // Cancels the tick due at 9100 although the timer was never disabled, so the log stays at
    // three: 1300, 2000 and 8100.
    b.timer("T").setInterval(0);
    b.fp.advance(5000);
    EXPECT_EQ(b.ticks.back(), (Tick{"T", 8100}));
    EXPECT_EQ(b.ticks.size(), 3u);
}

// A timer of no window, as the updater's: it keeps its table's name and
// ticks like a window's.
TEST(FakeTimers, AWindowlessTimerKeepsItsNameAndTicks) {
    fake::FakePlatform fp;
    auto timer = fp.ui().createTimer({.name = "TimerSeul", .interval = 250, .enabled = true});
    int ticks = 0;
    timer->onTick = [&] { ++ticks; };
    fp.advance(1000);
    EXPECT_EQ(timer->name(), "TimerSeul");
    // Ticks at 250, 500, 750 and 1000, the last on the very end of the advance.
    EXPECT_EQ(ticks, 4);
}

TEST(FakeTimers, ProcessEventsFiresLateTimersOnceAndTheNextTickCountsFromThere) {
    Bench b({{"Fast", 100, true}, {"Slow", 700, true}, {"Later", 5000, true}});
    ASSERT_TRUE(b.fp.run([&] {
        // The clock jumps to 1000 without running a handler, so Fast has missed ten due times and
        // Slow one.
        b.fp.clock().sleep(1000);  // dispatches nothing
        EXPECT_TRUE(b.ticks.empty());
        b.fp.ui().processEvents();
    }));
    // Missed periods are not made up: each late timer fires once, stamped with the time of
    // dispatch and not its due time, and the one due earlier goes first. Later, due at 5000, stays
    // silent.
    const std::vector<Tick> late{{"Fast", 1000}, {"Slow", 1000}};
    EXPECT_EQ(b.ticks, late);
    // Fast counts again from its late tick at 1000, giving 1100; Slow is not due before 1700.
    b.fp.advance(100);
    EXPECT_EQ(b.ticks.back(), (Tick{"Fast", 1100}));
    EXPECT_EQ(b.ticks.size(), 3u);
}

TEST(FakeTimers, KeepFiringUnderAModalBoxAndItsScriptedAnswer) {
    Bench b({{"T", 100, true}});
    // The answer comes 450 ms after the box opens. Until then the box runs its own event loop, in
    // which T ticks at 100, 200, 300 and 400.
    b.fp.ui().answerNext(MsgAnswer::No, 450);
    MsgAnswer answer{};
    ASSERT_TRUE(b.fp.run([&] {
        answer =
            b.fp.ui().messageBox("Encore ?", "Startivella : Test", MsgButtons::YesNo, MsgIcon::Question, b.form.get());
    }));
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(b.ticks.size(), 4u);
    EXPECT_EQ(b.fp.nowMs(), 450);
    ASSERT_EQ(b.fp.ui().messageBoxes().size(), 1u);
    const fake::MessageBoxCall& box = b.fp.ui().messageBoxes()[0];
    EXPECT_EQ(box.at, 0);
    EXPECT_EQ(box.ownerName, "frmTest");
    EXPECT_EQ(box.answer, MsgAnswer::No);

    // Unscripted: the first button, at once.
    ASSERT_TRUE(b.fp.run([&] {
        // With no answer scripted, the box takes no virtual time, and the menu below returns -1,
        // that is, nothing chosen. The clock therefore still reads 450 afterwards.
        answer = b.fp.ui().messageBox("x", "y", MsgButtons::OkCancel, MsgIcon::None, nullptr);
        EXPECT_EQ(b.fp.ui().popupMenu(*b.form, {{"Un"}, {"Deux", true}}), -1);
    }));
    EXPECT_EQ(answer, MsgAnswer::Ok);
    EXPECT_EQ(b.fp.nowMs(), 450);
}

// A box inside a tick inside advance(), and the end of the program from a
// tick that fires under that box: everything unwinds to advance().
TEST(FakeTimers, EndInsideANestedLoopUnwindsAndStopsEveryTimer) {
    Bench b({{"Box", 100, true}, {"End", 250, true}, {"Other", 50, true}});
    // The box opens at 100 and would stay until 10100, so the End tick at 250 falls inside its
    // nested loop.
    b.fp.ui().answerNext(MsgAnswer::Ok, 10000);
    bool afterBox = false;
    b.timer("Box").onTick = [&] {
        b.timer("Box").setEnabled(false);  // else it would tick again under its own box
        b.fp.ui().messageBox("Attente", "Startivella", MsgButtons::Ok, MsgIcon::None, nullptr);
        afterBox = true;
    };
    b.timer("End").onTick = [&] { b.fp.ui().endProgram(3); };
    // False tells that the program ended on the way. The clock stops at 250, the moment of the
    // end, and the Box handler is not resumed after its messageBox call, so afterBox stays false.
    EXPECT_FALSE(b.fp.advance(60000));
    EXPECT_FALSE(afterBox);
    EXPECT_TRUE(b.fp.ui().ended());
    EXPECT_EQ(b.fp.ui().exitCode(), 3);
    EXPECT_EQ(b.fp.nowMs(), 250);

    const auto ticks = b.ticks.size();
    // After the end, virtual time still moves, from 250 to 1250, but no timer fires and the result
    // stays false.
    EXPECT_FALSE(b.fp.advance(1000));
    EXPECT_EQ(b.fp.nowMs(), 1250);
    // The body must not run at all once the program has ended; if it did, ADD_FAILURE would fail
    // the test.
    EXPECT_FALSE(b.fp.run([] { ADD_FAILURE() << "ran after the end"; }));
    b.fp.ui().processEvents();
    EXPECT_EQ(b.ticks.size(), ticks);
}

// Loops a test runs itself are outermost: the end stops there.
TEST(FakeTimers, OutermostLoopsStopAtTheEnd) {
    Bench b({{"End", 5000, true}});
    b.timer("End").onTick = [&] { b.fp.ui().endProgram(7); };
    // The loop moves virtual time on to the next due timer by itself and returns the code handed
    // to endProgram.
    EXPECT_EQ(b.fp.ui().runEventLoop(), 7);
    EXPECT_EQ(b.fp.nowMs(), 5000);

    // A second bench, because the first platform has ended and would fire nothing more.
    Bench c({{"End", 100, true}});
    c.timer("End").onTick = [&] { c.fp.ui().endProgram(1); };
    c.fp.clock().sleep(100);
    // The call fires End, due at 100, and returns normally here, since no enclosing loop is there
    // to unwind to; the end shows in ended().
    c.fp.ui().processEvents();
    EXPECT_TRUE(c.fp.ui().ended());
}

// The window unloads itself from its own timer: its state stays usable
// until the handler returns, its other timers stop at once.
TEST(FakeForms, DisposedFromItsOwnTimerHandler) {
    Bench b({{"Close", 100, true}, {"Sibling", 100, true}}, {controlDef(ControlKind::Label, "lbl", "avant")});
    // Taken beforehand, as the handler gives b.form away. The fake keeps a record for the handle,
    // so the destroyed window can still be asked whether it is alive.
    const platform::WindowHandle handle = b.form->handle();
    b.timer("Close").onTick = [&] {
        // The raw pointer is needed because the move empties b.form. It stays valid because
        // disposal is deferred: freeing the form here would also destroy the handler that is
        // running, which belongs to one of its timers.
        platform::Form* self = b.form.get();
        b.fp.ui().dispose(std::move(b.form));
        self->control<platform::Label>("lbl").setCaption("après");
        // Enabling a timer of a disposed window must not bring it back: Sibling is due at 100 too,
        // and the processEvents call below would fire it.
        self->timer("Sibling").setEnabled(true);
        b.fp.ui().processEvents();  // a nested loop does not free it either
        EXPECT_EQ(self->control<platform::Label>("lbl").caption(), "après");
    };
    // Disposing of a window does not end the program, hence true.
    EXPECT_TRUE(b.fp.advance(1000));
    EXPECT_EQ(b.fp.ui().form("frmTest"), nullptr);
    EXPECT_FALSE(b.fp.ui().window(handle)->alive);
    EXPECT_TRUE(b.ticks.empty());  // Sibling came after Close at 100 and never fired
}

TEST(FakeForms, SizeHandlesAndWindowManager) {
    fake::FakePlatform fp;
    auto fixed = fp.ui().createForm(formDef("a", 1000, 500), {}, {});
    auto bare = fp.ui().createForm(formDef("b", 1000, 500, platform::BorderStyle::None), {}, {});
    // A fixed border adds 120 to the client width and 345 to the client height: 1000 by 500
    // becomes 1120 by 845. Without a border, outer and client size are the same.
    EXPECT_EQ(fixed->width(), 1120);
    EXPECT_EQ(fixed->height(), 845);
    EXPECT_EQ(bare->width(), 1000);
    EXPECT_EQ(bare->height(), 500);
    EXPECT_NE(fixed->handle(), bare->handle());
    EXPECT_FALSE(fixed->visible());

    auto& ui = fp.ui();
    const auto h = bare->handle();
    EXPECT_TRUE(bare->setOpacity(100));
    EXPECT_TRUE(ui.window(h)->layered);
    EXPECT_EQ(ui.window(h)->alpha, 100);
    EXPECT_TRUE(ui.window(h)->opacityApplied);
    // Stands for a system without layered windows: setOpacity then reports false and leaves the
    // last opacity, 100, in place.
    ui.setLayeredSupported(false);
    EXPECT_FALSE(bare->setOpacity(50));
    EXPECT_EQ(ui.window(h)->alpha, 100);

    bare->setTopmost(true);
    EXPECT_TRUE(ui.window(h)->topmost);
    EXPECT_EQ(bare->width(), 1000);

    // A destroyed window takes nothing; the object lives on until the loop frees it.
    ui.setLayeredSupported(true);
    // Kept because the move empties bare. No event loop runs in the rest of this test, so the
    // object is not freed before the last use.
    platform::Form* gone = bare.get();
    ui.dispose(std::move(bare));
    // True although nothing is applied: the result does not tell whether the window is still
    // alive. The opacity stays 100, not 30.
    EXPECT_TRUE(gone->setOpacity(30));
    gone->setTopmost(false);
    gone->beginMove();
    EXPECT_EQ(ui.window(h)->alpha, 100);
    EXPECT_TRUE(ui.window(h)->topmost);
    EXPECT_EQ(ui.window(h)->movesBegun, 0);
}

TEST(FakeControls, ListBoxRemovalMovesTheSelectionAsWindowsDoes) {
    struct Case {
        const char* name;
        int selected, removed;
        int expected;
    };
    // The list holds four items, 0 to 3. With 2 selected, removing 0 moves the selection to 1, so
    // it stays on the same item; removing 2 itself leaves none; index 4 does not exist and changes
    // nothing.
    const std::vector<Case> cases{
        {"after the selection", 1, 3, 1}, {"before it", 2, 0, 1},      {"the selected item", 2, 2, -1},
        {"out of range", 2, 4, 2},        {"no selection", -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b({}, {controlDef(ControlKind::ListBox, "List1")});
        auto& list = b.form->control<platform::ListBox>("List1");
        for (const char* item : {"a", "b", "c", "d"}) list.addItem(item);
        list.setListIndex(c.selected);
        list.removeItem(c.removed);
        EXPECT_EQ(list.listIndex(), c.expected);
    }
}

TEST(FakeControls, ListBoxItemsAndSelectingRunTheClick) {
    Bench b({}, {controlDef(ControlKind::ListBox, "List1")});
    auto& list = b.form->control<platform::ListBox>("List1");
    std::vector<int> clicks;
    // Logs the index as the handler sees it, which proves that the selection is updated before the
    // click runs.
    list.onClick = [&] { clicks.push_back(list.listIndex()); };
    list.addItem("a");
    list.addItem("b");
    list.setItemData(1, -7);
    EXPECT_EQ(list.itemData(0), 0);
    EXPECT_EQ(list.itemData(1), -7);
    // Text and data move down together: b takes index 0 and brings its -7 along. The removal runs
    // no click, as the log at the end shows.
    list.removeItem(0);
    EXPECT_EQ(list.itemText(0), "b");
    EXPECT_EQ(list.itemData(0), -7);

    // Selecting from code runs the click just as the user's choice does, hence the 0 that opens
    // the expected log.
    list.setListIndex(0);
    list.setListIndex(5);  // out of range: no selection, and still a click
    b.fp.ui().select(list, 0);
    EXPECT_EQ(clicks, (std::vector<int>{0, -1, 0}));
}

TEST(FakeControls, OptionButtonsOfOneNameFormAGroup) {
    std::vector<ControlDef> controls;
    controls.reserve(4);
    for (int i = 0; i < 3; ++i) controls.push_back(controlDef(ControlKind::OptionButton, "opt", "", i));
    controls.push_back(controlDef(ControlKind::OptionButton, "autre"));
    Bench b({}, controls);
    auto opt = [&](int i) -> platform::OptionButton& { return b.form->control<platform::OptionButton>("opt", i); };
    auto& autre = b.form->control<platform::OptionButton>("autre");
    std::vector<int> clicks;
    for (int i = 0; i < 3; ++i) opt(i).onClick = [&clicks, i] { clicks.push_back(i); };

    // Set first, to show that choosing within opt leaves it alone: another name is another group.
    // It has no handler, so the log holds only opt.
    autre.setValue(1);
    opt(0).setValue(1);
    // Option 2 goes on and option 0 is cleared in the same step, but only the option that was
    // chosen runs its click.
    b.fp.ui().click(opt(2));
    EXPECT_EQ(clicks, (std::vector<int>{0, 2}));  // the cleared option ran nothing
    EXPECT_EQ(opt(0).value(), 0);
    EXPECT_EQ(opt(1).value(), 0);
    EXPECT_EQ(opt(2).value(), 1);
    EXPECT_EQ(autre.value(), 1);
    EXPECT_EQ(&b.form->control<platform::OptionButton>("opt"), &opt(0));  // -1: the first of the name
    // An index that does not exist gives null here, so a caller can test for it.
    EXPECT_EQ(b.form->findControl("opt", 7), nullptr);
}

// A control declared madeWhenReached has no window, and so is no Tab stop,
// until the window shown or sized has its top in the client area.
TEST(FakeControls, ALateControlIsMadeWhenTheClientAreaReachesIt) {
    std::vector<ControlDef> controls;
    for (auto [name, top] : {std::pair{"haut", 0}, {"bas", 1500}, {"loin", 2500}}) {
        controls.push_back(controlDef(ControlKind::Button, name));
        controls.back().top = top;
        // Read after the push_back, so the size is 1 for haut, which is made at once, and 2 or 3
        // for the two late ones.
        controls.back().madeWhenReached = controls.size() > 1;
    }
    Bench b({}, controls);
    auto& form = static_cast<fake::FakeForm&>(*b.form);
    auto made = [&] {
        std::vector<bool> out;
        for (const platform::Control* c : form.controls()) out.push_back(form.made(*c));
        return out;
    };
    // The designed height is 2000, which already covers bas at 1500, yet it stays unmade until the
    // window is shown.
    EXPECT_EQ(made(), (std::vector<bool>{true, false, false}));  // not by the designed height
    form.control<platform::Button>("haut").setFocus();
    // Tab has nowhere else to go and comes back to haut, since the other two are not made and so
    // are no stops.
    b.fp.ui().tab(form);
    EXPECT_EQ(form.focused(), "haut");

    form.show();
    EXPECT_EQ(made(), (std::vector<bool>{true, true, false}));
    b.fp.ui().tab(form);
    EXPECT_EQ(form.focused(), "bas");
    // A top equal to the client height is still outside: loin at 2500 needs a height of at least
    // 2501.
    form.setClientHeight(2500);
    EXPECT_EQ(made(), (std::vector<bool>{true, true, false}));
    form.setClientHeight(2501);
    EXPECT_EQ(made(), (std::vector<bool>{true, true, true}));
    // Shrinking the window does not undo a control that has been made.
    form.setClientHeight(100);
    EXPECT_EQ(made(), (std::vector<bool>{true, true, true}));
}

TEST(FakeControls, ControlIsFoundOnlyAsItsOwnKind) {
    Bench b({}, {controlDef(ControlKind::Button, "btn"), controlDef(ControlKind::OptionButton, "opt")});
    // An option button is a check box too.
    EXPECT_EQ(&b.form->control<platform::CheckBox>("opt"), b.form->findControl("opt"));
    EXPECT_EQ(&b.form->control<platform::Control>("btn"), b.form->findControl("btn"));
    // A death test runs its statement in a child process, so the bench is intact for the next
    // check. The pattern requires the message to name the control that was asked for.
    EXPECT_DEATH(b.form->control<platform::Label>("btn"), "named btn");
    EXPECT_DEATH(b.form->control<platform::Slider>("opt"), "named opt");
}

TEST(FakeControls, SliderClampsAndReportsOnlyChanges) {
    ControlDef slider = controlDef(ControlKind::Slider, "Slider1");
    slider.slider.min = 1;
    slider.slider.max = 120;
    Bench b({}, {slider});
    auto& s = b.form->control<platform::Slider>("Slider1");
    int changes = 0;
    s.onChange = [&] { ++changes; };
    // With no value given, the slider starts at its minimum, 1, and not at 0.
    EXPECT_EQ(s.value(), 1);
    s.setValue(500);
    EXPECT_EQ(s.value(), 120);
    // Already at 120, so no change is reported. The two that count are 1 to 120, asked for as 500,
    // and 120 to 1, dragged to -4; the comparison is made after clamping.
    s.setValue(120);
    b.fp.ui().drag(s, -4);
    EXPECT_EQ(s.value(), 1);
    EXPECT_EQ(changes, 2);
}

TEST(FakeControls, TextBoxChangeFocusAndSelection) {
    Bench b({}, {controlDef(ControlKind::TextBox, "txt", "abc"), controlDef(ControlKind::Button, "cmd")});
    auto& box = b.form->control<platform::TextBox>("txt");
    int changes = 0, validations = 0;
    box.onChange = [&] { ++changes; };
    box.onValidate = [&] { ++validations; };
    // Setting the text it already has is no change, so only the typed abcd counts.
    box.setCaption("abc");
    b.fp.ui().type(box, "abcd");
    EXPECT_EQ(changes, 1);
    b.fp.ui().leave(box);
    EXPECT_EQ(validations, 1);

    auto* form = dynamic_cast<fake::FakeForm*>(b.form.get());
    ASSERT_NE(form, nullptr);
    box.selectAll();
    box.setFocus();
    EXPECT_EQ(form->focused(), "txt");
    EXPECT_TRUE(form->focusedAllSelected());
    // Giving the focus to another control also ends the report that the focused text is all
    // selected.
    b.form->control<platform::Button>("cmd").setFocus();
    EXPECT_EQ(form->focused(), "cmd");
    EXPECT_FALSE(form->focusedAllSelected());
    b.form->control<platform::Button>("cmd").setBackColor({1, 2, 3});
    EXPECT_EQ(form->backColorOf("cmd"), (platform::Rgb{1, 2, 3}));
}

// The digests the system's provider gives (the backend check holds the same
// texts): a hand-over hashed on the fake is checked as on Windows.
TEST(FakeFiles, Sha256AsTheSystemComputesIt) {
    fake::FakeFiles files;
    EXPECT_EQ(files.sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(files.sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks, the length spilling into the second.
    EXPECT_EQ(files.sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes fill exactly 15625 blocks of 64, so the padding and the length need a block
    // of their own.
    EXPECT_EQ(files.sha256(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(FakeFiles, CodePage1252RoundTripAndRefusal) {
    fake::FakePlatform fp;
    auto& files = fp.files();
    std::string all;
    // Every byte but 0, including the five to which the code page gives no character: these must
    // survive the round trip too.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(files.toAnsi(files.fromAnsi(all)), all);

    EXPECT_EQ(files.toAnsi("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
              "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B"
              "\x9C\x9E\x9F");
    // Byte 81 has no character in the page and becomes the control code point of the same number,
    // written in UTF-8 as C2 81.
    EXPECT_EQ(files.fromAnsi("caf\xE9 \x80\x81"), "café €\xC2\x81");
    // In turn: a letter and a script outside the page, a sequence cut short, an overlong form, a
    // lone surrogate and a character beyond 16 bits. The whole text is refused, with no substitute
    // such as L for Ł.
    for (const char* refused : {"Ła.exe", "日本", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "😀"})
        EXPECT_EQ(files.toAnsi(refused), std::nullopt) << refused;
}

TEST(FakeFiles, FailedWritesLeaveTheOldFile) {
    fake::FakePlatform fp;
    auto& files = fp.files();
    const std::string path = "C:\\Startivella\\datakeys_launch.dat";
    files.put(path, "old");
    // Given in another case than the path, and it still applies: the fake compares paths without
    // regard to case.
    files.failWriteIn("c:\\STARTIVELLA");
    EXPECT_FALSE(files.writeReplace(path, "new"));
    // Lifted before the disk is made full, so that the second failure has that one cause.
    files.failWriteIn("c:\\STARTIVELLA", false);
    files.setDiskFull(true);
    EXPECT_FALSE(files.writeReplace(path, "new"));
    EXPECT_EQ(files.get(path), "old");
    files.setDiskFull(false);
    EXPECT_TRUE(files.writeReplace("c:\\startivella\\DATAKEYS_LAUNCH.DAT", "new"));
    EXPECT_EQ(files.read(path), "new");
    // Counts attempts, failed ones included: two refused and one done. The put that planted the
    // old file is not counted.
    EXPECT_EQ(files.writes(), 3);

    // Unreadable is not the same as absent: read gives nothing while exists stays true and the
    // file is still listed.
    files.failRead(path);
    EXPECT_EQ(files.read(path), std::nullopt);
    EXPECT_TRUE(files.exists(path));
    ASSERT_EQ(files.list("C:\\Startivella", platform::kAttrNormal).size(), 1u);
    // The name keeps the case it was created with, although the replacement was written under
    // capitals.
    EXPECT_EQ(files.list("C:\\Startivella", platform::kAttrNormal)[0].name, "datakeys_launch.dat");
}

TEST(FakeFiles, ListFitsTheAttributeMaskAsDirDoes) {
    fake::FakePlatform fp;
    auto& files = fp.files();
    files.put("C:\\D\\normal.lnk", "");
    files.put("C:\\D\\cache.ini", "", platform::kAttrHidden | platform::kAttrSystem);
    // Putting a file creates its folder, so Sub can be listed; deep.lnk itself must not show, as
    // the listing does not descend.
    files.put("C:\\D\\Sub\\deep.lnk", "");
    auto names = [&](unsigned mask) {
        std::vector<std::string> out;
        for (const auto& e : files.list("C:\\D\\", mask)) out.push_back(e.name);
        // Sorted so that the checks do not depend on listing order; capitals sort first, which
        // puts Sub before normal.lnk.
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(platform::kAttrNormal), (V{"normal.lnk"}));
    // cache.ini is both hidden and system, and a mask with only one of the two bits does not let
    // it in. Files without attributes are listed whatever the mask here.
    EXPECT_EQ(names(platform::kAttrHidden), (V{"normal.lnk"}));
    EXPECT_EQ(names(platform::kAttrHidden | platform::kAttrSystem), (V{"cache.ini", "normal.lnk"}));
    EXPECT_EQ(names(platform::kAttrDirectory), (V{"Sub", "normal.lnk"}));
}

// As on Windows: text for strings and numbers only, and names kept to the
// last blank, in the listing as in the deletion.
TEST(FakeRegistry, ValuesKeepTheirTypeAndTheirExactName) {
    struct Cas {
        const char* type;
        std::optional<std::string> lu;  // regRead
        std::int32_t resultat;          // regReadString
    };
    const std::vector<Cas> cas{
        {"REG_SZ", "5", platform::kRegSuccess},
        {"REG_EXPAND_SZ", "5", platform::kRegSuccess},
        {"REG_DWORD", "5", platform::kRegUnsupportedType},
        {"REG_QWORD", "5", platform::kRegUnsupportedType},
        {"REG_BINARY", std::nullopt, platform::kRegUnsupportedType},
        {"REG_MULTI_SZ", std::nullopt, platform::kRegUnsupportedType},
        {"REG_NONE", std::nullopt, platform::kRegUnsupportedType},
    };
    const std::string cle = "HKEY_CURRENT_USER\\Software\\Essai";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.type);
        fake::FakePlatform fp;
        auto& reg = fp.registry();
        // set plants a value of whatever type is named, unlike regWrite, which refuses REG_DWORD
        // in the next test.
        reg.set(cle + "\\v", "5", c.type);
        EXPECT_EQ(reg.regRead(cle + "\\v"), c.lu);
        const auto texte = reg.regReadString(cle + "\\v", platform::RegView::Native);
        EXPECT_EQ(texte.code, c.resultat);
        // On a refused type the text is empty, so the 5 cannot be taken for a successful read.
        EXPECT_EQ(texte.value, texte.ok() ? "5" : "");
    }

    fake::FakePlatform fp;
    auto& reg = fp.registry();
    reg.set(cle + "\\Outil ", "C:\\b.exe");
    // The stored name ends in a blank and this one does not: they are two different names, and
    // nothing is trimmed to make them match.
    EXPECT_EQ(reg.regReadString(cle + "\\Outil", platform::RegView::Native).code, platform::kRegFileNotFound);
    EXPECT_EQ(reg.regReadString(cle + "\\absent\\v", platform::RegView::Native).code, platform::kRegFileNotFound);
    reg.set(cle + "\\Outil", "C:\\a.exe");
    auto [ouverture, k] = reg.openKey(platform::kHkeyCurrentUser, "Software\\Essai", platform::RegView::Native);
    ASSERT_EQ(ouverture, platform::kRegSuccess);
    ASSERT_TRUE(k);
    EXPECT_EQ(reg.openKeys(), 1);
    const auto premier = k->enumValue(0);
    ASSERT_EQ(premier.code, platform::kRegSuccess);
    EXPECT_EQ(premier.value, "Outil ");
    // Case is ignored but length is not: OUTIL removes Outil and leaves the name with the blank,
    // which is then alone at index 0, with index 1 past the end.
    EXPECT_EQ(k->deleteValue("OUTIL").code, platform::kRegSuccess);
    const auto reste = k->enumValue(0);
    ASSERT_EQ(reste.code, platform::kRegSuccess);
    EXPECT_EQ(reste.value, "Outil ");
    EXPECT_EQ(k->enumValue(1).code, platform::kRegNoMoreItems);
    // The key closes as it goes, and a key that cannot be opened is none.
    k.reset();
    EXPECT_EQ(reg.openKeys(), 0);
    const auto absente = reg.openKey(platform::kHkeyCurrentUser, "Software\\Absente", platform::RegView::Native);
    EXPECT_EQ(absente.code, platform::kRegFileNotFound);
    EXPECT_FALSE(absente.value);
    EXPECT_EQ(reg.openKeys(), 0);
}

TEST(FakeRegistry, ValuePathsIgnoreCaseAndRefusedWritesStoreNothing) {
    fake::FakePlatform fp;
    auto& reg = fp.registry();
    const std::string run = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
    // A prefix in lower case: it covers the Run path below, written in capitals.
    reg.denyWrite("hkey_local_machine\\software\\microsoft\\windows\\");
    EXPECT_EQ(reg.regWrite(run + "startivella", "C:\\x.exe", "REG_SZ").code, platform::kRegAccessDenied);
    EXPECT_FALSE(reg.regWrite("HKEY_CURRENT_USER\\a\\b", "1", "REG_DWORD").ok());
    EXPECT_TRUE(reg.regWrite("HKEY_CURRENT_USER\\a\\b", "1", "REG_SZ").ok());
    EXPECT_EQ(reg.get(run + "startivella"), std::nullopt);
    EXPECT_EQ(reg.get("hkey_current_user\\A\\B"), "1");
    EXPECT_EQ(reg.typeOf("HKEY_CURRENT_USER\\a\\b"), "REG_SZ");
    reg.failRead("HKEY_CURRENT_USER\\A\\b");
    EXPECT_EQ(reg.regRead("HKEY_CURRENT_USER\\a\\b"), std::nullopt);
    // The value was still stored while reads failed, and comes back once the failure is lifted.
    reg.failRead("HKEY_CURRENT_USER\\A\\b", false);
    EXPECT_EQ(reg.regRead("HKEY_CURRENT_USER\\a\\b"), "1");

    auto& shell = fp.shell();
    shell.setResult("C:\\Absent.exe", 2);
    fp.clock().sleep(1500);
    EXPECT_EQ(shell.execute(0x100, std::nullopt, "c:\\absent.exe", "", std::nullopt, 1), 2);
    // A path with no scripted result gives 42; ShellExecute reports success by a value above 32,
    // and the scripted 2 is a failure.
    EXPECT_EQ(shell.execute(0x100, "open", "C:\\b.exe", "", "C:\\", 1), 42);
    ASSERT_EQ(shell.calls().size(), 2u);
    // Call times are in seconds: 1500 ms of sleep gives 1.5. An absent verb is recorded as absent,
    // not as open.
    EXPECT_EQ(shell.calls()[0].at, 1.5);
    EXPECT_EQ(shell.calls()[0].verb, std::nullopt);
    EXPECT_EQ(shell.calls()[1].directory, "C:\\");
}

TEST(FakeTray, RefusedAddsAreRetriedEverySecondAndATaskbarRestartPutsTheIconBack) {
    Bench b({});
    auto& shell = b.fp.shell();
    std::unique_ptr<platform::TrayIcon> icon = shell.createTrayIcon(*b.form);
    std::vector<int> events;
    icon->onEvent = [&](int code) { events.push_back(code); };
    // The add at 0 and the retry at 1000 are refused; the retry at 2000 goes through, hence the
    // checks at 1999 and one millisecond later.
    shell.refuseTrayAdds(2);
    icon->add("Startivella", 1);
    shell.trayEvent(platform::kTrayLeftDown);  // not shown: nothing to click
    // Changed while the icon is not yet up: the later retry must show this tip and image, not
    // those first given to add.
    icon->modify("Startivella V1", 2);
    b.fp.advance(1999);
    EXPECT_FALSE(shell.tray().present);
    b.fp.advance(1);
    EXPECT_TRUE(shell.tray().present);
    // Only accepted adds are counted, so the two refusals leave this at 1.
    EXPECT_EQ(shell.tray().adds, 1);
    EXPECT_EQ(shell.tray().tip, "Startivella V1");
    EXPECT_EQ(shell.tray().image, 2);

    shell.recreateTaskbar();
    EXPECT_FALSE(shell.tray().present);
    // No time needs to pass, but the icon returns only when the loop dispatches, with the tip it
    // last had.
    b.fp.advance(0);
    EXPECT_TRUE(shell.tray().present);
    EXPECT_EQ(shell.tray().adds, 2);
    EXPECT_EQ(shell.tray().tip, "Startivella V1");
    shell.trayEvent(platform::kTrayRightDown);
    // The earlier left click is absent: it came before the icon was shown and was dropped, not
    // kept for later.
    EXPECT_EQ(events, (std::vector<int>{platform::kTrayRightDown}));

    icon->remove();
    // After a removal, neither a taskbar restart nor five more seconds of retries may bring the
    // icon back.
    shell.recreateTaskbar();
    b.fp.advance(5000);
    EXPECT_FALSE(shell.tray().present);
    EXPECT_EQ(shell.tray().adds, 2);
    EXPECT_EQ(shell.tray().removes, 1);
}

TEST(FakeClock, LocalTimeRunsWithVirtualTimeAcrossMidnight) {
    struct Case {
        platform::LocalDateTime start;
        std::int64_t afterMs;
        platform::LocalDateTime expected;
    };
    // The first case lands half a second past midnight and reads second 0, as fractions are cut.
    // The last two cover February: 2024 has a 29th, while in 2026 a day after the 28th is 1 March.
    const std::vector<Case> cases{
        {{2026, 3, 7, 23, 59, 58}, 2500, {2026, 3, 8, 0, 0, 0}},
        {{2025, 12, 31, 23, 59, 59}, 1000, {2026, 1, 1, 0, 0, 0}},
        {{2024, 2, 28, 23, 0, 0}, 3600LL * 1000, {2024, 2, 29, 0, 0, 0}},
        {{2026, 2, 28, 23, 59, 59}, 86400LL * 1000, {2026, 3, 1, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        fake::FakePlatform fp;
        fp.clock().setLocalStart(c.start);
        // The cast loses nothing: the longest case, a day, is 86400000 ms and fits a 32-bit int.
        fp.clock().sleep(static_cast<int>(c.afterMs));
        const auto t = fp.clock().localNow();
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  (std::vector<int>{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                    c.expected.minute, c.expected.second}))
            << c.afterMs;
        // now() is in seconds and keeps the fraction that the calendar drops: 2.5 in the first
        // case.
        EXPECT_DOUBLE_EQ(fp.clock().now() - fp.clock().origin(), c.afterMs / 1000.0);
    }
}

}  // namespace
