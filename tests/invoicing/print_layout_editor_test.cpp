// The print layout editor opened from the main window: the rows of a new database, the type
// name of each, and changes written through the table's row saving and read by the next print.
#include <gtest/gtest.h>

#include <memory>

#include "app/dbaccess/datasets.h"
#include "app/screenshot.h"
#include "invoicing/fat_dizayn.h"
#include "invoicing/fat_yazdir.h"
#include "platform/rtl/locale.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/invoice_print_sample.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetest::StartsAt;

// Looks up a position box by its component name. It throws logic_error when the name is missing or
// is not a TDBEdit, so a renamed box fails the test with its name instead of dereferencing null.
TDBEdit& Box(TYazParam& w, const std::string& name) {
    auto* edit = dynamic_cast<TDBEdit*>(w.FindComponent(name));
    if (!edit) throw std::logic_error("no position box " + name);
    return *edit;
}

// Moves the editor to the row of type `a0` with the navigator's buttons.
void GoToType(TYazParam& w, int a0) {
    // Steps forward while the current A0 is below the target, then back while it is above. The
    // guard of 20 ends either loop if the navigator stops moving. If no row has that type, the
    // editor ends on a neighbouring row. Going from type 2 to 5 takes three nbNext clicks.
    for (int guard = 0; guard < 20 && w.TableDiz->FieldByName("A0")->AsInteger() < a0; ++guard)
        w.DBNavigator->BtnClick(nbNext);
    for (int guard = 0; guard < 20 && w.TableDiz->FieldByName("A0")->AsInteger() > a0; ++guard)
        w.DBNavigator->BtnClick(nbPrior);
}

// Each test runs against a logged-in firm with Turkish format settings held for the fixture's
// lifetime.
class PrintLayoutEditor : public apptest::LoggedInFirmTest {
protected:
    // The script is registered before FatPrm is clicked, because the editor is modal and the
    // script runs inside it. CloseBox then ends the modal loop. Afterwards only YazParam may have
    // been shown, and its layout table must be closed.
    void RunEditor(const std::function<void(TYazParam&)>& user) {
        uitest::ModalDriver driver;
        driver.On<TYazParam>([&](TYazParam& w) {
            user(w);
            uitest::CloseBox(w);
        });
        Main->FatPrm->Click();
        ASSERT_EQ(driver.Shown(), std::vector<std::string>{"YazParam"});
        EXPECT_FALSE(YazParam->TableDiz->Active());
    }

    // The sale's page printed through the layout row of `ftp`, as character rows.
    std::vector<std::string> PrintedPage(int ftp) {
        // The parameter query selects the kvrtz row by :YTip. The scripted dialog accepts printing
        // and the recording printer captures it. Any count of documents other than exactly one
        // returns an empty grid, so the position checks fail instead of reading a stale page.
        TDbReadOnlyQuery TablePrm(nullptr);
        TablePrm.SetConnection(DM->ADOC1);
        TablePrm.SQL.Add("select * from kvrtz where A0=:YTip");
        uitest::ScopedRecordingPrinter recording(600);
        uitest::ScriptedPrintDialog dialog(true);
        TPrintDialog PrintDialog1(nullptr);
        PrintInvoiceOnForm(TablePrm, PrintDialog1, ftp, 0, invoicetest::TwoLineSale());
        const auto& docs = recording.Target().Documents();
        if (docs.size() != 1) return {};
        return uitest::RecordingPrintTarget::Grid(docs[0].pages.at(0));
    }

    // Held for the whole fixture so every test sees Turkish formatting while it runs.
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(PrintLayoutEditor, ShowsEveryRowWithItsTypeNameAndPositions) {
    std::vector<std::pair<int, std::string>> names;
    std::string caption;
    size_t boxes = 0;
    std::vector<std::string> firstRow;
    std::vector<int> options;
    RunEditor([&](TYazParam& w) {
        caption = w.Caption();
        boxes = w.PositionEdits.size();
        for (const char* name : {"EditA", "EditA2", "EditK", "EditK2", "EditB", "EditXX1", "EditXX6", "EditX2"})
            firstRow.push_back(Box(w, name).Text());
        for (TDBRadioGroup* group : w.OptionGroups)
            options.push_back(group->ItemIndex());
        // The first row is read where the editor opens, then eight nbNext clicks read the rest:
        // nine rows in all, types 2 to 10, with names only for 2 to 6.
        for (int row = 0; row < 9; ++row) {
            if (row > 0) w.DBNavigator->BtnClick(nbNext);
            names.emplace_back(w.TableDiz->FieldByName("A0")->AsInteger(), w.BelgeTip->Caption());
        }
        // Moves to the sale row so the saved picture shows it.
        GoToType(w, 5);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("print-layout-editor-window")));
    });
    EXPECT_EQ(caption, "Evrak YAZICI ve TANIM Parametreleri");
    EXPECT_EQ(boxes, 54u);  // two per item: 24 lettered pairs and the three XX pairs
    // These are the boxes of the row the editor opens on, type 2.
    EXPECT_EQ(firstRow, (std::vector<std::string>{"18", "90", "27", "10", "0", "0", "0", "10"}));
    EXPECT_EQ(options, (std::vector<int>{0, 1, 0, 1}));  // Yazdır, Alt Satırda, Aynı Satırda, Hayır
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "Alış"}, {3, "Satış İadesi"}, {4, "Alış İadesi"}, {5, "Satış"}, {6, "İrsaliye"}, {7, ""}, {8, ""}, {9, ""},
        {10, ""}};
    EXPECT_EQ(names, expected);
}

