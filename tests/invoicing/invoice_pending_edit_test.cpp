// The invoice window's totals when the user changes an option while a figure typed into the
// grid is still in its cell: every option gives the labels, the words and the printed totals
// that the same line gives once posted, and those of a calculation made apart from the window.
// And the cost "Maliyet Al" marks up, rounded from its full product.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "business/rules/amount_words.h"
#include "invoicing/fat_gir.h"
#include "tests/invoicing/invoice_totals_model.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetotals::Column;
using invoicetotals::Line;

using InvoiceWithALineInEdit = invoicetotals::InvoiceTotalsTest;

// What the user sees after the option: labels, words, the print's "Tutar" and "Fatura Toplamı".
struct Seen {
    std::vector<std::string> labels;
    std::string words;
    std::vector<std::string> printed;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    for (const std::string& l : s.labels)
        *os << l << " | ";
    *os << s.words << " | printed";
    for (const std::string& p : s.printed)
        *os << " " << p;
}

struct OptionCase {
    const char* name;
    int mode;  // the VAT mode before the option
    int tvkA, tvkB;
    std::function<void(TFatGir&)> option;
    // The model's side of the option: the mode, the fraction and the prices after it.
    int modeAfter;
    int tvkAAfter, tvkBAfter;
    int convert;  // 1 prices to gross, -1 to net, 0 none
    const char* currency = "TL";
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class AnOptionWithALineInEdit : public InvoiceWithALineInEdit, public ::testing::WithParamInterface<OptionCase> {
protected:
    // The purchase of three lines of the report (1,75 × 1.250,50, 11,95 × 10,25, 4,30 × 300)
    // and one at 8 % with a discount, its first line's quantity retyped as 2 in the grid, then
    // posted (Down to the next line) or left in its cell, then the option.
    Seen Enter(bool postFirst) {
        const OptionCase& c = GetParam();
        Seen seen;
        uitest::ScopedRecordingPrinter recording(600);
        uitest::ScriptedPrintDialog dialog(true);
        Run([&](TFatGir& w) {
            Start(w, 0, postFirst ? "P-1" : "P-2");
            w.KDVCheck->SetItemIndex(c.mode);
            w.Tvk_a->SetInt(c.tvkA);
            w.Tvk_b->SetInt(c.tvkB);
            for (size_t i = 0; i < lines_.size(); ++i)
                Post(w, i == 3 ? "TM01" : "HM01", lines_[i]);
            invoicetotals::TypeIntoCell(w, 1, Column::Quantity, "2");
            if (postFirst) uitest::PressKey(*w.FatGrid, Qt::Key_Down);
            c.option(w);
            seen.labels = invoicetotals::Labels(w);
            seen.words = w.Label12->Caption();
            uitest::Press(*w.But_Yaz);
        });
        seen.printed = invoicetotals::PrintedTotals(recording.Target());
        return seen;
    }

    // The same from the model: the edited lines, the option's prices, mode and fraction.
    Seen Expected() const {
        const OptionCase& c = GetParam();
        std::vector<Line> lines = lines_;
        lines[0].quantity = 2000;
        if (c.convert != 0) {
            for (Line& line : lines)
                EXPECT_TRUE(invoicetotals::ConvertPrice(line, c.convert > 0));
        }
        const auto totals = invoicetotals::TotalsOf(lines, c.modeAfter, c.tvkAAfter, c.tvkBAfter);
        EXPECT_TRUE(totals.exact);
        const bool tl = std::string(c.currency) == "TL";
        Seen s;
        s.labels = invoicetotals::ExpectedLabels(totals, c.modeAfter);
        s.words = AmountInWords(static_cast<double>(totals.total) / 100, c.currency,
                                tl ? WordsLanguage::Turkish : WordsLanguage::English);
        s.printed = {s.labels[0], s.labels[5]};
        return s;
    }

    const std::vector<Line> lines_ = {{18, 1750, 12505000, 0},
                                      {18, 11950, 102500, 0},
                                      {18, 4300, 3000000, 0},
                                      {8, 3000, 155000, 1000}};
};

TEST_P(AnOptionWithALineInEdit, CountsEveryLineOnceAsWhenTheLineWasPostedFirst) {
    const Seen posted = Enter(true);
    const Seen pending = Enter(false);
    const Seen expected = Expected();
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(pending, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, AnOptionWithALineInEdit,
    ::testing::Values(
        OptionCase{"KdvHaric", 1, 0, 0, [](TFatGir& w) { invoicetotals::ClickVatOption(w, 0); }, 0, 0, 0, 0},
        OptionCase{"KdvYok", 0, 0, 0, [](TFatGir& w) { invoicetotals::ClickVatOption(w, 1); }, 1, 0, 0, 0},
        OptionCase{"KdvDahil", 0, 0, 0, [](TFatGir& w) { invoicetotals::ClickVatOption(w, 2); }, 2, 0, 0, 0},
        OptionCase{"TevkifatliKdv", 0, 5, 10, [](TFatGir& w) { invoicetotals::ClickVatOption(w, 3); }, 3, 5, 10, 0},
        OptionCase{"YurtDisi", 0, 0, 0, [](TFatGir& w) { invoicetotals::ClickControl(*w.YurtCheck); }, 0, 0, 0, 0},
        OptionCase{"HaricToDahil", 0, 0, 0, [](TFatGir& w) { invoicetotals::ClickControl(*w.But_Dahil); }, 2, 0, 0, 1},
        OptionCase{"DahilToHaric", 2, 0, 0, [](TFatGir& w) { invoicetotals::ClickControl(*w.But_Haric); }, 0, 0, 0, -1},
        OptionCase{"Currency", 0, 0, 0, [](TFatGir& w) { invoicetotals::PickCurrency(w, 1); }, 0, 0, 0, 0, "USD"},
        OptionCase{"Withholding", 3, 5, 10, [](TFatGir& w) { invoicetotals::RetypeWithholding(w, 7); }, 3, 7, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A trade good bought at 30,701: its minimum price is 30,701 × 1,05 = 32,23605, which is
// 32,2361 to four places; a sale priced 0,0001 under it faces the stock check.
TEST_F(InvoiceWithALineInEdit, MaliyetAlRoundsTheMarkedUpCostFromItsFullProduct) {
    link_->Exec("UPDATE kvrtz SET W4=0 WHERE A0=5");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,isk) VALUES "
        "('TM01','2014-01-05',2,'A-1',1,10,30.701,0)");
    uitest::ScriptedMessageBoxes boxes;
    std::string cost;
    Run([&](TFatGir& w) {
        Start(w, 3, "S-1");
        w.Tarih->SetText("15.01.2014");
        Post(w, "TM01", {8, 1000, 322360, 0});
        w.MTb->Edit();
        w.MTbHTip->SetAsInteger(3);
        w.MTb->Post();
        uitest::Press(*w.But_Maliyet);
        cost = w.MTbMinFiyat->AsString();
        uitest::Press(*w.But_Kaydet);
        w.MTb->Edit();
        w.MTbFiyat->SetAsFloat(32.2361);
        w.MTb->Post();
        uitest::Press(*w.But_Kaydet);
    });
    EXPECT_EQ(cost, "32,2361");
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                                       "Kayıt işlemi tamamlandı !"}));
}

}  // namespace
