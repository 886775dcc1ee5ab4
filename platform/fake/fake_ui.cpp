// Windows, controls, modal boxes, menus and the window manager of the fake
// platform.
#include <algorithm>
#include <limits>

#include "platform/fake/fake_internal.h"
#include "platform/fake/fake_platform.h"

namespace fake {

// The three control vectors share one index, so entry i of each describes the same control;
// createForm appends to all three together. Code that adds, removes or reorders controls must
// treat them as one, because findControl, made and tabStopOf look up an index in one vector and
// use it in another.
struct FakeForm::Impl {
    std::vector<std::unique_ptr<platform::Control>> controls;
    std::vector<platform::ControlDef> defs;  // parallel to controls
    std::vector<bool> made;                  // parallel to controls
    std::vector<std::unique_ptr<FakeTimer>> timers;
};

// The fake controls reach their window's private state through this.
struct FakeFormAccess {
    // Name and pointer are set together so that name comparisons and hasFocus agree. A null
    // control leaves the name empty, which is how tabFrom records that the window itself has the
    // keyboard.
    static void focus(FakeForm& f, const platform::Control* control, bool allSelected) {
        f.focused_ = control ? std::string(control->name()) : std::string();
        f.focusedControl_ = control;
        f.allSelected_ = allSelected;
    }
    static bool hasFocus(const FakeForm& f, const platform::Control* control) { return f.focusedControl_ == control; }
    static void tabFrom(FakeForm& f, const platform::Control* control) { f.ui_.tabFrom(f, control, false); }
    // The window's selection flag describes the focused control only. A box that selects its text
    // without having the focus keeps that in its own flag and hands it over in
    // FakeTextBox::setFocus.
    static void selectedAll(FakeForm& f, const std::string& name) {
        if (f.focused_ == name) f.allSelected_ = true;
    }
    static void textChanged(FakeForm& f, const std::string& name) {
        if (f.focused_ == name) f.allSelected_ = false;
    }
    static std::vector<std::unique_ptr<platform::Control>>& controls(FakeForm& f) { return f.impl_->controls; }
};

namespace {

// State every fake control has, reachable from any of them by a cross-cast.
class FakeControlBase {
public:
    // The virtual destructor makes this type polymorphic, which the dynamic_cast from
    // platform::Control in backColorOf needs.
    virtual ~FakeControlBase() = default;
    // Stays empty until the definition or setBackColor gives a colour; backColorOf then answers
    // with the default for the kind of control.
    std::optional<platform::Rgb> back;
};

// Base is the platform interface of one kind of control. The template supplies the state common to
// all kinds, and the derived classes add values, rows or selection. Initial values are copied
// straight from the definition, so building a control runs none of its handlers.
template <class Base>
class FakeControl : public Base, public FakeControlBase {
public:
    FakeControl(FakeForm& form, const platform::ControlDef& def)
        : Base(def.kind, def.name, def.index),
          form_(form),
          caption_(def.caption),
          visible_(def.visible),
          toolTip_(def.toolTip),
          enabled_(def.enabled),
          left_(def.left),
          top_(def.top),
          width_(def.width),
          height_(def.height) {
        back = def.back;
    }
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& text) override { caption_ = text; }
    bool visible() const override { return visible_; }
    void setVisible(bool visible) override { visible_ = visible; }
    std::string toolTip() const override { return toolTip_; }
    void setToolTip(const std::string& text) override { toolTip_ = text; }
    void setBackColor(platform::Rgb colour) override { back = colour; }
    void setFocus() override { FakeFormAccess::focus(form_, this, false); }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool tabStop() const override { return tabStop_; }
    // As the Win32 backend does: the focus goes on to the next stop.
    void setTabStop(bool stop) override {
        // The flag has to change before the focus moves. The walk in tabFrom ends on the control
        // it started from, so with the flag still set a control that was the form's only stop
        // would be given the focus again.
        tabStop_ = stop;
        if (!stop && FakeFormAccess::hasFocus(form_, this)) FakeFormAccess::tabFrom(form_, this);
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void move(int left, int top, int width, int height) override {
        left_ = left, top_ = top, width_ = width, height_ = height;
    }

protected:
    FakeForm& form_;
    std::string caption_;
    bool visible_;
    std::string toolTip_;
    bool enabled_;
    bool tabStop_ = true;
    int left_, top_, width_, height_;
};

using FakeLabel = FakeControl<platform::Label>;
using FakeButton = FakeControl<platform::Button>;
using FakeImage = FakeControl<platform::Image>;

class FakeTextBox final : public FakeControl<platform::TextBox> {
public:
    using FakeControl::FakeControl;
    void setCaption(const std::string& text) override {
        // Setting the text a box already holds is not a change: the selection stays and onChange
        // does not run. This also ends the recursion when a change handler writes the same text
        // back.
        if (text == caption_) return;
        caption_ = text;
        allSelected_ = false;  // new text puts the caret at its start
        FakeFormAccess::textChanged(form_, std::string(name()));
        if (onChange) {
            // The handler may replace onChange or destroy the box, so a local copy is called, and
            // no member is touched after the call.
            auto change = onChange;
            change();
        }
    }
    void selectAll() override {
        allSelected_ = true;
        FakeFormAccess::selectedAll(form_, std::string(name()));
    }
    // Unlike the other controls, a text box passes on its own flag, so a selectAll made before the
    // box had the focus still shows in the window's state.
    void setFocus() override { FakeFormAccess::focus(form_, this, allSelected_); }

private:
    bool allSelected_ = false;
};

// The list works in one of two modes, fixed at construction. Normally it stores its items and
// their data; with rowsFromModel it holds only a count and a function that produces the text of a
// row on demand. In that mode the calls that edit items do nothing, and in the normal mode
// showRows does nothing.
class FakeListBox final : public FakeControl<platform::ListBox> {
public:
    FakeListBox(FakeForm& form, const platform::ControlDef& def)
        : FakeControl(form, def), fromModel_(def.rowsFromModel) {}
    int count() const override { return fromModel_ ? rows_ : static_cast<int>(items_.size()); }
    void addItem(const std::string& text) override {
        if (fromModel_ || count() >= kMaxItems) return;
        items_.push_back({text, 0});
    }
    void removeItem(int index) override {
        if (fromModel_ || !valid(index)) return;
        items_.erase(items_.begin() + index);
        // The selection follows its item. With row 3 selected, removing row 1 makes it 2, removing
        // row 3 leaves nothing selected (-1), and removing row 5 leaves it at 3.
        if (index == selected_)
            selected_ = -1;
        else if (index < selected_)
            --selected_;
    }
    std::string itemText(int index) const override {
        if (!valid(index)) return {};
        // A model list asks the row function at each call and keeps no text; before a function has
        // been given, a valid row reads as empty.
        return fromModel_ ? (row_ ? row_(index) : std::string()) : items_[index].first;
    }
    void setItemText(int index, const std::string& text) override {
        if (!fromModel_ && valid(index)) items_[index].first = text;
    }
    // A list without item storage keeps no data either: LB_GETITEMDATA gives 0 there.
    std::int32_t itemData(int index) const override {
        if (!valid(index)) return -1;  // LB_ERR
        return fromModel_ ? 0 : items_[index].second;
    }
    void setItemData(int index, std::int32_t data) override {
        if (!fromModel_ && valid(index)) items_[index].second = data;
    }
    int listIndex() const override { return selected_; }
    void showRows(int count, platform::Handler<std::string(int)> row) override {
        if (!fromModel_) return;
        // A negative count becomes 0 and a large one stops at kMaxItems, the same limit that
        // addItem keeps.
        rows_ = std::clamp(count, 0, kMaxItems);
        row_ = std::move(row);
        // valid() uses the count just stored, so this must come after it. Going from 10 rows to 4
        // with row 7 selected clears the selection, while row 2 would stay selected.
        if (!valid(selected_)) selected_ = -1;
        ++refreshes;
    }
    // Goes up at each showRows on a model list, even when the count is unchanged, so a test can
    // tell a refresh from none.
    int refreshes = 0;

protected:
    // An index outside the rows clears the selection instead of being clamped to the nearest row.
    void select(int index) override { selected_ = valid(index) ? index : -1; }

private:
    bool valid(int index) const { return index >= 0 && index < count(); }
    bool fromModel_;
    std::vector<std::pair<std::string, std::int32_t>> items_;
    int rows_ = 0;
    platform::Handler<std::string(int)> row_;
    int selected_ = -1;
};

class FakeCheckBox final : public FakeControl<platform::CheckBox> {
public:
    using FakeControl::FakeControl;
    int value() const override { return value_; }

protected:
    // Any non-zero value is stored as 1, so value() gives just 0 or 1.
    void store(int v) override { value_ = v ? 1 : 0; }

private:
    int value_ = 0;
};

class FakeOptionButton final : public FakeControl<platform::OptionButton> {
public:
    using FakeControl::FakeControl;
    int value() const override { return value_; }
    // Writes the value directly instead of going through setValue, which is what keeps the other
    // options of the group silent.
    void clear() { value_ = 0; }

protected:
    // Checking one option of a group unchecks the others, with no click of theirs.
    void store(int v) override {
        value_ = v ? 1 : 0;
        // Unchecking an option leaves the rest of the group alone, so a group may have nothing
        // checked.
        if (!value_) return;
        for (auto& c : FakeFormAccess::controls(form_)) {
            auto* other = dynamic_cast<FakeOptionButton*>(c.get());
            // A group is the set of option buttons of this form that share a name; their index
            // plays no part here.
            if (other && other != this && other->name() == name()) other->clear();
        }
    }

private:
    int value_ = 0;
};

class FakeSlider final : public FakeControl<platform::Slider> {
public:
    FakeSlider(FakeForm& form, const platform::ControlDef& def)
        : FakeControl(form, def), range_(def.slider), value_(def.slider.min) {}
    int value() const override { return value_; }

protected:
    // std::clamp needs an upper bound no lower than the lower one. With a range whose maximum is
    // below its minimum, the inner max makes both bounds the minimum, and the slider stays there.
    void store(int v) override { value_ = std::clamp(v, range_.min, std::max(range_.min, range_.max)); }

private:
    platform::SliderDef range_;
    int value_;
};

class FakeCanvas final : public FakeControl<platform::Canvas> {
public:
    // The resolution is kept as a reference to the one in FakeUi, not as a copy, so a canvas sees
    // a later change of it. The FakeUi must therefore outlive its canvases.
    FakeCanvas(FakeForm& form, const platform::ControlDef& def, const int& dpi) : FakeControl(form, def), dpi_(dpi) {}
    void redraw() override { ++redraws; }
    bool hasFocus() const override { return FakeFormAccess::hasFocus(form_, this); }
    void setScroll(int position, int maximum, int page) override {
        maximum_ = maximum;
        page_ = page;
        // The limit is computed from maximum_ and page_, so both must be stored first. A position
        // that no longer fits after the range shrinks is pulled back without calling
        // onRowsScrolled.
        position_ = limite(position);
    }
    int scrollPosition() const override { return position_; }
    // The system's clamp, and the room its bar takes from the painting.
    int limite(int position) const { return std::clamp(position, 0, std::max(0, maximum_ - page_ + 1)); }
    // Positions run from 0 to maximum_ inclusive, hence the + 1. With a maximum of 99 and a page
    // of 10 there are 100 rows, the bar shows and the last position is 90; with a page of 100
    // everything fits and there is no bar.
    bool barre() const { return page_ > 0 && maximum_ + 1 > page_; }
    void deplacer(int position) { position_ = limite(position); }
    int dpiNow() const { return dpi_; }
    void setAccessibleRows(platform::Handler<std::string(int)> row) override { rows = std::move(row); }
    int redraws = 0;
    platform::Handler<std::string(int)> rows;
    static constexpr int kLargeurBarre = 17;  // pixels at 96 dpi, as the system's

private:
    int position_ = 0, maximum_ = 0, page_ = 0;
    const int& dpi_;
};

// Records every call; text is 6 x 13 pixels a character (a code point) at 96 dpi.
class RecordingPainter final : public platform::Painter {
public:
    RecordingPainter(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    int dpi() const override { return dpi_; }
    void fillRect(int x, int y, int w, int h, platform::Rgb colour) override {
        calls.push_back({.kind = DrawCall::Fill, .x = x, .y = y, .width = w, .height = h, .colour = colour});
    }
    void line(platform::Point from, platform::Point to, platform::Rgb colour, int thickness) override {
        calls.push_back({.kind = DrawCall::Line, .width = thickness, .points = {from, to}, .colour = colour});
    }
    void polyline(std::span<const platform::Point> points, platform::Rgb colour, int thickness) override {
        calls.push_back({.kind = DrawCall::Polyline,
                         .width = thickness,
                         .points = {points.begin(), points.end()},
                         .colour = colour});
    }
    void text(int x, int y, std::string_view t, platform::Rgb colour) override {
        const platform::Point size = textExtent(t);
        calls.push_back({.kind = DrawCall::Text,
                         .x = x,
                         .y = y,
                         .width = size.x,
                         .height = size.y,
                         .colour = colour,
                         .text = std::string(t)});
    }
    platform::Point textExtent(std::string_view t) override {
        int n = 0;
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are not
        // counted, so a two-byte accented letter counts once.
        for (char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Multiplying before dividing keeps the fraction until the end, where it is cut off. Three
        // characters at 144 dpi measure 3 * 6 * 144 / 96 = 27 by 13 * 144 / 96 = 19 pixels.
        return {n * 6 * dpi_ / 96, 13 * dpi_ / 96};
    }
    std::vector<DrawCall> calls;

private:
    int width_, height_, dpi_;
};

// The caller owns the result. The form is kept by reference in the control, and dpi is passed by
// reference for the canvas, so it must not be a temporary.
std::unique_ptr<platform::Control> makeControl(FakeForm& form, const platform::ControlDef& def, const int& dpi) {
    using K = platform::ControlKind;
    switch (def.kind) {
        case K::Label:
            return std::make_unique<FakeLabel>(form, def);
        case K::Button:
            return std::make_unique<FakeButton>(form, def);
        case K::Image:
            return std::make_unique<FakeImage>(form, def);
        case K::TextBox:
            return std::make_unique<FakeTextBox>(form, def);
        case K::ListBox:
            return std::make_unique<FakeListBox>(form, def);
        case K::CheckBox:
            return std::make_unique<FakeCheckBox>(form, def);
        case K::OptionButton:
            return std::make_unique<FakeOptionButton>(form, def);
        case K::Slider:
            return std::make_unique<FakeSlider>(form, def);
        case K::Canvas:
            return std::make_unique<FakeCanvas>(form, def, dpi);
    }
    // Reached for a kind outside the cases above; such a control behaves as a label.
    return std::make_unique<FakeLabel>(form, def);
}

// The frame a fixed border adds around the client area: 4 pixels each
// side, and a 19-pixel caption bar plus the bottom edge.
constexpr int kFrameWidth = 2 * 60, kFrameHeight = 60 + 285;
}  // namespace

int FakeForm::frameHeight() const { return def_.border == platform::BorderStyle::Fixed ? kFrameHeight : 0; }

// Only a window with a fixed border is limited, to the screen height plus kTrackExtraPx pixels.
// The value is the outer height, frame included, so callers holding a client height add the frame
// first.
int FakeForm::trackedHeight(int twips) const {
    if (def_.border != platform::BorderStyle::Fixed) return twips;
    return std::min(twips, ui_.screenHeight() + kTrackExtraPx * 15);
}

namespace {

// An exact match of name and index wins wherever it stands. Index -1 also accepts the first
// control of that name: with three controls of one name numbered 0, 1 and 2, asking for -1 finds
// number 0, while asking for 5 finds nothing and gives -1.
int indexOf(const std::vector<platform::ControlDef>& defs, std::string_view name, int index) {
    int first = -1;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].name != name) continue;
        if (defs[i].index == index) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return index == -1 ? first : -1;
}

}  // namespace

// --- FakeForm ---

FakeForm::FakeForm(Made, FakeUi& ui, const platform::FormDef& def, platform::WindowHandle handle)
    : platform::Form(def.name),
      ui_(ui),
      def_(def),
      handle_(handle),
      caption_(def.caption),
      impl_(std::make_unique<Impl>()) {
    // The definition gives the client size and the form stores the outer one. The height passes
    // through the same limit as later resizes; the width has none. Controls and timers do not
    // exist yet at this point, as createForm adds them afterwards.
    width_ = def.clientWidth + (def.border == platform::BorderStyle::Fixed ? kFrameWidth : 0);
    height_ = trackedHeight(def.clientHeight + (def.border == platform::BorderStyle::Fixed ? kFrameHeight : 0));
}

// Also runs for a form that was disposed earlier, so each step must be harmless when done twice.
FakeForm::~FakeForm() {
    for (auto& t : impl_->timers) t->kill();
    auto it = ui_.live_.find(std::string(name()));
    // A newer form of the same name may have taken the entry in live_ by now; the comparison keeps
    // the old form from removing the new one.
    if (it != ui_.live_.end() && it->second == this) ui_.live_.erase(it);
    if (auto* w = ui_.window(handle_)) w->alive = false;
}

void FakeForm::show() {
    // A control that is to be made when reached gets its window here if it lies within the client
    // area; until then it is no tab stop.
    makeReached();
    visible_ = true;
    ++showCalls_;
}

void FakeForm::hide() { visible_ = false; }

void FakeForm::setHeight(int twips) {
    // The new height has to be stored before makeReached, which compares controls with the client
    // height.
    height_ = trackedHeight(twips);
    makeReached();
}

void FakeForm::setClientHeight(int twips) {
    // The limit applies to the outer height, so the frame goes in first: a client height of 3000
    // on a fixed window asks for 3345, which is then capped.
    height_ = trackedHeight(twips + frameHeight());
    makeReached();
}

// A control is reached once its top edge lies above the bottom of the client area; a top equal to
// the client height is still outside. The flag is never taken back, so a window that shrinks again
// keeps the controls it has made.
void FakeForm::makeReached() {
    for (std::size_t i = 0; i < impl_->controls.size(); ++i)
        if (!impl_->made[i] && impl_->controls[i]->top() < clientHeight()) impl_->made[i] = true;
}

// Compares addresses, not names, and a control belonging to another form gives false.
bool FakeForm::made(const platform::Control& control) const {
    for (std::size_t i = 0; i < impl_->controls.size(); ++i)
        if (impl_->controls[i].get() == &control) return impl_->made[i];
    return false;
}

platform::Control* FakeForm::findControl(std::string_view name, int index) {
    int i = indexOf(impl_->defs, name, index);
    return i < 0 ? nullptr : impl_->controls[i].get();
}

platform::Timer* FakeForm::findTimer(std::string_view name) {
    for (auto& t : impl_->timers)
        if (t->name() == name) return t.get();
    return nullptr;
}

const platform::ControlDef* FakeForm::controlDef(const std::string& name, int index) const {
    int i = indexOf(impl_->defs, name, index);
    return i < 0 ? nullptr : &impl_->defs[i];
}

platform::Rgb FakeForm::backColorOf(const std::string& name, int index) const {
    int i = indexOf(impl_->defs, name, index);
    if (i < 0) return {};
    // Control and FakeControlBase are separate bases of the same object, so only a dynamic_cast
    // can get from one to the other.
    auto* state = dynamic_cast<FakeControlBase*>(impl_->controls[i].get());
    if (state && state->back) return *state->back;
    // The system's colours: window background for edit and list boxes,
    // button face for the rest.
    auto kind = impl_->defs[i].kind;
    if (kind == platform::ControlKind::TextBox || kind == platform::ControlKind::ListBox) return {255, 255, 255};
    return {240, 240, 240};
}

// --- FakeUi: windows ---

FakeUi::~FakeUi() { disposed_.clear(); }

// The caller owns this timer. It belongs to no form, so findTimer does not see it and closing a
// form does not stop it.
std::unique_ptr<platform::Timer> FakeUi::createTimer(const platform::TimerDef& t) {
    return std::make_unique<FakeTimer>(owner_, t.name, t.interval, t.enabled);
}

std::unique_ptr<platform::Form> FakeUi::createForm(const platform::FormDef& def,
                                                   std::span<const platform::ControlDef> controls,
                                                   std::span<const platform::TimerDef> timers) {
    const platform::WindowHandle h = nextHandle_;
    nextHandle_ += 4;
    auto form = std::make_unique<FakeForm>(FakeForm::Made{}, *this, def, h);
    for (const auto& c : controls) {
        form->impl_->defs.push_back(c);
        // Takes the address of the member dpi_, in effect, not its present value; a canvas reads
        // the resolution through it for as long as it lives.
        form->impl_->controls.push_back(makeControl(*form, c, dpi_));
        // Controls without madeWhenReached exist from the start; the others wait for makeReached.
        form->impl_->made.push_back(!c.madeWhenReached);
    }
    for (const auto& t : timers)
        form->impl_->timers.push_back(std::make_unique<FakeTimer>(owner_, t.name, t.interval, t.enabled));
    WindowState w;
    w.handle = h;
    w.formName = def.name;
    windows_[h] = w;
    // The latest form of a name replaces an earlier one in the lookup. The earlier form lives on
    // with its owner but form() no longer finds it, which is why removal from live_ compares
    // pointers.
    live_[std::string(def.name)] = form.get();
    // Counts creations and does not go down when a form closes.
    ++created_[std::string(def.name)];
    return form;
}

// Closes the form as far as the program can tell, but keeps the object in disposed_. A handler may
// dispose of the very form it belongs to, and it must still be able to return through that object;
// idle and runEventLoop free such forms once no handler is running.
void FakeUi::dispose(std::unique_ptr<platform::Form> form) {
    if (!form) return;
    if (auto* f = dynamic_cast<FakeForm*>(form.get())) {
        for (auto& t : f->impl_->timers) t->kill();
        auto it = live_.find(std::string(f->name()));
        if (it != live_.end() && it->second == f) live_.erase(it);
        if (auto* w = window(f->handle())) w->alive = false;
        f->visible_ = false;
    }
    disposed_.push_back(std::move(form));
}

FakeForm* FakeUi::form(const std::string& name) const {
    auto it = live_.find(name);
    return it == live_.end() ? nullptr : it->second;
}

int FakeUi::formsCreated(const std::string& name) const {
    auto it = created_.find(name);
    return it == created_.end() ? 0 : it->second;
}

WindowState* FakeUi::window(platform::WindowHandle handle) {
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : &it->second;
}

// --- FakeUi: modal boxes, menus, loops ---

void FakeUi::answerNext(platform::MsgAnswer answer, int afterMs) { answers_.emplace_back(answer, afterMs); }
void FakeUi::pickNext(std::optional<std::string> path, int afterMs) { picks_.emplace_back(std::move(path), afterMs); }

std::optional<std::string> FakeUi::openFileDialog(const platform::Form* owner, const std::string& filterName,
                                                  const std::string& filterPattern) {
    std::optional<std::string> path;
    int afterMs = 0;
    // With nothing queued the dialog returns no path and takes no time.
    if (!picks_.empty()) {
        path = picks_.front().first;
        afterMs = picks_.front().second;
        picks_.pop_front();
    }
    // Recorded, and its answer taken from the queue, before time passes. Timers that fire while
    // the dialog is open may open others, and those then follow it in the record and take the next
    // answers.
    dialogs_.push_back({owner_.now(), owner ? std::string(owner->name()) : std::string(), filterName, filterPattern});
    // Lets the fake clock run for the time the user takes, so timers and other due events happen
    // before the caller gets its answer.
    if (afterMs > 0) idle([this, afterMs] { owner_.runUntil(owner_.nowMs_ + afterMs); });
    return path;
}
void FakeUi::chooseNext(int menuIndex, int afterMs) { choices_.emplace_back(menuIndex, afterMs); }

platform::MsgAnswer FakeUi::messageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                       platform::MsgIcon icon, const platform::Form* owner) {
    using B = platform::MsgButtons;
    // Without a queued answer the box is accepted: Ok where the buttons include it, Yes for the
    // other sets.
    platform::MsgAnswer answer =
        buttons == B::Ok || buttons == B::OkCancel ? platform::MsgAnswer::Ok : platform::MsgAnswer::Yes;
    int afterMs = 0;
    if (!answers_.empty()) {
        answer = answers_.front().first;
        afterMs = answers_.front().second;
        answers_.pop_front();
    }
    boxes_.push_back(
        {owner_.now(), text, title, buttons, icon, owner ? std::string(owner->name()) : std::string(), answer});
    // An end of the program during this wait passes through as an exception when a handler opened
    // the box, so that handler never sees the answer.
    if (afterMs > 0) idle([this, afterMs] { owner_.runUntil(owner_.nowMs_ + afterMs); });
    return answer;
}

