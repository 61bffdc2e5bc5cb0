// The main menu of a window and its items: captions with "&" accelerators, a caption of "-"
// for a separator, OnClick handlers, Enabled/Visible/Checked, short cuts.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class QAction;
class QMenu;
class TMainMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsSeparator() const { return caption_ == "-"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // "Ctrl+S" and the like, in Qt's key sequence text.
    void SetShortCut(const std::string& keys);
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }

    // Adds a sub-item at the end (the item takes no ownership: the component owner has it).
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(index); }
    TMenuItem* Parent() const { return parent_; }

    // Acts as the user choosing the item: fires OnClick (guarded like every event).
    void Click();
    TNotifyEvent OnClick;

private:
    friend class TMainMenu;
    void Rebuild();
    void BuildInto(QMenu* menu);
    TMainMenu* Menu() const;
    std::string caption_;
    std::string hint_;
    std::string shortCut_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TMenuItem* parent_ = nullptr;
    TMainMenu* menu_ = nullptr;
    std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
public:
    // The menu shows on `form` (its owner's window when that is a form).
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    // Adds a top-level item ("Ana Menu", "Yeni", ...).
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(index); }
    // Finds an item by caption path, accelerator marks ignored: {"Ana Menu", "Fihrist"}.
    TMenuItem* Find(const std::vector<std::string>& path) const;

    QMenuBar* MenuBar() const { return bar_.data(); }
    // Builds Qt's menus again after items changed.
    void Rebuild();

private:
    friend class TMenuItem;
    QPointer<QMenuBar> bar_;
    std::vector<TMenuItem*> items_;
};
