// Random invoices through the invoice window, as many in each VAT mode: random lines, then a
// few rounds of a figure typed into a random cell and left there and a random option clicked
// (a VAT option, "Yurt Dışı", a price conversion, the currency, the withholding fraction), then
// the print, sometimes over one more figure left in its cell, then the save. After every click
// and after the print the labels, the words and the printed totals are those of the calculation
// made apart from the window; the day's invoices are then transferred to the accounting ledger,
// where every invoice's lines balance and its firm's line books the invoice's total.
#include <QDateEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "business/rules/amount_words.h"
#include "invoicing/fat_gir.h"
#include "invoicing/muhas_fat.h"
#include "tests/invoicing/invoice_totals_model.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetotals::Column;
using invoicetotals::Line;
using invoicetotals::Whole;

constexpr int kInvoicesPerMode = 300;
constexpr int kRates[] = {0, 1, 8, 18, 20};

// The document as the window should hold it, kept beside the window.
struct Model {
    std::vector<Line> lines;
    int mode = 0;
    int tvkA = 0, tvkB = 0;
    bool dollars = false;

    invoicetotals::Totals Totals() const { return invoicetotals::TotalsOf(lines, mode, tvkA, tvkB); }
    bool Exact() const { return Totals().exact; }
};

class Draw {
public:
    explicit Draw(unsigned seed) : rng_(seed) {}
    int Int(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    // A figure of up to `decimals` places (of the `scale` the whole keeps), from `min` to `max`.
    Whole Figure(Whole min, Whole max, int scale, int decimals) {
        Whole step = 1;
        for (int i = decimals; i < scale; ++i)
            step *= 10;
        const Whole low = (min + step - 1) / step;
        return step * std::uniform_int_distribution<Whole>(low, max / step)(rng_);
    }
    Whole Quantity() { return Figure(1, 50000, 3, Int(0, 3)); }
    Whole Price() { return Figure(500, 50000000, 4, Int(0, 2)); }
    Whole Discount() { return Chance(50) ? 0 : Figure(1, 5000, 2, Int(0, 2)); }
    Line NewLine() { return {kRates[Int(0, 4)], Quantity(), Price(), Discount()}; }

private:
    std::mt19937 rng_;
};

std::string Describe(const Model& m) {
    std::ostringstream out;
    out << "mode " << m.mode << " fraction " << m.tvkA << "/" << m.tvkB << (m.dollars ? " USD" : " TL") << ", lines";
    for (const Line& l : m.lines)
        out << " [" << l.kdv << "% " << invoicetotals::Typed(l.quantity, 3) << " x " << invoicetotals::Typed(l.price, 4)
            << " -" << invoicetotals::Typed(l.discount, 2) << "%]";
    return out.str();
}

std::vector<std::string> Expected(const Model& m) {
    const auto totals = m.Totals();
    std::vector<std::string> seen = invoicetotals::ExpectedLabels(totals, m.mode);
    seen.push_back(AmountInWords(static_cast<double>(totals.total) / 100, m.dollars ? "USD" : "TL",
                                 m.dollars ? WordsLanguage::English : WordsLanguage::Turkish));
    return seen;
}

std::vector<std::string> Shown(TFatGir& w) {
    std::vector<std::string> seen = invoicetotals::Labels(w);
    seen.push_back(w.Label12->Caption());
    return seen;
}

// Kuruş as the ledger's decimal(18,4) columns read back: "-1234.5600".
std::string LedgerAmount(Whole kurus) {
    const Whole a = kurus < 0 ? -kurus : kurus;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld00", kurus < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return text;
}

class RandomInvoices : public invoicetotals::InvoiceTotalsTest {
protected:
    void SetUp() override {
        InvoiceTotalsTest::SetUp();
        if (HasFatalFailure()) return;
        // A stand-in of the accounting program's ledger of the year, as the ledger tests make it.
        ledger_ = MakeLedger2014("MyISAM");
    }

    // "Aktar" for the type item (0 "Alış" .. 3 "Satış") on 5 March 2014; the window's last word.
    std::string Transfer(int type) {
        std::string status;
        driver_->On<TMuhAktar>([&](TMuhAktar& w) {
            w.ETip->SetItemIndex(type);
            static_cast<QDateEdit*>(w.Tarih2->Widget())->setDate(QDate(2014, 3, 5));
            uitest::Press(*w.ButAktar);
            status = w.Label5->Caption();
            uitest::CloseBox(w);
        });
        Main->MhsbAktar->Click();
        return status;
    }