int FakeUi::popupMenu(const platform::Form&, const std::vector<platform::MenuEntry>& entries) {
    return menu(entries, {});
}

int FakeUi::popupMenuFor(const platform::Control& control, const std::vector<platform::MenuEntry>& entries) {
    return menu(entries, std::string(control.name()));
}

// A greyed entry cannot be chosen: the menu closes with nothing chosen.
int FakeUi::menu(std::vector<platform::MenuEntry> entries, std::string control) {
    int chosen = -1, afterMs = 0;
    if (!choices_.empty()) {
        chosen = choices_.front().first;
        afterMs = choices_.front().second;
        choices_.pop_front();
    }
    // The bounds are checked before the entry is read. With three entries, a choice of 3 or more
    // becomes -1, as does a disabled entry or any negative choice.
    if (chosen >= 0 && (static_cast<std::size_t>(chosen) >= entries.size() || !entries[chosen].enabled)) chosen = -1;
    // The entries are moved into the record, so the check of the choice has to come before this.
    menus_.push_back({owner_.now(), std::move(entries), chosen, std::move(control)});
    if (afterMs > 0) idle([this, afterMs] { owner_.runUntil(owner_.nowMs_ + afterMs); });
    return chosen;
}

// Called from a test rather than from a handler, a loop is the outermost
// one: the end of the program stops there instead of escaping into the test.
void FakeUi::idle(const std::function<void()>& loop) {
    // Inside a handler the exception that ends the program must unwind that handler too, so
    // nothing is caught, and disposed forms stay because the handler may belong to one.
    if (owner_.scheduler_->depth > 0) {
        loop();
        return;
    }
    try {
        loop();
    } catch (const ProgramEnded&) {
    }
    owner_.freeDisposed();
}

