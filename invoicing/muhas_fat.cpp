// The accounting transfer: the transfer rows of one day and type, and the voucher script that
// replaces that day's voucher in the ledger.
#include "invoicing/muhas_fat.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app/ado_fat.h"
#include "business/rules/document_codes.h"
#include "business/document_save.h"
#include "business/rules/invoice_row_value.h"
#include "business/rules/sql_text.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"

TMuhAktar* MuhAktar = nullptr;

namespace {

constexpr const char* kRefusalCaption = "D i k k a t  !";
// Amounts at or below this are no amount: they write no line.
constexpr double kNoAmount = 0.009;

}  // namespace

double HomeCurrencyRate(bool stored, double rate) { return stored && rate != 0 ? rate : 1.0; }

InvoiceRowAmounts InHomeCurrency(const InvoiceRowAmounts& row, double rate) {
    InvoiceRowAmounts home = row;
    home.base = RoundFixed(row.base * rate, 2);
    home.vat = RoundFixed(row.vat * rate, 2);
    home.withholding = RoundFixed(row.withholding * rate, 2);
    home.total = home.base + home.vat;
    return home;
}

std::string LedgerAmountText(double value) {
    TFormatSettings settings = FormatSettings;
    settings.DecimalSeparator = U'.';
    return FloatToStrF(value, ffFixed, 18, 4, settings);
}

