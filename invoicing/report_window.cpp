// Pieces of the report windows.
#include "invoicing/report_window.h"

#include "platform/data/dataset.h"
#include "platform/ui/forms.h"

// The columns are added in list order, and the grid only shows data, since it is read-only.
TDBGrid* NewReportGrid(TWinControl* form, TDataSource* source, int left, int top, int width, int height,
                       std::initializer_list<ReportGridColumn> columns) {
    auto* grid = new TDBGrid(form);
    grid->Name = "DBGrid1";
    grid->SetParent(form);
    grid->SetBounds(left, top, width, height);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    for (const ReportGridColumn& c : columns) {
        TColumn* column = grid->Columns().Add();
        column->FieldName = c.field;
        column->Title.Caption = c.title;
        // Only columns given an alignment change it; the others keep the default.
        if (c.aligned) column->SetAlignment(c.align);
    }
    return grid;
}

TButton* NewReportButton(TWinControl* form, const char* name, const char* caption, int left, int top) {
    // NewButton gives every report button the same size, 110 by 30.
    return NewButton(form, name, caption, left, top, 110, 30);
}

TStatusBar* NewReportStatusLine(TForm* form) {
    // The height is taken before the bar exists. The window then grows by exactly the bar's
    // height, and the bar is docked at the bottom after that, so it sits in the added strip.
    const int clientHeight = form->ClientHeight();
    auto* status = new TStatusBar(form);
    status->Name = "StatusLine";
    status->SetParent(form);
    status->SetSimplePanel(true);
    form->SetClientHeight(clientHeight + status->Height());
    status->SetAlign(alBottom);
    // What an earlier showing wrote (maybe for another firm) is not news on this one.
    form->OnShow = [status, shown = form->OnShow](TObject* sender) {
        status->SetSimpleText("");
        if (shown) shown(sender);
    };
    return status;
}

void SetNumberFormat(TNumericField* field, const std::string& format) {
    field->DisplayFormat = format;
    field->EditFormat = format;
}

InvoiceRateFields AddInvoiceRateFields(TComponent* owner, TDataSet* table, const std::string& rateFormat) {
    InvoiceRateFields f;
    // The fields are appended in this order: FatNo, Tarih, Ftp, Firma, Kdv, TopTut, TopKdv,
    // TopTop, K, Y. FatNo and Firma are 16 wide, K and Y are 2.
    f.FatNo = AddPersistentField<TStringField>(owner, table, "FatNo", 16);
    f.Tarih = AddPersistentField<TDateField>(owner, table, "Tarih");
    f.Ftp = AddPersistentField<TIntegerField>(owner, table, "Ftp");
    f.Firma = AddPersistentField<TStringField>(owner, table, "Firma", 16);
    f.Kdv = AddPersistentField<TFloatField>(owner, table, "Kdv");
    // The caller chooses the rate's format; the three amounts always use the report amount format.
    SetNumberFormat(f.Kdv, rateFormat);
    f.TopTut = AddPersistentField<TFloatField>(owner, table, "TopTut");
    f.TopKdv = AddPersistentField<TFloatField>(owner, table, "TopKdv");
    f.TopTop = AddPersistentField<TFloatField>(owner, table, "TopTop");
    for (TFloatField* amount : {f.TopTut, f.TopKdv, f.TopTop})
        SetNumberFormat(amount, kReportAmountFormat);
    f.K = AddPersistentField<TStringField>(owner, table, "K", 2);
    f.Y = AddPersistentField<TStringField>(owner, table, "Y", 2);
    return f;
}

InvoiceRateSource::InvoiceRateSource(const TDataSet& query)
    : FatNo(query.FieldByName("FatNo")),
      Tarih(query.FieldByName("Tarih")),
      Ftp(query.FieldByName("Ftp")),
      Firma(query.FieldByName("Firma")),
      K(query.FieldByName("K")),
      Kdv(query.FieldByName("Kdv")),
      tvk_a(query.FieldByName("tvk_a")),
      tvk_b(query.FieldByName("tvk_b")),
      TopTut(query.FieldByName("TopTut")) {}

// The row must already be in append or edit state, because this only sets field values and never
// posts.
InvoiceRowAmounts FillInvoiceRateRow(const InvoiceRateSource& from, const InvoiceRateFields& row) {
    // The mode and the rate are both copied and valued: each read once.
    const std::string mode = from.K->AsString();
    const double rate = from.Kdv->AsFloat();
    row.FatNo->SetAsString(from.FatNo->AsString());
    row.Tarih->SetAsDateTime(from.Tarih->AsDateTime());
    row.Ftp->SetAsInteger(from.Ftp->AsInteger());
    row.Firma->SetAsString(from.Firma->AsString());
    row.Kdv->SetAsFloat(rate);
    row.K->SetAsString(mode);
    // ValueInvoiceRow works out the base, VAT and total from the mode, the rate, the summed TopTut
    // and the two tvk values.
    const InvoiceRowAmounts amounts = ValueInvoiceRow(mode, rate, from.TopTut->AsFloat(), from.tvk_a->AsInteger(),
                                                      from.tvk_b->AsInteger());
    // If the mode is not valued, TopTut, TopKdv and TopTop stay unset on the new row. The amounts
    // are still returned, so the caller can check valued.
    if (amounts.valued) {
        row.TopTut->SetAsFloat(amounts.base);
        row.TopKdv->SetAsFloat(amounts.vat);
        row.TopTop->SetAsFloat(amounts.total);
    }
    return amounts;
}