void FakeUi::processEvents() {
    idle([this] { owner_.dispatchDue(); });
}

void FakeUi::waitEvents(int timeoutMs) {
    // The clock jumps to the end of the timeout or to the first due event, whichever is earlier.
    // From 1000 with a timeout of 500, an event due at 1200 stops it at 1200, and one due at 1800
    // leaves it at 1500.
    std::int64_t until = owner_.nowMs_ + std::max(timeoutMs, 0);
    auto first = owner_.scheduler_->queue.begin();
    if (first != owner_.scheduler_->queue.end())
        until = std::min(until, std::max(owner_.nowMs_, std::get<0>(first->first)));
    owner_.nowMs_ = until;
    processEvents();
}

int FakeUi::runEventLoop() {
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    if (ended_) return exitCode_;
    // The loop stops after one day of fake time, so a program that never ends still returns to the
    // test. The clock advances in steps of at most a second, and ended_ is checked between them.
    const std::int64_t cap = owner_.nowMs_ + kDayMs;
    try {
        while (!ended_ && owner_.nowMs_ < cap) owner_.runUntil(std::min(cap, owner_.nowMs_ + 1000));
    } catch (const ProgramEnded&) {
    }
    // The loop may itself have been started from a handler, whose form must not be freed beneath
    // it.
    if (owner_.scheduler_->depth == 0) owner_.freeDisposed();
    return exitCode_;
}

