// Windows and the application object: TForm (caption, border, position, modal showing and
// its result, close handling, key preview, active control), TDataModule, TApplication (form
// creation order, main form, run loop, hints, exception display) and TScreen (cursor).
//
// A window class derives from TForm; its components are named members created in the
// window's *_layout.cpp (see tests/ui/sample_form* for the pattern), its handlers are methods
// and its events are the std::function members below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/ui/controls.h"

class FormWidget;
class TButton;
class QEventLoop;
class QMenuBar;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = std::set<TBorderIcon>;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(const TBorderIcons& icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    // Width and Height of a form include its frame (and menu bar), as the class library
    // counts them; ClientWidth/ClientHeight are the area the controls are placed in.
    int Width() const override;
    int Height() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    QWidget* ClientWidget() const override;
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }

    // The control that has (or gets, when the window shows) the focus inside this window.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the next (or previous) control in tab order, as Tab does.
    void SelectNext(TWinControl* current, bool forward = true, bool checkTabStop = true);

    void SetVisible(bool visible) override;
    void SetFocus() override;
    // Shows the window modelessly; OnShow fires just before it becomes visible.
    void Show();
    void Hide();
    // Asks to close: OnCloseQuery, then OnClose with the action (caHide by default).
    void Close();
    // Shows the window modally and returns its ModalResult once it closes. The window stays
    // on top of its caller; windows opened from it stack above it.
    virtual TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    // A result other than mrNone set while the window is modal closes it once the handler
    // that set it has returned (a handler may set it back to mrNone and keep it open).
    void SetModalResult(TModalResult result);
    bool Modal() const { return modal_; }
    // Runs the close of a modal window whose ModalResult is set (OnCloseQuery, OnClose); a
    // refusal sets the result back to mrNone. The modal loop calls it after the handler that
    // set the result; a test driver calls it after each button it presses. True when closed.
    bool CloseIfModalResultSet();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Called by TApplication::CreateForm once the layout is built and the constructor has run.
    void DoCreate();

    // The enabled, visible button with Default (or Cancel) set, or null.
    TButton* DialogButton(bool defaultButton) const;

protected:
    // The user's close box: the result becomes mrCancel when modal, then Close().
    friend class FormWidget;
    friend class ControlEventFilter;
    friend void RouteFocusChange(QWidget* old, QWidget* now);
    bool CloseFromWindowSystem();
    bool RunCloseHandlers(TCloseAction& action);
    int FrameWidth() const;
    int FrameHeight() const;
    int MenuHeight() const;
    void ApplyFrame();
    void PlaceOnScreen();
    void ApplyFocusOnShow();
    void RunModalLoop();
    void ScaleToScreen();

private:
    friend class TWinControl;
    void ForgetControl(TWinControl* control);
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    TWinControl* activeControl_ = nullptr;
    // The focus routing (RouteFocusChange in controls.cpp): true while it runs the exit and
    // entry handlers of one move; a move a handler asks for meanwhile is kept in focusRequest_
    // for the running routing to follow. focusRoutings_ counts the routings begun, so that
    // SetFocus can tell whether Qt's own focus change was routed already.
    bool routingFocus_ = false;
    TWinControl* focusRequest_ = nullptr;
    unsigned focusRoutings_ = 0;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool driven_ = false;
    bool closing_ = false;
    bool placed_ = false;
    bool tearingDown_ = false;
    friend class TApplication;
};

// Puts a menu bar above the client area of a form (used by TMainMenu).
void AttachMenuBar(TForm* form, QMenuBar* bar);

// A non-visual container of datasets and connections (the data module of a program).
class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    void DoCreate();
};

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Prepares the application (the Qt application object must exist).
    void Initialize();

    // Creates a window or data module owned by the application, in call order; the first
    // form created becomes the main form. `ref` receives the instance before its OnCreate
    // runs, as the global instance of a window does. `args` follow the owner, for a window
    // class that serves more than one instance.
    template <class T, class... Args>
    void CreateForm(T*& ref, Args&&... args) {
        ref = new T(this, std::forward<Args>(args)...);
        Created(ref);
    }

    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and runs the event loop until the main form closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles pending window events (repaints, posted events) and returns.
    void ProcessMessages();

    std::string Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // The long hint of the control under the mouse; setting it fires OnHint.
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    TNotifyEvent OnHint;

    // The handler every guarded dispatch reaches: EAbort is silent, anything else goes to
    // OnException when assigned, else to ShowException.
    void HandleException(TObject* Sender);
    // The default display: a message box with the error text, captioned with the title.
    void ShowException(const std::exception& E);
    TExceptionEvent OnException;

    // The class library's Application->MessageBox: see MessageBox in dialogs.h.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Forms currently showing modally, innermost last.
    const std::vector<TForm*>& ModalStack() const { return modalStack_; }

private:
    friend class TForm;
    void Created(TComponent* component);
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    QEventLoop* loop_ = nullptr;
    std::string title_ = "VELMO Fatura";
    std::string hint_;
    bool showHint_ = true;
    std::vector<TForm*> modalStack_;
};

// The one application object; it exists for the life of the program.
extern TApplication* Application;

// Qt's own texts (the buttons of message boxes, the file and print dialogs) in Turkish, as the
// program's own texts are, whatever the user's locale. Installed on the Qt application before
// any window is made; once is enough, a second call changes nothing. False when Qt's Turkish
// translation file is not installed: Qt's texts then stay English.
bool InstallQtTurkishTranslations();
// Takes them away again (Qt's texts go back to English).
void RemoveQtTurkishTranslations();
// Qt's own text for a standard button ("OK", "Cancel", "&Yes"...) in the installed language.
std::string QtStandardButtonText(const char* english);

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    // crHourGlass shows the busy cursor over every window until set back to crDefault.
    void SetCursor(TCursor cursor);
    int Width() const;
    int Height() const;
    // The screen's logical resolution (96 where there is no screen); windows laid out at 96
    // are scaled to it when first shown.
    int PixelsPerInch() const;
    TForm* ActiveForm() const;
    TWinControl* ActiveControl() const;

private:
    TCursor cursor_ = crDefault;
};

extern TScreen* Screen;

// Modal showing goes through this hook when one is set: tests put a driver here that fills
// the window's controls and presses its buttons, without a nested event loop. The hook
// receives the window after OnShow and returns nothing; the window's ModalResult afterwards
// is the result (mrCancel when the driver set none).
using ModalShowHook = std::function<void(TForm& form)>;
void SetModalShowHook(ModalShowHook hook);
const ModalShowHook& CurrentModalShowHook();
