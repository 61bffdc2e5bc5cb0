// The typed edit's periphery on a real window (offscreen): the auto-complete list, the value
// kept between runs, the look and the attached label, the typed masked edit, TypedInputQuery,
// and text drag and drop with synthesized mime data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editctl/typed_edit.h"
#include "editctl/typed_mask_edit.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/system.h"
#include "tests/editctl/key_events.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

#ifndef VELMO_SCREENSHOT_DIR
// Screenshots of the label positions and looks go into this folder, relative to the working
// directory, unless the build defines another.
#define VELMO_SCREENSHOT_DIR "editctl-screenshots"
#endif

namespace {

using uitest::Flush;

using editctl_test::Key;

// The UTF-8 text is split into UCS-4 code points so that each character, Turkish letters outside
// ASCII included, becomes one press and release carrying that character as its text, with the key
// code QtKeyForChar gives for it.
void Type(QWidget* target, const std::string& text) {
    for (char32_t c : ToQString(text).toUcs4())
        Key(target, QtKeyForChar(c), QString::fromUcs4(&c, 1));
}

// The text as the line edit shows it, which can differ from GetText: with prefix "TL " and suffix
// " net" it is "TL 125 net" while the value is "125".
std::string Shown(const QLineEdit* edit) { return FromQString(edit->text()); }

// The window for every test: tests add their boxes through Box, and Other is a plain box far from
// them at (400, 360) that takes the focus when a test needs a box to be left.
class Boxes : public TForm {
public:
    Boxes() : TForm(nullptr) {
        Name = "Boxes";
        SetCaption("Kutular");
        SetBounds(20, 20, 640, 420);
        Other = Box("Other", 400, 360);
    }
    // Creates a box of type T (a TTypedMaskEdit where asked) with the form as owner and parent;
    // the height is always 24, and the default width of 150 is what the label position table
    // assumes.
    template <class T = TTypedEdit>
    T* Box(const char* name, int left, int top, int width = 150) {
        auto* box = new T(this);
        box->Name = name;
        box->SetParent(this);
        box->SetBounds(left, top, width, 24);
        return box;
    }
    TTypedEdit* Other;
};

// Each test gets a new Boxes window, shown and active, under Turkish format settings.
class Periphery : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Boxes>();
        uitest::ShowActive(*window);
    }
    // The window goes first, then Flush delivers whatever its destruction queued, so nothing from
    // this test reaches the next.
    void TearDown() override {
        window.reset();
        Flush();
    }
    // Flush after SetFocus lets the focus-out and focus-in events, exit handlers and queued moves
    // run before the test checks anything.
    void Focus(TWinControl* box) {
        box->SetFocus();
        Flush();
    }
    // Declared before window, so the Turkish settings are in force while the window is built and
    // are restored only after it is gone.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    std::unique_ptr<Boxes> window;
};

// ---------------------------------------------------------------- auto-complete list

std::vector<std::string> Rows(TTypedEdit* box) {
    // An empty result when the list is hidden, so comparing with expected rows checks visibility
    // as well.
    std::vector<std::string> rows;
    if (!box->LookupShowing()) return rows;
    for (int i = 0; i < box->LookupList()->count(); ++i)
        rows.push_back(FromQString(box->LookupList()->item(i)->text()));
    return rows;
}

// The list needs two typed characters, lists matches in sorted order, sizes itself to its rows,
// and Enter writes the current row into the box.
TEST_F(Periphery, LookupShowsFromTwoCharactersAndEnterWritesTheRow) {
    TTypedEdit* box = window->Box("EdAra", 100, 10);
    box->Lookup().Enabled = true;
    box->Lookup().DisplayList = {"Masa", "Makas", "Boya"};
    Focus(box);
    Type(box->LineEdit(), "m");
    EXPECT_FALSE(box->LookupShowing());
    Type(box->LineEdit(), "a");
    // "Masa" comes first in DisplayList but "Makas" is shown first, so rows are sorted; "Boya"
    // does not start with "ma" and is left out.
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"Makas", "Masa"}));
    // Twelve pixels a row plus four: two rows give 28, and the height follows the number of
    // matches.
    EXPECT_EQ(box->LookupList()->height(), 2 * 12 + 4);
    EXPECT_EQ(box->LookupList()->currentRow(), 0);
    Key(box->LineEdit(), Qt::Key_Down);
    EXPECT_EQ(box->LookupList()->currentRow(), 1);
    Key(box->LineEdit(), Qt::Key_Return, "\r");
    EXPECT_FALSE(box->LookupShowing());
    EXPECT_EQ(Shown(box->LineEdit()), "Masa");
    EXPECT_EQ(box->SelLength(), 4) << "the value is selected whole";
    EXPECT_EQ(box->LineEdit(), QApplication::focusWidget());

    // Turkish capitals: "ı" is the small "I", "i" the small "İ".
    box->Lookup().DisplayList = {"IRMAK", "İNCİ"};
    box->SetText("");
    // Under Turkish casing "ı" matches the capital "I" and "i" matches "İ", so "ır" finds only
    // IRMAK and "in" finds only İNCİ.
    Type(box->LineEdit(), "ır");
    EXPECT_EQ(Rows(box), std::vector<std::string>{"IRMAK"});
    box->SetText("");
    Type(box->LineEdit(), "in");
    EXPECT_EQ(Rows(box), std::vector<std::string>{"İNCİ"});
    Focus(window->Other);
    EXPECT_FALSE(box->LookupShowing()) << "leaving the box hides the list";
}