bool LedgerCodeAcceptable(const std::string& code) {
    for (const char c : code) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

TMuhAktar::TMuhAktar(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TMuhAktar::FormShow(TObject*) {
    Label5->SetCaption("");
    ETip->SetItemIndex(StoredCode(DocumentType::Sales) - FirstInvoiceTypeCode);
    VoucherFtp = StoredCode(DocumentType::Sales);
    Tarih2->SetDate(Date());
    RecalcVoucher();
}

void TMuhAktar::FormClose(TObject*, TCloseAction&) {
    QRap->Close();
    MRap->Close();
}

void TMuhAktar::ETipClick(TObject*) { RecalcVoucher(); }

void TMuhAktar::Tarih2Change(TObject*) { RecalcVoucher(); }

void TMuhAktar::RecalcVoucher() {
    VoucherDate = Tarih2->Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(VoucherDate, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d", year);
    VoucherYear = text;
    std::snprintf(text, sizeof text, "%02d%02d", month, day);
    VoucherDay = text;
    const int index = ETip->ItemIndex();
    VoucherFtp = index + FirstInvoiceTypeCode;
    VoucherNo = index + 7102;
    FisBilgi->SetCaption(DateToStr(VoucherDate) + " / " + IntToStr(VoucherNo));
    ledgerCode_ = DM->FirmMuhasebe;
    LedgerTable = "qlmz" + VoucherYear + ledgerCode_ + ".mhsby";
}

void TMuhAktar::ButAktarClick(TObject*) {
    NoRows = 0;
    Label5->SetCaption("");
    // The ledger's database name is spliced into every statement: a code that could carry
    // anything but a name is refused before anything is read or written.
    if (!LedgerCodeAcceptable(ledgerCode_)) {
        MessageBox("Muhasebe kodu geçersiz: \"" + ledgerCode_ + "\" (yalnız harf, rakam ve _ olabilir) !",
                   kRefusalCaption, MB_OK);
        return;
    }

    QPrm->Close();
    QPrm->ParamByName("KaySira")->SetAsSmallInt(VoucherFtp);
    QPrm->Open();
    AccountWA = QPrm->FieldByName("WA")->AsString();
    AccountWB = QPrm->FieldByName("WB")->AsString();
    AccountWD = QPrm->FieldByName("WD")->AsString();
    QPrm->Close();

    const bool salesSide = VoucherFtp > StoredCode(DocumentType::PurchaseReturn);
    if (Utf8Length(AccountWA) < 3) AccountWA = salesSide ? "600" : "150";
    if (Utf8Length(AccountWB) < 3) AccountWB = salesSide ? "601" : "150";
    if (Utf8Length(AccountWD) < 3) AccountWD = salesSide ? "391" : "191";
    Label5->SetCaption(AccountWA + " - " + AccountWB + " - " + AccountWD);

    BuildTransferRows();
    if (NoRows == 1) {
        MessageBox("Kayıtlar incelenirken HATA oluştu !", kRefusalCaption, MB_OK);
        return;
    }
    Label5->SetCaption("Aktarma İşlemi Başlatıldı.");
    if (VoucherFtp > StoredCode(DocumentType::SalesReturn)) {
        VoucherKind = "BS";
        WriteSalesVoucher();
    } else {
        VoucherKind = "BA";
        WritePurchaseVoucher();
    }
    if (!amountRefusal_.empty()) {
        Label5->SetCaption("Aktarma İşlemi YAPILMADI.");
        MessageBox(amountRefusal_, kRefusalCaption, MB_OK);
        return;
    }
    Label5->SetCaption("Aktarma İşlemi TAMAMLANDI.");
}

void TMuhAktar::BuildTransferRows() {
    MRap->Close();
    MRap->Open();
    QRap->Close();
    QRap->SQL.Clear();
    QRap->SQL.Add(std::string("select ") +
                  "kvrtm.FatNo, kvrtm.Tarih, kvrtm.Ftp, kvrtm.Firma, kvrtm.K, kvrtm.Kdv, kvrtm.Y,tvk_a, tvk_b," +
                  " kvrtm.DvKur," +
                  " SUM(kvrtm.Miktar * kvrtm.Fiyat * (100 - kvrtm.isk) * 0.01) as TopTut, kvrtf.ADI " + "from kvrtm" +
                  " left join kvrtf on kvrtm.Firma=kvrtf.KARTON" + " where kvrtm.Ftp = " + IntToStr(VoucherFtp) +
                  " and kvrtm.Tarih = " + SqlDateLiteral(Tarih2->Date()) +
                  " group by kvrtm.FatNo, kvrtm.Tarih, kvrtm.Ftp, kvrtm.K, kvrtm.Firma, kvrtm.Kdv, kvrtm.DvKur" +
                  " order by kvrtm.FatNo,kvrtm.Kdv");
    QRap->Open();
    if (QRap->IsEmpty()) {
        NoRows = 1;
        QRap->Close();
        MRap->Close();
        Label5->SetCaption("Bu Parametrelerde Kayıt Bulunamadı.");
        return;
    }
    const InvoiceRateSource source(*QRap);
    for (QRap->First(); !QRap->Eof(); QRap->Next()) {
        MRap->Append();
        const InvoiceRowAmounts document = FillInvoiceRateRow(source, MRapRow);
        MRapRow.Y->SetAsString(QRapY->AsString());
        MRapADI->SetAsString(QRapADI->AsString());
        MRaptvk_a->SetAsInteger(QRaptvk_a->AsInteger());
        MRaptvk_b->SetAsInteger(QRaptvk_b->AsInteger());
        if (document.valued) {
            // The ledger is kept in the home currency: the figures the document shows in its
            // own currency, each at its rate, as the inventory values the same lines.
            const InvoiceRowAmounts row = InHomeCurrency(document,
                                                         HomeCurrencyRate(!QRapDvKur->IsNull(), QRapDvKur->AsFloat()));
            MRapRow.TopTut->SetAsFloat(row.base);
            MRapRow.TopKdv->SetAsFloat(row.vat);
            // The base plus the whole VAT, withholding included.
            MRapRow.TopTop->SetAsFloat(row.withholding + row.vat + row.base);
            MRapTvkTop->SetAsFloat(row.withholding);
        }
        MRap->Post();
    }
    QRap->Close();
}

std::string TMuhAktar::Escaped(const std::string& text) const { return DM->ADOC1->EscapeString(text); }

void TMuhAktar::ReadLedgerAmountRanges() {
    TDbReadOnlyQuery columns;
    columns.SetConnection(DM->ADOC1);
    columns.SQL.Add("select COLUMN_NAME, COLUMN_TYPE from information_schema.COLUMNS");
    columns.SQL.Add(" where TABLE_SCHEMA = :Db and TABLE_NAME = 'mhsby'");
    columns.ParamByName("Db")->SetAsString("qlmz" + VoucherYear + ledgerCode_);
    columns.Open();
    for (LedgerAmountColumn* column : {&debitColumn_, &creditColumn_, &totalColumn_})
        column->known = false;
    for (; !columns.Eof(); columns.Next()) {
        const std::string name = columns.FieldByName("COLUMN_NAME")->AsString();
        const std::string type = columns.FieldByName("COLUMN_TYPE")->AsString();
        for (LedgerAmountColumn* column : {&debitColumn_, &creditColumn_, &totalColumn_}) {
            if (!SameText(name, column->name)) continue;
            try {
                column->range = NumericRangeOfType(type);
                column->known = true;
            } catch (const std::invalid_argument&) {
                // A text column takes the amount's text as it is.
            }
        }
    }
    columns.Close();
}

void TMuhAktar::AddLedgerLine(const std::string& account, const std::string& explanation, double debit, double credit,
                              double total, const std::string& kind) {
    // The server, without a strict mode, would store an amount beyond its column cut down to
    // the bound: the voucher would no longer balance and nobody would know.
    for (const auto& [column, amount] :
         {std::pair{&debitColumn_, debit}, std::pair{&creditColumn_, credit}, std::pair{&totalColumn_, total}}) {
        if (amountRefusal_.empty() && column->known && !RangeHoldsNumber(column->range, amount, LedgerAmountText))
            amountRefusal_ = lineInvoice_ + " nolu fatura aktarılamaz: muhasebe fişinde " + column->name + " " +
                             FormatFloat("###,###,###,###,###,##0.0000", amount) + " olur; " +
                             RangeRefusal(column->name, column->range);
    }
    SQLProces->Script.Add("insert into " + LedgerTable +
                          "(Tarih,FisNo,SNo,Madde,HesKodu,Izahat,Borc,Alacak,Toplam,ETip) values(" + "'" + VoucherDay +
                          "'," + IntToStr(VoucherNo) + "," + IntToStr(lineNo_) + ",0,'" + Escaped(account) + "','" +
                          Escaped(explanation) + "'," + LedgerAmountText(debit) + "," + LedgerAmountText(credit) + "," +
                          LedgerAmountText(total) + ",'" + kind + "');");
    ++lineNo_;
}

template <class ItemLines, class PartyLine>
void TMuhAktar::WriteVoucher(bool withWithholding, ItemLines itemLines, PartyLine partyLine) {
    SumBase = 0;
    SumVat = 0;
    SumWithholding = 0;
    lineNo_ = 1;
    SQLProces->Script.Clear();
    amountRefusal_.clear();
    ReadLedgerAmountRanges();
    MRap->First();
    std::string party = MRapRow.Firma->AsString();
    std::string invoice = MRapRow.FatNo->AsString();
    std::string explanation;
    SQLProces->Script.Add("delete from " + LedgerTable + " where Tarih = '" + VoucherDay +
                          "' and FisNo=" + IntToStr(VoucherNo) + ";");
    for (; !MRap->Eof(); MRap->Next()) {
        if (MRapRow.FatNo->AsString() != invoice) {
            lineInvoice_ = invoice;
            partyLine(party, explanation);
            SumBase = 0;
            SumVat = 0;
            SumWithholding = 0;
        }
        SumBase += MRapRow.TopTut->AsFloat();
        SumVat += MRapRow.TopKdv->AsFloat();
        if (withWithholding) SumWithholding += MRapTvkTop->AsFloat();
        party = MRapRow.Firma->AsString();
        invoice = MRapRow.FatNo->AsString();
        explanation = Utf8Left("Ft:" + DateToStr(MRapRow.Tarih->AsDateTime()) + "-" + MRapRow.FatNo->AsString() + " " +
                                   MRapADI->AsString(),
                               40);
        lineInvoice_ = invoice;
        if (MRapRow.TopTut->AsFloat() > kNoAmount) {
            const bool foreign = MRapRow.Y->AsString() == "1";
            std::string suffix = "." + FormatFloat("000", MRapRow.Kdv->AsFloat());
            if (MRapTvkTop->AsFloat() > kNoAmount)
                suffix += "." + IntToStr(MRaptvk_a->AsInteger()) + "-" + IntToStr(MRaptvk_b->AsInteger());
            itemLines(suffix, (foreign ? AccountWB : AccountWA) + suffix, explanation);
        }
    }
    lineInvoice_ = invoice;
    partyLine(party, explanation);
    MRap->Close();
    // Every amount is checked before the first statement: a voucher is written whole or not.
    if (!amountRefusal_.empty()) return;
    ExecuteAsOneTransaction(*SQLProces);
}

void TMuhAktar::WritePurchaseVoucher() {
    WriteVoucher(
        true,
        [this](const std::string& suffix, const std::string& goodsAccount, const std::string& explanation) {
            const double withholding = MRapTvkTop->AsFloat();
            // The withholding is taken off once, on the 360 line: the deductible VAT is the
            // whole VAT of the rate.
            const double wholeVat = MRapRow.TopKdv->AsFloat() + withholding;
            if (wholeVat > kNoAmount) AddLedgerLine(AccountWD + suffix, explanation, wholeVat, 0, 0, "X");
            if (withholding > kNoAmount) AddLedgerLine("360" + suffix, explanation, 0, withholding, 0, "X");
            AddLedgerLine(goodsAccount, explanation, MRapRow.TopTut->AsFloat(), 0, 0, "X");
        },
        [this](const std::string& party, const std::string& explanation) {
            // The supplier is owed the base and the VAT less the withholding.
            AddLedgerLine(party, explanation, 0, static_cast<double>(SumBase + SumVat), static_cast<double>(SumBase),
                          VoucherKind);
        });
}

void TMuhAktar::WriteSalesVoucher() {
    WriteVoucher(
        false,
        [this](const std::string& suffix, const std::string& goodsAccount, const std::string& explanation) {
            if (MRapRow.TopKdv->AsFloat() > kNoAmount)
                AddLedgerLine(AccountWD + suffix, explanation, 0, MRapRow.TopKdv->AsFloat(), 0, "X");
            AddLedgerLine(goodsAccount, explanation, 0, MRapRow.TopTut->AsFloat(), 0, "X");
        },
        [this](const std::string& party, const std::string& explanation) {
            AddLedgerLine(party, explanation, static_cast<double>(SumBase + SumVat), 0, static_cast<double>(SumBase),
                          VoucherKind);
        });
}
