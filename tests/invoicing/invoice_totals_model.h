// The invoice totals worked out apart from the window, in whole units of exact decimals
// (quantities in thousandths, prices in ten-thousandths, percents in hundredths, amounts in
// kuruş), and the user's moves on the invoice window that the totals tests share: a line
// typed into the grid and left there, the VAT options, the two price conversions, the
// currency and the withholding fraction, and the printed totals.
#pragma once

#include <QRadioButton>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/firma_bul.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/qt_bridge.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/ui/recording_printer.h"

namespace invoicetotals {

using Whole = std::int64_t;

// num / den rounded half away from zero (den > 0).
inline Whole RoundedQuotient(Whole num, Whole den) {
    const Whole q = num / den;
    const Whole r = num % den;
    if (2 * (r < 0 ? -r : r) >= den) return num < 0 ? q - 1 : q + 1;
    return q;
}

// Whether num / den lies exactly on a half: there the window's rounding follows the binary
// value of its inputs, which no decimal calculation can say.
inline bool OnAHalf(Whole num, Whole den) {
    const Whole r = num % den;
    return 2 * (r < 0 ? -r : r) == den;
}

struct Line {
    int kdv = 18;        // a whole percent
    Whole quantity = 0;  // thousandths
    Whole price = 0;     // ten-thousandths
    Whole discount = 0;  // hundredths of a percent

    Whole Amount() const { return RoundedQuotient(quantity * price, 100000); }
    Whole DiscountAmount() const { return RoundedQuotient(discount * Amount(), 10000); }
    bool Exact() const { return !OnAHalf(quantity * price, 100000) && !OnAHalf(discount * Amount(), 10000); }
};

struct Totals {
    Whole gross = 0, discount = 0, vat = 0, withholding = 0, total = 0;
    bool exact = true;  // no rounding of a rate fell on a half
};

// The document's totals as its lines, VAT mode and withholding fraction give them: every line
// rounded to kuruş, the lines summed per rate, each rate's VAT (and its withheld part) rounded
// once.
inline Totals TotalsOf(const std::vector<Line>& lines, int mode, int tvkA, int tvkB) {
    std::map<int, Whole> sums, discounts;
    Totals t;
    for (const Line& line : lines) {
        sums[line.kdv] += line.Amount();
        discounts[line.kdv] += line.DiscountAmount();
        t.exact = t.exact && line.Exact();
    }
    for (const auto& [rate, sum] : sums) {
        if (sum < 1) continue;
        const Whole base = sum - discounts[rate];
        t.gross += sum;
        t.discount += discounts[rate];
        switch (mode) {
            case 1: break;
            case 2: {
                const Whole net = RoundedQuotient(base * 100, rate + 100);
                t.exact = t.exact && !OnAHalf(base * 100, rate + 100);
                t.vat += base - net;
                break;
            }
            default:
                t.vat += RoundedQuotient(base * rate, 100);
                t.exact = t.exact && !OnAHalf(base * rate, 100);
                if (mode == 3 && tvkA > 0 && tvkB > 0) {
                    t.withholding += RoundedQuotient(tvkA * base * rate, 100 * tvkB);
                    t.exact = t.exact && !OnAHalf(tvkA * base * rate, 100 * tvkB);
                }
                break;
        }
    }
    t.vat -= t.withholding;
    t.total = mode == 2 ? t.gross - t.discount : t.gross + t.vat - t.discount;
    return t;
}

// "Hariç -> Dahil" (toGross) and "Dahil -> Hariç" on one line's price: to four decimals, a
// price of 0,009 or less kept. False when the new price lies on a half.
inline bool ConvertPrice(Line& line, bool toGross) {
    if (line.price <= 90) return true;
    const Whole num = toGross ? line.price * (line.kdv + 100) : line.price * 100;
    const Whole den = toGross ? 100 : line.kdv + 100;
    line.price = RoundedQuotient(num, den);
    return !OnAHalf(num, den);
}

// Kuruş as the window's labels show them: thousands by ".", two decimals after ",".
inline std::string Money(Whole kurus) {
    const bool negative = kurus < 0;
    const Whole a = negative ? -kurus : kurus;
    std::string whole = std::to_string(a / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(static_cast<size_t>(at), ".");
    const Whole cents = a % 100;
    return (negative ? "-" : "") + whole + "," + (cents < 10 ? "0" : "") + std::to_string(cents);
}

// A whole of `scale` decimals as typed into a box: "12,5", "3", "0,125".
inline std::string Typed(Whole value, int scale) {
    Whole unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    std::string text = std::to_string(value / unit);
    std::string fraction = std::to_string(unit + value % unit).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "," + fraction;
}

// A firm "ABC LTD" to invoice, two products, and the invoice window shown from the main
// window with the type and number dialog and the firm search answered.
class InvoiceTotalsTest : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('ABC LTD','320.01')");
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES "
            "('HM01','Hammadde','KG',0,18,10,'TL'),('TM01','Ticari','AD',3,8,30,'TL')");
        StartWindows();
        driver_->On<TEv_Sec>([this](TEv_Sec& d) {
            d.Ev_No->SetText(number_);
            d.E_Tipi->SetItemIndex(type_);
            uitest::Press(*d.ButOk);
        });
        driver_->On<TFirmaBul>([](TFirmaBul& f) {
            f.TableFir->Locate("ADI", Variant(std::string("ABC LTD")), {});
            uitest::Press(*f.Button1);
        });
    }

    void Run(const std::function<void(TFatGir&)>& user) {
        driver_->On<TFatGir>([&](TFatGir& w) {
            // The keys typed into the grid go where the focus is, as in the active window.
            uitest::ShowActive(w);
            user(w);
            uitest::CloseBox(w);
        });
        Main->ButFatGir->Click();
    }

    // A new document of the type item (0 "Alış" .. 4 "İrsaliye") and number, with the firm.
    void Start(TFatGir& w, int type, const std::string& number) {
        type_ = type;
        number_ = number;
        uitest::DoubleClickControl(*w.LabFTN);
        uitest::DoubleClickControl(*w.FrKodu);
        // The window is the active one again once the dialogs have closed.
        uitest::ShowActive(w);
    }

    // A line as the grid's editor posts it.
    static void Post(TFatGir& w, const std::string& code, const Line& line) {
        w.MTb->Append();
        w.MTbCins->SetAsString(code);
        w.MTbKdv->SetAsFloat(line.kdv);
        w.MTbMiktar->SetAsFloat(static_cast<double>(line.quantity) / 1000);
        w.MTbisk->SetAsFloat(static_cast<double>(line.discount) / 100);
        w.MTbFiyat->SetAsFloat(static_cast<double>(line.price) / 10000);
        w.MTb->Post();
    }

    int type_ = 0;
    std::string number_;
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