    // A figure typed into a random cell and left there, kept in the model; the model's totals
    // stay off the halves, which no decimal calculation can foretell.
    void LeaveAFigureInACell(TFatGir& w, Model& m) {
        for (;;) {
            Model next = m;
            const int row = draw_.Int(1, static_cast<int>(m.lines.size()));
            Line& line = next.lines[static_cast<size_t>(row - 1)];
            const int which = draw_.Int(0, 2);
            std::string text;
            Column column = Column::Quantity;
            if (which == 0) {
                line.quantity = draw_.Quantity();
                text = invoicetotals::Typed(line.quantity, 3);
            } else if (which == 1) {
                line.price = draw_.Price();
                text = invoicetotals::Typed(line.price, 4);
                column = Column::Price;
            } else {
                line.discount = draw_.Figure(0, 5000, 2, draw_.Int(0, 2));
                text = invoicetotals::Typed(line.discount, 2);
                column = Column::Discount;
            }
            if (!next.Exact()) continue;
            invoicetotals::TypeIntoCell(w, row, column, text);
            m = next;
            return;
        }
    }

    // One of the options that recalculate, drawn among those the mode offers; its effect on the
    // model must stay off the halves, else another is drawn ("Yurt Dışı" changes no figure).
    std::string ClickAnOption(TFatGir& w, Model& m) {
        for (;;) {
            Model next = m;
            switch (draw_.Int(0, 5)) {
                case 0: {
                    const int mode = (m.mode + draw_.Int(1, 3)) % 4;
                    next.mode = mode;
                    if (mode != 3) next.tvkA = next.tvkB = 0;
                    if (!next.Exact()) continue;
                    invoicetotals::ClickVatOption(w, mode);
                    m = next;
                    return "option " + std::to_string(mode);
                }
                case 1: invoicetotals::ClickControl(*w.YurtCheck); return "Yurt Dışı";
                case 2: {
                    if (m.mode != 0 && m.mode != 3) continue;
                    bool exact = true;
                    for (Line& line : next.lines)
                        exact = invoicetotals::ConvertPrice(line, true) && exact;
                    next.mode = 2;
                    next.tvkA = next.tvkB = 0;
                    if (!exact || !next.Exact()) continue;
                    invoicetotals::ClickControl(*w.But_Dahil);
                    m = next;
                    return "Hariç -> Dahil";
                }
                case 3: {
                    if (m.mode != 2) continue;
                    bool exact = true;
                    for (Line& line : next.lines)
                        exact = invoicetotals::ConvertPrice(line, false) && exact;
                    next.mode = 0;
                    if (!exact || !next.Exact()) continue;
                    invoicetotals::ClickControl(*w.But_Haric);
                    m = next;
                    return "Dahil -> Hariç";
                }
                case 4:
                    next.dollars = !m.dollars;
                    invoicetotals::PickCurrency(w, next.dollars ? 1 : 0);
                    m = next;
                    return "currency";
                case 5: {
                    if (m.mode != 3 || m.tvkB == 0) continue;
                    next.tvkA = draw_.Int(1, 9);
                    if (next.tvkA == m.tvkA || !next.Exact()) continue;
                    invoicetotals::RetypeWithholding(w, next.tvkA);
                    m = next;
                    return "fraction " + std::to_string(next.tvkA) + "/" + std::to_string(next.tvkB);
                }
            }
        }
    }

    // The window's labels and words against the model's, the first few differences reported.
    void Compare(TFatGir& w, const Model& m, const std::string& where) {
        const auto shown = Shown(w);
        const auto expected = Expected(m);
        if (shown == expected) return;
        if (++failures_ > 5) return;
        std::string s, e;
        for (size_t i = 0; i < shown.size(); ++i) {
            s += shown[i] + " | ";
            e += expected[i] + " | ";
        }
        ADD_FAILURE() << where << ": " << Describe(m) << "\n  shown    " << s << "\n  expected " << e;
    }

