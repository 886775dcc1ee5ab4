#pragma once
// One shape for every window of the programs: the window is made from its
// tables on first use, its controls and timers are reached through typed
// members bound by name while it is loaded, and its handlers are connected
// in one place. A window class derives from FormHost, declares a Bound<T>
// member per control it uses, and overrides wire() and Form_Load().

#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/ui.h"

namespace platform {

class FormHost {
public:
    FormHost(Ui& ui, const FormDef& form, std::span<const ControlDef> controls, std::span<const TimerDef> timers = {});
    virtual ~FormHost();
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;

    // Creates the window hidden, binds the members, connects the handlers and
    // runs Form_Load. Nothing when it is loaded already.
    void load();
    // Loads when needed, then shows (not modal).
    void show();
    // Destroys the window; the members read null until the next load. Safe
    // from one of the window's own handlers.
    void unload();
    bool loaded() const { return form_ != nullptr; }
    Form* form() const { return form_.get(); }

protected:
    virtual void wire() {}
    virtual void Form_Load() {}
    Ui& ui() const { return ui_; }

private:
    template <class T>
    friend class Bound;

    // The members bound by name, in the order they were declared: a list
    // threaded through the members themselves, which cost nothing to add.
    struct Binding {
        Binding* next = nullptr;
        void (*bind)(Binding& self, Form* form) = nullptr;
    };
    void bindAll(Form* form);

    Ui& ui_;
    const FormDef& def_;
    std::span<const ControlDef> controls_;
    std::span<const TimerDef> timers_;
    std::unique_ptr<Form> form_;
    Binding* first_ = nullptr;
    Binding** last_ = &first_;
};

// A control (or, with T = Timer, a timer) of a hosted window. Null while the
// window is not loaded; a name the window's tables do not declare stops the
// program at the load, as a programming error.
// The name is a literal of the window's class, as its tables' names are.
template <class T>
class Bound : FormHost::Binding {
public:
    Bound(FormHost& host, std::string_view name, int index = -1) : name_(name), index_(index) {
        bind = [](Binding& self, Form* form) { static_cast<Bound&>(self).bindTo(form); };
        *host.last_ = this;
        host.last_ = &next;
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    void bindTo(Form* form) {
        if (!form) {
            ptr_ = nullptr;
        } else if constexpr (std::is_same_v<T, Timer>) {
            ptr_ = &form->timer(name_);
        } else {
            ptr_ = &form->control<T>(name_, index_);
        }
    }

    std::string_view name_;
    int index_;
    T* ptr_ = nullptr;
};

}  // namespace platform