// With Multi only the text after the last ';' is completed, and the chosen row is followed by a
// new ';'.
TEST_F(Periphery, MultiCompletesTheLastWordAndHistoryAddsOnce) {
    TTypedEdit* box = window->Box("EdAra", 100, 10);
    box->Lookup().Enabled = true;
    box->Lookup().Multi = true;
    box->Lookup().DisplayList = {"Masa", "Makas", "Boya"};
    std::vector<std::string> selected;
    // The index is the row's place in DisplayList, not in the shown list: "Boya" is the only row
    // shown but third in DisplayList, so 2.
    box->OnLookupIndexSelect = [&](TObject*, int index, std::string& value) {
        selected.push_back(std::to_string(index) + ":" + value);
    };
    Focus(box);
    Type(box->LineEdit(), "Masa;bo");
    EXPECT_EQ(Rows(box), std::vector<std::string>{"Boya"});
    Key(box->LineEdit(), Qt::Key_Return, "\r");
    EXPECT_EQ(Shown(box->LineEdit()), "Masa;Boya;");
    EXPECT_EQ(selected, std::vector<std::string>{"2:Boya"});

    // With History the text is added to DisplayList as the box is left, trimmed, and the same text
    // is not added twice.
    TTypedEdit* history = window->Box("EdGecmis", 100, 40);
    history->Lookup().Enabled = true;
    history->Lookup().History = true;
    for (int round = 0; round < 2; ++round) {
        Focus(history);
        // The blanks around "  Kalem " are dropped before the text is stored.
        history->SetText("  Kalem ");
        Focus(window->Other);
    }
    EXPECT_EQ(history->Lookup().DisplayList, std::vector<std::string>{"Kalem"});
}

// ---------------------------------------------------------------- value kept between runs

class Persisted : public Periphery {
protected:
    // XDG_CONFIG_HOME points at an empty folder named after this process before the window exists,
    // so the stored values go there and the folder starts empty for each test; the earlier value
    // is kept for TearDown.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("velmo-editctl-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        Periphery::SetUp();
    }
    // The window, and with it the boxes that save as they go, is destroyed before the environment
    // is restored and the folder removed.
    void TearDown() override {
        Periphery::TearDown();
        if (old_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    // Enabled persistence in section "Kutular"; the value is read back under the box's name
    // "EdKalici", and PersistenceIniPath gives the file from the same settings.
    static TPersistence Settings() {
        TPersistence p;
        p.Enable = true;
        p.Section = "Kutular";
        return p;
    }
    std::filesystem::path folder_;
    std::string old_;
};

TEST_F(Persisted, ASavedValueIsThereOnTheNextCreation) {
    // Every box made here has the same name and therefore the same key; the design text and the
    // maximum length are set before SetPersistence so that the stored value is checked against
    // them when it is loaded.
    auto make = [&](TTypedEditType type, const std::string& design) {
        TTypedEdit* box = window->Box("EdKalici", 100, 10);
        box->SetEditType(type);
        box->SetMaxLength(10);
        box->SetText(design);
        box->SetPersistence(Settings());
        return box;
    };
    TTypedEdit* first = make(etString, "tasarım");
    EXPECT_EQ(first->GetText(), "tasarım") << "nothing saved yet: the design text";
    Focus(first);
    first->SelectAll();
    Type(first->LineEdit(), "Ankara");
    // Deleting the box is what writes its value to the file.
    delete first;
    TIniFile ini(editctl::PersistenceIniPath(Settings()));
    // "@" is returned only if the key is missing, so a missing key cannot pass for a saved value.
    EXPECT_EQ(ini.ReadString("Kutular", "EdKalici", "@"), "Ankara");

    TTypedEdit* second = make(etString, "tasarım");
    EXPECT_EQ(second->GetText(), "Ankara");
    // A value loaded from the file does not count as a change by the user.
    EXPECT_FALSE(second->Modified());
    delete second;

    // A stored text the box's type refuses leaves the design text; so does one too long.
    ini.WriteString("Kutular", "EdKalici", "on iki");
    TTypedEdit* numeric = make(etNumeric, "0");
    EXPECT_EQ(numeric->GetText(), "0");
    delete numeric;
    // Eleven characters, one more than the maximum length of 10, so the design "kısa" stays.
    ini.WriteString("Kutular", "EdKalici", "12345678901");
    TTypedEdit* longText = make(etString, "kısa");
    EXPECT_EQ(longText->GetText(), "kısa");
    delete longText;
    EXPECT_EQ(ini.ReadString("Kutular", "EdKalici", "@"), "kısa") << "saved once, as the box went away";
}

// ---------------------------------------------------------------- look and label

QImage Picture(TTypedEdit* box) { return box->LineEdit()->grab().toImage(); }

// Counts every pixel the predicate accepts, so boxes can be compared by how much of a colour they
// show rather than pixel by pixel.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (wanted(image.pixelColor(x, y))) ++count;
    return count;
}

// The hint's grey, with the lighter greys its anti-aliased edges leave on white.
bool Grey(QColor c) { return c.red() == c.green() && c.green() == c.blue() && c.red() >= 128 && c.red() < 220; }
// Strongly red pixels only, as drawn by the error marker.
bool Red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

