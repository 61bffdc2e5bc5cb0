// Keyboard and mouse input for window tests, delivered as Qt events to the controls' widgets
// so that every event rule (OnKeyPress, MaxLength, OnEnter/OnExit...) runs as for a user.
#pragma once

#include <Qt>
#include <string>

#include "platform/ui/forms.h"

namespace uitest {

// Shows a window modelessly and makes it the active one, so that focus moves work.
void ShowActive(TForm& form);
// Types UTF-8 text into the control that has the focus in the control's window (the
// control itself is focused first).
void TypeText(TWinControl& control, const std::string& text);
// Replaces the text of an edit box as a user does: Ctrl+A, Delete, then the new text.
void RetypeText(TWinControl& control, const std::string& text);
// One key press and release on the control (focused first).
void PressKey(TWinControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Tab (or Shift+Tab) from the control with the focus in that window.
void PressTab(TForm& form, bool backwards = false);
// A left click (or double click) in the middle of the control.
void ClickControl(TControl& control);
void DoubleClickControl(TControl& control);
// Pastes text through the clipboard with Ctrl+V.
void PasteText(TWinControl& control, const std::string& text);
// Drags a text in from elsewhere and drops it onto the control, `x` pixels from its left
// edge (a few pixels in, before the first character, when not given). A drop does not move
// the focus.
void DropText(TWinControl& control, const std::string& text, int x = 3);
// Runs pending events (timers of zero delay, deferred deletes).
void Flush();

}  // namespace uitest
