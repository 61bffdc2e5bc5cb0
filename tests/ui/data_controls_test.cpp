// The data grid and the data-aware controls over a real dataset: cells shown with display
// formats, in-place editing that posts when the row is left, rows appended below the last,
// pending text written before a post, the navigator's questions and buttons.
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QScrollBar>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/ui/lines_form.h"

#ifndef VELMO_SCREENSHOT_DIR
// Folder for the screenshots the tests save, relative to the working directory unless the build
// defines it.
#define VELMO_SCREENSHOT_DIR "ui-screenshots"
#endif

namespace {

// Fixture: a filled LinesForm shown active, with focus in the grid and Turkish format settings for
// the whole test. Flush lets pending events run so that focus settles before the test body starts.
class DataControls : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<LinesForm>(nullptr);
        form->Fill();
        uitest::ShowActive(*form);
        form->FatGrid->SetFocus();
        uitest::Flush();
    }
    // Declared before form, so the Turkish settings are in force while the form is built, and they
    // outlive it because members are destroyed in reverse order.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    std::unique_ptr<LinesForm> form;
};

// Cells are addressed by row, then column. Prices show Turkish separators: a dot for thousands, a
// comma for decimals and two places. Row 3, past the three rows, gives empty text.
TEST_F(DataControls, GridShowsEveryRowWithDisplayFormats) {
    TDBGrid& grid = *form->FatGrid;
    ASSERT_GE(grid.VisibleRowCount(), 3);
    EXPECT_EQ(grid.CellText(0, 0), "A01");
    EXPECT_EQ(grid.CellText(0, 1), "1.234,50");
    EXPECT_EQ(grid.CellText(2, 1), "3.703,50");
    EXPECT_EQ(grid.CellText(1, 2), "2");
    EXPECT_EQ(grid.CellText(3, 0), "");
    EXPECT_EQ(grid.Row(), 0);
}

// "99,5" is read with a comma as the decimal separator. Typing opens the cell editor and puts the
// dataset in edit state. Down leaves the row, which posts, so the dataset is back in browse on row
// 1, and the first row now reads 99.5, shown as "99,50".
TEST_F(DataControls, TypingEditsTheCellAndLeavingTheRowPostsIt) {
    TDBGrid& grid = *form->FatGrid;
    grid.SetSelectedIndex(1);
    uitest::TypeText(grid, "99,5");
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(form->MTb->State(), dsEdit);
    // Still in the row: the field is not written until the cell or the row is left.
    uitest::PressKey(grid, Qt::Key_Down);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(grid.Row(), 1);
    form->MTb->First();
    EXPECT_DOUBLE_EQ(form->Fiyat->AsFloat(), 99.5);
    EXPECT_EQ(grid.CellText(0, 1), "99,50");
}

// Tab to the next column writes the editor's text into the field but keeps the row in edit state.
// Escape then cancels the whole edit and restores "A01".
TEST_F(DataControls, LeavingTheCellWritesTheFieldWithoutPosting) {
    TDBGrid& grid = *form->FatGrid;
    grid.SetSelectedIndex(0);
    uitest::TypeText(grid, "Z9");
    uitest::PressTab(*form);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(form->MTb->State(), dsEdit);
    EXPECT_EQ(form->Kod->AsString(), "Z9");
    uitest::PressKey(grid, Qt::Key_Escape);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(form->Kod->AsString(), "A01");
}

// A Post issued by code first takes the text still open in the cell editor, so 7,25 reaches the
// second row's price without the cell being left.
TEST_F(DataControls, PostByTheProgramTakesTheTextStillInTheCellEditor) {
    TDBGrid& grid = *form->FatGrid;
    form->MTb->Next();
    grid.SetSelectedIndex(1);
    uitest::TypeText(grid, "7,25");
    ASSERT_TRUE(grid.EditorMode());
    // A save button posts while the cell is still being edited.
    form->MTb->Post();
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(form->Fiyat->AsFloat(), 7.25);
    EXPECT_EQ(form->Kod->AsString(), "B02");
    EXPECT_EQ(grid.CellText(1, 1), "7,25");
}