// Builds one box for each look, then checks their palettes and pictures, then walks the label
// through all ten positions.
TEST_F(Periphery, LooksAndLabelPositions) {
    TTypedEdit* flat = window->Box("Flat", 120, 10);
    flat->SetFlat(true);
    flat->SetFlatLineColor(clBlue);
    flat->SetText("düz");
    TTypedEdit* hint = window->Box("Hint", 120, 40);
    hint->SetEmptyText("Ara");
    TTypedEdit* error = window->Box("Error", 120, 70);
    error->SetText("hatalı kelime");
    error->SetErrorMarker(0, 6);
    TTypedEdit* disabled = window->Box("Disabled", 120, 100);
    disabled->SetText("kapalı");
    disabled->SetEnabled(false);
    TTypedEdit* link = window->Box("Link", 120, 130);
    link->SetShowURL(true);
    link->SetText("www.velmo.com.tr");
    Flush();

    EXPECT_FALSE(flat->LineEdit()->hasFrame());
    EXPECT_EQ(flat->LineEdit()->palette().color(QPalette::Base), window->Widget()->palette().color(QPalette::Window))
        << "on its parent's colour";
    const QImage flatPicture = Picture(flat);
    // The middle of the bottom row, where the flat box's line is drawn in its line colour.
    EXPECT_EQ(flatPicture.pixelColor(flatPicture.width() / 2, flatPicture.height() - 1), QColor(Qt::blue));
    // Made after the first Flush as a reference: an empty box without a hint shows only the
    // frame's greys.
    TTypedEdit* plain = window->Box("Plain", 120, 160);
    Flush();
    // Compared with an empty box without a hint, so that the frame's own greys do not count.
    const int frameGreys = CountPixels(Picture(plain), Grey);
    EXPECT_GT(CountPixels(Picture(hint), Grey), frameGreys + 10) << "the grey hint of an empty box";
    // Focus goes to the hint box, away to the plain box and back, so the picture below is taken
    // after a fresh focus-in.
    Focus(hint);
    Focus(plain);
    Focus(hint);
    // Two pixels of tolerance over the plain box.
    EXPECT_LE(CountPixels(Picture(hint), Grey), CountPixels(Picture(plain), Grey) + 2) << "gone while focused";
    Focus(window->Other);
    // The marker covers characters 0 to 6, the word "hatalı", and more than six red pixels are
    // required under it.
    EXPECT_GT(CountPixels(Picture(error), Red), 6) << "the zig-zag under the first word";
    EXPECT_EQ(disabled->LineEdit()->palette().color(QPalette::Base), ToQColor(clSilver));
    EXPECT_TRUE(link->LineEdit()->font().underline());
    EXPECT_EQ(link->LineEdit()->palette().color(QPalette::Text), ToQColor(clBlue));

    // The label in each of the ten positions around a box at (300, 200), 150 x 24.
    TTypedEdit* labelled = window->Box("Labelled", 300, 200);
    labelled->SetLabelMargin(4);
    labelled->SetLabelCaption("Tutar Küsür Başa");
    TLabel* label = labelled->EditLabel();
    ASSERT_NE(label, nullptr);
    // The label is a child of the form, beside the box, not inside it.
    EXPECT_EQ(label->Parent(), window.get());
    const int w = label->Width();
    const int h = label->Height();
    struct Case {
        TLabelPosition position;
        int left, top;
    };
    const Case cases[] = {
        {editctl::lpLeftTop, 300 - w - 4, 200},
        {editctl::lpLeftCenter, 300 - w - 4, 200 + (24 - h) / 2},
        {editctl::lpLeftBottom, 300 - w - 4, 224 - h},
        {editctl::lpTopLeft, 300, 200 - h - 4},
        {editctl::lpBottomLeft, 300, 228},
        {editctl::lpLeftTopLeft, 296, 200},
        {editctl::lpLeftCenterLeft, 296, 200 + (24 - h) / 2},
        {editctl::lpLeftBottomLeft, 296, 224 - h},
        {editctl::lpTopCenter, 300 + (150 - w) / 2, 200 - h - 4},
        {editctl::lpBottomCenter, 300 + (150 - w) / 2, 228},
    };
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMO_SCREENSHOT_DIR)));
    int n = 0;
    for (const Case& c : cases) {
        labelled->SetLabelPosition(c.position);
        EXPECT_EQ(label->Left(), c.left) << c.position;
        EXPECT_EQ(label->Top(), c.top) << c.position;
        Flush();
        // One picture per table row, numbered 0 to 9 in table order.
        window->Widget()->grab().save(QStringLiteral(VELMO_SCREENSHOT_DIR "/editctl_label_%1.png").arg(n++));
    }
    labelled->SetLabelPosition(editctl::lpTopLeft);
    // A move of the box places the label again in its current position: lpTopLeft now gives (320,
    // 250 - h - 4).
    labelled->SetBounds(320, 250, 150, 24);
    EXPECT_EQ(label->Left(), 320) << "the label moves with the box";
    EXPECT_EQ(label->Top(), 250 - h - 4);
    // Enabled and Visible of the box are passed on to its label.
    labelled->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    labelled->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    labelled->SetVisible(true);
    Flush();
    EXPECT_TRUE(window->Widget()->grab().save(QStringLiteral(VELMO_SCREENSHOT_DIR "/editctl_looks.png")));
    // QPointer becomes null when the widget is destroyed, which shows that deleting the box takes
    // the label's widget with it.
    QPointer<QWidget> labelWidget = label->Widget();
    delete labelled;
    EXPECT_TRUE(labelWidget.isNull()) << "the label goes with the box";
}

