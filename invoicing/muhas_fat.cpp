// The accounting transfer: the transfer rows of one day and type, and the voucher script that
// replaces that day's voucher in the ledger.
#include "invoicing/muhas_fat.h"

#include <algorithm>
#include <cmath>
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
// Amounts of this size or less are no amount: they write no line. Amounts below zero are
// amounts: a correction line or a withholding beyond the VAT books its figure with its sign on
// its line's own side, so that the voucher balances.
constexpr double kNoAmount = 0.009;
bool IsAmount(double value) { return std::fabs(value) > kNoAmount; }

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

long double LedgerAmountUnits(const std::string& text) {
    long double units = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c == '.') {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            units = units * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        }
    }
    for (decimals = std::max(decimals, 0); decimals < 4; ++decimals)
        units *= 10;
    return !text.empty() && text[0] == '-' ? -units : units;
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
    // The lines themselves, each valued below as the invoice's line table values it, so that the
    // voucher books what the invoice shows; those of one invoice and whole rate (and mode, firm
    // and rate of exchange) come together, in the invoice's own line order. A firm code on two
    // cards names the firm once instead of counting its lines twice.
    QRap->SQL.Add(std::string("select ") +
                  "kvrtm.FatNo, kvrtm.Tarih, kvrtm.Ftp, kvrtm.Firma, kvrtm.K, kvrtm.Kdv, kvrtm.Y,tvk_a, tvk_b," +
                  " kvrtm.DvKur, kvrtm.Miktar, kvrtm.Fiyat, kvrtm.isk," +
                  " (select ADI from kvrtf where kvrtf.KARTON=kvrtm.Firma order by ADI limit 1) as ADI" +
                  " from kvrtm where kvrtm.Ftp = " + IntToStr(VoucherFtp) +
                  " and kvrtm.Tarih = " + SqlDateLiteral(Tarih2->Date()) +
                  " order by kvrtm.FatNo, truncate(kvrtm.Kdv, 0), kvrtm.K, kvrtm.Firma, kvrtm.DvKur, kvrtm.Sr");
    QRap->Open();
    if (QRap->IsEmpty()) {
        NoRows = 1;
        QRap->Close();
        MRap->Close();
        Label5->SetCaption("Bu Parametrelerde Kayıt Bulunamadı.");
        return;
    }
    // One transfer row: the first line's texts, the sums of its lines' amounts.
    struct RateGroup {
        std::string fatNo, firma, k, y, adi;
        TDateTime tarih = 0;
        int ftp = 0, rate = 0, tvkA = 0, tvkB = 0;
        bool rateStored = false;
        double dvKur = 0;
        double amount = 0, discount = 0;
        bool SameRow(const RateGroup& o) const {
            return fatNo == o.fatNo && rate == o.rate && k == o.k && firma == o.firma && rateStored == o.rateStored &&
                   dvKur == o.dvKur;
        }
    };
    const auto append = [this](const RateGroup& g) {
        MRap->Append();
        MRapRow.FatNo->SetAsString(g.fatNo);
        MRapRow.Tarih->SetAsDateTime(g.tarih);
        MRapRow.Ftp->SetAsInteger(g.ftp);
        MRapRow.Firma->SetAsString(g.firma);
        MRapRow.Kdv->SetAsFloat(g.rate);
        MRapRow.K->SetAsString(g.k);
        MRapRow.Y->SetAsString(g.y);
        MRapADI->SetAsString(g.adi);
        MRaptvk_a->SetAsInteger(g.tvkA);
        MRaptvk_b->SetAsInteger(g.tvkB);
        const InvoiceRowAmounts document = ValueInvoiceRate(g.k, g.rate, g.amount, g.discount, g.tvkA, g.tvkB);
        if (document.valued) {
            // The ledger is kept in the home currency: the figures the document shows in its
            // own currency, each at its rate, as the inventory values the same lines.
            const InvoiceRowAmounts row = InHomeCurrency(document, HomeCurrencyRate(g.rateStored, g.dvKur));
            MRapRow.TopTut->SetAsFloat(row.base);
            MRapRow.TopKdv->SetAsFloat(row.vat);
            // The base plus the whole VAT, withholding included.
            MRapRow.TopTop->SetAsFloat(row.withholding + row.vat + row.base);
            MRapTvkTop->SetAsFloat(row.withholding);
        }
        MRap->Post();
    };
    RateGroup group;
    bool first = true;
    for (QRap->First(); !QRap->Eof(); QRap->Next()) {
        RateGroup line;
        line.fatNo = QRapFatNo->AsString();
        line.firma = QRapFirma->AsString();
        line.k = QRapK->AsString();
        // The invoice counts a line under its whole percent.
        const double kdv = QRapKdv->AsFloat();
        line.rate = std::isfinite(kdv) ? static_cast<int>(std::trunc(kdv)) : 0;
        line.rateStored = !QRapDvKur->IsNull();
        line.dvKur = QRapDvKur->AsFloat();
        if (first || !line.SameRow(group)) {
            if (!first) append(group);
            first = false;
            line.y = QRapY->AsString();
            line.adi = QRapADI->AsString();
            line.tarih = QRapTarih->AsDateTime();
            line.ftp = QRapFtp->AsInteger();
            line.tvkA = QRaptvk_a->AsInteger();
            line.tvkB = QRaptvk_b->AsInteger();
            group = line;
        }
        const InvoiceLineAmounts amounts = ValueInvoiceLine(QRapMiktar->AsFloat(), QRapFiyat->AsFloat(),
                                                            QRapisk->AsFloat());
        group.amount += amounts.amount;
        group.discount += amounts.discount;
    }
    append(group);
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
    // Nor may it round the amount to fewer decimals or digits than it has (an integer column
    // 100,40 to 100, a float 999.999,99 to 1.000.000).
    for (const auto& [column, amount] :
         {std::pair{&debitColumn_, debit}, std::pair{&creditColumn_, credit}, std::pair{&totalColumn_, total}}) {
        if (!amountRefusal_.empty() || !column->known) continue;
        std::string refusal;
        if (!RangeHoldsNumber(column->range, amount, LedgerAmountText))
            refusal = RangeRefusal(column->name, column->range);
        else if (!ColumnKeepsNumberTextExactly(column->range, LedgerAmountText(amount)))
            refusal = ScaleRefusal(column->name, column->range);
        if (!refusal.empty())
            amountRefusal_ = lineInvoice_ + " nolu fatura aktarılamaz: muhasebe fişinde " + column->name + " " +
                             FormatFloat("###,###,###,###,###,##0.0000", amount) + " olur; " + refusal;
    }
    invoiceDebit_ += LedgerAmountUnits(LedgerAmountText(debit));
    invoiceCredit_ += LedgerAmountUnits(LedgerAmountText(credit));
    SQLProces->Script.Add("insert into " + LedgerTable +
                          "(Tarih,FisNo,SNo,Madde,HesKodu,Izahat,Borc,Alacak,Toplam,ETip) values(" + "'" + VoucherDay +
                          "'," + IntToStr(VoucherNo) + "," + IntToStr(lineNo_) + ",0,'" + Escaped(account) + "','" +
                          Escaped(explanation) + "'," + LedgerAmountText(debit) + "," + LedgerAmountText(credit) + "," +
                          LedgerAmountText(total) + ",'" + kind + "');");
    ++lineNo_;
}