// Down on the last row appends a row in insert state at grid row 3. Down again on that untouched
// row neither posts it nor appends another. Typing a code and pressing Up posts it, giving four
// codes.
TEST_F(DataControls, DownOnTheLastRowAppendsANewRowBelowIt) {
    TDBGrid& grid = *form->FatGrid;
    form->MTb->Last();
    uitest::PressKey(grid, Qt::Key_Down);
    EXPECT_EQ(form->MTb->State(), dsInsert);
    EXPECT_EQ(grid.Row(), 3);
    // A new row nobody typed into: Down again stays on it.
    uitest::PressKey(grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    uitest::TypeText(grid, "D04");
    uitest::PressKey(grid, Qt::Key_Up);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(form->Codes(), (std::vector<std::string>{"A01", "B02", "C03", "D04"}));
}

// EmptyRows followed by Close and Open leaves a dataset with no rows. Typing then starts an insert
// instead of being dropped; Return closes the editor, and the explicit Post saves the single row.
TEST_F(DataControls, TypingIntoAnEmptyGridStartsTheFirstRow) {
    form->MTb->EmptyRows();
    form->MTb->Close();
    form->MTb->Open();
    TDBGrid& grid = *form->FatGrid;
    EXPECT_EQ(grid.CellText(0, 0), "");
    uitest::TypeText(grid, "İLK");
    EXPECT_EQ(form->MTb->State(), dsInsert);
    uitest::PressKey(grid, Qt::Key_Return);
    form->MTb->Post();
    EXPECT_EQ(form->Codes(), (std::vector<std::string>{"İLK"}));
}

// Up from an appended row that nobody typed into cancels the insert, leaving the three original
// rows and browse state.
TEST_F(DataControls, UpFromAnUntouchedNewRowTakesItBack) {
    form->MTb->Last();
    uitest::PressKey(*form->FatGrid, Qt::Key_Down);
    uitest::PressKey(*form->FatGrid, Qt::Key_Up);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(form->Codes(), (std::vector<std::string>{"A01", "B02", "C03"}));
}

// A read-only column refuses the cell editor. A read-only grid then refuses typing even on a
// writable column, so Down only moves, and nothing is edited or appended.
TEST_F(DataControls, ReadOnlyGridAndReadOnlyColumnRefuseTyping) {
    TDBGrid& grid = *form->FatGrid;
    grid.Columns()[0]->ReadOnly = true;
    uitest::TypeText(grid, "X");
    EXPECT_FALSE(grid.EditorMode());
    grid.SetSelectedIndex(1);
    grid.SetReadOnly(true);
    uitest::TypeText(grid, "7");
    uitest::PressKey(grid, Qt::Key_Down);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(form->Codes(), (std::vector<std::string>{"A01", "B02", "C03"}));
}

// OnKeyPress sees the key first, and setting it to 0 drops it, so no editor opens. Moving from
// column 0 to column 2 fires OnColExit while the old column is still selected, which is why it
// reports 0.
TEST_F(DataControls, GridEventsReachTheWindow) {
    TDBGrid& grid = *form->FatGrid;
    std::vector<std::string> seen;
    grid.OnKeyPress = [&](TObject*, char32_t& key) {
        seen.push_back("KeyPress");
        if (key == U'x') key = 0;
    };
    grid.OnColExit = [&](TObject*) { seen.push_back("ColExit:" + std::to_string(grid.SelectedIndex())); };
    grid.OnDblClick = [&](TObject*) { seen.push_back("DblClick"); };
    uitest::TypeText(grid, "x");
    EXPECT_FALSE(grid.EditorMode());
    grid.SetSelectedIndex(2);
    uitest::DoubleClickControl(grid);
    EXPECT_EQ(seen, (std::vector<std::string>{"KeyPress", "ColExit:0", "DblClick"}));
}

// Tabbing from DBEdit1 to the grid fires OnEnter. Focus passing to the grid's own cell editor
// fires no exit; only leaving for DBEdit1 does, and that closes the editor and writes "Q" into the
// field.
TEST_F(DataControls, TabIntoTheGridFiresItsOnEnter) {
    std::vector<std::string> seen;
    form->FatGrid->OnEnter = [&](TObject*) { seen.push_back("FatGridEnter"); };
    form->FatGrid->OnExit = [&](TObject*) { seen.push_back("FatGridExit"); };
    form->DBEdit1->SetFocus();
    uitest::Flush();
    seen.clear();
    uitest::PressTab(*form, true);
    EXPECT_TRUE(form->FatGrid->Focused());
    // Moving between the grid and its own cell editor is not leaving the grid.
    uitest::TypeText(*form->FatGrid, "Q");
    ASSERT_TRUE(form->FatGrid->EditorMode());
    form->DBEdit1->SetFocus();
    uitest::Flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"FatGridEnter", "FatGridExit"}));
    EXPECT_FALSE(form->FatGrid->EditorMode());
    EXPECT_EQ(form->Kod->AsString(), "Q");
}

