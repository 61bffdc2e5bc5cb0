// The product card: loading a product by its code, saving the boxes, one VAT for all.
#include "invoicing/urunler.h"

#include <cmath>

#include "app/ado_fat.h"
#include "business/column_checks.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/dialogs.h"

TUrunler* Urunler = nullptr;

// The text always uses '.' as the decimal point, whatever the locale, with two decimals, so it can
// go into SQL as a number. For example, 18 gives "18.00" and 1234.567 gives "1234.57".
std::string ProductNumberText(double value) {
    TFormatSettings settings = FormatSettings;
    settings.DecimalSeparator = U'.';
    return FloatToStrF(value, ffFixed, 18, 2, settings);
}

TUrunler::TUrunler(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// The code, unit, type, VAT and currency boxes keep their values; the price goes back to 0.
void TUrunler::ClearProductBoxes() {
    GrupAdi->SetText("");
    Firma->SetText("");
    Detay1->SetText("");
    Detay2->SetText("");
    Detay3->SetText("");
    Fiyat->SetText("0");
}

void TUrunler::FormShow(TObject*) {
    GrupKod->SetText("");
    ClearProductBoxes();
    GrupKod->SetFocus();
}

void TUrunler::FormClose(TObject*, TCloseAction&) { TableU->Close(); }

// Text is escaped by the table's own connection before it is put inside quotes in SQL.
std::string TUrunler::Escaped(const std::string& text) const { return TableU->Connection()->EscapeString(text); }

void TUrunler::OpenProductOfCodeBox() {
    TableU->Close();
    TableU->SQL.Clear();
    // The query selects by exact code.
    TableU->SQL.Add("select * from kvrtl where Kodu='" + Escaped(GrupKod->GetText()) + "'");
    TableU->Open();
}

void TUrunler::LoadBoxesFromProduct() {
    GrupKod->SetText(TableUKodu->AsString());
    GrupAdi->SetText(TableUAdi->AsString());
    Birim->SetText(TableUSimge->AsString());
    Takip->SetText(IntToStr(TableUHesTipi->AsInteger()));
    Kdv->SetFloat(TableUKDV->AsFloat());
    Doviz->SetText(TableULira->AsString());
    // FloatToStr uses the locale's decimal separator here, not the '.' that the SQL text uses.
    Fiyat->SetText(FloatToStr(TableUFiyat->AsFloat()));
    Firma->SetText(TableUFirma->AsString());
    Detay1->SetText(TableUDetay1->AsString());
    Detay2->SetText(TableUDetay2->AsString());
    Detay3->SetText(TableUDetay3->AsString());
}

void TUrunler::GrupKodExit(TObject*) {
    // A product is looked up only while the name box is empty, so a filled name keeps the boxes as
    // they are when the user leaves the code box.
    if (!GrupAdi->GetText().empty()) return;
    OpenProductOfCodeBox();
    // If the code is not found, the other boxes are cleared, but the typed code stays.
    if (TableU->IsEmpty())
        ClearProductBoxes();
    else
        LoadBoxesFromProduct();
    TableU->Close();
}

// Each call runs one statement through TKay and closes it again.
void TUrunler::RunStatement(const std::string& sql) {
    TKay->Close();
    TKay->SQL.Clear();
    TKay->SQL.Add(sql);
    TKay->ExecSQL();
    TKay->Close();
}

bool TUrunler::VatRateAcceptable() {
    // The rate goes on into the document lines, whose VAT column is the narrower one.
    const NumericColumnRange lines = NumericRangeOf("kvrtm", "Kdv");
    const double rate = static_cast<double>(Kdv->GetFloat());
    // Negative and non-finite rates are rejected before the range test, which checks the same
    // two-decimal text that the SQL will use.
    if (rate >= 0 && std::isfinite(rate) && RangeHoldsNumberText(lines, ProductNumberText(rate))) return true;
    MessageBox("Kdv oranı 0 ile " + HighestText(lines) + " arasında olmalı !", "D i k k a t  !", MB_OK);
    Kdv->SetFocus();
    return false;
}

bool TUrunler::BoxesFitTheirColumns() {
    // The texts are checked for Latin-5 first, and the price is checked against the kvrtl.Fiyat
    // column only after that.
    if (!TextsHoldOnlyLatin5({{"Ürün Kodu", GrupKod->GetText()},
                              {"Ürün Adı", GrupAdi->GetText()},
                              {"Alış Firma Kodu", Firma->GetText()},
                              {"Birim", Birim->Text()},
                              {"Döviz", Doviz->Text()},
                              {"Detay 1", Detay1->GetText()},
                              {"Detay 2", Detay2->GetText()},
                              {"Detay 3", Detay3->GetText()}}))
        return false;
    return NumbersFitTheirColumns(
        {{"Fiyat", static_cast<double>(Fiyat->GetFloat()), "kvrtl", "Fiyat", &ProductNumberText}});
}

void TUrunler::ButKayClick(TObject*) {
    if (GrupKod->GetText().empty()) {
        GrupKod->SetFocus();
        return;
    }
    if (GrupAdi->GetText().empty()) {
        GrupAdi->SetFocus();
        return;
    }
    // The checks run in order: code, then name, then VAT, then the columns. Each failure returns
    // without writing.
    if (!VatRateAcceptable() || !BoxesFitTheirColumns()) return;
    OpenProductOfCodeBox();
    // Whether the code already exists decides between UPDATE and INSERT.
    const bool exists = !TableU->IsEmpty();
    TableU->Close();

    const std::string vat = ProductNumberText(static_cast<double>(Kdv->GetFloat()));
    const std::string price = ProductNumberText(static_cast<double>(Fiyat->GetFloat()));
    // An empty or non-numeric type stops the save here, before anything is written.
    const std::string type = IntToStr(StrToInt(Takip->Text()));
    const std::string code = Escaped(GrupKod->GetText());
    const std::string name = Escaped(GrupAdi->GetText());
    const std::string unit = Escaped(Birim->Text());
    const std::string currency = Escaped(Doviz->Text());
    const std::string firm = Escaped(Firma->GetText());
    const std::string detail1 = Escaped(Detay1->GetText());
    const std::string detail2 = Escaped(Detay2->GetText());
    const std::string detail3 = Escaped(Detay3->GetText());

    std::string sql;
    if (exists) {
        // Numbers go in unquoted, and the escaped texts go inside quotes.
        sql = "UPDATE kvrtl SET Adi='" + name + "', Simge='" + unit + "', HesTipi=" + type + ", KDV=" + vat +
              ", Lira='" + currency + "', Fiyat=" + price + ", Firma='" + firm + "', Detay1='" + detail1 +
              "', Detay2='" + detail2 + "', Detay3='" + detail3 + "' WHERE Kodu='" + code + "'";
    } else {
        // The values follow this column list, where Fiyat comes before Lira.
        sql = "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Firma,Detay1,Detay2,Detay3) VALUES('" + code +
              "','" + name + "','" + unit + "'," + type + "," + vat + "," + price + ",'" + currency + "','" + firm +
              "','" + detail1 + "','" + detail2 + "','" + detail3 + "')";
    }
    RunStatement(sql);

    // After a save, the boxes are cleared and the cursor goes back to the code box for the next
    // product.
    GrupKod->SetText("");
    ClearProductBoxes();
    GrupKod->SetFocus();
}

void TUrunler::TumKdvlerClick(TObject*) {
    if (!VatRateAcceptable()) return;
    const double rate = static_cast<double>(Kdv->GetFloat());
    // A rate below 0.1, such as 0, is never written to all products.
    if (rate < 0.1) return;
    // The statement has no WHERE, so it sets the rate on every product row.
    RunStatement("UPDATE kvrtl SET KDV=" + ProductNumberText(rate));
}