void TMuhAktar::CheckInvoiceBalance() {
    if (amountRefusal_.empty() && invoiceDebit_ != invoiceCredit_)
        amountRefusal_ = lineInvoice_ + " nolu fatura aktarılamaz: muhasebe fişinde borç toplamı " +
                         FormatFloat("###,###,###,###,###,##0.0000", static_cast<double>(invoiceDebit_ / 10000)) +
                         ", alacak toplamı " +
                         FormatFloat("###,###,###,###,###,##0.0000", static_cast<double>(invoiceCredit_ / 10000)) +
                         " olur; borç ve alacak eşit olmalı !";
    invoiceDebit_ = 0;
    invoiceCredit_ = 0;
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
    invoiceDebit_ = 0;
    invoiceCredit_ = 0;
    for (; !MRap->Eof(); MRap->Next()) {
        if (MRapRow.FatNo->AsString() != invoice) {
            lineInvoice_ = invoice;
            partyLine(party, explanation);
            CheckInvoiceBalance();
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
        // A row of no amount counts in its party line all the same: it writes no line.
        if (IsAmount(MRapRow.TopTut->AsFloat()) || IsAmount(MRapRow.TopKdv->AsFloat()) ||
            IsAmount(MRapTvkTop->AsFloat())) {
            const bool foreign = MRapRow.Y->AsString() == "1";
            std::string suffix = "." + FormatFloat("000", MRapRow.Kdv->AsFloat());
            if (IsAmount(MRapTvkTop->AsFloat()))
                suffix += "." + IntToStr(MRaptvk_a->AsInteger()) + "-" + IntToStr(MRaptvk_b->AsInteger());
            itemLines(suffix, (foreign ? AccountWB : AccountWA) + suffix, explanation);
        }
    }
    lineInvoice_ = invoice;
    partyLine(party, explanation);
    CheckInvoiceBalance();
    MRap->Close();
    // Every amount and every invoice's balance is checked before the first statement: a
    // voucher is written whole and balanced, or not at all.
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
            if (IsAmount(wholeVat)) AddLedgerLine(AccountWD + suffix, explanation, wholeVat, 0, 0, "X");
            if (IsAmount(withholding)) AddLedgerLine("360" + suffix, explanation, 0, withholding, 0, "X");
            if (IsAmount(MRapRow.TopTut->AsFloat()))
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
            if (IsAmount(MRapRow.TopKdv->AsFloat()))
                AddLedgerLine(AccountWD + suffix, explanation, 0, MRapRow.TopKdv->AsFloat(), 0, "X");
            if (IsAmount(MRapRow.TopTut->AsFloat()))
                AddLedgerLine(goodsAccount, explanation, 0, MRapRow.TopTut->AsFloat(), 0, "X");
        },
        [this](const std::string& party, const std::string& explanation) {
            AddLedgerLine(party, explanation, static_cast<double>(SumBase + SumVat), 0, static_cast<double>(SumBase),
                          VoucherKind);
        });
}
