// The base of every visible component: TControl (placement, visibility, font, colour, hint,
// mouse events) and TWinControl (focus, tab order, keyboard events, children), each wrapping
// one QWidget that the wrapper owns.
//
// How a new control wraps its own widget (this is how TEdit, TButton and the typed edit box
// are built):
//
//   class TMyEdit : public TWinControl {
//   public:
//       explicit TMyEdit(TComponent* AOwner) : TWinControl(AOwner) {
//           edit_ = new MyLineEdit;          // any QWidget subclass, created without a parent
//           AttachWidget(edit_);             // from here on the wrapper owns and deletes it
//           QObject::connect(edit_, &QLineEdit::textChanged,
//                            [this] { FireEvent(OnChange, this); });
//       }
//       TNotifyEvent OnChange;
//   protected:
//       void KeyPress(char32_t& Key) override {   // filter first, then the user's handler
//           if (Key == U'x') Key = 0;
//           TWinControl::KeyPress(Key);
//       }
//   private:
//       MyLineEdit* edit_;
//   };
//
// AttachWidget installs the event filter that turns Qt's focus, key and mouse events into
// DoEnter/DoExit, KeyDown/KeyPress/KeyUp and Click/DblClick, so a subclass normally needs no
// event overrides on its widget. Every call from Qt into a handler must go through FireEvent
// or GuardedCall: an exception never crosses the Qt event loop, it is shown by the
// application's handler and the window stays open.
//
// Ownership: the TComponent owner deletes the wrapper; the wrapper deletes its widget. Qt
// parent links (SetParent) only place widgets; before a wrapper deletes its widget it lifts
// out the widgets of other wrappers, so nothing is deleted twice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/rtl/component.h"
#include "platform/ui/types.h"

class TWinControl;
class TForm;
class ControlEventFilter;

// Runs `call` as every dispatch from Qt into program code runs: an escaping exception goes to
// Application->HandleException and does not propagate.
void GuardedCall(const std::function<void()>& call);

// Calls an event when one is assigned, guarded as above.
template <class Event, class... Args>
void FireEvent(const Event& event, Args&&... args) {
    if (event) GuardedCall([&] { event(args...); });
}

using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A font description; a control applies it to its widget whenever it changes. Height is the
// class library's: negative means the character height in pixels, positive the cell height.
class TFont {
public:
    TFont();
    std::string Name() const { return name_; }
    void SetName(const std::string& name);
    // Size in points and Height in pixels describe the same thing at PixelsPerInch; Height is
    // kept exactly as set (a printer font of height -77 stays -77).
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int height);
    TFontStyles Style() const { return style_; }
    void SetStyle(const TFontStyles& style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int PixelsPerInch() const { return pixelsPerInch_; }
    // Changing the resolution keeps the point size, as a canvas does with its font.
    void SetPixelsPerInch(int ppi);
    void Assign(const TFont& other);

    // Called after every change (the owning control re-applies the font).
    std::function<void()> OnChange;

private:
    void Changed();
    std::string name_;
    int height_ = -11;
    TFontStyles style_;
    TColor color_ = clWindowText;
    int pixelsPerInch_ = 96;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The wrapped widget (null only for a control that has none, such as a menu).
    QWidget* Widget() const;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    // The form this control sits on, following parents (null when not placed yet).
    TForm* ParentForm() const;

    int Left() const;
    int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    virtual void SetBounds(int left, int top, int width, int height);
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // "short|long": the short part is the tooltip, the long part the application hint.
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    // Whether the tooltip shows: this control's or a parent's ShowHint is on.
    bool HintShown() const;

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    // True while the control shows its parent's font (its own Font was never changed).
    bool ParentFont() const { return parentFont_; }
    TColor Color() const { return color_; }
    virtual void SetColor(TColor color);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    void BringToFront();
    void SendToBack();
    void Repaint();
    void Refresh() { Repaint(); }
    void Invalidate();

    // Acts as a user click: fires OnClick (and whatever the control does on a click).
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The wrapper of a widget or of the nearest ancestor widget that has one.
    static TControl* FromWidget(const QObject* widget);

protected:
    // Hands the control its widget (created without a parent); call once from the constructor.
    void AttachWidget(QWidget* widget);
    // Routes the events of an inner widget made later (an in-place editor) to this control.
    void WatchChildWidget(QWidget* child);
    // Re-applies Font to the widget; a control that draws its text elsewhere overrides it.
    virtual void ApplyFont();
    virtual void ApplyColor();
    // Mouse dispatch from the event filter; the defaults fire the events.
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Whether a mouse release on the widget counts as Click (buttons and check boxes report
    // their own clicks through Qt's signals and answer false).
    virtual bool ClickOnMouseRelease() const { return true; }

private:
    friend class ControlEventFilter;
    friend class TWinControl;
    // Guarded: when Qt tears down a window at exit before our owners run, nothing dangles.
    QPointer<QWidget> widget_;
    ControlEventFilter* filter_ = nullptr;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool parentFont_ = true;
    std::string hint_;
    TFont font_;
    TColor color_ = clDefault;
    TCursor cursor_ = crDefault;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    int TabOrder() const { return tabOrder_; }
    // Position among the siblings' tab order, as the class library numbers it (0 first).
    void SetTabOrder(int order);

    // Gives this control the keyboard focus; on a hidden window it becomes the window's active
    // control. Raises EInvalidOperation "Cannot focus a disabled or invisible window" when
    // the control or a container of it is hidden or disabled.
    virtual void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    int ControlCount() const { return static_cast<int>(children_.size()); }
    TControl* Controls(int index) const { return children_.at(index); }

    // Places children with an Align other than alNone, as the class library does on resize.
    void AlignControls();

    // The widget children are placed in: the wrapped widget itself, or an inner one for
    // controls with a frame of their own (a scroll box's viewport, a form's area under its menu).
    virtual QWidget* ClientWidget() const { return Widget(); }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

    // Dispatch points; subclasses filter keys by overriding and calling the base. Setting a key
    // to 0 drops it; KeyPress may also replace the character.
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyPress(char32_t& Key);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    // The focus routing calls DoExit on the control being left, only when it was entered, and
    // then DoEnter on the one that gets the focus. DoExit refuses the move by raising (shown
    // once the focus has settled) or by setting the focus back on its own control: the focus
    // stays and nothing is entered. A handler's SetFocus elsewhere is followed as a move on.
    virtual void DoEnter();
    virtual void DoExit();

protected:
    // Whether the control takes Return itself (a memo) instead of pressing the default button.
    virtual bool WantsReturn() const { return false; }

private:
    friend class TControl;
    friend class ControlEventFilter;
    void ApplyTabOrder();
    std::vector<TControl*> children_;
    bool tabStop_ = true;
    int tabOrder_ = -1;
};
