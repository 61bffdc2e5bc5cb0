// The cost-transfer window: a document of Ftp 9 whose lines add value to goods already in
// stock without moving their quantity, so the moving average of each product rises. It is
// entered, stored, deleted and printed here; other windows open a stored one through
// PendingEvNo.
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

class TMaliyetGir : public TForm {
public:
    explicit TMaliyetGir(TComponent* AOwner);

    TLabel* LabFTN = nullptr;
    TEdit* Ev_Nosu = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Tarih = nullptr;
    TLabel* LabNot = nullptr;
    TEdit* Izh1 = nullptr;
    TEdit* Izh2 = nullptr;
    TEdit* Izh3 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Lab_Toplam = nullptr;
    TDBGrid* FatGrid = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TBitBtn* But_Kaydet = nullptr;
    TBitBtn* But_Sil = nullptr;
    TBitBtn* But_Yaz = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;

    TwynMemTable* MTb = nullptr;
    TDataSource* DSMem = nullptr;
    TStringField* MTbCins = nullptr;
    TStringField* MTbAdi = nullptr;
    TFloatField* MTbMiktar = nullptr;
    TStringField* MTbSimge = nullptr;
    TFloatField* MTbFiyat = nullptr;
    TFloatField* MTbTutar = nullptr;

    TDbReadOnlyQuery* TableAna = nullptr;
    TDbReadOnlyQuery* TableStk = nullptr;
    // Runs the writing statements in order and stops at the first that fails.
    TDbSQLProcessor* TableKay = nullptr;

    std::string PendingEvNo;
    long double CostTotal = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LabFTNDblClick(TObject* Sender);
    void TarihDblClick(TObject* Sender);
    void FatGridDblClick(TObject* Sender);
    void FatGridEnter(TObject* Sender);
    void MTbCalcFields(TDataSet* DataSet);
    void MTbAfterPost(TDataSet* DataSet);
    void But_KaydetClick(TObject* Sender);
    void But_SilClick(TObject* Sender);
    void But_YazClick(TObject* Sender);

    void ClearDocument();
    void LoadDocument();
    void CalcTotals();
    void SaveDocument();
    void DeleteDocument();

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
    // The two deletes of a document's stored rows, escaped for the link.
    std::string DeleteHeaderStatement() const;
    std::string DeleteLinesStatement() const;
    bool DocumentFitsItsColumns();
};

extern TMaliyetGir* MaliyetGir;