// AutoFocus takes the focus when the mouse enters, HintShowLargeText shows a text too wide for the
// box as a tooltip, and FocusLabel makes the label bold while the box has focus.
TEST_F(Periphery, MouseAndFocusTouches) {
    // Only 60 pixels wide, so the long text set below cannot fit.
    TTypedEdit* box = window->Box("Fare", 120, 10, 60);
    box->SetLabelCaption("Fare");
    box->SetFocusLabel(true);
    box->SetAutoFocus(true);
    box->SetHintShowLargeText(true);
    box->SetFocusBorder(true);
    std::vector<std::string> log;
    box->OnMouseEnter = [&](TObject*) { log.push_back("enter"); };
    box->OnMouseLeave = [&](TObject*) { log.push_back("leave"); };
    box->OnLabelClick = [&](TObject*) { log.push_back("label"); };
    box->SetText("uzun bir değer ki kutuya sığmaz");
    // Local, window and screen positions are all (5, 5); only the event's arrival matters here.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(box->LineEdit(), &enter);
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), box->LineEdit()) << "AutoFocus";
    EXPECT_EQ(box->LineEdit()->toolTip(), "uzun bir değer ki kutuya sığmaz");
    EXPECT_TRUE(box->EditLabel()->Font().Style().count(fsBold)) << "FocusLabel while focused";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box->LineEdit(), &leave);
    // A click on the label's own widget fires OnLabelClick.
    QTest::mouseClick(box->EditLabel()->Widget(), Qt::LeftButton);
    Focus(window->Other);
    EXPECT_FALSE(box->EditLabel()->Font().Style().count(fsBold));
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave", "label"}));
    // "kısa" fits in the box, so the next mouse entry leaves no tooltip.
    box->SetText("kısa");
    QApplication::sendEvent(box->LineEdit(), &enter);
    EXPECT_TRUE(box->LineEdit()->toolTip().isEmpty());
}

TEST_F(Periphery, LinkClickOpensOnlyWebAndMailAddresses) {
    std::vector<std::string> opened;
    ShellOpenHook previous = SetShellOpenHook([&](const std::string& file) {
        opened.push_back(file);
        return true;
    });
    TTypedEdit* link = window->Box("Link", 120, 10);
    link->SetShowURL(true);
    std::vector<std::string> clicked;
    link->OnURLClick = [&](TObject*, const std::string& url, bool&) { clicked.push_back(url); };
    for (const char* value :
         {"www.velmo.com.tr", "https://velmo.com.tr/a", "satis@velmo.com.tr", "file:///etc/passwd", "a@b; rm -rf ~"}) {
        link->SetText(value);
        Focus(link);
        // (10, 10) lies on the text, where a click opens the link.
        QTest::mouseClick(link->LineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        Focus(window->Other);
    }
    // The earlier hook goes back before the checks, so later tests open through it.
    SetShellOpenHook(previous);
    EXPECT_EQ(clicked.size(), 5u);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://www.velmo.com.tr", "https://velmo.com.tr/a"}))
        << "a bare mail address, a file and anything with blanks are never opened";
}

// ---------------------------------------------------------------- masked edit

TEST_F(Periphery, MaskedEditCompletesOnlyFullAndAtTheEnd) {
    // Four digit positions with '_' as the blank; the box is made by hand and gets the form as
    // owner and parent like the others.
    auto* year = new TTypedMaskEdit(window.get());
    year->Name = "Donem";
    year->SetParent(window.get());
    year->SetBounds(100, 10, 80, 24);
    year->SetEditMask("0000;1;_");
    year->SetLabelCaption("Dönem");
    std::vector<std::string> completed;
    bool accept = true;
    // Each completion is recorded, and accept decides whether the box may be left afterwards.
    year->OnMaskComplete = [&](TObject*, const std::string& text, bool& ok) {
        completed.push_back(text);
        ok = accept;
    };
    auto* next = window->Box("Sonraki", 100, 40);
    Focus(year);
    // Two of four positions filled: not complete.
    Type(year->LineEdit(), "20");
    EXPECT_TRUE(completed.empty());
    // The fourth digit completes the mask; the move to the next box is queued, so Flush lets it
    // run.
    Type(year->LineEdit(), "26");
    Flush();
    EXPECT_EQ(completed, std::vector<std::string>{"2026"});
    EXPECT_EQ(QApplication::focusWidget(), next->LineEdit()) << "AutoTab moves on after the last position";

    // A caret before the end never completes; a refusing handler keeps the focus.
    completed.clear();
    Focus(year);
    // With the caret moved from 0 to 1 the box is full but the caret is not at the end, so Right
    // completes nothing.
    year->SetSelStart(0);
    year->SetSelLength(0);
    Key(year->LineEdit(), Qt::Key_Right);
    EXPECT_TRUE(completed.empty());
    accept = false;
    year->SetSelStart(4);
    // The caret at position 4 and End pressed: full and at the end, so the handler is asked again,
    // and its refusal keeps the focus here.
    Key(year->LineEdit(), Qt::Key_End);
    Flush();
    EXPECT_EQ(completed, std::vector<std::string>{"2026"});
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit());
    // Enter is Tab.
    Key(year->LineEdit(), Qt::Key_Return, "\r");
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), next->LineEdit());
    // The label is placed for the first eight positions and left alone for the centred two.
    year->SetLabelPosition(editctl::lpTopLeft);
    const int top = year->EditLabel()->Top();
    EXPECT_EQ(top, 10 - year->EditLabel()->Height() - 4);
    // lpBottomCenter is one of the two centred positions, which leave the label where lpTopLeft
    // put it.
    year->SetLabelPosition(editctl::lpBottomCenter);
    EXPECT_EQ(year->EditLabel()->Top(), top);
}

