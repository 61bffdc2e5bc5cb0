// The stock inventory: for every product code of a range, its opening stock at the first
// date, what came in and went out up to the last date, the balance, the moving-average cost
// and the worth of the balance, with a grand total row; products that went below zero on the
// way are marked with the first document that took them there.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

struct HtmlReportDescription;

class TStkEnvan : public TForm {
public:
    explicit TStkEnvan(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* But_Excel = nullptr;
    TBitBtn* ButEksi = nullptr;
    TBitBtn* ButYaz = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;
    TSaveDialog* SDlg = nullptr;
    TDataSource* DSMem = nullptr;

    TwynMemTable* Env = nullptr;
    TStringField* EnvUrunKodu = nullptr;
    TStringField* EnvADI = nullptr;
    TStringField* EnvX = nullptr;
    TFloatField* EnvStok = nullptr;
    TFloatField* EnvGiris = nullptr;
    TFloatField* EnvCikis = nullptr;
    TFloatField* EnvBakiye = nullptr;
    TFloatField* EnvMaliyet = nullptr;
    TFloatField* EnvTutar = nullptr;

    TDbReadOnlyQuery* TableFtr = nullptr;

    // The range read at show.
    std::string FirstCode;
    std::string LastCode;
    TDateTime FirstDate = 0;
    TDateTime LastDate = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Edit1Change(TObject* Sender);
    void ButEksiClick(TObject* Sender);
    void ButYazClick(TObject* Sender);
    void But_ExcelClick(TObject* Sender);

    // One pass over TableFtr (ordered by code, date and type) that appends a row per moved
    // product and the grand total row. A failure part way is shown with its text; the rows
    // built so far stay, without a total that would look complete.
    void BuildInventory();

    // What the export writes: the file's name, headings and columns.
    HtmlReportDescription ExportDescription() const;

private:
    void CreateLayout();
};

extern TStkEnvan* StkEnvan;
