// The modal driver and button presses for window tests.
#include "tests/support/ui/modal_driver.h"

namespace uitest {

// For a modal form only, asks the form to close once the click has set a modal result. A button
// with no parent form, or on a modeless one, returns false after its click.
bool Press(TButton& button) {
    TForm* form = button.ParentForm();
    GuardedCall([&] { button.Click(); });
    if (!form || !form->Modal()) return false;
    bool closed = false;
    GuardedCall([&] { closed = form->CloseIfModalResultSet(); });
    return closed;
}

bool CloseBox(TForm& form) {
    if (!form.Widget()) return false;
    form.Widget()->close();
    // False when the form refused the close and stays visible.
    return !form.Widget()->isVisible();
}

ModalDriver::ModalDriver() {
    previous_ = CurrentModalShowHook();
    SetModalShowHook([this](TForm& form) { Drive(form); });
}

ModalDriver::~ModalDriver() { SetModalShowHook(previous_); }

void ModalDriver::Drive(TForm& form) {
    // Unnamed forms are recorded under the type name that typeid reports.
    shown_.push_back(form.Name.empty() ? typeid(form).name() : form.Name);
    // The slot is reserved before the script runs, so a modal window that the script shows in turn
    // records after it and Results() stays in showing order.
    size_t slot = results_.size();
    results_.push_back(mrNone);
    auto named = byName_.find(form.Name);
    if (named != byName_.end()) {
        named->second(form);
    } else if (auto typed = byType_.find(std::type_index(typeid(form))); typed != byType_.end()) {
        typed->second(form);
    }
    // A window nobody scripted is closed as with its close box: mrCancel.
    results_[slot] = form.ModalResult() == mrNone ? mrCancel : form.ModalResult();
}

}  // namespace uitest
