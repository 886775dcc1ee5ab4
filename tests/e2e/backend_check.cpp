// Checks of the Win32 backend that only a real window manager can answer (here
// Wine's): the event loop, waits with no window, the list box drawn from a model, the keyboard as in
// a dialog, geometry across DPI changes, what a window asks of the window
// manager, the end of the session, the request to end from another program,
// the system's SHA-256, and the registry's result codes, which the in-memory
// registry copies. Writes
// PASS/FAIL lines to the file named on its command line; the exit code is the
// number of failures.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/trace.h"
#include "platform/ui.h"
#include "platform/win32/end_request.h"
#include "platform/win32/form_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/ui_win32.h"
#include "platform/win32/web_win32.h"
#include "platform/win32/win32_platform.h"

namespace {

using namespace platform;

// Writes each verdict to the file as soon as it is known, so that a run that stops half-way leaves
// the lines of the checks before it.
class Report {
public:
    // CREATE_ALWAYS empties the report of an earlier run, and sharing for reading lets another
    // process follow the file while the checks run.
    explicit Report(const wchar_t* path)
        : file_(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)) {}
    ~Report() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    // A failure is counted even when the file could not be opened, so the exit code still tells
    // the outcome. The detail is written for a pass too: its numbers show how near to a bound a
    // check came.
    void check(const std::string& name, bool ok, const std::string& detail = {}) {
        std::string line = (ok ? "PASS backend: " : "FAIL backend: ") + name;
        if (!detail.empty()) line += " (" + detail + ")";
        line += "\n";
        DWORD written = 0;
        if (file_ != INVALID_HANDLE_VALUE)
            WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        failed_ += ok ? 0 : 1;
    }
    int failed() const { return failed_; }

private:
    HANDLE file_;
    int failed_ = 0;
};

// One wide parameter takes the ints, LRESULTs, LONG_PTRs and bools of the details without a cast;
// a bool comes out as 0 or 1.
std::string str(long long v) { return std::to_string(v); }

// Finds the first direct child, in Z order, of this class and exactly this caption; a null caption
// matches whatever the control has. Null when there is none. Controls looked up this way therefore
// need captions that differ within their form.
HWND child(const Form& form, const wchar_t* cls, const wchar_t* caption) {
    return FindWindowExW(reinterpret_cast<HWND>(form.handle()), nullptr, cls, caption);
}

// A missing window reads as style 0. A test that a bit is set then fails as it should, but a test
// that a bit is clear passes, so such a test has to ask for the window as well, as checkButtonWrap
// does with its wide button.
LONG_PTR style(HWND h) { return h ? GetWindowLongPtrW(h, GWL_STYLE) : 0; }

// The control's rectangle in pixels of its parent's client area, the coordinates in which a child
// window is placed. Mapping both corners in one call turns the screen rectangle into that.
RECT placeIn(HWND control) {
    RECT rc{};
    GetWindowRect(control, &rc);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Presses and releases a key on the window that has the focus. The messages are posted, not sent:
// only what comes out of the queue passes through the event loop, where Enter and Escape can be
// treated as in a dialog. The focus is read once, so that the release goes to the same window even
// if the press moves the focus. 0xC0000001 is a release as the keyboard gives it: repeat count 1,
// with the bits for "was down" and "going up".
void key(Ui& ui, WPARAM vk) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, vk, 1);
    PostMessageW(focus, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    ui.processEvents();
}

