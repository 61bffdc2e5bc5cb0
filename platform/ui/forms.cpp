// Windows, modal showing, the application object and the screen over Qt top-level widgets.
#include "platform/ui/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
ModalShowHook& HookSlot() {
    static ModalShowHook hook;
    return hook;
}

// The resolution the layouts are drawn for.
constexpr int kDesignPixelsPerInch = 96;

// The frame a window system adds around the client area; Width and Height of a form count it.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 34;

// Created with the first use so that Application and Screen exist before any window does.
struct GlobalsMaker {
    GlobalsMaker() {
        if (!Application) Application = new TApplication();
        if (!Screen) Screen = new TScreen();
    }
};
GlobalsMaker globalsMaker;
}  // namespace

void SetModalShowHook(ModalShowHook hook) { HookSlot() = std::move(hook); }
const ModalShowHook& CurrentModalShowHook() { return HookSlot(); }

// ---------------------------------------------------------------- FormWidget

// The top-level widget of a form: a menu bar slot above the client area, and the close box.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form) : form_(form) {
        client_ = new QWidget(this);
        client_->setObjectName("client");
    }
    QWidget* client() const { return client_; }
    void setMenuBar(QMenuBar* bar) {
        menuBar_ = bar;
        if (bar) {
            bar->setParent(this);
            bar->show();
        }
        layoutInside();
    }
    int menuHeight() const { return menuBar_ ? menuBar_->sizeHint().height() : 0; }
    // Places the menu bar and the client area; called on resizes, which a hidden window only
    // gets when it is shown, so also straight after the program sets its size.
    void layoutInside() {
        int top = menuHeight();
        if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
        client_->setGeometry(0, top, width(), std::max(0, height() - top));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layoutInside();
    }
    void closeEvent(QCloseEvent* event) override {
        bool closed = true;
        GuardedCall([&] { closed = form_->CloseFromWindowSystem(); });
        if (closed)
            event->accept();
        else
            event->ignore();
    }

private:
    TForm* form_;
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
};

void AttachMenuBar(TForm* form, QMenuBar* bar) {
    if (auto* w = dynamic_cast<FormWidget*>(form->Widget())) w->setMenuBar(bar);
}

// ---------------------------------------------------------------- TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    auto* w = new FormWidget(this);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(320, 240);
    AttachWidget(w);
    // A window draws with its own font (and its controls with it, unless they have one of
    // their own), never with the desktop's default: the layouts are measured for it.
    ApplyFont();
    TControl::SetVisible(false);
    ApplyFrame();
}

TForm::~TForm() {
    // Out of sight first, so that controls going away move no focus around (and fire no
    // OnEnter/OnExit) while the window is half torn down.
    tearingDown_ = true;
    if (Widget()) Widget()->hide();
    DestroyComponents();
    if (Application) {
        auto& stack = Application->modalStack_;
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
    }
    if (OnDestroy) GuardedCall([this] { OnDestroy(this); });
}

QWidget* TForm::ClientWidget() const {
    auto* w = dynamic_cast<FormWidget*>(Widget());
    return w ? w->client() : Widget();
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    Widget()->setWindowTitle(ToQString(caption));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyFrame();
}
void TForm::SetBorderIcons(const TBorderIcons& icons) {
    borderIcons_ = icons;
    ApplyFrame();
}

void TForm::ApplyFrame() {
    QWidget* w = Widget();
    bool wasVisible = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderStyle_ == bsDialog || borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin)
            flags |= Qt::Dialog;
        if (borderIcons_.count(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_.count(biMinimize) && borderStyle_ != bsDialog) flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_.count(biMaximize) && borderStyle_ != bsDialog) flags |= Qt::WindowMaximizeButtonHint;
    }
    w->setWindowFlags(flags);
    bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsNone ||
                 borderStyle_ == bsToolWindow;
    if (fixed)
        w->setFixedSize(w->size());
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (wasVisible) w->show();
}

int TForm::FrameWidth() const { return borderStyle_ == bsNone ? 0 : kFrameWidth; }
int TForm::FrameHeight() const {
    auto* w = dynamic_cast<FormWidget*>(Widget());
    int menu = w ? w->menuHeight() : 0;
    return (borderStyle_ == bsNone ? 0 : kFrameHeight) + menu;
}

