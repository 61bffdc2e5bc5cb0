// The product sales report: quantity and amount sold of each product and extra text on the
// sales invoices of a date range, with a totals row.
#pragma once

#include "app/dbaccess/datasets.h"
#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TSatList : public TForm {
public:
    explicit TSatList(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* Tar1 = nullptr;
    TLabel* Tar2 = nullptr;
    TButton* ButExcel = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DS1 = nullptr;
    TSaveDialog* SDlg = nullptr;

    TDbReadOnlyQuery* QRap = nullptr;
    TStringField* QRapCins = nullptr;
    TStringField* QRapEkBilgi = nullptr;
    TFloatField* QRapTMiktar = nullptr;
    TFloatField* QRapTopTut = nullptr;

    TwynMemTable* MRap = nullptr;
    TStringField* MRapCins = nullptr;
    TStringField* MRapEkBilgi = nullptr;
    TFloatField* MRapMiktar = nullptr;
    TFloatField* MRapTopTut = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButExcelClick(TObject* Sender);

    static const HtmlReportDescription& ExportDescription();

private:
    void CreateLayout();
};

extern TSatList* SatList;