// What a window paints of itself through WM_PRINTCLIENT, as pixels.
std::vector<DWORD> printed(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with dc: a new memory context holds a monochrome
    // bitmap, and one compatible with it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // before its pixels are read.
    SelectObject(dc, old);
    BITMAPINFO bi{};
    // The negative height asks for the rows from the top down. At 32 bits a pixel a row needs no
    // padding, so w * h DWORDs hold the whole picture and two pictures of one size compare element
    // by element.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> px(static_cast<std::size_t>(w) * h);
    GetDIBits(dc, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return px;
}

// Labels and images are the program's own windows: a window of them alone
// loads no common controls until the mouse first comes over a control with
// a tip. They still click, and paint their words as a static control does.
// Runs first: any check after it may load the common controls.
void checkLabels(Report& r, Ui& ui) {
    // Places and sizes are in twips, 1440 to the inch, which makes 15 to a pixel at 96 DPI: lblTip
    // is 100 by 20 px there. Two of the three controls have a tip and lblWrap has none, hence the
    // two tools expected below.
    const ControlDef controls[] = {
        {.kind = ControlKind::Label,
         .name = "lblTip",
         .caption = "Tip",
         .toolTip = "a tip",
         .left = 120,
         .top = 120,
         .width = 1500,
         .height = 300,
         .wordWrap = false},
        {.kind = ControlKind::Label,
         .name = "lblWrap",
         .caption = "Words that wrap\tonto a second line",
         .left = 120,
         .top = 600,
         .width = 1500,
         .height = 600,
         .align = Align::Center},
        {.kind = ControlKind::Image,
         .name = "imgTip",
         .toolTip = "another tip",
         .left = 1800,
         .top = 120,
         .width = 480,
         .height = 480},
    };
    auto form = ui.createForm(
        FormDef{.name = "frmLabels", .caption = "Labels", .clientWidth = 2400, .clientHeight = 1400}, controls, {});
    form->show();
    ui.processEvents();
    auto& win = static_cast<win32::Win32Form&>(*form);
    // Read after the window is shown and its events are handled, but before any mouse message.
    // GetModuleHandleW only asks whether the library is in the process and does not load it.
    const bool none = GetModuleHandleW(L"comctl32.dll") == nullptr && !win.madeToolTips();

    int clicks = 0;
    form->control<Label>("lblTip").onClick = [&] { ++clicks; };
    form->control<Image>("imgTip").onClick = [&] { ++clicks; };
    HWND tip = child(*form, L"Startivella.Static", L"Tip");
    HWND wrap = child(*form, L"Startivella.Static", L"Words that wrap\tonto a second line");
    // The search starts behind the wrapped label in the Z order, so it cannot return a window that
    // comes before it.
    HWND image = FindWindowExW(reinterpret_cast<HWND>(form->handle()), wrap, L"Startivella.Static", L"");
    // The press alone must count as the click: no release is sent, yet two clicks are expected.
    // Only tip gets the mouse move, and that one move must register the tips of both controls.
    SendMessageW(tip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(tip, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    HWND tips = win.madeToolTips();
    // Without a tip window the count is -1, which cannot be taken for the two tools expected.
    const LRESULT tools = tips ? SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : -1;
    r.check("labels and images load no common controls; the tips come with the first move over one, all of them",
            none && clicks == 2 && tools == 2,
            "none " + str(none) + ", clicks " + str(clicks) + ", tools " + str(tools));

    RECT rc = placeIn(wrap);
    // The system's control gets the same text, rectangle and centring as the label. It is created
    // without WS_VISIBLE and never appears on the screen: it paints only when printed() asks it
    // to.
    HWND system = CreateWindowExW(0, L"STATIC", L"Words that wrap\tonto a second line",
                                  WS_CHILD | SS_CENTER | SS_NOPREFIX | SS_NOTIFY, rc.left, rc.top, rc.right - rc.left,
                                  rc.bottom - rc.top, reinterpret_cast<HWND>(form->handle()), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // Without the label's font the control would draw in the system font and no pixel comparison
    // could hold. A control does not own the font it is given, so destroying it leaves the label's
    // font alone.
    SendMessageW(system, WM_SETFONT, SendMessageW(wrap, WM_GETFONT, 0, 0), FALSE);
    const auto ours = printed(wrap);
    // Two blank pictures would be equal too, so at least one pixel must differ from the first one:
    // the label did paint its words.
    r.check("a wrapped label paints what the system's static control paints",
            ours == printed(system) &&
                std::count(ours.begin(), ours.end(), ours.front()) != static_cast<long>(ours.size()));
    DestroyWindow(system);
    ui.dispose(std::move(form));
    ui.processEvents();
}

// A timer whose tick takes three times its interval: each call handles it once and returns.
void checkEventLoop(Report& r, Ui& ui) {
    // A tick falls due every 100 ms while the handler takes 300, so another is due whenever the
    // handler returns. A processEvents that ran until nothing was left to do would never come
    // back.
    const TimerDef timers[] = {{.name = "TimerSlow", .interval = 100}};
    auto form = ui.createForm(FormDef{.name = "frmLoop", .caption = "Loop"}, {}, timers);
    int ticks = 0;
    Timer& slow = form->timer("TimerSlow");
    slow.onTick = [&] {
        ++ticks;
        Sleep(300);
    };
    slow.setEnabled(true);
    // Longer than the interval, so that a tick is already due at the first call; the pause at the
    // end of each round does the same for the next one.
    Sleep(150);
    std::vector<int> perCall;
    ULONGLONG start = GetTickCount64();
    for (int call = 0; call < 4; ++call) {
        int before = ticks;
        ui.processEvents();
        // The difference gives the ticks handled by this call alone, since ticks counts on over
        // the whole check.
        perCall.push_back(ticks - before);
        Sleep(150);
    }
    ULONGLONG took = GetTickCount64() - start;
    bool once = true;
    std::string counts;
    for (int n : perCall) {
        once = once && n <= 1;
        counts += str(n) + " ";
    }
    // At one tick a call the four rounds take about 4 * (300 + 150) = 1800 ms, well under the 5000
    // allowed. At least two ticks in all are asked for, because a timer that never fired would
    // also satisfy "at most once a call".
    r.check("processEvents runs a slow timer at most once a call, and returns", once && ticks >= 2 && took < 5000,
            "ticks per call: " + counts + "in " + str(static_cast<long long>(took)) + " ms");
    slow.setEnabled(false);
    ui.dispose(std::move(form));
    ui.processEvents();
}

// Waits that need no window: a timer of none ticks from the idle loop and
// from a message box's loop, and a background job's report reaches that
// box's loop too (the report closes the box; the timer does, should the
// report never come).
void checkWindowless(Report& r, Ui& ui) {
    auto timer = ui.createTimer({.name = "TimerAlone", .interval = 50});
    int idleTicks = 0;
    timer->onTick = [&] { ++idleTicks; };
    timer->setEnabled(true);
    // Ends at the second tick, which at 50 ms comes soon. The limit of five seconds keeps a timer
    // that never ticks from hanging the run; the check below then fails and tells how many ticks
    // came.
    for (const ULONGLONG until = GetTickCount64() + 5000; idleTicks < 2 && GetTickCount64() < until;)
        ui.waitEvents(100);

    const wchar_t* const title = L"Backend box";
    int boxTicks = 0;
    bool reported = false, inBox = false;
    // From here on only the ticks that find the box open are counted. The hundredth, some five
    // seconds in at 50 ms each, closes the box: far later than the report should come, so in a
    // good run the timer never does it.
    timer->onTick = [&] {
        HWND box = FindWindowW(nullptr, title);
        if (box && ++boxTicks == 100) PostMessageW(box, WM_CLOSE, 0, 0);
    };
    // The operation is kept in a variable for as long as the box is open, since destroying it
    // would abandon the report. The job starts before the box, because messageBox does not return
    // until the box is closed; its 500 ms leave the box time to appear.
    auto job = win32::runInBackground([] { Sleep(500); },
                                      [&] {
                                          reported = true;
                                          HWND box = FindWindowW(nullptr, title);
                                          // Remembers whether the box was open while the report
                                          // ran. A report that came only after the box had closed
                                          // would set reported but not this.
                                          inBox = box != nullptr;
                                          if (box) PostMessageW(box, WM_CLOSE, 0, 0);
                                      });
    // Blocks here in the box's own loop until the report or the hundredth tick has posted WM_CLOSE
    // to it.
    ui.messageBox("Waiting for a report", win32::narrow(title), MsgButtons::Ok, MsgIcon::None, nullptr);
    timer->setEnabled(false);
    // With the box open for about 500 ms and a tick every 50, some ten ticks are expected in it;
    // two are enough to show that the timer goes on ticking there.
    r.check("a timer of no window ticks in the idle loop and in a message box's", idleTicks >= 2 && boxTicks >= 2,
            str(idleTicks) + " then " + str(boxTicks) + " ticks");
    r.check("a background job's report comes in a message box's loop", reported && inBox);
}

// Compares a list whose rows come from a function, listModel, with one that stores its own items,
// listItems. The steps build on each other: the selection and the click count are carried from one
// to the next.
void checkLists(Report& r, Ui& ui) {
    const ControlDef controls[] = {
        {.kind = ControlKind::ListBox,
         .name = "listModel",
         .toolTip = "rows of the model",
         .left = 120,
         .top = 120,
         .width = 2400,
         .height = 1500,
         .rowsFromModel = true},
        {.kind = ControlKind::ListBox, .name = "listItems", .left = 2640, .top = 120, .width = 2000, .height = 1500},
    };
    auto form = ui.createForm(
        FormDef{.name = "frmLists", .caption = "Lists", .clientWidth = 4800, .clientHeight = 1800}, controls, {});
    auto& model = form->control<ListBox>("listModel");
    auto& items = form->control<ListBox>("listItems");
    int clicks = 0, drawn = 0;
    model.onClick = [&] { ++clicks; };
    // Counts each time a row's text is asked for, which shows whether the list asks for all of its
    // rows or only for those it draws.
    auto row = [&drawn](int i) {
        ++drawn;
        return "row " + std::to_string(i);
    };

    ULONGLONG start = GetTickCount64();
    model.showRows(ListBox::kMaxItems, row);
    ULONGLONG took = GetTickCount64() - start;
    // Any caption will do, so this is the first list box in the Z order. The check that follows
    // shows it to be the model's, by its LBS_NODATA.
    HWND list = child(*form, L"ListBox", nullptr);
    // With LBS_NODATA the system's list box keeps only a number of rows, which is why the greatest
    // count can be set within the time allowed. The count is asked of the system's control as well
    // as of the wrapper, so that the two cannot drift apart unnoticed.
    r.check("a list from the model stores nothing and counts its rows",
            (style(list) & LBS_NODATA) && !(style(list) & LBS_HASSTRINGS) && model.count() == ListBox::kMaxItems &&
                SendMessageW(list, LB_GETCOUNT, 0, 0) == ListBox::kMaxItems && took < 3000,
            str(model.count()) + " rows in " + str(static_cast<long long>(took)) + " ms");
    // Row numbers start at 0, so the last one is 32766 and 32767 is already outside. Outside, the
    // text is empty and the data -1, the value of LB_ERR; inside, the data of a model's row is 0,
    // as the list has nowhere to keep any.
    r.check("its item text is the model's row, its data LB_ERR out of range and 0 in it",
            model.itemText(32766) == "row 32766" && model.itemText(32767).empty() && model.itemData(-1) == -1 &&
                model.itemData(32767) == -1 && model.itemData(0) == 0,
            model.itemText(32766) + ", " + str(model.itemData(-1)) + ", " + str(model.itemData(0)));
    model.addItem("ignored");
    model.removeItem(0);
    r.check("item operations leave it alone", model.count() == ListBox::kMaxItems);

    // Reset because reading the item texts above called row too; from here on the count is of
    // drawing alone.
    drawn = 0;
    form->show();
    // Makes the list paint at once, without a turn of the event loop, so that drawn is complete
    // when it is read.
    UpdateWindow(list);
    LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    // The list is 1500 twips high, 100 px at 96 DPI, so at 10 px or more a row it shows about ten.
    // The bound of 60 leaves room for painting more than once, and is still far from the 32767
    // rows of the model.
    r.check("it draws the rows on screen only, a line of its font high", drawn > 0 && drawn < 60 && height >= 10,
            str(drawn) + " rows drawn, " + str(height) + " px each");

    // Selecting row 10 counts as a click, the only one expected in the whole check. With 20 rows
    // the selection still names a row and stays; with 5 it no longer does and becomes -1. Neither
    // change of the count may click again.
    model.setListIndex(10);
    model.showRows(20, row);
    bool kept = model.listIndex() == 10 && clicks == 1;
    model.showRows(5, row);
    r.check("a new count keeps the selection while it is a row, without a click",
            kept && model.listIndex() == -1 && clicks == 1,
            "selection " + str(model.listIndex()) + ", clicks " + str(clicks));

    items.addItem("one");
    items.setItemData(0, 42);
    r.check("an ordinary list's data: its own, LB_ERR out of range",
            items.itemData(0) == 42 && items.itemData(1) == -1 && items.itemData(-1) == -1, str(items.itemData(1)));
    ui.dispose(std::move(form));
    ui.processEvents();
}

// One form serves all the steps, in order. The click and close counters are never reset, so each
// check expects the sum so far: OK has been pressed once after the list's part and twice after the
// slider's. A key press added in between changes the numbers that later checks expect.
void checkKeyboard(Report& r, Ui& ui) {
    // The order of the array is the Tab order expected: the label is no stop, so the slider is the
    // first. The options come as two arrays, optA and optB, whose members share a name and differ
    // by index; each array must make a group of its own.
    const ControlDef controls[] = {
        {.kind = ControlKind::Label,
         .name = "Label1",
         .caption = "Label",
         .left = 120,
         .top = 120,
         .width = 1200,
         .height = 255},
        {.kind = ControlKind::Slider, .name = "Slider1", .left = 120, .top = 480, .width = 3000, .height = 450},
        {.kind = ControlKind::ListBox, .name = "List1", .left = 120, .top = 1080, .width = 3000, .height = 900},
        {.kind = ControlKind::OptionButton,
         .name = "optA",
         .caption = "A0",
         .left = 3240,
         .top = 120,
         .width = 900,
         .height = 255,
         .index = 0},
        {.kind = ControlKind::OptionButton,
         .name = "optA",
         .caption = "A1",
         .left = 3240,
         .top = 420,
         .width = 900,
         .height = 255,
         .index = 1},
        {.kind = ControlKind::OptionButton,
         .name = "optB",
         .caption = "B0",
         .left = 3240,
         .top = 720,
         .width = 900,
         .height = 255,
         .index = 0},
        {.kind = ControlKind::OptionButton,
         .name = "optB",
         .caption = "B1",
         .left = 3240,
         .top = 1020,
         .width = 900,
         .height = 255,
         .index = 1},
        {.kind = ControlKind::Button,
         .name = "cmdOk",
         .caption = "OK",
         .left = 120,
         .top = 2160,
         .width = 1200,
         .height = 375},
        {.kind = ControlKind::Button,
         .name = "cmdOther",
         .caption = "Other",
         .left = 1440,
         .top = 2160,
         .width = 1200,
         .height = 375},
    };
    const FormDef def{.name = "frmKeys",
                      .caption = "Keys",
                      .clientWidth = 4800,
                      .clientHeight = 2700,
                      .defaultButton = "cmdOk",
                      .escapeCloses = true};
    auto form = ui.createForm(def, controls, {});
    // This second window only serves to take the activation away from the first, so that the
    // return of the focus can be seen.
    auto other = ui.createForm(FormDef{.name = "frmOther", .caption = "Other"}, {}, {});
    HWND slider = child(*form, TRACKBAR_CLASSW, nullptr), list = child(*form, L"ListBox", nullptr);
    HWND ok = child(*form, L"Button", L"OK"), otherButton = child(*form, L"Button", L"Other");

    form->show();
    ui.processEvents();
    r.check("a window shown gives the focus to its first Tab stop", GetFocus() == slider);

    // The focus is put on a control other than the first stop: a form that simply started again at
    // its first stop would fail the check.
    SetFocus(otherButton);
    other->show();
    ui.processEvents();
    form->show();
    ui.processEvents();
    r.check("the focus comes back where it was when the window is active again", GetFocus() == otherButton);

    HWND a0 = child(*form, L"Button", L"A0"), a1 = child(*form, L"Button", L"A1");
    HWND b0 = child(*form, L"Button", L"B0"), b1 = child(*form, L"Button", L"B1");
    // WS_GROUP marks the first control of a group, which runs up to the next control that has the
    // mark. So A0 and B0 carry it and A1 and B1 do not; OK, which follows B1, must carry it too,
    // or the arrow keys would run on from the options into the buttons.
    bool groups = (style(a0) & WS_GROUP) && !(style(a1) & WS_GROUP) && (style(b0) & WS_GROUP) &&
                  !(style(b1) & WS_GROUP) && (style(ok) & WS_GROUP) && (style(list) & WS_GROUP);
    // Checking A1 has to move the Tab stop of its group from A0 to A1. In optB nothing is checked,
    // and there the first option, B0, is the stop.
    form->control<OptionButton>("optA", 1).setValue(1);
    bool stops =
        !(style(a0) & WS_TABSTOP) && (style(a1) & WS_TABSTOP) && (style(b0) & WS_TABSTOP) && !(style(b1) & WS_TABSTOP);
    r.check("option groups are closed, each with one Tab stop: the checked option", groups && stops);

    int okClicks = 0, otherClicks = 0, closes = 0;
    bool takeReturn = true;
    std::vector<int> keys;
    form->control<Button>("cmdOk").onClick = [&] { ++okClicks; };
    form->control<Button>("cmdOther").onClick = [&] { ++otherClicks; };
    form->onCloseRequest = [&] { ++closes; };
    auto& list1 = form->control<ListBox>("List1");
    // The handler's answer decides where the key goes: true takes it, false leaves it to the
    // window. Delete is always taken and Enter only while takeReturn is set, so that both ways can
    // be tried with the same key.
    list1.onKeyDown = [&](int k) {
        keys.push_back(k);
        return k == kKeyDelete || (k == kKeyReturn && takeReturn);
    };
    list1.setFocus();
    key(ui, VK_DELETE);
    key(ui, VK_RETURN);
    // The list must have heard exactly Delete and Enter, in that order, and the Enter it took must
    // not have pressed the default button as well.
    bool taken = keys == std::vector<int>{kKeyDelete, kKeyReturn} && okClicks == 0;
    // Now the handler declines Enter, which goes on to the default button, and it declines Escape,
    // which becomes a close request. The form stays open, because onCloseRequest here only counts.
    takeReturn = false;
    key(ui, VK_RETURN);
    key(ui, VK_ESCAPE);
    r.check("a control's key handler hears Delete and Enter first; what it leaves goes to the window",
            taken && okClicks == 1 && closes == 1,
            str(static_cast<long long>(keys.size())) + " keys, OK " + str(okClicks) + ", closes " + str(closes));

    // The slider has no key handler in this check, so Enter and Escape go straight to the window:
    // the second press of OK and the second close request. OK must also look like the default
    // button while a control that is no button has the focus.
    form->control<Slider>("Slider1").setFocus();
    key(ui, VK_RETURN);
    key(ui, VK_ESCAPE);
    bool byDefault = okClicks == 2 && closes == 2 && (style(ok) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // A push button with the focus takes Enter for itself: Other is pressed for the first time,
    // and OK stays at two.
    SetFocus(otherButton);
    key(ui, VK_RETURN);
    r.check("Enter presses the default button, or the push button with the focus; Escape asks to close",
            byDefault && otherClicks == 1 && okClicks == 2,
            "OK " + str(okClicks) + ", Other " + str(otherClicks) + ", closes " + str(closes));

    // A control that is no stop: Tab passes it by, and it hands the focus on;
    // an option keeps its group's role, a label never becomes a stop.
    auto& cmdOther = form->control<Button>("cmdOther");
    auto& a1Option = form->control<OptionButton>("optA", 1);
    // The button has the focus when it stops being a Tab stop: that is the case in which it must
    // hand the focus on.
    SetFocus(otherButton);
    cmdOther.setTabStop(false);
    a1Option.setTabStop(false);
    form->control<Label>("Label1").setTabStop(true);
    // The style, the getter and the dialog manager's own search are all asked. GetNextDlgTabItem
    // goes forward from OK, whose next neighbour in the array is Other, and must not land on it.
    bool passed = !(style(otherButton) & WS_TABSTOP) && !cmdOther.tabStop() && GetFocus() != otherButton &&
                  GetNextDlgTabItem(reinterpret_cast<HWND>(form->handle()), ok, FALSE) != otherButton &&
                  !(style(a1) & WS_TABSTOP) && !(style(child(*form, L"Startivella.Static", L"Label")) & WS_TABSTOP);
    cmdOther.setTabStop(true);
    a1Option.setTabStop(true);
    // Asks for a stop on A0 while A1 is the checked option. The request must not take the stop
    // from A1, and the next line expects A0 to remain without one.
    form->control<OptionButton>("optA", 0).setTabStop(true);
    bool back = (style(otherButton) & WS_TABSTOP) && (style(a1) & WS_TABSTOP) && !(style(a0) & WS_TABSTOP);
    r.check("a control that is no Tab stop is passed by and hands the focus on; its stop comes back", passed && back);

    // The button is enabled and holds the focus up to the next line, so the check sees a focus
    // that really has to move. GetFocus() must also be non-null: a focus lost altogether would
    // differ from the button too.
    SetFocus(otherButton);
    form->control<Button>("cmdOther").setEnabled(false);
    r.check("a disabled control gives the focus on", !IsWindowEnabled(otherButton) &&
                                                         !form->control<Button>("cmdOther").enabled() && GetFocus() &&
                                                         GetFocus() != otherButton);

    int ended = 0;
    form->onEndSession = [&] { ++ended; };
    // The messages of a log-off, sent by hand in their order. The window must agree to the query.
    // WM_ENDSESSION with FALSE then means that the session goes on after all, so the handler must
    // stay silent; only with TRUE does it run, once.
    LRESULT query = SendMessageW(reinterpret_cast<HWND>(form->handle()), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(reinterpret_cast<HWND>(form->handle()), WM_ENDSESSION, FALSE, 0);
    bool notYet = ended == 0;
    SendMessageW(reinterpret_cast<HWND>(form->handle()), WM_ENDSESSION, TRUE, 0);
    r.check("the end of the session is let through and heard", query == TRUE && notYet && ended == 1);
    ui.dispose(std::move(other));
    ui.dispose(std::move(form));
    ui.processEvents();
}

void checkGeometry(Report& r, Ui& ui) {
    const ControlDef controls[] = {
        {.kind = ControlKind::Button,
         .name = "cmdMoved",
         .caption = "Moved",
         .left = 120,
         .top = 120,
         .width = 1200,
         .height = 375},
    };
    auto form = ui.createForm(
        FormDef{.name = "frmGeometry", .caption = "Geometry", .clientWidth = 4800, .clientHeight = 3000}, controls, {});
    HWND hwnd = reinterpret_cast<HWND>(form->handle());
    auto& moved = form->control<Button>("cmdMoved");
    // The numbers are multiples of 15, so at 96 DPI they are whole pixels (16, 32, 100 and 30) and
    // the getters can be compared exactly.
    moved.move(240, 480, 1500, 450);
    bool getters = moved.left() == 240 && moved.top() == 480 && moved.width() == 1500 && moved.height() == 450;
    // Takes 1500 twips off the height. At 96 DPI the client area goes from 200 px to 100, and the
    // bound of 190 in the check below proves that the change took effect.
    form->setHeight(form->height() - 1500);
    RECT before{};
    GetClientRect(hwnd, &before);
    // Sends the message of a DPI change by hand, with the new value in both halves of wParam. The
    // rectangle it suggests is the one the window already has, so a right new height can only come
    // from the twips that the form keeps.
    auto dpiChange = [&](UINT dpi) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rc));
    };
    dpiChange(192);
    // Only the window's own message says 192 here, not its frame: judge the outer height.
    RECT after{}, wanted{0, 0, 100, 2 * before.bottom};
    GetWindowRect(hwnd, &after);
    // The height expected at 192 DPI: twice the client height, as twice the pixels make an inch,
    // plus the frame the system gives a window of these styles there. A client area of 100 px
    // becomes 200 plus that frame.
    AdjustWindowRectExForDpi(&wanted, static_cast<DWORD>(style(hwnd)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), 192);
    // Read while the window is still at 192 DPI. The moved button's 240, 480 and 1500 twips are
    // 240 * 192 / 1440 = 32, then 64 and 200 px, the numbers of the check below.
    RECT place = placeIn(child(*form, L"Button", L"Moved"));
    // Going back must give the client height of the start, to the pixel: a size converted from
    // pixels at every change, and not from twips, could drift.
    dpiChange(96);
    RECT back{};
    GetClientRect(hwnd, &back);
    int h0 = before.bottom, h1 = after.bottom - after.top, w1 = wanted.bottom - wanted.top;
    r.check("a control's place in twips, as moved", getters);
    r.check("the height set at run time and a moved control keep their twips across a DPI change",
            h0 > 0 && h0 < 190 && h1 == w1 && back.bottom == h0 && place.left == 32 && place.top == 64 &&
                place.right - place.left == 200,
            "client height " + str(h0) + " px; at 192 DPI outer " + str(h1) + " px for " + str(w1) + ", button at " +
                str(place.left) + "," + str(place.top));
    ui.dispose(std::move(form));
    ui.processEvents();

    // Asked taller than the screen, a framed window keeps within its tracking
    // size: the client height read back is the one it has.
    auto tall =
        ui.createForm(FormDef{.name = "frmTall", .caption = "Tall", .clientWidth = 4800, .clientHeight = 3000}, {}, {});
    HWND tallHwnd = reinterpret_cast<HWND>(tall->handle());
    // screenHeight() is in twips like the form's sizes, so this can be passed on without a
    // conversion.
    const int asked = 2 * ui.screenHeight();
    tall->setClientHeight(asked);
    RECT client{};
    GetClientRect(tallHwnd, &client);
    // The client height the window really has, turned from pixels into twips at its own DPI. One
    // pixel is 15 twips at 96 DPI, which is the difference that the check lets rounding make.
    const int has = MulDiv(client.bottom, 1440, static_cast<int>(GetDpiForWindow(tallHwnd)));
    const Rect zone = ui.workArea();
    // The height read back must be less than what was asked for and agree with the real window.
    // For the outer height an inch beyond the screen is allowed, since the system's greatest
    // tracking size is a little larger than the screen.
    r.check("a window asked taller than the screen reads back the client height it has",
            tall->clientHeight() < asked && std::abs(tall->clientHeight() - has) <= 15 &&
                tall->height() <= ui.screenHeight() + 1440,
            "asked " + str(asked) + ", has " + str(tall->clientHeight()) + " twips for " + str(has));
    // The bounds may touch: without a task bar the work area is the whole screen.
    r.check("the work area lies inside the screen",
            zone.top >= 0 && zone.height > 0 && zone.top + zone.height <= ui.screenHeight() && zone.left >= 0 &&
                zone.left + zone.width <= ui.screenWidth(),
            str(zone.left) + "," + str(zone.top) + " " + str(zone.width) + "x" + str(zone.height));
    ui.dispose(std::move(tall));
    ui.processEvents();
}

// A caption too wide for its button goes on lines at its blanks, each line
// of more than one word within the button, its blanks kept as hard ones; a
// caption that fits stays as it is.
void checkButtonWrap(Report& r, Ui& ui) {
    // The narrow button is 1100 twips wide, about 73 px at 96 DPI, so its caption needs several
    // lines. The two blanks in a row after "programme" are on purpose: the wrapped text must keep
    // both.
    const ControlDef controls[] = {
        {.kind = ControlKind::Button,
         .name = "cmdNarrow",
         .caption = "Ajouter un programme  de plus a la liste",
         .left = 120,
         .top = 120,
         .width = 1100,
         .height = 1200},
        {.kind = ControlKind::Button,
         .name = "cmdWide",
         .caption = "Tout tient",
         .left = 120,
         .top = 1500,
         .width = 4000,
         .height = 375},
    };
    auto form = ui.createForm(FormDef{.name = "frmWrap", .caption = "Wrap", .clientWidth = 4800, .clientHeight = 3000},
                              controls, {});
    // Found by class alone, as the first button, because its caption is expected to have changed.
    // The wide button is looked up by its exact caption, so finding it already shows its text
    // unchanged.
    HWND narrow = FindWindowExW(reinterpret_cast<HWND>(form->handle()), nullptr, L"Button", nullptr);
    HWND wide = child(*form, L"Button", L"Tout tient");
    wchar_t text[256]{};
    GetWindowTextW(narrow, text, 256);
    // Starts with one empty line, so that a text without a break comes out as a single line.
    std::vector<std::wstring> lines{L""};
    for (const wchar_t* c = text; *c; ++c) {
        // A break is the pair CR LF. The extra step passes over the LF, and the loop's own step
        // then goes to the next line's first character.
        if (c[0] == L'\r' && c[1] == L'\n')
            lines.emplace_back(), ++c;
        else
            lines.back() += *c;
    }
    std::wstring joined, shown;
    bool fit = true;
    RECT rc{};
    GetClientRect(narrow, &rc);
    // The width left for text: the client width less 4 px at 96 DPI, scaled with the button's DPI,
    // so 8 px at 192.
    const int room = rc.right - MulDiv(4, static_cast<int>(GetDpiForWindow(narrow)), 96);
    HDC dc = GetDC(narrow);
    // The lines are measured in the button's own font; a new device context would measure them in
    // the system font.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(narrow, WM_GETFONT, 0, 0)));
    for (const std::wstring& line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        // A hard blank shows that the line holds more than one word, and only such a line must
        // fit. A single word wider than the button has no blank to be broken at and is let
        // through.
        if (line.find(L'\u00A0') != std::wstring::npos && size.cx > room) fit = false;
        // Each break stands for one blank of the caption. Joining the lines with a blank and
        // turning the hard blanks back into ordinary ones must therefore give the caption again,
        // character for character.
        joined += (joined.empty() ? L"" : L" ") + line;
        shown += (shown.empty() ? L"" : L" | ") + line;
    }
    SelectObject(dc, old);
    ReleaseDC(narrow, dc);
    std::replace(joined.begin(), joined.end(), L'\u00A0', L' ');
    // More than two lines are asked for, and BS_MULTILINE as well: without that style the system's
    // button would not draw the breaks as lines.
    r.check("a caption too wide for its button is on lines at its blanks, each within the button",
            lines.size() > 2 && (style(narrow) & BS_MULTILINE) && joined == win32::widen(controls[0].caption) && fit,
            str(static_cast<long long>(lines.size())) + " lines: " + win32::narrow(shown));
    r.check("a caption that fits is left as it is", wide && !(style(wide) & BS_MULTILINE));
    ui.dispose(std::move(form));
    ui.processEvents();
}

// The window manager's own record of what a notice window asks: the topmost
// band, the layered style and its opacity, the mouse handed to the move of
// the title bar.
void checkWindowManager(Report& r, Ui& ui) {
    // With no border and no task-bar button, this form must have the tool-window style, which the
    // opacity check below asks for among the styles it was designed with.
    auto form = ui.createForm(FormDef{.name = "frmNotice",
                                      .caption = "Notice",
                                      .clientWidth = 3000,
                                      .clientHeight = 1500,
                                      .border = BorderStyle::None,
                                      .taskbarButton = false},
                              {}, {});
    HWND hwnd = reinterpret_cast<HWND>(form->handle());
    form->show();
    ui.processEvents();
    // Reads the style anew at each call, so that every step sees what the window manager has now.
    auto exStyle = [&] { return GetWindowLongPtrW(hwnd, GWL_EXSTYLE); };
    auto place = [&] {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return rc;
    };

    // The rectangle is taken before and after: going into the topmost band must neither move nor
    // resize the window.
    const RECT before = place();
    form->setTopmost(true);
    const bool into = exStyle() & WS_EX_TOPMOST;
    const RECT after = place();
    // Taken out again on a window with a task-bar button: Wine keeps a window
    // of the hidden owner's in the band once it is there (the programs never
    // take theirs out).
    auto own = ui.createForm(
        FormDef{
            .name = "frmOwn", .caption = "Own", .clientWidth = 3000, .clientHeight = 1500, .border = BorderStyle::None},
        {}, {});
    HWND ownHwnd = reinterpret_cast<HWND>(own->handle());
    own->show();
    own->setTopmost(true);
    const bool ownInto = GetWindowLongPtrW(ownHwnd, GWL_EXSTYLE) & WS_EX_TOPMOST;
    own->setTopmost(false);
    const bool outOf = !(GetWindowLongPtrW(ownHwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ui.dispose(std::move(own));
    ui.processEvents();
    r.check("setTopmost puts the window into the topmost band in its place and size, and takes it out",
            into && EqualRect(&before, &after) && ownInto && outOf,
            std::string(into ? "in" : "not in") + (outOf ? ", out" : ", not out") + "; at " + str(before.left) + "," +
                str(before.top) + " " + str(before.right - before.left) + "x" + str(before.bottom - before.top) +
                ", then " + str(after.left) + "," + str(after.top) + " " + str(after.right - after.left) + "x" +
                str(after.bottom - after.top));

    // Taken after setTopmost, so it includes the topmost bit. The style after setOpacity must be
    // exactly this one plus WS_EX_LAYERED: a lost bit or an added one fails.
    const LONG_PTR designed = exStyle();
    const bool applied = form->setOpacity(100);
    const LONG_PTR layered = exStyle();
    COLORREF colourKey = 1;
    BYTE alpha = 0, opaque = 0;
    DWORD flags = 0, opaqueFlags = 0;
    // Reads the alpha back from the system. The call fails on a window whose opacity was never set
    // through SetLayeredWindowAttributes, so read is part of the proof.
    const bool read = GetLayeredWindowAttributes(hwnd, &colourKey, &alpha, &flags);
    // Full opacity is the value at which the layered style might be thought needless. It must
    // stay, with an alpha of 255.
    form->setOpacity(255);
    GetLayeredWindowAttributes(hwnd, nullptr, &opaque, &opaqueFlags);
    r.check("setOpacity makes the window layered for good with its alpha, its other styles kept",
            applied && read && layered == (designed | WS_EX_LAYERED) && (designed & WS_EX_TOOLWINDOW) && alpha == 100 &&
                flags == LWA_ALPHA && (exStyle() & WS_EX_LAYERED) && opaque == 255 && opaqueFlags == LWA_ALPHA,
            "alpha " + str(alpha) + ", flags " + str(flags) + ", style " + str(designed) + " then " + str(layered));

    // The move loop itself waits for a real button's release: the message is
    // taken before it starts, once seen as it comes.
    auto* win = static_cast<win32::Win32Form*>(form.get());  // every form of the backend is one
    int seen = 0;
    WPARAM hit = 0;
    LPARAM at = -1;
    // Starts as the window itself, and at as -1, so that a hook that never ran cannot be taken for
    // one that saw no capture and position 0.
    HWND capture = hwnd;
    const int hook = win->addHook([&](UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        // Answering nullopt lets a message go on to the form; a value ends it there. Only the
        // press on the frame is held back, so the system's move loop never starts.
        if (msg != WM_NCLBUTTONDOWN) return std::nullopt;
        ++seen;
        hit = wp;
        at = lp;
        // Asked while the press is being handled: the capture must be gone by then, not merely by
        // the time beginMove returns.
        capture = GetCapture();
        return 0;
    });
    // Gives the window the capture that a mouse press would have given it; held makes sure that
    // there was something to let go.
    SetCapture(hwnd);
    const bool held = GetCapture() == hwnd;
    form->beginMove();
    // The hook refers to variables of this function, so it is taken off as soon as beginMove has
    // returned.
    win->removeHook(hook);
    r.check("beginMove lets the capture go and presses the title bar, at no position",
            held && seen == 1 && hit == HTCAPTION && at == 0 && capture == nullptr,
            str(seen) + " message(s), hit " + str(static_cast<long long>(hit)));
    ui.dispose(std::move(form));
    ui.processEvents();
}

// Another program asks the launcher to end through its hub window: the
// reply comes before the handler runs, and no other window takes it.
void checkEndRequest(Report& r, Ui& ui) {
    // Both windows have the same caption and differ in topLevelHidden. A program that looks for
    // the hub cannot go by the title, which is why each window carries a property that tells which
    // it is.
    FormDef hubDef{.name = "hub", .caption = "Startivella", .topLevelHidden = true};
    FormDef otherDef{.name = "autre", .caption = "Startivella"};
    auto hub = ui.createForm(hubDef, {}, {});
    auto other = ui.createForm(otherDef, {}, {});
    int heard = 0;
    hub->onEndRequest = [&] { ++heard; };
    other->onEndRequest = [&] { ++heard; };
    HWND h = reinterpret_cast<HWND>(hub->handle()), o = reinterpret_cast<HWND>(other->handle());
    // The property holds a number in the place of a handle, hence the casts. Both marks are
    // compared, so a window without a mark is not taken for an ordinary one.
    const bool marks = reinterpret_cast<UINT_PTR>(GetPropW(h, win32::kEndRequestName)) == win32::kEndRequestHub &&
                       reinterpret_cast<UINT_PTR>(GetPropW(o, win32::kEndRequestName)) == win32::kEndRequestOther;
    const LRESULT toOther = SendMessageW(o, win32::endRequestMessage(), 0, 0);
    // Sent, not posted: the reply is the return value. No events are processed before heard is
    // read, so the hub's handler must have run by the time the send returns. The other window
    // answers 0 and leaves the count alone.
    const LRESULT toHub = SendMessageW(h, win32::endRequestMessage(), 0, 0);
    r.check("only the hub window takes the request to end, marked as such",
            marks && toOther == 0 && toHub == win32::kEndRequestAccepted && heard == 1);
    ui.dispose(std::move(other));
    ui.dispose(std::move(hub));
    ui.processEvents();
}

// Covers the empty text, one that fits a single block, and a million bytes, which fill 15625
// blocks of 64 before the padding.
void checkSha256(Report& r, win32::Win32Platform& platform) {
    Files& files = platform.get().files;
    r.check("SHA-256 of the known texts",
            files.sha256("") == "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" &&
                files.sha256("abc") == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" &&
                files.sha256(std::string(1000000, 'a')) ==
                    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The codes the logic decides on, as the system gives them: the in-memory
// registry of the unit tests must give the same.
void checkRegistry(Report& r, Registry& registry) {
    // All the values are written under a key of the test's own, so one call at the end can remove
    // everything.
    const wchar_t* const subW = L"Software\\StartivellaCheck";
    const std::string sub = "Software\\StartivellaCheck", cle = "HKEY_CURRENT_USER\\" + sub + "\\";
    const DWORD cinq = 5;
    // Written with the system's call, which creates the key too. It gives the reader a value of a
    // type that it must refuse, since it reads strings.
    RegSetKeyValueW(HKEY_CURRENT_USER, subW, L"Nombre", REG_DWORD, &cinq, sizeof cinq);
    // The name ends in a blank, which is part of it. Reading "outil " below finds the value,
    // because case does not count in value names; reading "Outil" without the blank must not.
    const RegStatus ecrit = registry.regWrite(cle + "Outil ", "C:\\a.exe", "REG_SZ");
    // The refusal must also leave nothing behind: the list of names further down has no "Octets"
    // in it.
    const RegStatus typeInconnu = registry.regWrite(cle + "Octets", "1", "REG_BINARY");
    const auto texte = registry.regReadString(cle + "outil ", RegView::Native);
    const auto nombre = registry.regReadString(cle + "Nombre", RegView::Native);
    const auto absente = registry.regReadString(cle + "Outil", RegView::Native);
    r.check("registry: a string written and read back, other types refused with their codes",
            ecrit.ok() && typeInconnu.code == ERROR_INVALID_PARAMETER && texte.ok() && texte.value == "C:\\a.exe" &&
                nombre.code == kRegUnsupportedType && absente.code == kRegFileNotFound,
            "write " + str(ecrit.code) + ", binary " + str(typeInconnu.code) + ", read " + str(texte.code) + " '" +
                texte.value + "', number " + str(nombre.code) + ", twin " + str(absente.code));

    // The trailing backslash must be accepted and open the same key. Opening a key that does not
    // exist must give both the code for "not found" and a null pointer.
    auto [ouverture, key] = registry.openKey(kHkeyCurrentUser, sub + "\\", RegView::Native);
    const auto manquante = registry.openKey(kHkeyCurrentUser, sub + "\\Absente", RegView::Native);
    std::string noms;
    std::int32_t fin = -1, effacee = -1, inconnue = -1;
    if (key) {
        // The index goes up until a call fails, and the code of that failure is kept: only "no
        // more items" is a proper end. Nothing is deleted within the loop, since a deletion shifts
        // the indexes of the values after it.
        for (std::uint32_t i = 0;; ++i) {
            const auto nom = key->enumValue(i);
            if (!nom.ok()) {
                fin = nom.code;
                break;
            }
            // The brackets make the blank at the end of a name visible in the comparison and in
            // the report.
            noms += "[" + nom.value + "]";
        }
        inconnue = key->deleteValue("Absente").code;
        // Deletes by the name in capitals, its blank included. The read that follows opens the key
        // afresh and must no longer find the value.
        effacee = key->deleteValue("OUTIL ").code;
    }
    const auto apres = registry.regReadString(cle + "Outil ", RegView::Native);
    r.check("registry: a key opened, listed to its end, a value deleted by its name in any case",
            ouverture == kRegSuccess && noms == "[Nombre][Outil ]" && fin == kRegNoMoreItems &&
                inconnue == kRegFileNotFound && effacee == kRegSuccess && apres.code == kRegFileNotFound &&
                manquante.code == kRegFileNotFound && !manquante.value,
            "open " + str(ouverture) + ", names " + noms + " then " + str(fin) + ", delete " + str(inconnue) + "/" +
                str(effacee) + ", missing key " + str(manquante.code));
    // The handle is closed before the tree is deleted: a key deleted while a handle to it is open
    // stays half there until the last handle closes.
    key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, subW);
}

// Appending and making folders, as the journal uses them: the in-memory
// files of the unit tests refuse what these refuse.
void checkAppend(Report& r, Files& files) {
    const std::string dossier = files.tempFolder() + "\\StartivellaCheck";
    const std::string fichier = dossier + "\\journal.csv";
    // The second call finds the folder there and must still answer true, so a caller can ask for
    // its folder each time without looking first.
    const bool fait = files.createFolder(dossier), encore = files.createFolder(dossier);
    // Two levels are missing here. Only the last part of a path may be made, so the call must
    // refuse and not build the parents.
    const bool sansParent = files.createFolder(dossier + "\\absent\\dessous");
    // The first append creates the file and the second must go on behind it, which the text "abcd"
    // shows. The second runs only if the first succeeded.
    const bool ajouts = files.append(fichier, "ab") && files.append(fichier, "cd");
    const auto lu = files.read(fichier);
    const bool horsDossier = files.append(dossier + "\\absent\\x.csv", "x");
    r.check("a folder made (made again: there), one under a missing folder refused", fait && encore && !sansParent);
    r.check("appends go at the end of the file, made by the first; none into a missing folder",
            ajouts && lu == "abcd" && !horsDossier, lu ? "read '" + *lu + "'" : "unread");
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    files.remove(fichier);
    RemoveDirectoryW(win32::widen(dossier).c_str());
}

// The trace's file, asked for by the user's setting, keeps to its bound: a
// line that would pass it moves the file to the old copy first.
void checkTraceFile(Report& r, const Platform& platform) {
    Files& files = platform.files;
    const std::string dossier = files.userFolder();
    const std::string fichier = dossier + "\\trace.log", ancien = dossier + "\\trace.old.log";
    const DWORD un = 1;
    // Turns the trace on for the lines below; the value is deleted again at the end of the check.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Startivella", L"Trace", REG_DWORD, &un, sizeof un);
    // Leaves ten bytes below the bound. The text "[essai] une" with its line end is 13 bytes by
    // itself, so the very first line passes the bound and must move the file.
    const std::string plein(kTraceFileMax - 10, 'a');
    // Removes an earlier copy, so that the one read below can only come from this run.
    files.remove(ancien);
    const bool pret = files.writeReplace(fichier, plein);
    platform.trace.line("essai", "une");
    platform.trace.line("essai", "deux");
    const auto lu = files.read(fichier), vieux = files.read(ancien);
    // The old copy must be the full file byte for byte, without the new line. Both lines must be
    // in the new file, the second at its end, and a size under 200 bytes shows that nothing of the
    // old content came along.
    r.check("past its bound the trace's file becomes trace.old.log and a new one goes on",
            pret && vieux == plein && lu && lu->find("[essai] une\r\n") != std::string::npos &&
                lu->ends_with("[essai] deux\r\n") && lu->size() < 200,
            "old copy " + (vieux ? str(static_cast<long long>(vieux->size())) + " bytes" : std::string("missing")) +
                ", file " + (lu ? str(static_cast<long long>(lu->size())) + " bytes" : std::string("unread")));
    files.remove(fichier);
    files.remove(ancien);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Startivella", L"Trace");
}

// Failures the program goes on without leave their call and its code in the
// trace: a class registered twice, a page from a loopback port nobody
// listens on (and never the page's address).
void checkFailureTraces(Report& r, Ui& ui, Files& files) {
    const std::string fichier = files.userFolder() + "\\trace.log";
    const DWORD un = 1;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Startivella", L"Trace", REG_DWORD, &un, sizeof un);
    // Starts without a file, so that the lines found below were written by this check and not by
    // an earlier one.
    files.remove(fichier);
    win32::registerWindowClass(L"StartivellaDeuxFois", DefWindowProcW);
    // Returns 0 because the name is already taken within the module. Unregistering it afterwards
    // leaves the name free again.
    const bool refusee = win32::registerWindowClass(L"StartivellaDeuxFois", DefWindowProcW) == 0;
    UnregisterClassW(L"StartivellaDeuxFois", GetModuleHandleW(nullptr));

    win32::Win32Web web;
    bool rendue = false;
    std::optional<std::string> page;
    // The operation must stay alive, or its report is abandoned. It is declared after page and
    // rendue, to which the callback refers, so it is destroyed before them.
    const auto operation = web.fetchPage("https://127.0.0.1:1/startivella-page.txt", [&](auto p) {
        page = std::move(p);
        rendue = true;
    });
    // The result arrives as a message to this thread, so the loop has to handle events while it
    // waits. The 30 seconds are longer than the 10 allowed for a connection and end the wait if no
    // report comes.
    for (const ULONGLONG fin = GetTickCount64() + 30000; !rendue && GetTickCount64() < fin;) ui.waitEvents(200);

    const auto lu = files.read(fichier);
    const std::string texte = lu.value_or("");
    // Gives the first line that holds debut, from there up to its CR, or an empty text when there
    // is none; the report then shows an empty quote.
    const auto ligne = [&](std::string_view debut) {
        const auto at = texte.find(debut);
        return at == std::string::npos ? std::string() : texte.substr(at, texte.find('\r', at) - at);
    };
    const std::string classe = ligne("[fenêtres] RegisterClassExW"), web_ = ligne("[web] page non lue");
    r.check("a class registered twice traces its call and code",
            refusee && classe == "[fenêtres] RegisterClassExW : code " + str(ERROR_CLASS_ALREADY_EXISTS) +
                                     " (StartivellaDeuxFois)",
            "line '" + classe + "'");
    // The prefix "120" accepts the codes 12000 to 12099, WinHTTP's own, such as 12029 for a
    // connection that cannot be made: which one comes depends on the system. The address and the
    // page's name are looked for in the whole trace, not just in this line.
    r.check("a page nobody serves traces WinHTTP's call and code, not the address",
            rendue && !page && web_.starts_with("[web] page non lue : WinHttp") &&
                web_.find(" : code 120") != std::string::npos && texte.find("127.0.0.1") == std::string::npos &&
                texte.find("startivella-page") == std::string::npos,
            "line '" + web_ + "'");
    files.remove(fichier);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Startivella", L"Trace");
}

// The machine's counters grow, the busy time within the time elapsed.
void checkMachine(Report& r, Machine& machine) {
    // The counters are running totals, so one reading says nothing by itself; only the differences
    // over the 300 ms are judged.
    const auto avant = machine.processorTimes();
    Sleep(300);
    const auto apres = machine.processorTimes();
    // Told, not judged: Wine gives neither.
    const auto session = machine.sinceLogon();
    const std::string autres = std::string("; log-on ") + (session ? str(*session) + " ms ago" : "not given") +
                               ", disk counters " + (machine.diskTimes() ? "read" : "not given");
    // Both readings must exist before they are used. The total must really grow, while the idle
    // time may stand still on a busy machine, but cannot have grown by more than the total.
    r.check("the processors' counters grow, their idle time at most the time counted",
            avant && apres && apres->total > avant->total && apres->idle >= avant->idle &&
                apres->idle - avant->idle <= apres->total - avant->total,
            avant && apres ? "total +" + str(static_cast<long long>(apres->total - avant->total)) + ", idle +" +
                                 str(static_cast<long long>(apres->idle - avant->idle)) + autres
                           : "unread" + autres);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    // The launcher's platform: the one with every kind of control and the registry.
    platform::win32::Win32Platform platform{platform::win32::Win32Platform::WithoutNetwork{}};
    Ui& ui = platform.get().ui;
    // The whole command line is taken as the path, without splitting or removing quotes, so the
    // path has to be given bare. With none, the report goes to the current folder.
    Report report(commandLine && *commandLine ? commandLine : L"backend_check.txt");
    checkLabels(report, ui);
    checkWindowless(report, ui);
    checkEventLoop(report, ui);
    checkLists(report, ui);
    checkKeyboard(report, ui);
    checkGeometry(report, ui);
    checkButtonWrap(report, ui);
    checkWindowManager(report, ui);
    checkEndRequest(report, ui);
    checkSha256(report, platform);
    checkRegistry(report, platform.get().registry);
    checkAppend(report, platform.get().files);
    checkMachine(report, platform.get().machine);
    // This check and the next use the same trace file and the same registry setting. Each removes
    // both when it is done, so they must run one after the other.
    checkTraceFile(report, platform.get());
    checkFailureTraces(report, ui, platform.get().files);
    return report.failed();
}
