// Drives modal windows in tests without a nested event loop: a script per window (by class or
// by component name) fills its controls and presses its buttons; what was shown is recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace uitest {

// Presses a button as the user does (its ModalResult, then OnClick) and lets a modal window
// close when the result sticks. Returns true when the window closed.
bool Press(TButton& button);
// The user's close box on a window.
bool CloseBox(TForm& form);

class ModalDriver {
public:
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The script for every modal showing of a window of class T (most derived class).
    template <class T>
    void On(std::function<void(T&)> script) {
        byType_[std::type_index(typeid(T))] = [script](TForm& f) { script(static_cast<T&>(f)); };
    }
    // The script for the window with this component name; takes precedence over On<T>.
    void OnName(const std::string& name, std::function<void(TForm&)> script) { byName_[name] = std::move(script); }
    // Names (or class names when unnamed) of the windows shown modally, in order.
    const std::vector<std::string>& Shown() const { return shown_; }
    // Results the windows returned, in the same order.
    const std::vector<TModalResult>& Results() const { return results_; }

private:
    void Drive(TForm& form);
    std::map<std::type_index, std::function<void(TForm&)>> byType_;
    std::map<std::string, std::function<void(TForm&)>> byName_;
    std::vector<std::string> shown_;
    std::vector<TModalResult> results_;
    ModalShowHook previous_;
};

}  // namespace uitest
