#include "platform/form_host.h"

namespace platform {

FormHost::FormHost(Ui& ui, const FormDef& form, std::span<const ControlDef> controls, std::span<const TimerDef> timers)
    : ui_(ui), def_(form), controls_(controls), timers_(timers) {}

FormHost::~FormHost() = default;

void FormHost::bindAll(Form* form) {
    for (Binding* b = first_; b; b = b->next) b->bind(*b, form);
}

void FormHost::load() {
    if (form_) return;
    form_ = ui_.createForm(def_, controls_, timers_);
    bindAll(form_.get());
    wire();
    Form_Load();
}

void FormHost::show() {
    load();
    // Form_Load may itself have called unload(), leaving no form to show.
    if (form_) form_->show();
}

void FormHost::unload() {
    if (!form_) return;
    bindAll(nullptr);
    ui_.dispose(std::move(form_));
}

}  // namespace platform
