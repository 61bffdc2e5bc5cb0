// The edit boxes' own context menu.
#include "platform/ui/edit_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "platform/ui/controls.h"

QMenu* NewEditMenu(QWidget* owner, const EditMenuEntries& entries) {
    auto* menu = new QMenu(owner);
    // Each entry gets an object name to find it by, its standard shortcut unless the key is
    // UnknownKey, and the enabled state read once, when the menu is built.
    auto add = [&](const char* name, const char* caption, QKeySequence::StandardKey key, const EditMenuEntry& entry) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        if (key != QKeySequence::UnknownKey) action->setShortcut(QKeySequence(key));
        action->setEnabled(entry.enabled);
        // The routine is captured by value, so `entries` need not outlive the menu; an empty
        // routine makes the click do nothing.
        QObject::connect(action, &QAction::triggered, owner, [run = entry.run] {
            if (run) GuardedCall(run);
        });
    };
    add("edit-undo", "Geri Al", QKeySequence::Undo, entries.undo);
    menu->addSeparator();
    add("edit-cut", "Kes", QKeySequence::Cut, entries.cut);
    add("edit-copy", "Kopyala", QKeySequence::Copy, entries.copy);
    add("edit-paste", "Yapıştır", QKeySequence::Paste, entries.paste);
    // Delete has no standard shortcut here.
    add("edit-delete", "Sil", QKeySequence::UnknownKey, entries.erase);
    menu->addSeparator();
    add("select-all", "Tümünü Seç", QKeySequence::SelectAll, entries.selectAll);
    return menu;
}