    Draw draw_{20261214};
    int failures_ = 0;
    std::string ledger_;
};

TEST_F(RandomInvoices, LabelsWordsAndPrintCountEveryLineOnceThroughPendingEditsAndOptions) {
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    int printed = 0;
    // The total each saved invoice should book on its firm's line, by number.
    std::map<std::string, Whole> saved;
    std::vector<int> finalModes(4, 0);
    Run([&](TFatGir& w) {
        for (int n = 0; n < 4 * kInvoicesPerMode && failures_ <= 5; ++n) {
            const std::string name = "invoice " + std::to_string(n);
            const std::string number = "R-" + std::to_string(n);
            const int type = draw_.Int(0, 4);
            Start(w, type, number);
            w.Tarih->SetText("05.03.2014");
            Model m;
            m.mode = n % 4;
            w.KDVCheck->SetItemIndex(m.mode);
            if (m.mode == 3) {
                m.tvkA = draw_.Int(1, 9);
                m.tvkB = draw_.Int(1, 12);
                w.Tvk_a->SetInt(m.tvkA);
                w.Tvk_b->SetInt(m.tvkB);
            }
            const int lines = draw_.Int(1, 5);
            while (static_cast<int>(m.lines.size()) < lines) {
                Model next = m;
                next.lines.push_back(draw_.NewLine());
                if (!next.Exact()) continue;
                m = next;
                Post(w, m.lines.size() % 2 ? "HM01" : "TM01", m.lines.back());
            }
            Compare(w, m, name + " entered");
            const int rounds = draw_.Int(1, 4);
            for (int round = 0; round < rounds; ++round) {
                if (draw_.Chance(80)) LeaveAFigureInACell(w, m);
                const std::string option = ClickAnOption(w, m);
                Compare(w, m, name + " after " + option);
            }
            if (draw_.Chance(30)) LeaveAFigureInACell(w, m);
            const size_t before = recording.Target().Documents().size();
            uitest::Press(*w.But_Yaz);
            Compare(w, m, name + " after the print");
            if (recording.Target().Documents().size() != before + 1) {
                ADD_FAILURE() << name << " was not printed";
                ++failures_;
                continue;
            }
            ++printed;
            const auto expected = Expected(m);
            const auto onPaper = invoicetotals::PrintedTotals(recording.Target());
            if (onPaper != std::vector<std::string>{expected[0], expected[5]} && ++failures_ <= 5)
                ADD_FAILURE() << name << " printed " << onPaper[0] << " / " << onPaper.back() << ", expected "
                              << expected[0] << " / " << expected[5] << ": " << Describe(m);
            ++finalModes[static_cast<size_t>(m.mode)];
            // Waybills (item 4) go to no ledger.
            if (type == 4) continue;
            const size_t boxesBefore = boxes.Shown().size();
            uitest::Press(*w.But_Kaydet);
            if (boxes.Shown().size() == boxesBefore + 1 && boxes.Last().text == "Kayıt işlemi tamamlandı !")
                saved[number] = m.Totals().total;
            else if (++failures_ <= 5)
                ADD_FAILURE() << name << " was not saved: " << (boxes.Count() ? boxes.Last().text : "");
        }
    });
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(Transfer(type), "Aktarma İşlemi TAMAMLANDI.") << "type item " << type;
    // Every invoice's own lines: their balance, and its firm's line, booked on the side of the
    // voucher's kind (purchases and sales returns owe the firm, sales and purchase returns are
    // owed by it).
    std::map<std::string, std::vector<std::string>> booked;
    for (const auto& row : link_->Rows("SELECT Izahat, SUM(Borc) - SUM(Alacak), "
                                       "SUM(IF(HesKodu='320.01', IF(ETip='BA', Alacak - Borc, Borc - Alacak), 0)) "
                                       "FROM " +
                                       ledger_ + ".mhsby WHERE Tarih='0305' GROUP BY Izahat")) {
        const std::string text = row[0].value_or("");
        const std::string head = "Ft:05.03.2014-";
        if (text.rfind(head, 0) != 0) continue;
        const std::string number = text.substr(head.size(), text.find(' ', head.size()) - head.size());
        booked[number] = {row[1].value_or("NULL"), row[2].value_or("NULL")};
    }
    EXPECT_EQ(booked.size(), saved.size());
    int wrong = 0;
    for (const auto& [number, total] : saved) {
        const auto it = booked.find(number);
        const std::vector<std::string> expected{"0.0000", LedgerAmount(total)};
        if (it == booked.end()) {
            if (++wrong <= 5) ADD_FAILURE() << number << " has no lines in the ledger";
        } else if (it->second != expected && ++wrong <= 5) {
            ADD_FAILURE() << number << ": balance " << it->second[0] << ", firm's line " << it->second[1]
                          << ", expected the total " << expected[1];
        }
    }
    EXPECT_EQ(printed, 4 * kInvoicesPerMode);
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_GT(finalModes[static_cast<size_t>(mode)], 0) << "no invoice ended in mode " << mode;
}

}  // namespace
