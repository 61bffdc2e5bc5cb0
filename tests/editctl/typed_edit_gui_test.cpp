// The typed edit and money edit boxes on a real window (offscreen): keys, pastes, the context
// menu, focus moves and the calculator, with the boxes the invoice and product windows use.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editctl/money_edit.h"
#include "editctl/typed_edit.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/editctl/key_events.h"
#include "tests/support/ui/input.h"

#ifndef VELMO_SCREENSHOT_DIR
// The screenshot directory is relative unless the build defines it, so by default the pictures
// land under the working directory of the test run.
#define VELMO_SCREENSHOT_DIR "editctl-screenshots"
#endif

namespace {

using namespace editctl;  // the calculator button tags

// A window with the boxes of the invoice (Tvk_a, Tvk_b, EdKur) and the product card
// (GrupKod, Fiyat), and a default and a cancel button that must not be pressed by the boxes.
class TEditWindow : public TForm {
public:
    // Each control is created with this form as its owner and parent. The properties are set
    // before the initial text, so that text is formatted by the box's type and precision.
    TEditWindow() : TForm(nullptr) {
        Name = "EditWindow";
        SetCaption("Kutular");
        SetBounds(20, 20, 420, 220);

        // This is a three-digit right-aligned numeric box where Enter moves on. Its OnChange logs
        // every text it reaches, so tests can count exactly when changes fire.
        Tvk_a = AddBox<TTypedEdit>("Tvk_a", 10, 10);
        Tvk_a->SetEditType(etNumeric);
        Tvk_a->SetMaxLength(3);
        Tvk_a->SetEditAlign(eaRight);
        Tvk_a->SetReturnIsTab(true);
        Tvk_a->SetText("0");
        // Log entries are built as the box name, the event and the current text, for example
        // "Tvk_aChange:12", and tests compare the whole vector.
        Tvk_a->OnChange = [this](TObject*) { log.push_back("Tvk_aChange:" + Tvk_a->GetText()); };

        Tvk_b = AddBox<TTypedEdit>("Tvk_b", 10, 40);
        Tvk_b->SetEditType(etNumeric);
        Tvk_b->SetMaxLength(3);
        Tvk_b->SetReturnIsTab(true);
        Tvk_b->SetText("0");

        // EdKur allows 7 characters while "0,0000" already takes 6, so the user can type "12,0000"
        // but not "123,0000". ReturnIsTab is false, so Enter keeps the focus here.
        EdKur = AddBox<TMoneyEdit>("EdKur", 10, 70);
        EdKur->SetEditType(etFloat);
        EdKur->SetPrecision(4);
        EdKur->SetMaxLength(7);
        EdKur->SetText("0,0000");
        EdKur->SetReturnIsTab(false);
        EdKur->OnExit = [this](TObject*) { log.push_back("EdKurExit"); };

        // GrupKod starts empty, which is why its first OnExit logs "GrupKodExit:" with nothing
        // after the colon.
        GrupKod = AddBox<TTypedEdit>("GrupKod", 200, 10);
        GrupKod->SetEditType(etUppercase);
        GrupKod->SetMaxLength(25);
        GrupKod->SetReturnIsTab(true);
        GrupKod->OnExit = [this](TObject*) { log.push_back("GrupKodExit:" + GrupKod->GetText()); };

        // Fiyat shows two decimals and, under the fixture's Turkish settings, dot thousands
        // separators, as in "1.234,50".
        Fiyat = AddBox<TTypedEdit>("Fiyat", 200, 40);
        Fiyat->SetEditType(etMoney);
        Fiyat->SetPrecision(2);
        Fiyat->SetEditAlign(eaRight);
        Fiyat->SetText("0,00");
        Fiyat->SetReturnIsTab(true);
        Fiyat->OnExit = [this](TObject*) { log.push_back("FiyatExit:" + Fiyat->GetText()); };

        // Both buttons log their clicks, so a test can prove that Enter and Escape in a box never
        // reach the default or cancel button.
        OkBtn = new TButton(this);
        OkBtn->SetParent(this);
        OkBtn->SetBounds(200, 150, 75, 25);
        OkBtn->SetCaption("&Tamam");
        OkBtn->SetDefault(true);
        OkBtn->OnClick = [this](TObject*) { log.push_back("OkBtnClick"); };
        CancelBtn = new TButton(this);
        CancelBtn->SetParent(this);
        CancelBtn->SetBounds(290, 150, 75, 25);
        CancelBtn->SetCaption("&Vazgeç");
        CancelBtn->SetCancel(true);
        CancelBtn->OnClick = [this](TObject*) { log.push_back("CancelBtnClick"); };
    }

    // AddBox gives every box the same 150 by 24 size at the given position, with the form as
    // owner, and it returns the typed pointer. Tests also use it to add boxes after construction.
    template <class Box>
    Box* AddBox(const char* name, int left, int top) {
        auto* box = new Box(this);
        box->Name = name;
        box->SetParent(this);
        box->SetBounds(left, top, 150, 24);
        return box;
    }

    TTypedEdit* Tvk_a;
    TTypedEdit* Tvk_b;
    TMoneyEdit* EdKur;
    TTypedEdit* GrupKod;
    TTypedEdit* Fiyat;
    TButton* OkBtn;
    TButton* CancelBtn;
    // Events are recorded in the order they fire. SetUp clears this after showing the window, so
    // focus events from showing the window never count.
    std::vector<std::string> log;
};

using uitest::Flush;

using editctl_test::Key;

// This is the application-wide focus widget. Tests compare it with a box's inner QLineEdit, not
// with the box object itself.
QWidget* Focused() { return QApplication::focusWidget(); }

// Every test gets a freshly built, shown and active window. The Turkish format settings member is
// declared before the window, so it is in force while the window is built and formats its initial
// texts.
class EditBoxes : public testing::Test {
protected:
    // The window is shown and activated first so that key and focus events reach it. The log is
    // cleared afterwards.
    void SetUp() override {
        window = std::make_unique<TEditWindow>();
        uitest::ShowActive(*window);
        window->log.clear();
    }
    // The window is destroyed before Flush, so whatever its destruction queues is handled inside
    // this test and not in the next one.
    void TearDown() override {
        window.reset();
        Flush();
    }