int TForm::Width() const { return Widget()->width() + FrameWidth(); }
int TForm::Height() const { return Widget()->height() + FrameHeight() - MenuHeight(); }
int TForm::MenuHeight() const {
    auto* w = dynamic_cast<FormWidget*>(Widget());
    return w ? w->menuHeight() : 0;
}
int TForm::ClientWidth() const { return ClientWidget()->width(); }
int TForm::ClientHeight() const { return ClientWidget()->height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    QWidget* w = Widget();
    int cw = std::max(0, width - FrameWidth());
    int ch = std::max(0, height - (FrameHeight() - MenuHeight()));
    bool fixed = w->minimumSize() == w->maximumSize();
    if (fixed)
        w->setFixedSize(cw, ch);
    else
        w->resize(cw, ch);
    w->move(left, top);
    if (auto* fw = dynamic_cast<FormWidget*>(w)) fw->layoutInside();
    AlignControls();
}

void TForm::SetClientWidth(int width) { SetBounds(Left(), Top(), width + FrameWidth(), Height()); }
void TForm::SetClientHeight(int height) { SetBounds(Left(), Top(), Width(), height + FrameHeight()); }

void TForm::SetPosition(TPosition position) { position_ = position; }

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (!Widget()->isVisible()) return;
    if (state == wsMaximized)
        Widget()->showMaximized();
    else if (state == wsMinimized)
        Widget()->showMinimized();
    else
        Widget()->showNormal();
}

void TForm::PlaceOnScreen() {
    if (position_ != poScreenCenter && position_ != poDesktopCenter && position_ != poMainFormCenter &&
        position_ != poOwnerFormCenter)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if ((position_ == poMainFormCenter || position_ == poOwnerFormCenter) && Application && Application->MainForm() &&
        Application->MainForm() != this && Application->MainForm()->Widget()->isVisible())
        area = Application->MainForm()->Widget()->frameGeometry();
    QSize size(Width(), Height());
    Widget()->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

namespace {

int MulDiv(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Places and sizes every control under `parent` for `ppi`; fonts of their own keep their
// point size. Auto-sized labels measure their text again in the new font.
void ScaleControls(TWinControl& parent, int ppi) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* control = parent.Controls(i);
        if (!control->ParentFont()) control->Font().SetPixelsPerInch(ppi);
        control->SetBounds(
            MulDiv(control->Left(), ppi, kDesignPixelsPerInch), MulDiv(control->Top(), ppi, kDesignPixelsPerInch),
            MulDiv(control->Width(), ppi, kDesignPixelsPerInch), MulDiv(control->Height(), ppi, kDesignPixelsPerInch));
        if (auto* label = dynamic_cast<TLabel*>(control); label && label->AutoSize())
            label->SetCaption(label->Caption());
        if (auto* inner = dynamic_cast<TWinControl*>(control)) ScaleControls(*inner, ppi);
    }
}

}  // namespace

void TForm::ScaleToScreen() {
    // The layouts are in pixels at 96 per inch with an 8 point font: on a screen of another
    // logical resolution the window and everything on it grow or shrink with it, as the
    // class library scales a form when it loads it.
    const int ppi = Screen ? Screen->PixelsPerInch() : kDesignPixelsPerInch;
    if (ppi == kDesignPixelsPerInch || ppi <= 0) return;
    const int clientWidth = MulDiv(ClientWidth(), ppi, kDesignPixelsPerInch);
    const int clientHeight = MulDiv(ClientHeight(), ppi, kDesignPixelsPerInch);
    Font().SetPixelsPerInch(ppi);
    ScaleControls(*this, ppi);
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
}

void TForm::SetActiveControl(TWinControl* control) {
    if (control && Widget()->isVisible()) {
        control->SetFocus();
        return;
    }
    activeControl_ = control;
}

void TForm::ForgetControl(TWinControl* control) {
    if (activeControl_ == control) activeControl_ = nullptr;
    if (focusRequest_ == control) focusRequest_ = nullptr;
}

void TForm::ApplyFocusOnShow() {
    TWinControl* target = activeControl_;
    if (!target) {
        // The first control in tab order that can take the focus, as a new window does.
        QWidget* w = ClientWidget()->nextInFocusChain();
        for (int guard = 0; w && w != ClientWidget() && guard < 1000; ++guard, w = w->nextInFocusChain()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == Widget()) {
                target = dynamic_cast<TWinControl*>(TControl::FromWidget(w));
                if (target) break;
            }
        }
    }
    activeControl_ = nullptr;
    if (target && target->CanFocus()) target->SetFocus();
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    QWidget* start = current && current->Widget() ? current->Widget() : ClientWidget();
    QWidget* w = start;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return;
        if (w->window() != Widget() || !w->isVisible() || !w->isEnabled()) continue;
        auto* control = dynamic_cast<TWinControl*>(TControl::FromWidget(w));
        if (!control || control == this || control->Widget() != w) continue;
        if (checkTabStop && !control->TabStop()) continue;
        control->SetFocus();
        return;
    }
}