// Never returns. The first exit code is kept: a second call throws again, but with the code of the
// first.
void FakeUi::endProgram(int exitCode) {
    if (!ended_) {
        ended_ = true;
        exitCode_ = exitCode;
    }
    throw ProgramEnded{exitCode_};
}

void FakeUi::setScreenPixels(int width, int height) {
    screenWidthPx_ = width;
    screenHeightPx_ = height;
}

platform::Rect FakeUi::workArea() const {
    // A work area set explicitly wins. Otherwise it is the screen without a task bar along the
    // bottom, in twips, with a height that cannot go below zero.
    if (workArea_) return *workArea_;
    return {0, 0, screenWidth(), std::max(0, screenHeight() - kTaskBarPx * 15)};
}

std::vector<platform::Control*> FakeForm::controls() const {
    std::vector<platform::Control*> out;
    for (auto& c : impl_->controls) out.push_back(c.get());
    return out;
}

// Controls that show their own caption are named by it, even when it is empty. For the others the
// first source that has text decides: a label standing just before the control in the table, the
// name in its definition, then its tooltip. An image skips the label and falls back on the
// window's caption.
std::string FakeForm::accessibleName(const platform::Control& control) const {
    using K = platform::ControlKind;
    switch (control.kind()) {
        case K::Label:
        case K::Button:
        case K::CheckBox:
        case K::OptionButton:
            return control.caption();
        default:
            break;
    }
    const auto& all = impl_->controls;
    if (control.kind() != K::Image) {
        // Starts at 1 because the first control has nothing before it. Only the direct neighbour
        // counts, so moving a control in the table can change its name.
        for (std::size_t i = 1; i < all.size(); ++i) {
            if (all[i].get() != &control) continue;
            const platform::Control& before = *all[i - 1];
            if (before.kind() == K::Label && !before.caption().empty()) return before.caption();
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == &control && !impl_->defs[i].accessibleName.empty())
            return std::string(impl_->defs[i].accessibleName);
    if (!control.toolTip().empty()) return control.toolTip();
    return control.kind() == K::Image ? caption_ : std::string();
}

// As the dialog manager walks the Win32 backend's controls: the visible and
// enabled stops, in the table's order; labels and images are never stops,
// and of a group of option buttons only the checked one is, or the first
// while none is checked.
bool FakeUi::tabStopOf(const FakeForm& form, std::size_t i) const {
    const auto& defs = form.impl_->defs;
    const platform::Control& c = *form.impl_->controls[i];
    if (c.kind() == platform::ControlKind::Label || c.kind() == platform::ControlKind::Image) return false;
    if (!form.impl_->made[i]) return false;  // no window, none of the dialog manager's stops
    if (!c.visible() || !c.enabled() || !c.tabStop()) return false;
    if (c.kind() != platform::ControlKind::OptionButton) return true;
    // The checked option represents its group, wherever it stands in it.
    if (static_cast<const platform::OptionButton&>(c).value()) return true;
    std::size_t first = i;
    // Walks back to the start of an unbroken run of option buttons with the same name. An option
    // further along the run is no stop unless it is checked.
    while (first > 0 && defs[first - 1].kind == platform::ControlKind::OptionButton &&
           defs[first - 1].name == defs[i].name)
        --first;
    if (first != i) return false;
    // The first option is a stop only while the whole run is unchecked; otherwise the checked one
    // takes its place.
    for (std::size_t k = i; k < defs.size() && defs[k].name == defs[i].name; ++k)
        if (static_cast<const platform::OptionButton&>(*form.impl_->controls[k]).value()) return false;
    return true;
}

// Gives the focus to the next stop after from, or before it when going backwards, wrapping round
// at the ends. A null or unknown from starts at the end of the table that the direction calls for.
void FakeUi::tabFrom(FakeForm& form, const platform::Control* from, bool backwards) {
    const auto& controls = form.impl_->controls;
    const std::size_t n = controls.size();
    if (n == 0) return;
    std::size_t start = n;  // none: the walk begins at the first (or last) control
    for (std::size_t i = 0; i < n; ++i)
        if (controls[i].get() == from) start = i;
    // Counting to n brings the walk back to its start last, so a lone stop keeps the focus. With 4
    // controls and start 1, forwards tries 2, 3, 0, 1 and backwards 0, 3, 2, 1; without a start,
    // backwards tries 3, 2, 1, 0.
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t i =
            start == n ? (backwards ? n - step : step - 1) : (backwards ? (start + n - step) % n : (start + step) % n);
        if (tabStopOf(form, i)) {
            controls[i]->setFocus();
            return;
        }
    }
    // No stop at all: the window itself keeps the keyboard.
    FakeFormAccess::focus(form, nullptr, false);
}