// ---------------------------------------------------------------- TypedInputQuery

TEST_F(Periphery, TypedInputQueryOkCancelAndSettings) {
    // The driver runs this handler each time a TTypedInputForm is shown modally; it reads typed
    // and press by reference, so every TypedInputQuery call below uses their current values.
    uitest::ModalDriver driver;
    std::string typed = "125";
    TModalResult press = mrOk;
    int width = 0, height = 0, charWidth = 0, charHeight = 0;
    std::string shown;
    driver.On<TTypedInputForm>([&](TTypedInputForm& form) {
        width = form.ClientWidth();
        height = form.ClientHeight();
        charWidth = form.CharWidth;
        charHeight = form.CharHeight;
        form.Edit->SetFocus();
        form.Edit->SelectAll();
        Type(form.Edit->LineEdit(), typed);
        shown = Shown(form.Edit->LineEdit());
        // The dialog is closed through its own button, chosen by press.
        uitest::Press(press == mrOk ? *form.OkButton : *form.CancelButton);
    });
    TQueryParams params;
    params.Precision = 2;
    params.Prefix = "TL ";
    params.Suffix = " net";
    std::string value = "0";
    // etMoney with a prefix and a suffix: the box shows both, and the value handed back has
    // neither.
    EXPECT_TRUE(TypedInputQuery(etMoney, &params, "Tutar", "Tutar giriniz:", value));
    EXPECT_EQ(shown, "TL 125 net");
    EXPECT_EQ(value, "125") << "without prefix and suffix";
    // Dialog units: width 180 × CharWidth / 4 and height 63 × CharHeight / 8, so CharWidth 7 gives
    // 315 and CharHeight 16 gives 126.
    EXPECT_EQ(width, MulDiv(180, charWidth, 4));
    EXPECT_EQ(height, MulDiv(63, charHeight, 8));
    EXPECT_GT(charWidth, 0);

    press = mrCancel;
    typed = "9";
    value = "7";
    // Cancel returns false and leaves the value untouched; params may be null.
    EXPECT_FALSE(TypedInputQuery(etNumeric, nullptr, "Adet", "Adet:", value));
    EXPECT_EQ(value, "7");
    typed = "a1b";
    press = mrOk;
    // The etNumeric box refuses the letters of "a1b" as they are typed, leaving "1".
    EXPECT_TRUE(TypedInputQuery(etNumeric, nullptr, "Adet", "Adet:", value));
    EXPECT_EQ(value, "1") << "the edit type applies";
}

// ---------------------------------------------------------------- drag and drop