// Three 150-pixel columns do not fit in a 260-pixel grid, so selecting column 2 scrolls it to the
// left edge and Home scrolls back. At 520 pixels all three fit and no scroll happens.
TEST_F(DataControls, ColumnsWiderThanTheGridScrollToTheSelectedOne) {
    TDBGrid& grid = *form->FatGrid;
    for (int i = 0; i < 3; ++i)
        grid.Columns()[i]->Width = 150;
    grid.SetBounds(8, 8, 260, 200);
    EXPECT_EQ(grid.LeftColumn(), 0);
    grid.SetSelectedIndex(2);
    EXPECT_EQ(grid.LeftColumn(), 2);
    EXPECT_EQ(grid.CellText(0, 2), "1");
    uitest::PressKey(grid, Qt::Key_Home);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(grid.LeftColumn(), 0);
    grid.SetBounds(8, 8, 520, 200);
    grid.SetSelectedIndex(2);
    EXPECT_EQ(grid.LeftColumn(), 0) << "all columns fit again";
}

// The column bar of a grid whose columns are too wide, from the first showing of its window:
// along the bottom, never over the title row.
TEST(GridColumnBar, LiesAlongTheBottomFromTheFirstShowing) {
    // The columns are widened and the bounds set before the first ShowActive, so the bar is
    // checked as first laid out, not after a later resize.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    LinesForm form(nullptr);
    for (int i = 0; i < 3; ++i)
        form.FatGrid->Columns()[i]->Width = 150;
    form.Fill();
    form.FatGrid->SetBounds(8, 8, 300, 200);
    uitest::ShowActive(form);
    QWidget* grid = form.FatGrid->Widget();
    QScrollBar* bar = nullptr;
    QScrollBar* rowBar = nullptr;
    // The grid's direct child scroll bars are told apart by orientation: the horizontal one is the
    // column bar and the other is the row bar.
    for (QScrollBar* b : grid->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        (b->orientation() == Qt::Horizontal ? bar : rowBar) = b;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(rowBar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const int height = bar->sizeHint().height();
    // Expected placement inside a one-pixel frame: the bar starts at x 1, ends one pixel above the
    // bottom, and stops short of the row bar's width plus two frame pixels. For example, a 300 by
    // 200 grid with a 16-pixel bar and a 16-pixel row bar gives QRect(1, 183, 282, 16).
    EXPECT_EQ(bar->geometry(), QRect(1, grid->height() - height - 1, grid->width() - rowBar->width() - 2, height));
    EXPECT_EQ(rowBar->geometry().bottom(), grid->height() - height - 2) << "the row bar stops above it";
    // The first title cell: from the indicator to the first column's right edge, one row high.
    const QRect firstTitle(12, 0, 150, grid->fontMetrics().height() + 4);
    EXPECT_FALSE(bar->geometry().intersects(firstTitle)) << "\"Ürün Kodu\" stays readable";
    // The folder is created if missing, and a failed save fails the test.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMO_SCREENSHOT_DIR)));
    EXPECT_TRUE(form.Widget()->grab().save(QStringLiteral(VELMO_SCREENSHOT_DIR "/grid_column_bar_first_showing.png")));
}

// F2 opens the editor on the pick-list column without a key being typed. The typed "100" is
// accepted by Return and written to Miktar by the Post.
TEST_F(DataControls, PickListColumnEditsThroughItsList) {
    TDBGrid& grid = *form->FatGrid;
    grid.SetSelectedIndex(2);
    uitest::PressKey(grid, Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    uitest::TypeText(grid, "100");
    uitest::PressKey(grid, Qt::Key_Return);
    EXPECT_FALSE(grid.EditorMode());
    form->MTb->Post();
    EXPECT_DOUBLE_EQ(form->Miktar->AsFloat(), 100);
}

// Data controls follow the current row, and the second row's K value selects item 1 of KGroup.
// Text typed into DBEdit1 puts the dataset in edit state but stays out of the field until Post,
// which writes it first.
TEST_F(DataControls, DataEditFollowsTheRowAndWritesPendingTextBeforeThePost) {
    EXPECT_EQ(form->DBEdit1->Text(), "A01");
    EXPECT_EQ(form->DBText1->Caption(), "1.234,50");
    form->MTb->Next();
    EXPECT_EQ(form->DBEdit1->Text(), "B02");
    EXPECT_EQ(form->KGroup->ItemIndex(), 1);

    form->DBEdit1->SetFocus();
    form->DBEdit1->SelectAll();
    uitest::TypeText(*form->DBEdit1, "YENİ");
    EXPECT_EQ(form->MTb->State(), dsEdit);
    EXPECT_EQ(form->Kod->AsString(), "B02");
    form->MTb->Post();
    EXPECT_EQ(form->Kod->AsString(), "YENİ");
}

// The field size caps typing at six characters, counted as characters, so the two-byte Ç counts as
// one.
TEST_F(DataControls, DataEditLimitsTypingToTheFieldSize) {
    form->DBEdit1->SetFocus();
    form->DBEdit1->SelectAll();
    uitest::TypeText(*form->DBEdit1, "ÇOKUZUNKOD");
    EXPECT_EQ(form->DBEdit1->Text(), "ÇOKUZU");
}

// Choosing item 1 starts an edit, and after Post, K stores that item's value "2", not its index.
TEST_F(DataControls, RadioGroupWritesTheValueOfTheChosenItem) {
    form->KGroup->SetItemIndex(1);
    EXPECT_EQ(form->MTb->State(), dsEdit);
    form->MTb->Post();
    EXPECT_EQ(form->K->AsString(), "2");
}

// Scripted answers are used in order. The first delete is cancelled and keeps three rows; the
// second, made on the first row, is confirmed and removes A01. The question is shown as an
// OK/Cancel box.
TEST_F(DataControls, NavigatorDeleteAsksFirst) {
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDCANCEL);
    boxes.Answer(IDOK);
    form->DBNavigator1->BtnClick(nbDelete);
    EXPECT_EQ(form->Codes().size(), 3u);
    form->MTb->First();
    form->DBNavigator1->BtnClick(nbDelete);
    EXPECT_EQ(form->Codes(), (std::vector<std::string>{"B02", "C03"}));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, "Kayıt silinsin mi?");
    EXPECT_EQ(boxes.Last().flags & MB_TYPEMASK, MB_OKCANCEL);
}

// While browsing, Edit is enabled and Post is disabled; Insert swaps them. Posting with a code set
// adds a fourth row. Hints can be assigned as a list and read back by index.
TEST_F(DataControls, NavigatorButtonsFollowTheState) {
    TDBNavigator& nav = *form->DBNavigator1;
    EXPECT_TRUE(nav.ButtonEnabled(nbEdit));
    EXPECT_FALSE(nav.ButtonEnabled(nbPost));
    nav.BtnClick(nbInsert);
    EXPECT_EQ(form->MTb->State(), dsInsert);
    EXPECT_TRUE(nav.ButtonEnabled(nbPost));
    EXPECT_FALSE(nav.ButtonEnabled(nbEdit));
    form->Kod->SetAsString("N01");
    nav.BtnClick(nbPost);
    EXPECT_EQ(form->MTb->State(), dsBrowse);
    EXPECT_EQ(form->Codes().size(), 4u);
    nav.Hints().Assign({" İlk Kayıt ", " Önceki Kayıt "});
    EXPECT_EQ(nav.Hints()[1], " Önceki Kayıt ");
}

}  // namespace