void FakeUi::tab(platform::Form& form, bool backwards) {
    FakeForm* f = dynamic_cast<FakeForm*>(&form);
    if (!f) return;
    // The focused control is read when the event runs, not when tab is called.
    owner_.userEvent([this, f, backwards] { tabFrom(*f, f->focusedControl_, backwards); });
}

// --- the window manager ---

// The window manager keeps its state per window, so that a test still reads
// it once the form is gone; a destroyed window takes nothing, as on Windows.
void FakeForm::beginMove() {
    WindowState* w = ui_.window(handle_);
    if (w && w->alive) ++w->movesBegun;
}

void FakeForm::setTopmost(bool onTop) {
    WindowState* w = ui_.window(handle_);
    if (w && w->alive) w->topmost = onTop;
}

bool FakeForm::setOpacity(std::uint8_t alpha) {
    WindowState* w = ui_.window(handle_);
    // A destroyed window is treated as none, so nothing is recorded for it; the result still
    // depends only on whether the system supports layered windows.
    if (w && !w->alive) w = nullptr;
    // The style is written before the opacity is asked for, whether or not
    // the system can then apply it.
    if (w) w->layered = true;
    if (!ui_.layeredSupported_) return false;
    if (w) {
        w->alpha = alpha;
        w->opacityApplied = true;
    }
    return true;
}