QMimeData* TextData(const QString& text) {
    // The caller owns the returned data; the tests hold it in a unique_ptr.
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Delivers a drag's enter, move and drop to a widget, as the desktop would.
bool DropOn(QWidget* target, const QMimeData* data, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    // A refused enter means no move or drop is sent, as the desktop does.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A point just right of the boundary before `character` (the texts here are all in the BMP).
QPoint PointOf(TTypedEdit* box, int character) {
    // TextX is the x of the boundary before the character, and one pixel to its right the drop
    // falls at that boundary; LineEdit is taken to be a TypedLineEdit.
    auto* edit = static_cast<TypedLineEdit*>(box->LineEdit());
    return QPoint(edit->TextX(character) + 1, edit->height() / 2);
}

// Drops of plain text go through the box's type like a paste, multi-line text gives its first
// line, and boxes take no drops unless OleDropTarget is set.
TEST_F(Periphery, DropsFromOtherPrograms) {
    TTypedEdit* text = window->Box("Metin", 100, 10, 300);
    text->SetOleDropTarget(true);
    text->SetText("ab");
    std::unique_ptr<QMimeData> lines(TextData("Çok\r\nsatır"));
    // Dropped at character 1 of "ab": "a" + "Çok" + "b".
    EXPECT_TRUE(DropOn(text->LineEdit(), lines.get(), PointOf(text, 1)));
    EXPECT_EQ(text->GetText(), "aÇokb") << "only the first line";

    TTypedEdit* number = window->Box("Sayi", 100, 40);
    number->SetEditType(etNumeric);
    number->SetOleDropTarget(true);
    number->SetText("12");
    std::unique_ptr<QMimeData> letters(TextData("x"));
    EXPECT_FALSE(DropOn(number->LineEdit(), letters.get(), PointOf(number, 1)));
    EXPECT_EQ(number->GetText(), "12") << "a letter is refused as a paste would be";
    std::unique_ptr<QMimeData> digits(TextData("3"));
    // Dropped at the end of "12", giving "123".
    EXPECT_TRUE(DropOn(number->LineEdit(), digits.get(), PointOf(number, 2)));
    EXPECT_EQ(number->GetText(), "123");

    // Only "text/rtf" is set and no plain text, so there is nothing the box can take.
    std::unique_ptr<QMimeData> rich(new QMimeData);
    rich->setData("text/rtf", "{\\rtf1 kalın}");
    EXPECT_FALSE(DropOn(text->LineEdit(), rich.get(), PointOf(text, 0))) << "rich text only, with rich text off";
    std::unique_ptr<QMimeData> files(new QMimeData);
    files->setUrls({QUrl::fromLocalFile("/tmp/fatura.pdf")});
    EXPECT_TRUE(DropOn(text->LineEdit(), files.get(), PointOf(text, 0))) << "files are taken";
    EXPECT_EQ(text->GetText(), "aÇokb") << "but put nothing into the box";

    TTypedEdit* closed = window->Box("Kapali", 100, 70);
    // The digits data again, on a box that never had SetOleDropTarget.
    EXPECT_FALSE(DropOn(closed->LineEdit(), digits.get(), PointOf(closed, 0))) << "drops are off by default";
}

// A 400-pixel box that is both drag source and drop target; Drag installs a runner that is handed
// the QDrag, plays the drop itself and returns the action, and TearDown puts the earlier runner
// back.
class DragWithin : public Periphery {
protected:
    void SetUp() override {
        Periphery::SetUp();
        box = window->Box("Cumle", 100, 10, 400);
        box->SetOleDropTarget(true);
        box->SetOleDropSource(true);
        box->SetText("bir iki üç");
    }
    void TearDown() override {
        TTypedEdit::SetDragRunner(previous);
        Periphery::TearDown();
    }
    // Selects `from`..`to`, presses in the selection and moves: the drag runs with `runner`.
    void Drag(int from, int to, TTypedEdit::DragRunner runner) {
        // SetDragRunner returns the runner it replaces.
        previous = TTypedEdit::SetDragRunner(std::move(runner));
        Focus(box);
        box->SetSelStart(from);
        box->SetSelLength(to - from);
        QLineEdit* edit = box->LineEdit();
        // Pressing inside the selection starts a drag: for 4 to 8 the press is at character 6.
        const QPoint inside = PointOf(box, (from + to) / 2);
        QMouseEvent press(QEvent::MouseButtonPress, inside, edit->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        // Thirty pixels to the right with the left button still held is the move that starts the
        // drag.
        const QPoint away = inside + QPoint(30, 0);
        QMouseEvent move(QEvent::MouseMove, away, edit->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
    }
    TTypedEdit* box = nullptr;
    TTypedEdit::DragRunner previous;
};

// The text has ten characters and the selection 4 to 8 is "iki ": a move to 10 gives "bir üç" +
// "iki ", a Ctrl copy to 0 puts "iki " in front, and a drop on the selection itself or a cancel
// leaves the text as it was.
TEST_F(DragWithin, MovesCopiesOrLeavesTheWord) {
    struct Case {
        const char* name;
        int dropAt;  // character under the drop point
        Qt::KeyboardModifiers modifiers;
        bool cancelled;
        const char* after;
    };
    const Case cases[] = {
        {"move", 10, Qt::NoModifier, false, "bir üçiki "},
        {"copy", 0, Qt::ControlModifier, false, "iki bir iki üç"},
        {"onto its own selection", 5, Qt::NoModifier, false, "bir iki üç"},
        {"escape", 10, Qt::NoModifier, true, "bir iki üç"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetText("bir iki üç");
        Drag(4, 8, [&](QDrag& drag) {
            // IgnoreAction without any drop is what an Escape during the drag returns.
            if (c.cancelled) return Qt::IgnoreAction;  // Escape during the drag
            const bool dropped = DropOn(box->LineEdit(), drag.mimeData(), PointOf(box, c.dropAt), c.modifiers);
            // The action returned follows the modifiers; as the cases show, the source takes its
            // selection out after a MoveAction and keeps it after a CopyAction or IgnoreAction.
            return dropped ? ((c.modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction) : Qt::IgnoreAction;
        });
        EXPECT_EQ(box->GetText(), c.after);
    }
}

// "bir " is moved from 0 to 4 into an empty box: the target gets it and the source loses it.
TEST_F(DragWithin, AMoveIntoAnotherBoxTakesTheTextAlong) {
    TTypedEdit* other = window->Box("Hedef", 100, 40);
    other->SetOleDropTarget(true);
    Drag(0, 4, [&](QDrag& drag) {
        return DropOn(other->LineEdit(), drag.mimeData(), PointOf(other, 0)) ? Qt::MoveAction : Qt::IgnoreAction;
    });
    EXPECT_EQ(other->GetText(), "bir ");
    EXPECT_EQ(box->GetText(), "iki üç");
}

// ---------------------------------------------------------------- range text in a box

TEST_F(Periphery, RangeBoxReadsAndShowsLists) {
    // etRange with brackets as prefix and suffix.
    TTypedEdit* pages = window->Box("Sayfalar", 100, 10);
    pages->SetEditType(etRange);
    pages->SetPrefix("[");
    pages->SetSuffix("]");
    pages->SetText("1-3,5;7");
    TRangeList list;
    // Both ',' and ';' separate entries, and "1-3" spreads into 1, 2, 3.
    EXPECT_TRUE(pages->RangeStrToList(list));
    EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{1, 2, 3, 5, 7}));
    list.Add(4);
    list.Add(9);
    // Runs are written back joined: with 4 added, 1 to 5 becomes "1-5", and entries are separated
    // by ','.
    pages->ListToRangeStr(list);
    EXPECT_EQ(Shown(pages->LineEdit()), "[1-5,7,9]");
    // An empty list writes an empty range, shown as the bare prefix and suffix.
    pages->ListToRangeStr(TRangeList());
    EXPECT_EQ(Shown(pages->LineEdit()), "[]");
}

// A box that fills and moves on while its exit is refused: the refusal is shown once. The
// keyboard then goes to the message, whose Enter closes it; the Enter's release lands on the box
// again, full and with the caret at its end, and must not move it on once more.
TEST_F(Periphery, MaskedEditRefusedAutoTabIsShownOnceWhateverKeyClosesIt) {
    // Messages are recorded, their texts in Texts and their number in Count, instead of being
    // shown.
    uitest::ScriptedMessageBoxes boxes;
    auto* year = window->Box<TTypedMaskEdit>("Donem", 100, 10, 80);
    year->SetEditMask("0000;1;_");
    // Throwing from OnExit refuses the leave, and the exception's text becomes the message.
    year->OnExit = [](TObject*) { throw Exception("Dönem kapalı !"); };
    auto* next = window->Box("Sonraki", 100, 40);
    Focus(year);
    Type(year->LineEdit(), "2026");
    Flush();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Dönem kapalı !"});
    ASSERT_EQ(QApplication::focusWidget(), year->LineEdit());
    ASSERT_EQ(year->SelStart(), 4) << "full, the caret at the end";

    // The message's button takes the press; the release comes to the box, which has the
    // keyboard back. So again and again, as a user closes the message each time.
    QPushButton message(QStringLiteral("Tamam"));
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&message, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(year->LineEdit(), &release);
        Flush();
    }
    EXPECT_EQ(boxes.Count(), 1) << "a release whose press went elsewhere moves nothing";
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit());

    // A key pressed and released in the box still completes it, and is refused once.
    Key(year->LineEdit(), Qt::Key_End);
    Flush();
    EXPECT_EQ(boxes.Count(), 2);
    // Without the handler nothing refuses, and the next End moves the focus on.
    year->OnExit = nullptr;
    Key(year->LineEdit(), Qt::Key_End);
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), next->LineEdit());
}

