// Pieces the report windows share: the read-only grid with its titled columns, the button, the
// number formats of the report tables, and the invoice-and-rate row of the issued-invoice
// report and the ledger transfer.
#pragma once

#include <initializer_list>
#include <string>

#include "business/rules/invoice_row_value.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/stdctrls.h"

class TForm;

// Amounts of every report table.
inline constexpr const char* kReportAmountFormat = "###,###,###,###,###,##0.00";

struct ReportGridColumn {
    const char* field;
    const char* title;
    TAlignment align = taLeftJustify;
    bool aligned = false;
    ReportGridColumn(const char* f, const char* t) : field(f), title(t) {}
    ReportGridColumn(const char* f, const char* t, TAlignment a) : field(f), title(t), align(a), aligned(true) {}
};

TDBGrid* NewReportGrid(TWinControl* form, TDataSource* source, int left, int top, int width, int height,
                       std::initializer_list<ReportGridColumn> columns);
TButton* NewReportButton(TWinControl* form, const char* name, const char* caption, int left, int top);
// The status line "StatusLine" along the window's bottom, where the "Excel" export says where
// it wrote its file; the window grows by its height, so nothing of the layout lies under it.
// Made after the window's OnShow is set: every showing starts with the line empty.
TStatusBar* NewReportStatusLine(TForm* form);
// The display and the edit format of a number field.
void SetNumberFormat(TNumericField* field, const std::string& format);

// The fields of one invoice-and-rate row, as the issued-invoice report and the ledger transfer
// keep them in their report tables (in this order, first in the table).
struct InvoiceRateFields {
    TStringField* FatNo = nullptr;
    TDateField* Tarih = nullptr;
    TIntegerField* Ftp = nullptr;
    TStringField* Firma = nullptr;
    TFloatField* Kdv = nullptr;
    TFloatField* TopTut = nullptr;
    TFloatField* TopKdv = nullptr;
    TFloatField* TopTop = nullptr;
    TStringField* K = nullptr;
    TStringField* Y = nullptr;
};
// Makes them on `table`, the rate shown with `rateFormat`, the amounts as report amounts.
InvoiceRateFields AddInvoiceRateFields(TComponent* owner, TDataSet* table, const std::string& rateFormat);

// The columns of a query that selects FatNo, Tarih, Ftp, Firma, K, Kdv, tvk_a, tvk_b and the
// summed TopTut of one invoice and rate, looked up once for a walk over its rows.
struct InvoiceRateSource {
    explicit InvoiceRateSource(const TDataSet& query);
    TField* FatNo;
    TField* Tarih;
    TField* Ftp;
    TField* Firma;
    TField* K;
    TField* Kdv;
    TField* tvk_a;
    TField* tvk_b;
    TField* TopTut;
};
// Takes `source` off its table for its lifetime and gives it back after: a report table filled
// row by row while its grid is linked refills the grid's whole window of rows on every append
// and post, though nothing is shown until the report is whole. The grid builds its window
// again when the source comes back.
class ScopedDetachedSource {
public:
    explicit ScopedDetachedSource(TDataSource* source) : source_(source), dataSet_(source->DataSet()) {
        source_->SetDataSet(nullptr);
    }
    ~ScopedDetachedSource() { source_->SetDataSet(dataSet_); }
    ScopedDetachedSource(const ScopedDetachedSource&) = delete;
    ScopedDetachedSource& operator=(const ScopedDetachedSource&) = delete;

private:
    TDataSource* source_;
    TDataSet* dataSet_;
};

// Fills the row being appended from the query's current row and values it: the amounts are
// set when the VAT mode is one the rules know.
InvoiceRowAmounts FillInvoiceRateRow(const InvoiceRateSource& from, const InvoiceRateFields& row);