// --- FakeUi: the user ---

namespace {
// Does nothing for an empty handler. The arguments are forwarded once, to the copy.
template <class F, class... Args>
void callCopy(const F& f, Args&&... args) {
    if (!f) return;
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the handler may destroy the control that holds it
    F copy = f;
    copy(std::forward<Args>(args)...);
}
}  // namespace

void FakeUi::click(platform::Control& control) {
    platform::Control* c = &control;
    owner_.userEvent([c] {
        // Windows sends a disabled control no clicks.
        if (!c->enabled()) return;
        if (auto* box = dynamic_cast<platform::CheckBox*>(c)) {
            // Both kinds arrive here through the CheckBox cast, so the option button has to be
            // told apart: clicking it always checks it, while a check box toggles between 0 and 1.
            if (dynamic_cast<platform::OptionButton*>(c))
                box->setValue(1);
            else
                box->setValue(box->value() ? 0 : 1);
            return;
        }
        callCopy(c->onClick);
    });
}

void FakeUi::click(platform::Form& form) {
    platform::Form* f = &form;
    owner_.userEvent([f] { callCopy(f->onClick); });
}

void FakeUi::closeByUser(platform::Form& form) {
    platform::Form* f = &form;
    owner_.userEvent([f] { callCopy(f->onCloseRequest); });
}