// Toplam, iskonto, Bakiye, Kdv, Tevkifat, Fatura, as the labels show them in that mode.
inline std::vector<std::string> ExpectedLabels(const Totals& t, int mode) {
    return {
        Money(t.gross),       Money(t.discount), Money(t.gross - t.discount), mode == 2 ? "D A H İ L" : Money(t.vat),
        Money(t.withholding), Money(t.total)};
}

inline std::vector<std::string> Labels(TFatGir& w) {
    return {w.Lab_Toplam->Caption(), w.Lab_iskTop->Caption(),  w.Lab_Bakiye->Caption(),
            w.Lab_KdvTop->Caption(), w.Lab_Tvk_top->Caption(), w.Lab_FatTop->Caption()};
}

// The grid's columns the user types figures into.
enum class Column { Discount = 3, Price = 4, Quantity = 5 };

// Clicks into the grid's cell of line `row` (from 1) and types `text` into it, without Tab or
// Enter: the line stays in edit and the text in the cell.
inline void TypeIntoCell(TFatGir& w, int row, Column column, const std::string& text) {
    w.MTb->SetRecNo(row);
    w.FatGrid->SetSelectedIndex(static_cast<int>(column));
    // A cell whose editor is open already holds its text: the user selects it to type over it.
    if (w.FatGrid->EditorMode()) uitest::PressKey(*w.FatGrid, Qt::Key_A, Qt::ControlModifier);
    uitest::TypeText(*w.FatGrid, text);
}

// A click on a VAT option, as the mouse gives it.
inline void ClickVatOption(TFatGir& w, int item) {
    const QString caption = ToQString(w.KDVCheck->Items()[item]);
    for (QRadioButton* b : w.KDVCheck->Widget()->findChildren<QRadioButton*>())
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
            uitest::Flush();
            return;
        }
    ADD_FAILURE() << "no VAT option " << item;
}

inline void ClickControl(TControl& control) {
    uitest::ClickControl(control);
    uitest::Flush();
}

// The user goes to the currency box and picks an item from its list.
inline void PickCurrency(TFatGir& w, int item) {
    w.ComDvz->SetFocus();
    uitest::Flush();
    apptest::PickComboItem(*w.ComDvz, item);
    uitest::Flush();
}

// The user retypes the numerator of the withholding fraction.
inline void RetypeWithholding(TFatGir& w, int numerator) {
    uitest::RetypeText(*w.Tvk_a, std::to_string(numerator));
    uitest::Flush();
}

// The text right of `heading` on the printed page, blanks cut: the figure printed after it.
inline std::string PrintedAfter(const std::vector<std::string>& rows, const std::string& heading) {
    for (const std::string& row : rows) {
        const size_t at = row.find(heading);
        if (at == std::string::npos) continue;
        std::string rest = row.substr(at + heading.size());
        const size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        rest = rest.substr(first);
        return rest.substr(0, rest.find(' '));
    }
    return "<" + heading + " not printed>";
}

// "Tutar" and "Fatura Toplamı" of the last printed page.
inline std::vector<std::string> PrintedTotals(const uitest::RecordingPrintTarget& target) {
    if (target.Documents().empty() || target.Last().pages.empty()) return {"<nothing printed>"};
    const auto rows = uitest::RecordingPrintTarget::Grid(target.Last().pages.back());
    return {PrintedAfter(rows, "Tutar  :"), PrintedAfter(rows, "Fatura Toplamı  :")};
}

}  // namespace invoicetotals
