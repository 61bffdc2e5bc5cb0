// The production reports: the production lines of one side summed per product over a date
// range (quantity and amount), with a total row, and their HTML export. One window class serves
// both sides: the goods given to production (ImGList, lines of Ftp 7) and the goods produced
// (ImList, Ftp 1).
#pragma once

#include "app/dbaccess/datasets.h"
#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

// What tells the two production reports apart.
struct ProductionListKind {
    const char* name;  // the instance name the main window finds it by
    int ftp;           // the line type summed
    const char* caption;
    const char* label;
    const char* defaultFileName;
};

// The goods given to production.
extern const ProductionListKind kConsumptionList;
// The goods produced.
extern const ProductionListKind kOutputList;

class TImList : public TForm {
public:
    TImList(TComponent* AOwner, const ProductionListKind& kind);

    TLabel* Label1 = nullptr;
    TLabel* Tar1 = nullptr;
    TLabel* Tar2 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* ButExcel = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DS1 = nullptr;
    TSaveDialog* SDlg = nullptr;

    TDbReadOnlyQuery* QRap = nullptr;

    TwynMemTable* MRap = nullptr;
    TStringField* MRapCins = nullptr;
    TFloatField* MRapTopMik = nullptr;
    TFloatField* MRapTopTut = nullptr;

    const ProductionListKind& Kind() const { return kind_; }

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButExcelClick(TObject* Sender);

    // The export's file: the same title and columns for both, each with its own file name.
    static HtmlReportDescription ExportDescription(const ProductionListKind& kind);

private:
    void CreateLayout();
    const ProductionListKind& kind_;
};

// The goods given to production: the same window over the other line type.
using TImGList = TImList;

extern TImGList* ImGList;
extern TImList* ImList;