// The same through the real message box and its own event loop: the Enter's press closes the
// box, and its release comes to the box a moment later, once the box's loop has ended and the
// refusal returned. The message is shown once.
TEST_F(Periphery, MaskedEditRefusedAutoTabThroughARealMessageBoxClosedByEnter) {
    auto* year = window->Box<TTypedMaskEdit>("Donem", 100, 10, 80);
    year->SetEditMask("0000;1;_");
    year->OnExit = [](TObject*) { throw Exception("Dönem kapalı !"); };
    window->Box("Sonraki", 100, 40);
    QLineEdit* edit = year->LineEdit();
    std::vector<std::string> shown;
    QObject context;
    // Every 5 ms the timer looks for a visible QMessageBox among the top-level widgets; it keeps
    // firing while the message's own loop runs.
    QTimer watcher;
    watcher.setInterval(5);
    // Tied to context, so the connection and the single shot below go when the test's locals do.
    QObject::connect(&watcher, &QTimer::timeout, &context, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shown.push_back(FromQString(box->text()));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(box, &press);
            // The release reaches the edit 30 ms after the press, once the message's loop has
            // ended.
            QTimer::singleShot(30, &context, [edit] {
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(edit, &release);
            });
            // One message is handled per tick.
            return;
        }
    });
    watcher.start();
    Focus(year);
    Type(edit, "2026");
    // Long enough for the message, its Enter and the late release to pass.
    QTest::qWait(400);
    watcher.stop();
    EXPECT_EQ(shown, std::vector<std::string>{"Dönem kapalı !"});
    // The refused box keeps the four digits typed.
    EXPECT_EQ(year->MaskedText(), "2026");
}

// Keys as QTest::keyClick delivers them: the press and then the release, both to the box,
// whatever the press did to the focus. One key is one move and at most one refusal; a box the
// press has left does not move the focus on from there.
TEST_F(Periphery, MaskedEditFullMovesOnceForOneKey) {
    struct Case {
        const char* what;
        Qt::Key key;
        bool refuses;
        const char* landsOn;
        int messages;
    };
    const Case cases[] = {
        {"Tab on a refusing box", Qt::Key_Tab, true, "Donem", 1},
        {"Enter on a refusing box", Qt::Key_Return, true, "Donem", 1},
        {"Shift+Tab back", Qt::Key_Backtab, false, "Onceki", 0},
        {"Tab on", Qt::Key_Tab, false, "Sonraki", 0},
        {"Enter on", Qt::Key_Return, false, "Sonraki", 0},
    };
    // The box before Donem is the Backtab target, and Sonuncu follows Sonraki, so a Tab that moved
    // twice from Donem would land on Sonuncu.
    window->Box("Onceki", 100, 10);
    auto* year = window->Box<TTypedMaskEdit>("Donem", 100, 40, 80);
    year->SetEditMask("0000;1;_");
    year->SetMaskedText("2026");
    window->Box("Sonraki", 100, 70);
    window->Box("Sonuncu", 100, 100);
    bool refuses = false;
    year->OnExit = [&refuses](TObject*) {
        if (refuses) throw Exception("Dönem kapalı !");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case, so each count covers one key.
        uitest::ScriptedMessageBoxes boxes;
        // Refusal is off while Donem takes the focus and its caret goes to the end, and on only
        // for the key.
        refuses = false;
        Focus(year);
        year->SetSelStart(4);
        refuses = c.refuses;
        QTest::keyClick(year->LineEdit(), c.key);
        Flush();
        EXPECT_EQ(boxes.Count(), c.messages);
        // FromWidget maps the focused widget back to its control, so the check is by control name
        // and against ActiveControl.
        const TControl* focused = TControl::FromWidget(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->Name, c.landsOn);
        EXPECT_EQ(window->ActiveControl(), focused);
    }

    // The move of a completing key waits for the key's own handling; a click elsewhere before
    // it runs has taken the box's focus, and the move is not made from there.
    refuses = false;
    // Three digits with the caret at 3: the "6" completes "2026", and its move is queued.
    year->SetMaskedText("202");
    Focus(year);
    year->SetSelStart(3);
    Key(year->LineEdit(), Qt::Key_6, QStringLiteral("6"));
    // The focus moves to Other before Flush, so the queued move finds the box no longer focused
    // and is not made.
    window->Other->SetFocus();
    Flush();
    EXPECT_EQ(window->ActiveControl(), window->Other);
    EXPECT_EQ(QApplication::focusWidget(), window->Other->LineEdit());
}

