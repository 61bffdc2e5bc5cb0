// "Yazdır" of the production and cost-transfer windows while a figure typed into a line is
// still in its cell: the total printed is that of the lines printed, the figure counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "production/imalat_gir.h"
#include "production/maliyet_gir.h"
#include "tests/production/production_fixture.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/recording_printer.h"

namespace {

class PendingLinePrint : public prodtest::ProductionFirm {
protected:
    // The printed text that starts with `heading`, or what says it was not printed.
    static std::string PrintedLine(const uitest::RecordingPrintTarget& target, const std::string& heading) {
        if (target.Documents().empty()) return "<nothing printed>";
        for (const uitest::PrintedPage& page : target.Last().pages)
            for (const uitest::PrintedText& text : page.texts)
                if (text.text.rfind(heading, 0) == 0) return text.text;
        return "<" + heading + " not printed>";
    }

    // Line 1's quantity retyped in the grid (column 3, "Miktar") and left in its cell.
    static void RetypeFirstQuantity(TForm& w, TwynMemTable& lines, TDBGrid& grid, const std::string& text) {
        uitest::ShowActive(w);
        lines.First();
        grid.SetSelectedIndex(3);
        uitest::TypeText(grid, text);
    }
};

TEST_F(PendingLinePrint, ProductionPrintsTheConsumptionTotalOfTheLineStillInItsCell) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialog(true);
    std::string label;
    driver_->On<TImalatGir>([&](TImalatGir& w) {
        evNo_ = "P-1";
        uitest::DoubleClickControl(*w.LabFTN);
        w.MTb->Append();
        w.MTbCins->SetAsString("HZ01");
        w.MTbHTip->SetAsInteger(4);
        w.MTbMiktar->SetAsFloat(2);
        w.MTbFiyat->SetAsFloat(15);
        w.MTb->Post();
        w.MTb2->Append();
        w.MTb2Cins->SetAsString("MM01");
        w.MTb2Miktar->SetAsFloat(1);
        w.MTb2Fiyat->SetAsFloat(45);
        w.MTb2->Post();
        RetypeFirstQuantity(w, *w.MTb, *w.FatGrid, "4");
        uitest::Press(*w.But_Yaz);
        label = w.Lab_Toplam->Caption();
        uitest::CloseBox(w);
    });
    Main->ButImalat->Click();
    EXPECT_EQ(label, "60,00");
    EXPECT_EQ(PrintedLine(printer.Target(), "İMALATA VERİLENLER"), "İMALATA VERİLENLER     :    60,00");
    EXPECT_EQ(PrintedLine(printer.Target(), "İMAL EDİLENLER"), "İMAL EDİLENLER     :    45,00");
}

TEST_F(PendingLinePrint, CostTransferPrintsTheTotalOfTheLineStillInItsCell) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialog(true);
    std::string label;
    driver_->On<TMaliyetGir>([&](TMaliyetGir& w) {
        evNo_ = "M-1";
        uitest::DoubleClickControl(*w.LabFTN);
        w.MTb->Append();
        w.MTbCins->SetAsString("HM01");
        w.MTbMiktar->SetAsFloat(2);
        w.MTbFiyat->SetAsFloat(15);
        w.MTb->Post();
        RetypeFirstQuantity(w, *w.MTb, *w.FatGrid, "4");
        uitest::Press(*w.But_Yaz);
        label = w.Lab_Toplam->Caption();
        uitest::CloseBox(w);
    });
    Main->ButMaliyet->Click();
    EXPECT_EQ(label, "60,00");
    EXPECT_EQ(PrintedLine(printer.Target(), "AKTARILAN MALİYETLER"), "AKTARILAN MALİYETLER     :    60,00");
}

}  // namespace
