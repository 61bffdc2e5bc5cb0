// The product card: loading a product by its code, saving the boxes, one VAT for all.
#include "invoicing/urunler.h"

#include "app/ado_fat.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/dialogs.h"

TUrunler* Urunler = nullptr;

namespace {

// The widest rate the document lines can keep (their VAT column holds two digits before
// the decimals).
constexpr double kHighestVatRate = 99.99;

}  // namespace

std::string ProductNumberText(double value)
{
    TFormatSettings settings = FormatSettings;
    settings.DecimalSeparator = U'.';
    return FloatToStrF(value, ffFixed, 18, 2, settings);
}

TUrunler::TUrunler(TComponent* AOwner) : TForm(AOwner)
{
    CreateLayout();
}

void TUrunler::ClearProductBoxes()
{
    GrupAdi->SetText("");
    Firma->SetText("");
    Detay1->SetText("");
    Detay2->SetText("");
    Detay3->SetText("");
    Fiyat->SetText("0");
}

void TUrunler::FormShow(TObject*)
{
    GrupKod->SetText("");
    ClearProductBoxes();
    GrupKod->SetFocus();
}

void TUrunler::FormClose(TObject*, TCloseAction&)
{
    TableU->Close();
}

std::string TUrunler::Quoted(const std::string& text) const
{
    return TableU->Connection()->EscapeString(text);
}

void TUrunler::OpenProductOfCodeBox()
{
    TableU->Close();
    TableU->SQL.Clear();
    TableU->SQL.Add("select * from kvrtl where Kodu='" + Quoted(GrupKod->GetText()) + "'");
    TableU->Open();
}

void TUrunler::LoadBoxesFromProduct()
{
    GrupKod->SetText(TableUKodu->AsString());
    GrupAdi->SetText(TableUAdi->AsString());
    Birim->SetText(TableUSimge->AsString());
    Takip->SetText(IntToStr(TableUHesTipi->AsInteger()));
    Kdv->SetFloat(TableUKDV->AsFloat());
    Doviz->SetText(TableULira->AsString());
    Fiyat->SetText(FloatToStr(TableUFiyat->AsFloat()));
    Firma->SetText(TableUFirma->AsString());
    Detay1->SetText(TableUDetay1->AsString());
    Detay2->SetText(TableUDetay2->AsString());
    Detay3->SetText(TableUDetay3->AsString());
}

void TUrunler::GrupKodExit(TObject*)
{
    if (!GrupAdi->GetText().empty())
        return;
    OpenProductOfCodeBox();
    if (TableU->IsEmpty())
        ClearProductBoxes();
    else
        LoadBoxesFromProduct();
    TableU->Close();
}

void TUrunler::RunStatement(const std::string& sql)
{
    TKay->Close();
    TKay->SQL.Clear();
    TKay->SQL.Add(sql);
    TKay->ExecSQL();
    TKay->Close();
}

bool TUrunler::VatRateAcceptable()
{
    const double rate = static_cast<double>(Kdv->GetFloat());
    if (rate >= 0 && rate <= kHighestVatRate)
        return true;
    MessageBox("Kdv oranı 0 ile 99,99 arasında olmalı !", "D i k k a t  !", MB_OK);
    Kdv->SetFocus();
    return false;
}

void TUrunler::ButKayClick(TObject*)
{
    if (GrupKod->GetText().empty()) {
        GrupKod->SetFocus();
        return;
    }
    if (GrupAdi->GetText().empty()) {
        GrupAdi->SetFocus();
        return;
    }
    if (!VatRateAcceptable())
        return;
    OpenProductOfCodeBox();
    const bool exists = !TableU->IsEmpty();
    TableU->Close();

    const std::string vat = ProductNumberText(static_cast<double>(Kdv->GetFloat()));
    const std::string price = ProductNumberText(static_cast<double>(Fiyat->GetFloat()));
    // An empty or non-numeric type stops the save here, before anything is written.
    const std::string type = IntToStr(StrToInt(Takip->Text()));
    const std::string code = Quoted(GrupKod->GetText());
    const std::string name = Quoted(GrupAdi->GetText());
    const std::string unit = Quoted(Birim->Text());
    const std::string currency = Quoted(Doviz->Text());
    const std::string firm = Quoted(Firma->GetText());
    const std::string detail1 = Quoted(Detay1->GetText());
    const std::string detail2 = Quoted(Detay2->GetText());
    const std::string detail3 = Quoted(Detay3->GetText());

    std::string sql;
    if (exists) {
        sql = "UPDATE kvrtl SET Adi='" + name + "', Simge='" + unit + "', HesTipi=" + type +
              ", KDV=" + vat + ", Lira='" + currency + "', Fiyat=" + price + ", Firma='" + firm +
              "', Detay1='" + detail1 + "', Detay2='" + detail2 + "', Detay3='" + detail3 +
              "' WHERE Kodu='" + code + "'";
    } else {
        sql = "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Firma,Detay1,Detay2,Detay3) VALUES('" +
              code + "','" + name + "','" + unit + "'," + type + "," + vat + "," + price + ",'" +
              currency + "','" + firm + "','" + detail1 + "','" + detail2 + "','" + detail3 + "')";
    }
    RunStatement(sql);

    GrupKod->SetText("");
    ClearProductBoxes();
    GrupKod->SetFocus();
}

void TUrunler::TumKdvlerClick(TObject*)
{
    if (!VatRateAcceptable())
        return;
    const double rate = static_cast<double>(Kdv->GetFloat());
    if (rate < 0.1)
        return;
    RunStatement("UPDATE kvrtl SET KDV=" + ProductNumberText(rate));
}