// The font follows Modified however the user changed the text: a cut, and Escape back.
TEST_F(Periphery, MaskedModifiedColourFollowsACutAndEscape) {
    // With ShowModified the text turns red once changed, and Escape returning to the text held at
    // entry brings back FocusFontColor.
    auto* box = window->Box<TTypedMaskEdit>("Kesilen", 100, 10, 80);
    box->SetEditMask("0000;1;_");
    box->SetMaskedText("2026");
    box->SetShowModified(true);
    Focus(box);
    QTest::keyClick(box->LineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->LineEdit(), Qt::Key_X, Qt::ControlModifier);
    // The cut leaves the mask, with every position blank.
    ASSERT_EQ(Shown(box->LineEdit()), "____");
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Text), ToQColor(clRed));
    QTest::keyClick(box->LineEdit(), Qt::Key_Escape);
    ASSERT_EQ(Shown(box->LineEdit()), "2026");
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Text), ToQColor(box->FocusFontColor()));
}

// A literal space is no gap, even where the blank is a space too: the box completes once every
// edit position is filled.
TEST_F(Periphery, MaskedEditWithSpaceLiteralsAndBlankCompletes) {
    auto* phone = window->Box<TTypedMaskEdit>("Tel", 100, 10, 120);
    // Seven digit positions with literal spaces after the third and fifth, and a space as the
    // blank.
    phone->SetEditMask("000 00 00;1; ");
    std::vector<std::string> completed;
    phone->OnMaskComplete = [&](TObject*, const std::string& text, bool& accept) {
        completed.push_back(text);
        // Refusing keeps the focus in the box once it completes.
        accept = false;
    };
    Focus(phone);
    // Six digits fill six of the seven positions, so "123 45 6" plus a blank is not complete.
    Type(phone->LineEdit(), "123456");
    Flush();
    EXPECT_TRUE(completed.empty()) << "the last position is still blank";
    Type(phone->LineEdit(), "7");
    Flush();
    EXPECT_EQ(completed, std::vector<std::string>{"123 45 67"});
}

// Ctrl+A, Ctrl+X blanks the box and keeps its mask: it is not complete, so it does not move
// on. Leaving it is refused once per try (by key and by mouse) with the focus left in it, and
// nothing brings the refusal back by itself; Escape restores the text held at entry.
TEST_F(Periphery, MaskedEditEmptiedByACutLetsTheUserStayAndEscape) {
    uitest::ScriptedMessageBoxes boxes;
    auto* year = window->Box<TTypedMaskEdit>("Donem", 100, 10, 80);
    year->SetEditMask("0000;1;_");
    year->SetMaskedText("2026");
    auto* next = window->Box("Sonraki", 100, 40);
    Focus(year);
    // "\x01" and "\x18" are the characters Ctrl+A and Ctrl+X carry.
    Key(year->LineEdit(), Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    Key(year->LineEdit(), Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
    Flush();
    EXPECT_EQ(Shown(year->LineEdit()), "____");
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit()) << "a blanked box is not complete";
    EXPECT_EQ(boxes.Count(), 0);

    // The text of the refusal shown when a blanked box is left.
    const std::string refusal = "Invalid input value.  Use escape key to abandon changes.";
    QTest::keyClick(year->LineEdit(), Qt::Key_Tab);
    Flush();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{refusal});
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit());
    // A click on another box tries to leave too, and is refused with a second message.
    QTest::mouseClick(next->LineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    Flush();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit());
    // The keys and clicks that close a message land on the box again and again.
    for (int i = 0; i < 20; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(year->LineEdit(), &release);
        QTest::mouseClick(year->LineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        Flush();
    }
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), year->LineEdit());

    // Two digits typed and then Escape restores "2026", the text the box held when it was entered.
    Type(year->LineEdit(), "19");
    Key(year->LineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(Shown(year->LineEdit()), "2026") << "the text held at entry";
    // The restored box is complete, so Tab now moves on with no new message.
    QTest::keyClick(year->LineEdit(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), next->LineEdit());
    EXPECT_EQ(boxes.Count(), 2);
}

}  // namespace