void TForm::SetVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

void TForm::Show() {
    if (Widget()->isVisible()) {
        Widget()->raise();
        Widget()->activateWindow();
        return;
    }
    if (!placed_) {
        ScaleToScreen();
        PlaceOnScreen();
        placed_ = true;
    }
    TControl::SetVisible(true);
    if (OnShow) OnShow(this);
    Widget()->show();
    if (windowState_ == wsMaximized) Widget()->showMaximized();
    Widget()->raise();
    Widget()->activateWindow();
    ApplyFocusOnShow();
    if (OnActivate) OnActivate(this);
}

void TForm::Hide() {
    if (!Widget()->isVisible()) return;
    TControl::SetVisible(false);
    Widget()->hide();
    if (OnHide) OnHide(this);
}

void TForm::SetFocus() {
    Widget()->raise();
    Widget()->activateWindow();
}

namespace {

// Holds a re-entry flag up for the length of a scope, also when a close handler throws.
class RaisedWhileInScope {
public:
    explicit RaisedWhileInScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~RaisedWhileInScope() { flag_ = false; }
    RaisedWhileInScope(const RaisedWhileInScope&) = delete;
    RaisedWhileInScope& operator=(const RaisedWhileInScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

bool TForm::RunCloseHandlers(TCloseAction& action) {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return false;
    action = (Application && Application->MainForm() == this) ? caFree : caHide;
    if (modal_) action = caHide;
    if (OnClose) OnClose(this, action);
    return action != caNone;
}

void TForm::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (closing_) return;
    const RaisedWhileInScope closing{closing_};
    TCloseAction action = caHide;
    if (!RunCloseHandlers(action)) return;
    if (action == caMinimize) {
        Widget()->showMinimized();
        return;
    }
    Hide();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caFree)
        QTimer::singleShot(0, Widget(), [this] { delete this; });
}

bool TForm::CloseFromWindowSystem() {
    if (modal_) {
        modalResult_ = mrCancel;
        return CloseIfModalResultSet();
    }
    Close();
    return !Widget()->isVisible();
}

void TForm::SetModalResult(TModalResult result) {
    // Only noted here: the window's own modal loop (or a test driver) decides once the
    // handler that set it has returned, which may have set it back to mrNone.
    modalResult_ = result;
}

bool TForm::CloseIfModalResultSet() {
    if (!modal_ || modalResult_ == mrNone || closing_) return false;
    const RaisedWhileInScope closing{closing_};
    TCloseAction action = caHide;
    bool closed = false;
    try {
        closed = RunCloseHandlers(action);
    } catch (...) {
        modalResult_ = mrNone;
        throw;
    }
    if (!closed) {
        modalResult_ = mrNone;
        return false;
    }
    modal_ = false;
    Hide();
    Widget()->setWindowModality(Qt::NonModal);
    return true;
}

TModalResult TForm::ShowModal() {
    if (Widget()->isVisible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    modal_ = true;
    Application->modalStack_.push_back(this);
    struct Pop {
        TForm* form;
        ~Pop() {
            auto& stack = Application->modalStack_;
            stack.erase(std::remove(stack.begin(), stack.end(), form), stack.end());
            form->modal_ = false;
            form->driven_ = false;
        }
    } pop{this};
    Widget()->setWindowModality(Qt::ApplicationModal);

    if (const ModalShowHook& hook = CurrentModalShowHook()) {
        driven_ = true;
        Show();
        hook(*this);
        if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
        while (modal_) {
            if (CloseIfModalResultSet()) break;
            // A window that refuses to close under a driver would never return; give up.
            modal_ = false;
            Hide();
        }
        return modalResult_;
    }

    Show();
    RunModalLoop();
    if (modal_) {
        // The program is ending (Terminate) while this window waits: it closes as cancelled.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        Hide();
    }
    return modalResult_;
}

void TForm::RunModalLoop() {
    // The class library's modal loop: one round of events at a time (a click runs its whole
    // handler in it, message boxes and their own loops included), and only then is the
    // result looked at. A handler that shows a message and sets the result back to mrNone
    // therefore keeps the window open, whatever the message box's loop ran meanwhile.
    while (modal_ && !(Application && Application->Terminated())) {
        if (modalResult_ != mrNone) {
            GuardedCall([this] { CloseIfModalResultSet(); });
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::DialogExec);
    }
}

TButton* TForm::DialogButton(bool defaultButton) const {
    TButton* found = nullptr;
    std::function<void(const TWinControl*)> walk = [&](const TWinControl* c) {
        for (int i = 0; i < c->ControlCount() && !found; ++i) {
            TControl* child = c->Controls(i);
            if (!child->Visible() || !child->Enabled()) continue;
            if (auto* b = dynamic_cast<TButton*>(child)) {
                if (defaultButton ? b->Default() : b->Cancel()) found = b;
            } else if (auto* w = dynamic_cast<TWinControl*>(child)) {
                walk(w);
            }
        }
    };
    walk(this);
    return found;
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

// ---------------------------------------------------------------- TDataModule

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
TDataModule::~TDataModule() {
    DestroyComponents();
    if (OnDestroy) GuardedCall([this] { OnDestroy(this); });
}
void TDataModule::DoCreate() {
    if (OnCreate) OnCreate(this);
}

// ---------------------------------------------------------------- Qt's texts

namespace {
std::unique_ptr<QTranslator>& QtTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
}  // namespace

bool InstallQtTurkishTranslations() {
    if (QtTranslator()) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    QtTranslator() = std::move(translator);
    return true;
}

void RemoveQtTurkishTranslations() {
    if (!QtTranslator()) return;
    QCoreApplication::removeTranslator(QtTranslator().get());
    QtTranslator().reset();
}

std::string QtStandardButtonText(const char* english) {
    // Qt keeps the texts of its standard buttons under this context.
    return FromQString(QCoreApplication::translate("QPlatformTheme", english));
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    // The fonts the windows name are Windows fonts; show them with the installed look-alikes.
    QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
    QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Arial", "DejaVu Sans");
    // Printed forms are laid out in cells of the print font's "5": a serif of the same widths
    // keeps column 110 on an A4 page, where the wider DejaVu Serif pushes it off the paper.
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
    QFont::insertSubstitution("Courier New", "DejaVu Sans Mono");
    terminated_ = false;
}

void TApplication::Created(TComponent* component) {
    if (auto* form = dynamic_cast<TForm*>(component)) {
        if (!mainForm_) mainForm_ = form;
        form->DoCreate();
    } else if (auto* module = dynamic_cast<TDataModule*>(component)) {
        module->DoCreate();
    }
}

void TApplication::Run() {
    if (!mainForm_ || terminated_) return;
    running_ = true;
    GuardedCall([this] { mainForm_->Show(); });
    if (!terminated_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Modal loops above the main loop see the flag and end first, then the main loop.
    if (auto* dispatcher = QCoreApplication::eventDispatcher()) dispatcher->wakeUp();
    if (loop_) loop_->quit();
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::SetHint(const std::string& hint) {
    auto bar = hint.find('|');
    std::string longHint = bar == std::string::npos ? hint : hint.substr(bar + 1);
    if (longHint == hint_) return;
    hint_ = longHint;
    FireEvent(OnHint, this);
}

void TApplication::SetShowHint(bool show) { showHint_ = show; }

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort&) {
        // Silent by design.
    } catch (const std::exception& e) {
        if (OnException) {
            try {
                OnException(Sender, e);
            } catch (...) {
                // The handler's own failure must not escape into the event loop either.
            }
        } else {
            ShowException(e);
        }
    } catch (...) {
        ShowException(Exception(""));
    }
}

void TApplication::ShowException(const std::exception& E) {
    std::string message = E.what();
    // As the class library's default display: a sentence gets its full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    ::MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ::MessageBox(text, caption, flags);
}

// ---------------------------------------------------------------- TScreen

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    bool wasBusy = cursor_ != crDefault;
    cursor_ = cursor;
    if (!qApp) return;
    if (wasBusy) QApplication::restoreOverrideCursor();
    if (cursor == crHourGlass || cursor == crSQLWait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (cursor != crDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

int TScreen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}
int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

int TScreen::PixelsPerInch() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? static_cast<int>(std::lround(s->logicalDotsPerInch())) : kDesignPixelsPerInch;
}

TForm* TScreen::ActiveForm() const {
    QWidget* w = QApplication::activeWindow();
    return w ? dynamic_cast<TForm*>(TControl::FromWidget(w)) : nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    TForm* form = ActiveForm();
    return form ? form->ActiveControl() : nullptr;
}