void FakeUi::requestEnd(platform::Form& hub) {
    platform::Form* f = &hub;
    owner_.userEvent([f] { callCopy(f->onEndRequest); });
}

void FakeUi::mouseMove(platform::Form& form, int buttons, int x, int y) {
    platform::Form* f = &form;
    owner_.userEvent([f, buttons, x, y] {
        if (!f->onMouseMove) return;
        auto move = f->onMouseMove;
        move(buttons, x, y);
    });
}

void FakeUi::select(platform::ListBox& list, int index) {
    platform::ListBox* l = &list;
    owner_.userEvent([l, index] { l->setListIndex(index); });
}

void FakeUi::rightClick(platform::ListBox& list, int index) {
    platform::ListBox* l = &list;
    owner_.userEvent([l, index] {
        if (!l->enabled() || index < 0 || index >= l->count()) return;
        // The row is selected before the menu handler runs, so the handler finds the clicked row
        // in listIndex. A click beside the rows neither selects nor opens anything.
        l->setListIndex(index);
        callCopy(l->onContextMenu);
    });
}

void FakeUi::menuKey(platform::ListBox& list) {
    platform::ListBox* l = &list;
    // The keyboard opens the menu for the current selection, which is left as it is.
    owner_.userEvent([l] { callCopy(l->onContextMenu); });
}

void FakeUi::type(platform::TextBox& box, const std::string& text) {
    platform::TextBox* b = &box;
    owner_.userEvent([b, text] {
        // The focus comes first, so that the change handler runs with this box focused and the
        // window's selection flag is cleared by the new text.
        b->setFocus();
        b->setCaption(text);
    });
}

void FakeUi::leave(platform::TextBox& box) {
    platform::TextBox* b = &box;
    owner_.userEvent([b] {
        if (!b->onValidate) return;
        auto validate = b->onValidate;
        validate();
    });
}