    // Focuses the box and types the text one character at a time.
    void Type(TTypedEdit* box, const std::string& text) {
        // A box is focused only when it lacks the focus, because entering a box selects its whole
        // text. This keeps a caret or selection the test set up just before.
        if (Focused() != box->LineEdit()) Focus(box);
        // Text goes through UCS-4, so a character outside the basic plane, such as an emoji, is
        // sent as a single key event whose text holds both UTF-16 halves.
        for (char32_t c : ToQString(text).toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            Key(box->LineEdit(), QtKeyForChar(c), one);
        }
    }
    // Flush after SetFocus lets the focus-in handling run before any assertion: selecting the
    // text, colours, width and alignment.
    void Focus(TTypedEdit* box) {
        box->SetFocus();
        Flush();
    }
    // The clipboard is filled first, then Ctrl+V is sent with "\x16", the control character that
    // Ctrl+V produces.
    void Paste(TTypedEdit* box, const std::string& text) {
        QApplication::clipboard()->setText(ToQString(text));
        if (Focused() != box->LineEdit()) Focus(box);
        Key(box->LineEdit(), Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    }
    // Shown is what the QLineEdit displays. GetText is the box's own value, and the long-paste
    // test checks both.
    static std::string Shown(TTypedEdit* box) { return FromQString(box->LineEdit()->text()); }

    // While this lives, numbers use a comma for decimals and a dot for thousands, which every
    // expected string in the file assumes.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    std::unique_ptr<TEditWindow> window;
};

TEST_F(EditBoxes, ProgramWritesFormatAndFireOnChange) {
    // SetFloat formats to the box's precision with grouping and marks the box Modified. GetInt
    // gives 1234 for 1234.5.
    window->Fiyat->SetFloat(1234.5);
    EXPECT_EQ(Shown(window->Fiyat), "1.234,50");
    EXPECT_TRUE(window->Fiyat->Modified());
    EXPECT_DOUBLE_EQ(static_cast<double>(window->Fiyat->GetFloat()), 1234.5);
    EXPECT_EQ(window->Fiyat->GetInt(), 1234);
    // SetText reformats "12,5" to "12,50" and clears Modified, unlike SetFloat.
    window->Fiyat->SetText("12,5");
    EXPECT_EQ(Shown(window->Fiyat), "12,50");
    EXPECT_FALSE(window->Fiyat->Modified());
    // Empty text, a bare zero and non-numeric text all show the zero of the box's precision.
    for (const char* text : {"", "0", "abc"}) {
        window->Fiyat->SetText(text);
        EXPECT_EQ(Shown(window->Fiyat), "0,00") << text;
    }
    window->EdKur->SetFloat(1);
    EXPECT_EQ(Shown(window->EdKur), "1,0000");
    window->EdKur->SetFloat(123.4567);
    // MaxLength limits only what the user types. "123,4567" has 8 characters but is accepted from
    // the program.
    EXPECT_EQ(Shown(window->EdKur), "123,4567") << "MaxLength 7 holds back the user, not the program";
    window->EdKur->SetText("123,4567");
    EXPECT_EQ(Shown(window->EdKur), "123,4567") << "nor the program's text";

    // The box already shows "0", yet SetInt(0) must still log exactly one change.
    window->log.clear();
    window->Tvk_a->SetInt(0);
    EXPECT_EQ(Shown(window->Tvk_a), "0");
    EXPECT_EQ(window->log, (std::vector<std::string>{"Tvk_aChange:0"}));
}

TEST_F(EditBoxes, TypingIntoAnEmptyPrice) {
    Focus(window->Fiyat);
    // Entering the box selected "0,00", so one Backspace empties it entirely.
    Key(window->Fiyat->LineEdit(), Qt::Key_Backspace, "\b");  // the selected "0,00" goes
    EXPECT_EQ(Shown(window->Fiyat), "");
    // Each pair is a key and the text expected after it. Grouping appears at the fourth digit
    // ("1.234"), the comma opens the decimals, and the "7" is refused because precision 2 is full.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"1", "1"},      {"2", "12"},      {"3", "123"},      {"4", "1.234"},
        {",", "1.234,"}, {"5", "1.234,5"}, {"6", "1.234,56"}, {"7", "1.234,56"}};
    for (const auto& [key, shown] : steps) {
        Type(window->Fiyat, key);
        EXPECT_EQ(Shown(window->Fiyat), shown) << "after " << key;
    }
    EXPECT_TRUE(window->Fiyat->Modified());
    // A comma typed over the whole selection gives "0,00" with the caret at 2, just after "0,",
    // ready for the decimals.
    window->Fiyat->SelectAll();
    Type(window->Fiyat, ",");
    EXPECT_EQ(Shown(window->Fiyat), "0,00");
    EXPECT_EQ(window->Fiyat->LineEdit()->cursorPosition(), 2);
    EXPECT_FALSE(window->Fiyat->LineEdit()->hasSelectedText());
}

TEST_F(EditBoxes, NumericBoxTakesDigitsOnly) {
    Focus(window->Tvk_a);
    // The letter and the minus are both refused, so the box keeps showing "0".
    Type(window->Tvk_a, "a-");
    EXPECT_EQ(Shown(window->Tvk_a), "0");
    // The "1" replaces the "0" that focus entry selected, "2" and "3" are appended, and "4" would
    // exceed MaxLength 3.
    Type(window->Tvk_a, "1234");
    EXPECT_EQ(Shown(window->Tvk_a), "123") << "the selected 0 was replaced, then MaxLength 3";
    EXPECT_EQ(window->Tvk_a->GetInt(), 123);
    window->Tvk_a->SetText("");
    // Ctrl, Alt or both (AltGr) never let a non-digit in.
    Key(window->Tvk_a->LineEdit(), Qt::Key_A, "a", Qt::ControlModifier);
    // Ctrl+Alt stands for AltGr here. Unlike in the uppercase box, the "@" it carries is refused
    // because the box is numeric.
    Key(window->Tvk_a->LineEdit(), Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier);
    Key(window->Tvk_a->LineEdit(), Qt::Key_X, "x", Qt::AltModifier);
    EXPECT_EQ(Shown(window->Tvk_a), "0") << "SetText(\"\") shows 0 and nothing was added";
}

TEST_F(EditBoxes, ACommandKeyWithoutCharacterSwallowsNothingLater) {
    Focus(window->GrupKod);
    // A Ctrl key with empty text must leave nothing pending, so the very next key ç still arrives
    // and is typed as "Ç".
    Key(window->GrupKod->LineEdit(), Qt::Key_1, {}, Qt::ControlModifier);  // no text at all
    Key(window->GrupKod->LineEdit(), Qt::Key_Ccedilla, QString::fromUtf8("ç"));
    EXPECT_EQ(Shown(window->GrupKod), "Ç");
}

TEST_F(EditBoxes, UppercaseBoxTypesTurkishCapitals) {
    Type(window->GrupKod, "a");
    EXPECT_EQ(Shown(window->GrupKod), "A");
    // Uppercasing follows Turkish rules: dotted i becomes İ and dotless ı becomes I.
    Type(window->GrupKod, "iı");
    EXPECT_EQ(Shown(window->GrupKod), "AİI");
    // AltGr arrives as Ctrl+Alt and still types its character.
    Key(window->GrupKod->LineEdit(), Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Shown(window->GrupKod), "AİI@");
}

TEST_F(EditBoxes, CharactersOutsideTheBasicPlaneCountAsOne) {
    // With MaxLength 3, "A", the emoji and "B" fill the box and "c" is refused. MaxLength counts
    // code points, not UTF-16 units.
    window->GrupKod->SetMaxLength(3);
    Type(window->GrupKod, "a\U0001F600bc");
    EXPECT_EQ(Shown(window->GrupKod), "A\U0001F600B") << "MaxLength counts characters";
    // SelStart counts characters (3) while the QLineEdit cursor counts UTF-16 units (4), since the
    // emoji takes two.
    EXPECT_EQ(window->GrupKod->SelStart(), 3);
    EXPECT_EQ(window->GrupKod->LineEdit()->cursorPosition(), 4);
    // The first Backspace removes "B" and the second removes both halves of the emoji, leaving "A"
    // with the cursor at 1.
    Key(window->GrupKod->LineEdit(), Qt::Key_Backspace, "\b");
    Key(window->GrupKod->LineEdit(), Qt::Key_Backspace, "\b");
    EXPECT_EQ(Shown(window->GrupKod), "A");
    EXPECT_EQ(window->GrupKod->LineEdit()->cursorPosition(), 1);
}

TEST_F(EditBoxes, PasteFollowsTheTypeRules) {
    // A paste containing a letter is refused whole, not filtered down to "12", so "0" stays.
    Paste(window->Tvk_a, "12a");
    EXPECT_EQ(Shown(window->Tvk_a), "0");

    Focus(window->Fiyat);
    window->Fiyat->SelectAll();
    // A pasted Turkish-formatted amount is reformatted to two decimals and stays selected.
    Paste(window->Fiyat, "1.234,5");
    EXPECT_EQ(Shown(window->Fiyat), "1.234,50");
    EXPECT_EQ(FromQString(window->Fiyat->LineEdit()->selectedText()), "1.234,50");
    window->Fiyat->SelectAll();
    // Here the dot is the thousands separator in the wrong place, so the whole paste is refused
    // and the previous text remains.
    Paste(window->Fiyat, "12.5");
    EXPECT_EQ(Shown(window->Fiyat), "1.234,50") << "12.5 is not read as 125";

    // Only the first line of a multi-line paste is taken.
    Paste(window->GrupKod, "AB\nCD");
    EXPECT_EQ(Shown(window->GrupKod), "AB");
}

// Amounts round as the decimals they show, not as the binary double nearest to them.
TEST_F(EditBoxes, PricesRoundOnTheTypedDecimals) {
    // "2,675" rounds half up on its decimal digits to "2,68". The double nearest 2.675 lies
    // slightly below it and would give "2,67".
    Paste(window->Fiyat, "2,675");
    EXPECT_EQ(Shown(window->Fiyat), "2,68");
    Focus(window->GrupKod);
    // After leaving the box, GetFloat returns exactly 2.68, the shown value, not the typed 2.675.
    EXPECT_EQ(static_cast<double>(window->Fiyat->GetFloat()), 2.68);
    // The product card shows a stored price through its text.
    window->Fiyat->SetText(FloatToStr(2.675));
    EXPECT_EQ(Shown(window->Fiyat), "2,68");
    Focus(window->Fiyat);
    Focus(window->GrupKod);
    EXPECT_EQ(Shown(window->Fiyat), "2,68") << "leaving the box keeps it";
    // A digit before the minus of a signed box is refused (reachable after the calculator's ±).
    window->Fiyat->SetSigned(true);
    window->Fiyat->SetText("-5");
    Focus(window->Fiyat);
    // Home puts the caret before the "-", so the typed "1" would land in front of the sign.
    Key(window->Fiyat->LineEdit(), Qt::Key_Home);
    Type(window->Fiyat, "1");
    EXPECT_EQ(Shown(window->Fiyat), "-5,00");
    Focus(window->GrupKod);
    EXPECT_EQ(static_cast<double>(window->Fiyat->GetFloat()), -5.0);
}

TEST_F(EditBoxes, ContextMenuPasteFollowsTheSameRules) {
    Focus(window->Fiyat);
    window->Fiyat->SelectAll();
    // The menu is fetched fresh for each paste and owned by the unique_ptr, so it is deleted when
    // the lambda returns. The paste entry is found by its object name, not by its visible caption.
    auto pasteFromMenu = [&](const std::string& text) {
        QApplication::clipboard()->setText(ToQString(text));
        std::unique_ptr<QMenu> menu(window->Fiyat->CreateContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-paste")) paste = action;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
    };
    // "12.5" is refused here just as with Ctrl+V, leaving the initial "0,00".
    pasteFromMenu("12.5");
    EXPECT_EQ(Shown(window->Fiyat), "0,00");
    pasteFromMenu("7,25");
    EXPECT_EQ(Shown(window->Fiyat), "7,25");
    EXPECT_TRUE(window->Fiyat->Modified());
}

TEST_F(EditBoxes, FocusEntrySelectsAndExitReformats) {
    Focus(window->GrupKod);
    window->log.clear();
    // Tab from GrupKod reaches Fiyat, the box created after it. Leaving the empty GrupKod logs one
    // exit with no text.
    QTest::keyClick(window->GrupKod->LineEdit(), Qt::Key_Tab);
    Flush();
    ASSERT_EQ(Focused(), window->Fiyat->LineEdit());
    EXPECT_EQ(FromQString(window->Fiyat->LineEdit()->selectedText()), "0,00");
    EXPECT_EQ(window->log, (std::vector<std::string>{"GrupKodExit:"}));

    // Typing starts over the selected "0,00". On leaving, "12,5" is padded to "12,50" before
    // OnExit reads the text.
    Type(window->Fiyat, "12,5");
    window->Tvk_b->SetFocus();
    Flush();
    EXPECT_EQ(Shown(window->Fiyat), "12,50");
    EXPECT_EQ(window->log.back(), "FiyatExit:12,50") << "OnExit sees the reformatted value";

    Focus(window->EdKur);
    // EdKur shows "1,5" as typed while focused and pads it to four decimals only on leaving.
    Type(window->EdKur, "1,5");
    EXPECT_EQ(Shown(window->EdKur), "1,5");
    window->Tvk_a->SetFocus();
    Flush();
    EXPECT_EQ(Shown(window->EdKur), "1,5000");
    EXPECT_EQ(window->log.back(), "EdKurExit");

    Focus(window->Tvk_b);
    // Select all plus Backspace empties the numeric box, and leaving it restores "0".
    window->Tvk_b->SelectAll();
    Key(window->Tvk_b->LineEdit(), Qt::Key_Backspace, "\b");
    window->Tvk_a->SetFocus();
    Flush();
    EXPECT_EQ(Shown(window->Tvk_b), "0") << "an empty numeric box shows 0 on leaving";
}

TEST_F(EditBoxes, FocusColoursWidthAndAlignment) {
    // Each focus setting is applied when the box is entered and undone when it is left: background
    // and text colour, 30 extra pixels of width, and right alignment in place of the default left.
    window->GrupKod->SetFocusColor(clYellow);
    window->GrupKod->SetFocusFontColor(clNavy);
    window->GrupKod->SetFocusWidthInc(30);
    window->GrupKod->SetFocusAlign(eaRight);
    const int width = window->GrupKod->Width();
    Focus(window->GrupKod);
    QLineEdit* line = window->GrupKod->LineEdit();
    EXPECT_EQ(line->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(line->palette().color(QPalette::Text), ToQColor(clNavy));
    // The width is compared with the width before focusing, so the increase is exactly 30.
    EXPECT_EQ(window->GrupKod->Width(), width + 30);
    EXPECT_TRUE(line->alignment() & Qt::AlignRight);
    window->Fiyat->SetFocus();
    Flush();
    EXPECT_NE(line->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(window->GrupKod->Width(), width);
    EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
}

// Activation moving to another top-level window is not an exit. The box keeps the form's focus and
// logs nothing.
TEST_F(EditBoxes, AnotherWindowTakingActivationIsNoExit) {
    Focus(window->EdKur);
    window->log.clear();
    // A message box as the program shows one, here without its own event loop.
    QMessageBox other(QMessageBox::Warning, QStringLiteral("Dikkat"), QStringLiteral("Kur girilmedi."),
                      QMessageBox::Ok);
    other.show();
    QApplication::setActiveWindow(&other);
    other.activateWindow();
    (void)QTest::qWaitForWindowActive(&other, 1000);
    Flush();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_TRUE(window->log.empty());
    // The form still remembers EdKur as its focus widget while the message box is active.
    EXPECT_EQ(window->Widget()->focusWidget(), window->EdKur->LineEdit());
    other.hide();
    QApplication::setActiveWindow(window->Widget());
    Flush();
    window->Tvk_a->SetFocus();
    Flush();
    // Only a real focus move inside the form fires the exit, and exactly once.
    EXPECT_EQ(window->log, (std::vector<std::string>{"EdKurExit"}));
}

TEST_F(EditBoxes, EscapeUndoesTheBoxAndNeverReachesTheWindow) {
    // SetText formats "12,5" as "12,50" before focusing, so Escape returns to "12,50" and not to
    // the raw "12,5".
    window->Fiyat->SetText("12,5");
    Focus(window->Fiyat);
    Type(window->Fiyat, "99");
    EXPECT_EQ(Shown(window->Fiyat), "99");
    window->log.clear();
    // Escape restores the text held on entering, selects it and clears Modified. The log stays
    // empty because the cancel button's click is never triggered.
    Key(window->Fiyat->LineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(Shown(window->Fiyat), "12,50");
    EXPECT_EQ(FromQString(window->Fiyat->LineEdit()->selectedText()), "12,50");
    EXPECT_FALSE(window->Fiyat->Modified());
    EXPECT_TRUE(window->log.empty()) << "the cancel button was not pressed";
    EXPECT_TRUE(window->Widget()->isVisible());
}

TEST_F(EditBoxes, EnterMovesOnOrStaysButNeverPressesTheDefaultButton) {
    Focus(window->Tvk_a);
    window->log.clear();
    // Tvk_a has ReturnIsTab set, so Enter moves the focus away like Tab would.
    Key(window->Tvk_a->LineEdit(), Qt::Key_Return, "\r");
    Flush();
    EXPECT_NE(Focused(), window->Tvk_a->LineEdit()) << "ReturnIsTab moves to the next control";
    Focus(window->EdKur);
    // EdKur has ReturnIsTab false, so Enter keeps the focus and leaves "0,0000" unchanged. Neither
    // Enter press clicks the default OK button.
    Key(window->EdKur->LineEdit(), Qt::Key_Return, "\r");
    Flush();
    EXPECT_EQ(Focused(), window->EdKur->LineEdit());
    EXPECT_EQ(Shown(window->EdKur), "0,0000");
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OkBtnClick"), 0);
}

TEST_F(EditBoxes, KeyPressHandlerSeesTheKeyFirst) {
    std::vector<char32_t> seen;
    // The key is passed by reference. Setting it to 0 drops the key and setting another character
    // replaces it.
    window->GrupKod->OnKeyPress = [&](TObject*, char32_t& key) {
        seen.push_back(key);
        if (key == U'x') key = 0;
        if (key == U'y') key = U'z';
    };
    Type(window->GrupKod, "axy");
    Key(window->GrupKod->LineEdit(), Qt::Key_Return, "\r");
    // The handler sees the raw lowercase letters before uppercasing, and it sees Return too. The
    // "z" it substitutes is then uppercased, giving "AZ"; the dropped "x" never appears and Return
    // adds no text.
    EXPECT_EQ(Shown(window->GrupKod), "AZ");
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'x', U'y', U'\r'}));
}

TEST_F(EditBoxes, DeleteAndNavigationKeepTheRules) {
    Focus(window->Fiyat);
    // "1234567" is shown as "1.234.567,00". Deleting the leading "1" regroups the rest as
    // "234.567,00", which is 10 characters long.
    window->Fiyat->SetText("1234567");  // 1.234.567,00
    window->Fiyat->SetSelStart(0);
    Key(window->Fiyat->LineEdit(), Qt::Key_Delete);
    EXPECT_EQ(Shown(window->Fiyat), "234.567,00");
    Key(window->Fiyat->LineEdit(), Qt::Key_End);
    // End puts the caret at 10. With only basic-plane characters, SelStart and the QLineEdit
    // cursor agree.
    EXPECT_EQ(window->Fiyat->LineEdit()->cursorPosition(), 10);
    EXPECT_EQ(window->Fiyat->SelStart(), 10);
    // Undo and redo of the line edit itself would bring back texts the rules never saw.
    Key(window->Fiyat->LineEdit(), Qt::Key_Z, "\x1a", Qt::ControlModifier);
    EXPECT_EQ(Shown(window->Fiyat), "234.567,00");
}

// A paste longer than a line edit's own limit (32767 characters) is shown whole, so that End
// and a key add to the text instead of replacing what the box could not show.
TEST_F(EditBoxes, ALongPasteIsShownWholeAndAKeyAtItsEndAddsToIt) {
    // This box has no edit type set and no MaxLength, so any text is accepted.
    auto* note = window->AddBox<TTypedEdit>("Aciklama", 10, 110);
    const std::string pasted(200000, 'a');
    Paste(note, pasted);
    EXPECT_EQ(note->LineEdit()->text().size(), 200000);
    Key(note->LineEdit(), Qt::Key_End);
    // The "X" is appended after all 200000 characters. It does not replace text beyond the
    // QLineEdit's own limit.
    Type(note, "X");
    EXPECT_EQ(note->GetText(), pasted + "X");
    EXPECT_EQ(Shown(note), pasted + "X");
}

TEST_F(EditBoxes, EveryTypedChangeFiresOnChange) {
    Focus(window->Tvk_a);
    window->log.clear();
    // "1" replaces the selected "0" and logs "1", "a" is refused and logs nothing, and "2" logs
    // "12": two changes in all.
    Type(window->Tvk_a, "1a2");
    EXPECT_EQ(window->log, (std::vector<std::string>{"Tvk_aChange:1", "Tvk_aChange:12"}));
    EXPECT_TRUE(window->Tvk_a->Modified());
}

TEST_F(EditBoxes, ExceptionInAHandlerIsShownAndTheBoxGoesOn) {
    // While boxes lives, message boxes are recorded instead of shown, so the test can count them
    // and read their texts.
    uitest::ScriptedMessageBoxes boxes;
    // The handler throws only above 50: the first "9" gives 9, and the second gives 99.
    window->Tvk_a->OnChange = [this](TObject*) {
        if (window->Tvk_a->GetInt() > 50) throw Exception("Vade 50 günü geçemez");
    };
    window->Fiyat->OnExit = [](TObject*) { throw Exception("Fiyat girilmedi"); };
    Type(window->Tvk_a, "9");
    EXPECT_EQ(boxes.Count(), 0);
    Type(window->Tvk_a, "9");
    ASSERT_EQ(boxes.Count(), 1);
    // The shown text is the exception message with a full stop appended.
    EXPECT_EQ(boxes.Last().text, "Vade 50 günü geçemez.");
    // The text stays "99". The exception does not undo the key. The Backspace that follows gives
    // 9, which no longer throws, so the count stays at 1.
    EXPECT_EQ(Shown(window->Tvk_a), "99") << "the key was taken before the handler raised";
    Key(window->Tvk_a->LineEdit(), Qt::Key_Backspace, "\b");
    EXPECT_EQ(Shown(window->Tvk_a), "9");
    EXPECT_EQ(boxes.Count(), 1);

    // Moving from Fiyat to GrupKod runs Fiyat's throwing OnExit. Its message is the second box,
    // the window stays visible and the focus move still completes, since typing then goes to
    // GrupKod.
    Focus(window->Fiyat);
    window->GrupKod->SetFocus();
    Flush();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, "Fiyat girilmedi.");
    EXPECT_TRUE(window->Widget()->isVisible());
    Type(window->GrupKod, "ş");
    EXPECT_EQ(Shown(window->GrupKod), "Ş");
}

TEST_F(EditBoxes, ErrorAndModifiedColours) {
    window->GrupKod->SetShowError(true);
    window->GrupKod->OnValueValidate = [](TObject*, const std::string& value, bool& valid) {
        // The validator sees the uppercased value, so the typed "ax" fails on its "X".
        valid = value.find('X') == std::string::npos;
    };
    const QColor normalBase = window->GrupKod->LineEdit()->palette().color(QPalette::Base);
    Type(window->GrupKod, "ax");
    EXPECT_TRUE(window->GrupKod->Error());
    // An invalid value shows white text on red, and Backspace removing the "X" restores the normal
    // background.
    EXPECT_EQ(window->GrupKod->LineEdit()->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(window->GrupKod->LineEdit()->palette().color(QPalette::Text), QColor(Qt::white));
    Key(window->GrupKod->LineEdit(), Qt::Key_Backspace, "\b");
    EXPECT_FALSE(window->GrupKod->Error());
    EXPECT_EQ(window->GrupKod->LineEdit()->palette().color(QPalette::Base), normalBase);

    window->Fiyat->SetShowModified(true);
    window->Fiyat->SetModifiedColor(clRed);
    // SetFloat sets Modified and so turns the text red. SetText clears Modified and the red goes
    // away.
    window->Fiyat->SetFloat(5);
    EXPECT_EQ(window->Fiyat->LineEdit()->palette().color(QPalette::Text), QColor(Qt::red));
    window->Fiyat->SetText("5");
    EXPECT_NE(window->Fiyat->LineEdit()->palette().color(QPalette::Text), QColor(Qt::red));
}

// ---------------------------------------------------------------- the money edit

class MoneyEditBox : public EditBoxes {
protected:
    TMoneyEdit* kur() { return window->EdKur; }
    // This is null while the calculator is not shown, which is why CalcKey and CalcButton assert
    // first.
    TTabForm* calculator() { return kur()->CalculatorWindow(); }
    // Keys are sent to the calculator window itself, not to the box, and Flush lets the box take
    // the result.
    void CalcKey(int key, const QString& text) {
        ASSERT_NE(calculator(), nullptr);
        Key(calculator(), key, text);
        Flush();
    }
    // Tags 0 to 9 are the digit buttons, as the cases below use them, and the cb names are the
    // other buttons.
    void CalcButton(int tag) {
        ASSERT_NE(calculator(), nullptr);
        calculator()->Button(tag)->click();
        Flush();
    }
};

TEST_F(MoneyEditBox, F4OpensTheCalculatorBelowTheBox) {
    Focus(kur());
    // F4 opens the calculator with its top at the bottom edge of the line edit and its left at the
    // box's left.
    Key(kur()->LineEdit(), Qt::Key_F4);
    Flush();
    ASSERT_TRUE(kur()->CalculatorShowing());
    const QPoint origin = kur()->LineEdit()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(calculator()->geometry().top(), origin.y() + kur()->LineEdit()->height());
    EXPECT_EQ(calculator()->geometry().left(), origin.x());
    // Five columns and four rows of 26 pixels plus 4 give 134 by 108.
    EXPECT_EQ(calculator()->width(), 5 * 26 + 4);
    EXPECT_EQ(calculator()->height(), 4 * 26 + 4);
    EXPECT_EQ(Focused(), kur()->LineEdit()) << "the box keeps the focus";
    // No extra captions are set, so there is no first extra button and the grid stays at five
    // columns.
    EXPECT_EQ(FromQString(calculator()->Button(cbEquals)->text()), "= ");
    EXPECT_EQ(calculator()->Button(cbExtra1), nullptr);
}

TEST_F(MoneyEditBox, OpensAboveNearTheScreensBottom) {
    const QRect screen = window->Widget()->screen()->geometry();
    // With the window's top 100 pixels from the screen's bottom, a 108-pixel calculator cannot fit
    // below the box, so it opens with its bottom at the box's top.
    window->SetTop(screen.bottom() - 100);
    Flush();
    Focus(kur());
    kur()->DropButton()->click();
    Flush();
    ASSERT_TRUE(kur()->CalculatorShowing());
    const QPoint origin = kur()->LineEdit()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(calculator()->geometry().top(), origin.y() - calculator()->height());
}

TEST_F(MoneyEditBox, DropButtonOpensAndASecondClickCloses) {
    int clicks = 0;
    kur()->OnClickBtn = [&](TObject*) { ++clicks; };
    // The drop button toggles the calculator and gives the box the focus.
    kur()->DropButton()->click();
    Flush();
    EXPECT_TRUE(kur()->CalculatorShowing());
    EXPECT_EQ(Focused(), kur()->LineEdit()) << "the drop button gives the box the focus";
    kur()->DropButton()->click();
    Flush();
    EXPECT_FALSE(kur()->CalculatorShowing());
    kur()->DropButton()->click();
    Flush();
    EXPECT_TRUE(kur()->CalculatorShowing());
    // A press on the drop button while the calculator holds the mouse closes it for good.
    const QPoint onButton = kur()->DropButton()->mapToGlobal(kur()->DropButton()->rect().center());
    const QPoint local = calculator()->mapFromGlobal(onButton);
    QMouseEvent press(QEvent::MouseButtonPress, local, onButton, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(calculator(), &press);
    Flush();
    EXPECT_FALSE(kur()->CalculatorShowing());
    EXPECT_EQ(clicks, 4);
}

TEST_F(MoneyEditBox, KeysCalculateInTheBox) {
    Focus(kur());
    Key(kur()->LineEdit(), Qt::Key_F4);
    Flush();
    // Each calculator key updates the box at once. After "=" the box shows 8, and the calculator
    // stays open.
    CalcKey(Qt::Key_5, "5");
    CalcKey(Qt::Key_Plus, "+");
    CalcKey(Qt::Key_3, "3");
    CalcKey(Qt::Key_Equal, "=");
    EXPECT_EQ(Shown(kur()), "8,0000");
    EXPECT_TRUE(kur()->CalculatorShowing());
    EXPECT_TRUE(kur()->Modified());
}

TEST_F(MoneyEditBox, ButtonsCalculateLeftToRight) {
    struct Case {
        std::vector<int> tags;
        const char* shown;
    };
    // Operators apply left to right: 2×3+4 is 10. Division by zero shows 0. With 200 pending, "+
    // 10 %" adds 10 % of 200, giving 220. A second point is ignored, so "1.25.5" becomes 1,255,
    // shown as "1,2550".
    const std::vector<Case> cases = {
        {{2, cbMultiply, 3, cbAdd, 4, cbEquals}, "10,0000"},
        {{9, cbDivide, 0, cbEquals}, "0,0000"},
        {{cbClear, 2, 0, 0, cbAdd, 1, 0, cbPercent, cbEquals}, "220,0000"},
        {{cbClear, 1, cbPoint, 2, 5, cbPoint, 5}, "1,2550"},
    };
    Focus(kur());
    kur()->ShowCalculator();
    for (const Case& c : cases) {
        // Clear runs before each case so no pending operation carries over from the case before.
        CalcButton(cbClear);
        for (int tag : c.tags)
            CalcButton(tag);
        EXPECT_EQ(Shown(kur()), c.shown);
    }
}

TEST_F(MoneyEditBox, EnterAppliesAndClosesEscapeClosesWithoutApplying) {
    Focus(kur());
    kur()->ShowCalculator();
    CalcKey(Qt::Key_5, "5");
    CalcKey(Qt::Key_Plus, "+");
    CalcKey(Qt::Key_3, "3");
    // Escape closes without applying the pending add, so the box keeps the last entered 3.
    CalcKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(kur()->CalculatorShowing());
    EXPECT_EQ(Shown(kur()), "3,0000");
    kur()->ShowCalculator();
    Flush();
    // Reopening keeps the pending "5 +" state, so Return applies it and gives 8. Return then
    // closes the calculator without reaching the window's default button.
    CalcKey(Qt::Key_Return, "\r");
    EXPECT_FALSE(kur()->CalculatorShowing());
    EXPECT_EQ(Shown(kur()), "8,0000") << "the pending add survived the closing";
    EXPECT_TRUE(window->Widget()->isVisible());
    EXPECT_EQ(std::count(window->log.begin(), window->log.end(), "OkBtnClick"), 0);
}

TEST_F(MoneyEditBox, TabAndF4CloseTheCalculator) {
    // Both keys close the calculator and leave the focus in the box. They are sent with empty
    // text.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_F4)}) {
        Focus(kur());
        kur()->ShowCalculator();
        CalcKey(key, {});
        EXPECT_FALSE(kur()->CalculatorShowing());
        EXPECT_EQ(Focused(), kur()->LineEdit());
    }
}

TEST_F(MoneyEditBox, TypingInTheBoxAfterAResultStartsANewNumber) {
    Focus(kur());
    kur()->ShowCalculator();
    CalcKey(Qt::Key_7, "7");
    CalcKey(Qt::Key_Plus, "+");
    // The pending "7 +" remains, but the first key typed into the box starts a new number: "2"
    // shows as "2,0000" with the caret after the digit.
    kur()->CloseCalculator();
    Flush();
    Type(kur(), "2");
    EXPECT_EQ(Shown(kur()), "2,0000");
    EXPECT_EQ(kur()->LineEdit()->cursorPosition(), 1);
    // The dot is the thousands separator here, and this box refuses it along with letters.
    Type(kur(), "a.");
    EXPECT_EQ(Shown(kur()), "2,0000") << "letters and the thousands separator are dropped";
}

TEST_F(MoneyEditBox, ExtraButtonsMakeASixthColumn) {
    // Setting only Extra2 adds a sixth column of 160 pixels (6×26+4) holding one button, tagged
    // cbExtra1 + 1. No first extra button is created.
    kur()->ExtraButtons().Extra2 = "KDV";
    int index = 0;
    // The handler gets the extra button's number, 2 here, and the shown value by reference.
    // 100×118/100 gives 118.
    kur()->OnExtraButtonClick = [&](TObject*, int i, long double& value) {
        index = i;
        value = value * 118 / 100;
    };
    Focus(kur());
    kur()->ShowCalculator();
    ASSERT_TRUE(kur()->CalculatorShowing());
    EXPECT_EQ(calculator()->width(), 6 * 26 + 4);
    EXPECT_EQ(calculator()->Button(cbExtra1), nullptr);
    ASSERT_NE(calculator()->Button(cbExtra1 + 1), nullptr);
    EXPECT_EQ(FromQString(calculator()->Button(cbExtra1 + 1)->text()), "KDV ");
    CalcButton(1);
    CalcButton(0);
    CalcButton(0);
    CalcButton(cbExtra1 + 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Shown(kur()), "118,0000");
}

TEST_F(MoneyEditBox, PicturesOfTheBoxesAndTheCalculator) {
    // Written into the build tree so that a person can look at them.
    window->Fiyat->SetFloat(1234.5);
    window->GrupKod->SetText("ÇİĞ ÜRÜN");
    window->EdKur->SetFloat(1.2345);
    Focus(kur());
    kur()->ShowCalculator();
    Flush();
    // Both grabs are taken with the calculator open. The calculator picture is the same 134 by 108
    // size that F4OpensTheCalculatorBelowTheBox checks.
    const QImage boxes = window->Widget()->grab().toImage();
    const QImage calc = calculator()->grab().toImage();
    EXPECT_EQ(boxes.size(), window->Widget()->size());
    EXPECT_EQ(calc.size(), QSize(5 * 26 + 4, 4 * 26 + 4));
    // mkpath creates the directory and any missing parents, and succeeds if it already exists.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMO_SCREENSHOT_DIR)));
    EXPECT_TRUE(boxes.save(QStringLiteral(VELMO_SCREENSHOT_DIR "/editctl_boxes.png")));
    EXPECT_TRUE(calc.save(QStringLiteral(VELMO_SCREENSHOT_DIR "/editctl_calculator.png")));
    // The drop button sits inside the box at its right end, clear of the text.
    const QRect button = kur()->DropButton()->geometry();
    // The button's right edge is 3 pixels inside the line edit. The right text margin of 19 keeps
    // the text from running under it.
    EXPECT_EQ(button.right(), kur()->LineEdit()->width() - 3);
    EXPECT_EQ(kur()->LineEdit()->textMargins().right(), 19);
}

// Emptying the rate box leaves its zero selected, so the next digits replace it rather than
// standing in front of it. EdKur holds at most 7 characters; a rate box without that limit takes
// "123,0000".
TEST_F(MoneyEditBox, AZeroLeftByEmptyingIsReplacedByTheNextDigits) {
    // wide is a money box with precision 4 and no MaxLength. As a local it is destroyed when the
    // test body ends, before TearDown resets the window.
    TMoneyEdit wide(window.get());
    wide.Name = "Wide";
    wide.SetParent(window.get());
    wide.SetBounds(10, 110, 150, 24);
    wide.SetPrecision(4);
    struct Case {
        TMoneyEdit* box;
        const char* start;  // what the box holds before it is emptied
        bool byDelete;      // select all and Delete, else Backspace one character at a time
        const char* typed;
        const char* shown;
        double value;
    };
    const Case cases[] = {
        {kur(), "0,0000", true, "2,5", "2,5000", 2.5},
        {kur(), "0,0000", true, "12", "12,0000", 12},
        {kur(), "0,0000", true, "123", "12,0000", 12},  // the "3" would make 8 characters
        {kur(), "1,2345", true, "7", "7,0000", 7},
        {kur(), "12", false, "2,5", "2,5000", 2.5},  // "12,0000" taken back to "1", then once more
        {&wide, "0", true, "123", "123,0000", 123},
        {&wide, "12", false, "123", "123,0000", 123},
        {&wide, "9", false, "4,25", "4,2500", 4.25},
    };
    for (const Case& c : cases) {
        // The trace names the box, the starting text, how it was emptied and what was typed, so a
        // failing case can be told apart.
        SCOPED_TRACE(std::string(c.box->Name) + " " + c.start + (c.byDelete ? " Delete " : " Backspace ") + c.typed);
        c.box->SetText(c.start);
        Focus(c.box);
        // Delete over a full selection empties the box in one step. The other branch puts the
        // caret at the end and backspaces down to one character and then once more. With "12" the
        // box first shows "12,0000", then is taken back to "1", then emptied.
        if (c.byDelete) {
            c.box->SelectAll();
            Key(c.box->LineEdit(), Qt::Key_Delete);
        } else {
            c.box->SetSelStart(static_cast<int>(Shown(c.box).size()));
            while (Shown(c.box).size() > 1)
                Key(c.box->LineEdit(), Qt::Key_Backspace, "\b");
            Key(c.box->LineEdit(), Qt::Key_Backspace, "\b");
        }
        // Each way of emptying leaves "0,0000" with only the integer "0" selected. The next digit
        // therefore replaces the zero instead of standing before it.
        EXPECT_EQ(Shown(c.box), "0,0000");
        EXPECT_EQ(c.box->SelStart(), 0);
        EXPECT_EQ(c.box->SelLength(), 1) << "the integer zero is selected, the caret before the separator";
        EXPECT_EQ(c.box->LineEdit()->selectedText(), "0");
        // "123" in EdKur stops at "12", because "123,0000" would need 8 characters. The wider box
        // has no such limit.
        Type(c.box, c.typed);
        // Leaving the box pads the typed digits to four decimals before the value is read.
        Focus(window->Tvk_a);
        EXPECT_EQ(Shown(c.box), c.shown);
        EXPECT_DOUBLE_EQ(static_cast<double>(c.box->GetValue()), c.value);
    }
}

// The calculator's sign button leaves "-5" in the rate box; a digit typed in front of the
// minus would make a text that reads 0, and is refused.
TEST_F(MoneyEditBox, ADigitBeforeTheCalculatorsMinusIsRefused) {
    Focus(kur());
    kur()->ShowCalculator();
    // The calculator's sign button turns 5 into -5 in the box.
    CalcKey(Qt::Key_5, "5");
    CalcButton(cbSign);
    kur()->CloseCalculator();
    Flush();
    ASSERT_EQ(kur()->GetText().substr(0, 2), "-5");
    const std::string before = Shown(kur());
    Key(kur()->LineEdit(), Qt::Key_Home);
    // With the caret before the minus, the typed "1" is refused and the shown text stays the same.
    Type(kur(), "1");
    EXPECT_EQ(Shown(kur()), before);
    Focus(window->Tvk_a);
    EXPECT_EQ(Shown(kur()), "-5,0000");
    EXPECT_EQ(static_cast<double>(kur()->GetValue()), -5.0);
}

// A number beyond what a box can hold (no double has it, or it has more than the 18 digits a
// fixed form writes before an exponent takes over) is refused on every way the user puts it
// in, a text the program writes with it is zero, and a number the program writes with it is
// refused with the conversion error; no box ever shows an exponent.
TEST_F(MoneyEditBox, AValueBeyondWhatTheBoxHoldsIsRefusedAndNeverShownWithAnExponent) {
    uitest::ScriptedMessageBoxes messages;
    TMoneyEdit plain(window.get());
    plain.Name = "Plain";
    plain.SetParent(window.get());
    plain.SetBounds(10, 110, 150, 24);
    TMoneyEdit rate(window.get());
    rate.Name = "Rate";
    rate.SetParent(window.get());
    rate.SetBounds(10, 140, 150, 24);
    rate.SetPrecision(4);
    struct Case {
        TTypedEdit* box;
        TMoneyEdit* money;  // the same box when it has a calculator
        const char* zero;
        const char* largest;  // the eighteen nines, as the box shows them
        const char* fifteenHundred;
        const char* hundredThousandth;
    };
    // Fiyat has no calculator, so its money pointer is null and only the checks before the
    // continue run for it. plain has no precision set, so 1e-5 is shown as typed; rate and Fiyat
    // round it to zero.
    const Case cases[] = {
        {&plain, &plain, "0", "999999999999999999", "1500", "0,00001"},
        {&rate, &rate, "0,0000", "999999999999999999,0000", "1500,0000", "0,0000"},
        {window->Fiyat, nullptr, "0,00", "999.999.999.999.999.999,00", "1.500,00", "0,00"},
    };
    // huge is 1 followed by 400 zeros, which is beyond any double. nineteenDigits is 10^18, one
    // digit more than the 18 a box may hold.
    const std::string huge = "1" + std::string(400, '0');
    const std::string nineteenDigits = "1" + std::string(18, '0');
    // A shown text containing "E" or "e" would mean the number was written with an exponent.
    auto noExponent = [](TTypedEdit* box) {
        const std::string shown = FromQString(box->LineEdit()->text());
        return shown.find_first_of("Ee") == std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->Name);
        TTypedEdit* box = c.box;
        // This lets the box take the dropped text below.
        box->SetOleDropTarget(true);
        // Pasted, over the whole text: the 1E400 of the report, and one digit too many.
        box->SetText("5");
        Focus(box);
        const std::string five = Shown(box);
        // Both pastes over the whole selection are refused, so the box keeps showing its 5.
        for (const std::string& text : {huge, nineteenDigits}) {
            box->SelectAll();
            Paste(box, text);
            EXPECT_EQ(Shown(box), five) << text.size() << " digits pasted";
        }
        box->SelectAll();
        // Eighteen nines are the largest paste accepted. The next check reads them back as a
        // double.
        Paste(box, "999999999999999999");
        EXPECT_DOUBLE_EQ(static_cast<double>(box->GetFloat()), 999999999999999999.0);
        // Dropped, with the box not focused.
        Focus(window->Tvk_a);
        const std::string before = Shown(box);
        // The box is not focused for the drop. The huge drop is refused, and the box keeps the
        // eighteen nines from the paste, now formatted because it was left.
        uitest::DropText(*box, huge);
        EXPECT_EQ(Shown(box), before);
        EXPECT_EQ(Shown(box), c.largest);
        // Typed digit after digit: the nineteenth is not taken, and leaving the box shows
        // the number in digits.
        box->SetText("0");
        Focus(box);
        box->SelectAll();
        // Of 25 typed nines only 18 are taken. While typing, no exponent appears, and on leaving
        // the box shows the formatted eighteen nines.
        Type(box, std::string(25, '9'));
        EXPECT_TRUE(noExponent(box)) << Shown(box);
        Focus(window->Tvk_a);
        EXPECT_EQ(Shown(box), c.largest);
        // Written by the program.
        box->SetText(huge);
        EXPECT_EQ(Shown(box), c.zero);
        box->SetText("1E400");
        EXPECT_EQ(Shown(box), c.zero);
        box->SetText("1,5E3");
        EXPECT_EQ(Shown(box), c.fifteenHundred);
        // A program double too large for 18 digits throws EConvertError and leaves the text and
        // Modified as they were.
        EXPECT_THROW(box->SetFloat(1e300), EConvertError);
        EXPECT_EQ(Shown(box), c.fifteenHundred);
        EXPECT_FALSE(box->Modified());
        if (!c.money) continue;
        EXPECT_THROW(c.money->SetValue(1e300L), EConvertError);
        EXPECT_EQ(Shown(box), c.fifteenHundred);
        // Precision decides whether 1e-5 survives: the rate box rounds it to "0,0000".
        c.money->SetValue(1e-5L);
        EXPECT_EQ(Shown(box), c.hundredThousandth);
        EXPECT_TRUE(std::isfinite(static_cast<double>(c.money->GetValue())));
        // The calculator's digits stop where the box does, and so does its result.
        Focus(box);
        c.money->ShowCalculator();
        Flush();
        ASSERT_NE(c.money->CalculatorWindow(), nullptr);
        // Calculator digits stop at the box's limit, so 25 nines still show without an exponent.
        for (int i = 0; i < 25; ++i)
            Key(c.money->CalculatorWindow(), Qt::Key_9, "9");
        EXPECT_TRUE(noExponent(box)) << Shown(box);
        Key(c.money->CalculatorWindow(), Qt::Key_Asterisk, "*");
        Key(c.money->CalculatorWindow(), Qt::Key_9, "9");
        const std::string factor = Shown(box);
        messages.Clear();
        // The product of 18 nines and 9 does not fit. Return is refused with one message and the
        // display keeps the factor 9.
        Key(c.money->CalculatorWindow(), Qt::Key_Return, "\r");
        Flush();
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Sonuç bu kutuya sığmayacak kadar büyük; işlem yapılmadı !"});
        EXPECT_EQ(Shown(box), factor) << "the refused result leaves the display as it was";
        EXPECT_TRUE(std::isfinite(static_cast<double>(c.money->GetValue())));
        Focus(window->Tvk_a);
        EXPECT_TRUE(noExponent(box)) << Shown(box);
    }
}

// The calculator's buttons on a price box: the largest product the box holds is made, one more
// factor is refused with a message and the display keeps the factor the user entered.
TEST_F(MoneyEditBox, ACalculatorResultBeyondTheBoxIsRefusedWithAMessage) {
    uitest::ScriptedMessageBoxes messages;
    TMoneyEdit price(window.get());
    price.Name = "Price";
    price.SetParent(window.get());
    price.SetBounds(10, 110, 150, 24);
    price.SetEditType(etMoney);
    price.SetPrecision(2);
    Focus(&price);
    price.ShowCalculator();
    Flush();
    ASSERT_TRUE(price.CalculatorShowing());
    // Each click is followed by Flush so the box has taken the calculator's display before the
    // next check.
    auto click = [&](int tag) {
        price.CalculatorWindow()->Button(tag)->click();
        Flush();
    };
    auto nines = [&] {
        for (int i = 0; i < 9; ++i)
            click(9);
    };
    // 999999999 × 999999999 is 999999998000000001, which has 18 digits and fits. The second
    // multiply shows this product.
    nines();
    click(cbMultiply);
    nines();
    click(cbMultiply);
    EXPECT_EQ(Shown(&price), "999.999.998.000.000.001,00");
    // A third factor of 999999999 would need 27 digits, so the multiply is refused with a message.
    // The display keeps that factor, 999.999.999,00.
    nines();
    click(cbMultiply);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sonuç bu kutuya sığmayacak kadar büyük; işlem yapılmadı !"});
    EXPECT_EQ(Shown(&price), "999.999.999,00");
    EXPECT_DOUBLE_EQ(static_cast<double>(price.GetValue()), 999999999.0);
    ASSERT_TRUE(price.CalculatorShowing());
    // The product and its pending multiply are kept: "=" is refused alike, once.
    click(cbEquals);
    EXPECT_EQ(messages.Count(), 2);
    EXPECT_EQ(Shown(&price), "999.999.999,00");
    // Clear drops the pending multiply, so 2 followed by "=" gives 2 without a message.
    click(cbClear);
    click(2);
    click(cbEquals);
    EXPECT_EQ(Shown(&price), "2,00");
    EXPECT_EQ(messages.Count(), 2);
}

TEST_F(MoneyEditBox, GetValueOfAnEmptyBoxSetsZero) {
    // A money box with nothing set holds "0".
    TMoneyEdit plain(window.get());
    plain.SetParent(window.get());
    EXPECT_EQ(plain.GetText(), "0");
    plain.SelectAll();
    Focus(&plain);
    // Deleting the selected text, which would empty the box, leaves "0" instead.
    Key(plain.LineEdit(), Qt::Key_Delete);
    EXPECT_EQ(plain.GetText(), "0") << "Delete that empties the box leaves 0";
    // Even after SetText(""), GetValue reads 0 and the text is "0" again.
    plain.SetText("");
    EXPECT_EQ(plain.GetValue(), 0);
    EXPECT_EQ(plain.GetText(), "0");
    // Program text may carry thousands separators and exceed MaxLength 7. "1.234,5" reads as
    // 1234.5.
    window->EdKur->SetText("1.234,5");
    EXPECT_DOUBLE_EQ(static_cast<double>(window->EdKur->GetValue()), 1234.5);
    EXPECT_EQ(kur()->Version(), "1.1.0.2");
    EXPECT_EQ(window->Fiyat->Version(), "2.6.2.1");
}

}  // namespace
