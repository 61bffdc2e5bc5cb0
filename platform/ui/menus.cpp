// The main menu over QMenuBar; Qt's menus are rebuilt from the items whenever they change.
#include "platform/ui/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"

namespace {
// Strips '&' marks so captions compare as shown: "&File" gives "File", "A&&B" gives "A&B", and a
// lone trailing '&' is dropped.
std::string WithoutMarks(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // Qt's actions call back into the items; a menu that outlives an item drops its action.
    TMainMenu* menu = Menu();
    // Children are orphaned, not deleted; each keeps its own subtree but no longer reaches a main
    // menu.
    for (TMenuItem* child : items_)
        child->parent_ = nullptr;
    if (parent_) {
        auto& siblings = parent_->items_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (menu_) {
        auto& top = menu_->items_;
        top.erase(std::remove(top.begin(), top.end(), this), top.end());
    }
    parent_ = nullptr;
    menu_ = nullptr;
    // The rebuild runs only after this item is gone from every list, so no new action captures it.
    if (menu) menu->Rebuild();
}

// Only a top-level item has menu_ set (by TMainMenu::Add), so the walk climbs to the root; an item
// under an unattached root gives nullptr.
TMainMenu* TMenuItem::Menu() const {
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->menu_;
}

void TMenuItem::Rebuild() {
    if (TMainMenu* menu = Menu()) menu->Rebuild();
}

void TMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    Rebuild();
}
void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Rebuild();
}
void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    Rebuild();
}
void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    Rebuild();
}
void TMenuItem::SetShortCut(const std::string& keys) {
    shortCut_ = keys;
    Rebuild();
}

void TMenuItem::Add(TMenuItem* item) {
    item->parent_ = this;
    items_.push_back(item);
    Rebuild();
}

void TMenuItem::Click() { FireEvent(OnClick, this); }

void TMenuItem::BuildInto(QMenu* menu) {
    // Every "-" line is drawn where it stands, a first or a doubled one too, as the class
    // library's menus draw them; Qt would hide those.
    menu->setSeparatorsCollapsible(false);
    // A hidden item is skipped with its whole subtree. An item with children becomes a submenu, so
    // its checked state and shortcut are not applied.
    for (TMenuItem* item : items_) {
        if (!item->visible_) continue;
        if (item->IsSeparator()) {
            menu->addSeparator();
        } else if (!item->items_.empty()) {
            QMenu* sub = menu->addMenu(ToQString(item->caption_));
            sub->setEnabled(item->enabled_);
            item->BuildInto(sub);
        } else {
            QAction* action = menu->addAction(ToQString(item->caption_));
            action->setEnabled(item->enabled_);
            // Only checked items are made checkable; an unchecked one shows as a plain entry.
            if (item->checked_) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!item->shortCut_.empty()) action->setShortcut(QKeySequence(ToQString(item->shortCut_)));
            // The action is the connection's context, so clearing the bar drops these lambdas and
            // their raw item pointers.
            QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
            QObject::connect(action, &QAction::hovered, action, [item] {
                if (Application) Application->SetHint(item->hint_);
            });
        }
    }
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner) {
    bar_ = new QMenuBar;
    if (auto* form = dynamic_cast<TForm*>(AOwner)) AttachMenuBar(form, bar_.data());
}

TMainMenu::~TMainMenu() {
    // Clearing each top item's menu link keeps their later destructors from rebuilding a menu that
    // is being destroyed.
    for (TMenuItem* item : items_)
        item->menu_ = nullptr;
    auto* form = dynamic_cast<TForm*>(Owner());
    // The form is detached only while its widget still exists.
    if (form && form->Widget()) AttachMenuBar(form, nullptr);
    delete bar_.data();
}

void TMainMenu::Add(TMenuItem* item) {
    item->menu_ = this;
    items_.push_back(item);
    Rebuild();
}

// Every change discards all of Qt's menus and actions and builds them again from the items.
void TMainMenu::Rebuild() {
    if (!bar_) return;
    bar_->clear();
    for (TMenuItem* item : items_) {
        if (!item->visible_) continue;
        // A top-level item without children is a bare action on the bar; its checked state,
        // shortcut and hint are not applied.
        if (item->items_.empty()) {
            QAction* action = bar_->addAction(ToQString(item->caption_));
            action->setEnabled(item->enabled_);
            QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
        } else {
            QMenu* menu = bar_->addMenu(ToQString(item->caption_));
            menu->setEnabled(item->enabled_);
            item->BuildInto(menu);
        }
    }
    if (auto* form = dynamic_cast<TForm*>(Owner())) AttachMenuBar(form, bar_.data());
}

// Walks the path level by level and takes the first item whose caption matches with '&' marks
// ignored on both sides, so {"File", "&Open"} finds "Open" under "&File". Hidden items are found
// too, and an empty path gives nullptr.
TMenuItem* TMainMenu::Find(const std::vector<std::string>& path) const {
    const std::vector<TMenuItem*>* level = &items_;
    TMenuItem* found = nullptr;
    for (const std::string& caption : path) {
        found = nullptr;
        for (TMenuItem* item : *level)
            if (WithoutMarks(item->caption_) == WithoutMarks(caption)) {
                found = item;
                break;
            }
        if (!found) return nullptr;
        level = &found->items_;
    }
    return found;
}