TEST_F(PrintLayoutEditor, AnEditedRowIsSavedAndMovesOnlyItsTypesPrint) {
    std::string whileEditing;
    RunEditor([&](TYazParam& w) {
        GoToType(w, 5);
        ASSERT_EQ(w.BelgeTip->Caption(), "Satış");
        uitest::RetypeText(Box(w, "EditK"), "30");
        uitest::RetypeText(*w.EditWA, "600.01");
        // Read before nbPost: the retyped boxes are still only in the dataset, so the stored K1 is
        // still 27.
        whileEditing = link_->Scalar("SELECT K1 FROM kvrtz WHERE A0=5");
        w.DBNavigator->BtnClick(nbPost);
    });
    EXPECT_EQ(whileEditing, "27");
    EXPECT_EQ(link_->Scalar("SELECT K1 FROM kvrtz WHERE A0=5"), "30");
    EXPECT_EQ(link_->Scalar("SELECT WA FROM kvrtz WHERE A0=5"), "600.01");
    // The other eight rows keep 27, so only type 5 changed.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtz WHERE K1=27"), "8");

    // The sale's item lines now follow the new K1 of 30, with the second line three further on,
    // while the purchase, type 2, still prints at 27.
    const auto sale = PrintedPage(5);
    EXPECT_TRUE(StartsAt(sale, 30, 10, "MASA-01"));
    EXPECT_TRUE(StartsAt(sale, 33, 10, "SAN-02"));
    const auto purchase = PrintedPage(2);
    EXPECT_TRUE(StartsAt(purchase, 27, 10, "MASA-01"));
}

TEST_F(PrintLayoutEditor, AnAccountCodeWithACharacterLatin5LacksIsRefusedNamingTheField) {
    const auto before = link_->Rows("SELECT * FROM kvrtz ORDER BY A0");
    uitest::ScriptedMessageBoxes boxes;
    TDataSetState stateAfter = dsInactive;
    RunEditor([&](TYazParam& w) {
        GoToType(w, 5);
        // Ω has no Latin-5 code, so the account code cannot be stored.
        uitest::RetypeText(*w.EditWA, "600.Ω1");
        GuardedCall([&] { w.DBNavigator->BtnClick(nbPost); });
        // The refused post leaves the table in dsEdit. Only the nbCancel that follows discards the
        // edit before the box is closed.
        stateAfter = w.TableDiz->State();
        GuardedCall([&] { w.DBNavigator->BtnClick(nbCancel); });
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "WA içindeki 'Ω' karakteri kaydedilemez !");
    EXPECT_EQ(stateAfter, dsEdit);
    // Every stored row is identical to the snapshot taken before the editor opened.
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtz ORDER BY A0"), before);
}

TEST_F(PrintLayoutEditor, TheSalesStockSwitchIsWrittenWhenTheRowIsLeft) {
    RunEditor([&](TYazParam& w) {
        GoToType(w, 5);
        // Changing the radio group's index puts the dataset into dsEdit without any post.
        w.OptionGroups[3]->SetItemIndex(0);  // "Evet": stock control on
        EXPECT_EQ(w.TableDiz->State(), dsEdit);
        w.DBNavigator->BtnClick(nbNext);  // leaving the row posts it
        EXPECT_EQ(w.BelgeTip->Caption(), "İrsaliye");
    });
    const auto rows = link_->Rows("SELECT A0, W4 FROM kvrtz ORDER BY A0");
    ASSERT_EQ(rows.size(), 9u);
    // Only type 5 has W4 set to 0; every other row keeps 1. The row's A0 labels any failure.
    for (const auto& row : rows)
        EXPECT_EQ(row[1].value_or("NULL"), row[0].value_or("") == "5" ? "0" : "1") << row[0].value_or("");

    // The sale's print now refuses a stock problem; the purchase's does not.
    TDbReadOnlyQuery TablePrm(nullptr);
    TablePrm.SetConnection(DM->ADOC1);
    TablePrm.SQL.Add("select * from kvrtz where A0=:YTip");
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    TPrintDialog PrintDialog1(nullptr);
    // With stock control on for type 5, this print shows one message and records no document. The
    // same call for type 2 prints.
    PrintInvoiceOnForm(TablePrm, PrintDialog1, 5, 1, invoicetest::TwoLineSale());
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(recording.Target().Documents().empty());
    PrintInvoiceOnForm(TablePrm, PrintDialog1, 2, 1, invoicetest::TwoLineSale());
    EXPECT_EQ(recording.Target().Documents().size(), 1u);
}

TEST_F(PrintLayoutEditor, AZeroPositionTakesTheItemOffThePrint) {
    RunEditor([&](TYazParam& w) {
        GoToType(w, 5);
        // A zero position for X2 is stored as 0.
        uitest::RetypeText(Box(w, "EditX2"), "0");
        w.DBNavigator->BtnClick(nbPost);
    });
    EXPECT_EQ(link_->Scalar("SELECT X2 FROM kvrtz WHERE A0=5"), "0");
    const auto rows = PrintedPage(5);
    ASSERT_FALSE(rows.empty());
    // The sale's page lacks the YALNIZ/ text, while the waybill, type 6, whose X2 was not changed,
    // still prints it.
    EXPECT_FALSE(invoicetest::GridHas(rows, "YALNIZ/"));
    EXPECT_TRUE(invoicetest::GridHas(PrintedPage(6), "YALNIZ/"));
}

}  // namespace
