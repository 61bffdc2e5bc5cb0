// The accounting transfer: one day's invoices of one type posted into the accounting
// program's ledger (another database on the same server) as one voucher.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "business/column_checks.h"
#include "business/rules/invoice_row_value.h"
#include "invoicing/report_window.h"
#include "app/dbaccess/sql_processor.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/calendar.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TMuhAktar : public TForm {
public:
    explicit TMuhAktar(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TDateTimePicker* Tarih2 = nullptr;
    TRadioGroup* ETip = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* FisBilgi = nullptr;
    TBitBtn* ButAktar = nullptr;
    TLabel* Label5 = nullptr;

    TwynMemTable* MRap = nullptr;
    // The fields of MRap that the report and the transfer share.
    InvoiceRateFields MRapRow;
    TStringField* MRapADI = nullptr;
    TIntegerField* MRaptvk_a = nullptr;
    TIntegerField* MRaptvk_b = nullptr;
    TFloatField* MRapTvkTop = nullptr;

    TDbReadOnlyQuery* QRap = nullptr;
    TStringField* QRapFatNo = nullptr;
    TDateTimeField* QRapTarih = nullptr;
    TIntegerField* QRapFtp = nullptr;
    TStringField* QRapFirma = nullptr;
    TStringField* QRapK = nullptr;
    TFloatField* QRapKdv = nullptr;
    // The line's own figures: the transfer values each line as the invoice does.
    TFloatField* QRapMiktar = nullptr;
    TFloatField* QRapFiyat = nullptr;
    TFloatField* QRapisk = nullptr;
    TStringField* QRapADI = nullptr;
    TStringField* QRapY = nullptr;
    TSmallintField* QRaptvk_a = nullptr;
    TSmallintField* QRaptvk_b = nullptr;
    // The document's exchange rate as its lines store it.
    TFloatField* QRapDvKur = nullptr;

    TDbReadOnlyQuery* QPrm = nullptr;
    TDbSQLProcessor* SQLProces = nullptr;

    // The voucher being made (set by RecalcVoucher and the transfer).
    TDateTime VoucherDate = 0;
    int VoucherFtp = 0;
    int VoucherNo = 0;
    std::string VoucherYear;
    std::string VoucherDay;
    std::string LedgerTable;
    std::string AccountWA;
    std::string AccountWB;
    std::string AccountWD;
    std::string VoucherKind;
    int NoRows = 0;
    long double SumBase = 0;
    long double SumVat = 0;
    long double SumWithholding = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ETipClick(TObject* Sender);
    void Tarih2Change(TObject* Sender);
    void ButAktarClick(TObject* Sender);

    void RecalcVoucher();
    void BuildTransferRows();
    void WritePurchaseVoucher();
    void WriteSalesVoucher();

private:
    void CreateLayout();
    // The parts both writers share: the delete, the walk over the rows with a party line after
    // each invoice, and the run of the script. `itemLines` adds the item lines of the current
    // row; `partyLine` the party line of the invoice just finished.
    template <class ItemLines, class PartyLine>
    void WriteVoucher(bool withWithholding, ItemLines itemLines, PartyLine partyLine);
    void AddLedgerLine(const std::string& account, const std::string& explanation, double debit, double credit,
                       double total, const std::string& kind);
    // A text spliced between quotes of the voucher, escaped on the open link.
    std::string Escaped(const std::string& text) const;
    // The ranges of the ledger's amount columns as its table declares them, signed or unsigned,
    // decimal, integer or floating; a column that is missing or not numeric has none.
    void ReadLedgerAmountRanges();

    struct LedgerAmountColumn {
        const char* name;
        bool known = false;
        NumericColumnRange range;
    };
    LedgerAmountColumn debitColumn_{"Borc", false, {}}, creditColumn_{"Alacak", false, {}},
        totalColumn_{"Toplam", false, {}};
    // The invoice of the line being added, and the refusal of the first amount its column
    // cannot hold, or of the first invoice whose lines do not balance: the script is then not
    // run at all.
    std::string lineInvoice_;
    std::string amountRefusal_;
    // The current invoice's debits and credits as the voucher writes them, in ten-thousandths.
    long double invoiceDebit_ = 0;
    long double invoiceCredit_ = 0;
    void CheckInvoiceBalance();

    int lineNo_ = 0;
    // The accounting code LedgerTable was made with.
    std::string ledgerCode_;
};

extern TMuhAktar* MuhAktar;

// The rate that turns a document's figures into the home currency: the stored rate, or 1 when
// the document stores none or 0 (a document in the home currency).
double HomeCurrencyRate(bool stored, double rate);

// A transfer row's amounts in the home currency: base, VAT and withholding each multiplied by
// the document's rate and rounded to two decimals, the total their sum, so that a voucher made
// of converted rows still balances.
InvoiceRowAmounts InHomeCurrency(const InvoiceRowAmounts& row, double rate);

// An amount as the ledger voucher writes it, in ten-thousandths ("-12.3400" -> -123400): the
// figures whose sums must balance.
long double LedgerAmountUnits(const std::string& text);

// An amount of the ledger voucher: four fixed decimals, "." as the separator, no thousands
// separators, whatever the user's locale (1234.5 -> "1234.5000").
std::string LedgerAmountText(double value);

// The ledger's database may be named only from letters, digits and "_": the accounting code
// is refused otherwise.
bool LedgerCodeAcceptable(const std::string& code);
