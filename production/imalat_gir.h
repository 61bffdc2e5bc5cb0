// The production window: one production document under one number, the goods given to
// production (consumption lines, Ftp 7) and the goods made (output lines, Ftp 1). The
// consumption is valued at moving-average cost ("Maliyet Al"), its value handed on to the
// outputs as their unit price ("Fiyat Aktar"); the document is saved, deleted, imported from
// the sibling stock program's tables and printed from here. Other windows open a stored
// document through PendingEvNo.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "app/dbaccess/sql_processor.h"
#include "business/stored_document.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TImalatGir : public TForm {
public:
    explicit TImalatGir(TComponent* AOwner);

    // ---- header ----
    TLabel* LabFTN = nullptr;
    TEdit* Ev_Nosu = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Tarih = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit_ilgi = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* Izh1 = nullptr;
    TEdit* Izh2 = nullptr;
    TEdit* Izh3 = nullptr;

    // ---- consumption side ----
    TLabel* Label1 = nullptr;
    TDBGrid* FatGrid = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TButton* But_Maliyet = nullptr;
    TLabel* Lab_Toplam = nullptr;
    TLabel* Label6 = nullptr;
    TDBEdit* DBEdit1 = nullptr;

    // ---- output side ----
    TLabel* Label5 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator2 = nullptr;
    TButton* But_Fiyat = nullptr;
    TLabel* Lab_Toplam2 = nullptr;
    TLabel* Mik_Top2 = nullptr;

    TBitBtn* But_Kaydet = nullptr;
    TBitBtn* But_Sil = nullptr;
    TBitBtn* But_Yaz = nullptr;
    TBitBtn* But_Al = nullptr;

    // ---- non-visual ----
    TwynMemTable* MTb = nullptr;
    TDataSource* DSMem = nullptr;
    TStringField* MTbCins = nullptr;
    TStringField* MTbAdi = nullptr;
    TFloatField* MTbMiktar = nullptr;
    TStringField* MTbSimge = nullptr;
    TFloatField* MTbFiyat = nullptr;
    TFloatField* MTbTutar = nullptr;
    TFloatField* MTbMinFiyat = nullptr;
    TFloatField* MTbStok = nullptr;
    TIntegerField* MTbHTip = nullptr;

    TwynMemTable* MTb2 = nullptr;
    TDataSource* DSMem2 = nullptr;
    TStringField* MTb2Cins = nullptr;
    TStringField* MTb2Adi = nullptr;
    TFloatField* MTb2Miktar = nullptr;
    TStringField* MTb2Simge = nullptr;
    TFloatField* MTb2Fiyat = nullptr;
    TFloatField* MTb2Tutar = nullptr;

    TPrintDialog* PrintDialog1 = nullptr;
    TDbSQLProcessor* SQLProces = nullptr;
    TDbReadOnlyQuery* TableAna = nullptr;
    TDbReadOnlyQuery* TableStk = nullptr;
    TDbReadOnlyQuery* TableSM = nullptr;
    TDbReadOnlyQuery* TableC = nullptr;
    TDbReadOnlyQuery* TableS = nullptr;

    // ---- state ----
    // The number of a stored document to load at the next show; spent by that show.
    std::string PendingEvNo;
    int InBulkEdit = 0;
    int StockProblem = 0;
    long double ConsumedTotal = 0;
    long double OutputTotal = 0;
    long double OutputQty = 0;
    double ImportNo = 0;

    // ---- handlers ----
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LabFTNDblClick(TObject* Sender);
    void TarihDblClick(TObject* Sender);
    void FatGridDblClick(TObject* Sender);
    void DBGrid1DblClick(TObject* Sender);
    void FatGridEnter(TObject* Sender);
    void MTbCalcFields(TDataSet* DataSet);
    void MTb2CalcFields(TDataSet* DataSet);
    void MTbAfterPost(TDataSet* DataSet);
    void MTb2AfterPost(TDataSet* DataSet);
    void But_MaliyetClick(TObject* Sender);
    void But_FiyatClick(TObject* Sender);
    void But_KaydetClick(TObject* Sender);
    void But_SilClick(TObject* Sender);
    void But_AlClick(TObject* Sender);
    void But_YazClick(TObject* Sender);

    // ---- routines ----
    void ClearDocument();
    void LoadDocument();
    void CalcTotals();
    void CalcOutputTotals();
    void ComputeAllStockCosts();
    void ComputeStockCost();
    void SaveDocument();
    void DeleteDocument();
    void ImportDocument();

private:
    // The stored document as this window opened it, or as its own last save or delete left it:
    // a save or delete over another user's change since then asks first.
    StoredDocument opened_;

    void CreateLayout();
    // The rows the open, save and delete of the shown number read and write.
    DocumentRows StoredRows() const;
    // Clears the window and loads the number in Ev_Nosu; when any part of it raises, the window
    // is left as a refused open leaves it (no number, nothing shown that a save could write
    // under one) before the error goes on to be shown.
    void OpenShownNumber();
    void ForgetDocument();
    // Posts a pending grid edit on either side and recomputes both sides' totals, so that a
    // check never reads sums older than the lines.
    void PostAndRecalc();
    template <class F>
    void InBulk(TwynMemTable* table, F&& f);
    bool DocumentFitsItsColumns();
};

extern TImalatGir* ImalatGir;