void FakeUi::drag(platform::Slider& slider, int value) {
    platform::Slider* s = &slider;
    owner_.userEvent([s, value] { s->setValue(value); });
}

void FakeUi::key(platform::Control& control, int key) {
    platform::Control* c = &control;
    FakeForm* f = nullptr;
    // Finds the window that owns the control among the live forms. If there is none, the control
    // still gets its key but no default button or Escape handling follows.
    for (auto& [name, form] : live_)
        for (auto& owned : FakeFormAccess::controls(*form))
            if (owned.get() == c) f = form;
    owner_.userEvent([c, f, key] {
        if (c->onKeyDown) {
            auto handler = c->onKeyDown;
            // A handler that returns true has used the key, and the window's own handling is
            // skipped.
            if (handler(key)) return;
        }
        if (!f) return;
        // As the dialog manager does with a key the control leaves.
        if (key == platform::kKeyReturn && !f->def().defaultButton.empty()) {
            // Return runs the default button's click without moving the focus there, and only if
            // that button exists and is enabled.
            if (auto* b = f->findControl(std::string(f->def().defaultButton)); b && b->enabled()) callCopy(b->onClick);
        } else if (key == platform::kKeyEscape && f->def().escapeCloses) {
            callCopy(f->onCloseRequest);
        }
    });
}

std::vector<DrawCall> FakeUi::paint(platform::Canvas& canvas) {
    const int dpi = dynamic_cast<FakeCanvas&>(canvas).dpiNow();
    // The size in pixels as the Win32 backend places a control: twips at the DPI, rounded.
    const auto px = [dpi](int twips) { return (twips * dpi + 720) / 1440; };
    const auto& fc = dynamic_cast<FakeCanvas&>(canvas);
    // The scroll bar takes its width from the right of the painting area, scaled with the
    // resolution: 17 pixels at 96 dpi, 25 at 144. The height is unaffected.
    const int barre = fc.barre() ? FakeCanvas::kLargeurBarre * dpi / 96 : 0;
    RecordingPainter painter(px(canvas.width()) - barre, px(canvas.height()), dpi);
    platform::Canvas* c = &canvas;
    // In high contrast, as the Win32 backend paints: through the system's colours.
    std::optional<platform::ContrastPainter> contrast;
    // The contrast painter wraps the recording one, so the recorded calls carry the colours after
    // its mapping. It refers to painter, which is declared before it and so outlives it.
    if (highContrast_) contrast.emplace(painter, *highContrast_);
    platform::Painter& p = contrast ? static_cast<platform::Painter&>(*contrast) : painter;
    owner_.userEvent([c, &p] { callCopy(c->onPaint, std::ref(p)); });
    return std::move(painter.calls);
}

std::vector<std::string> FakeUi::accessibleRows(platform::Canvas& canvas) {
    std::vector<std::string> texts;
    const auto& rows = dynamic_cast<FakeCanvas&>(canvas).rows;
    if (!rows) return texts;
    // A copy: the reader may ask while a handler replaces it.
    const auto row = rows;
    // Rows are asked for in order from 0 until one is empty or the maximum is reached, so an empty
    // row hides the ones after it.
    while (static_cast<int>(texts.size()) < platform::Canvas::kMaxAccessibleRows) {
        std::string text = row(static_cast<int>(texts.size()));
        if (text.empty()) break;
        texts.push_back(std::move(text));
    }
    return texts;
}

void FakeUi::hover(platform::Canvas& canvas, int x, int y) {
    platform::Canvas* c = &canvas;
    owner_.userEvent([c, x, y] { callCopy(c->onMouseMove, x, y); });
}

void FakeUi::scroll(platform::Canvas& canvas, int rows) {
    auto* c = &dynamic_cast<FakeCanvas&>(canvas);
    // Without a bar there is nothing to scroll and no event takes place.
    if (!c->barre()) return;
    owner_.userEvent([c, rows] {
        const int position = c->limite(c->scrollPosition() + rows);
        // Handlers hear only of real movement. With a last position of 90, scrolling 5 rows from
        // 88 reports 90, and scrolling 5 more reports nothing.
        if (position == c->scrollPosition()) return;
        c->deplacer(position);
        callCopy(c->onRowsScrolled, position);
    });
}

void FakeUi::leave(platform::Canvas& canvas) {
    platform::Canvas* c = &canvas;
    owner_.userEvent([c] { callCopy(c->onMouseLeave); });
}

void FakeUi::press(platform::Canvas& canvas, int x, int y) {
    platform::Canvas* c = &canvas;
    owner_.userEvent([c, x, y] {
        // A press focuses the canvas before its handler runs, so hasFocus is already true there.
        c->setFocus();
        callCopy(c->onMouseDown, x, y);
    });
}

void FakeUi::endSession() {
    // The forms are listed beforehand because a handler may open or close windows, which changes
    // live_ during the walk.
    std::vector<FakeForm*> forms;
    for (auto& [name, form] : live_) forms.push_back(form);
    owner_.userEvent([this, forms] {
        for (FakeForm* f : forms) {
            // A form that an earlier handler closed is skipped. Looking for its pointer in live_
            // tells this without touching the form, which may no longer exist.
            bool alive = false;
            for (auto& [name, form] : live_) alive = alive || form == f;
            if (alive) callCopy(f->onEndSession);
        }
    });
}

}  // namespace fake
