// The issued-invoice report: every sales and purchase-return invoice of a date range with its
// base, VAT and total per VAT rate, a totals row and one summary row per rate.
#pragma once

#include "app/dbaccess/datasets.h"
#include "invoicing/report_window.h"
#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TFatList : public TForm {
public:
    explicit TFatList(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* Tar1 = nullptr;
    TLabel* Tar2 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* ButExcel = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DS1 = nullptr;
    TSaveDialog* SDlg = nullptr;

    TDbReadOnlyQuery* QRap = nullptr;
    TDateTimeField* QRapTarih = nullptr;
    TIntegerField* QRapFtp = nullptr;
    TStringField* QRapFatNo = nullptr;
    TFloatField* QRapKdv = nullptr;
    TStringField* QRapFirma = nullptr;
    TStringField* QRapK = nullptr;
    TFloatField* QRapTopTut = nullptr;
    TSmallintField* QRaptvk_a = nullptr;
    TSmallintField* QRaptvk_b = nullptr;

    TwynMemTable* MRap = nullptr;
    // The fields of MRap that the report and the transfer share.
    InvoiceRateFields MRapRow;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButExcelClick(TObject* Sender);

    // What the "Excel" button writes.
    static const HtmlReportDescription& ExportDescription();

private:
    void CreateLayout();
};

extern TFatList* FatList;
