// The context menu of an edit box that keeps its own rules (a mask, a typed value): the entries
// of a Turkish desktop's edit menu, each running the box's own routine, so that no entry changes
// the text behind the rules' back.
#pragma once

#include <functional>

class QMenu;
class QWidget;

struct EditMenuEntry {
    bool enabled = false;
    std::function<void()> run;
};

struct EditMenuEntries {
    EditMenuEntry undo;
    EditMenuEntry cut;
    EditMenuEntry copy;
    EditMenuEntry paste;
    EditMenuEntry erase;
    EditMenuEntry selectAll;
};

// "Geri Al", "Kes", "Kopyala", "Yapıştır", "Sil", "Tümünü Seç", owned by `owner`; an entry's
// routine runs as a handler does (an exception is shown, never crosses Qt's loop).
QMenu* NewEditMenu(QWidget* owner, const EditMenuEntries& entries);
