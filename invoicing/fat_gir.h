// The invoice window: purchase and sales invoices, returns and waybills (Ftp 2 to 6). The user
// chooses a type and number (a stored document of that number is loaded, else a new one
// starts), a firm, a date and product lines; every posted line recalculates the totals per VAT
// rate, the withholding and the amount in words; the document is saved, deleted, imported and
// printed from here. Other windows open a stored document through PendingEvNo/PendingEvType.
#pragma once

#include <array>
#include <string>

#include "app/dbaccess/datasets.h"
#include "app/dbaccess/sql_processor.h"
#include "business/rules/document_codes.h"
#include "business/stored_document.h"
#include "editctl/money_edit.h"
#include "editctl/typed_edit.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

// The caption of a document type, indexed by Ftp 0..13; any other type has an empty name.
std::string DocTypeName(int ftp);

class TFatGir : public TForm {
public:
    explicit TFatGir(TComponent* AOwner);

    // ---- the upper panel: type, number, firm, date, VAT mode, currency ----
    TPanel* Panel1 = nullptr;
    TLabel* LabFTN = nullptr;
    TEdit* Ev_Tip = nullptr;
    TEdit* Ev_Nosu = nullptr;
    TLabel* LabTipi = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* FrKodu = nullptr;
    TLabel* FrmAdi = nullptr;
    TLabel* LabAd1 = nullptr;
    TLabel* LabAd2 = nullptr;
    TLabel* LabAd3 = nullptr;
    TLabel* LabVerD = nullptr;
    TLabel* LabVerN = nullptr;
    TLabel* LabEAd1 = nullptr;
    TLabel* LabEAd2 = nullptr;
    TLabel* LabEAd3 = nullptr;
    TLabel* LabEAd4 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Tarih = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit_Ref = nullptr;
    TCheckBox* YurtCheck = nullptr;
    TRadioGroup* KDVCheck = nullptr;
    TButton* But_Dahil = nullptr;
    TButton* But_Haric = nullptr;
    TLabel* Label11 = nullptr;
    TComboBox* ComDvz = nullptr;
    TMoneyEdit* EdKur = nullptr;
    TLabel* Label16 = nullptr;
    TTypedEdit* Tvk_a = nullptr;
    TLabel* Label17 = nullptr;
    TTypedEdit* Tvk_b = nullptr;

    // ---- the lower panel: lines, costs, notes, totals ----
    TPanel* Panel2 = nullptr;
    TDBGrid* FatGrid = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TButton* But_Maliyet = nullptr;
    TLabel* Label4 = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TLabel* Label5 = nullptr;
    TDBEdit* DBEdit2 = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* Edit_ilgi = nullptr;
    TLabel* LabIzh1 = nullptr;
    TLabel* LabIzh2 = nullptr;
    TLabel* LabIzh3 = nullptr;
    TLabel* LabIzh4 = nullptr;
    TLabel* LabIzh5 = nullptr;
    TEdit* Izh1 = nullptr;
    TEdit* Izh2 = nullptr;
    TEdit* Izh3 = nullptr;
    TEdit* Izh4 = nullptr;
    TEdit* Izh5 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Lab_Toplam = nullptr;
    TLabel* Lab_iskTop = nullptr;
    TLabel* Lab_Bakiye = nullptr;
    TLabel* Lab_KdvTop = nullptr;
    TLabel* Lab_FatTop = nullptr;
    TLabel* Lab_Tvk_top = nullptr;
    TLabel* Label12 = nullptr;

    TBitBtn* But_Kaydet = nullptr;
    TBitBtn* But_Yaz = nullptr;
    TBitBtn* But_Sil = nullptr;
    TBitBtn* But_Al = nullptr;

    // ---- non-visual ----
    TwynMemTable* MTb = nullptr;
    TDataSource* DSMem = nullptr;
    TStringField* MTbCins = nullptr;
    TStringField* MTbAdi = nullptr;
    TStringField* MTbEkBil = nullptr;
    TFloatField* MTbKdv = nullptr;
    TStringField* MTbDvz = nullptr;
    TFloatField* MTbMiktar = nullptr;
    TStringField* MTbSimge = nullptr;
    TFloatField* MTbFiyat = nullptr;
    TFloatField* MTbisk = nullptr;
    TFloatField* MTbTutar = nullptr;
    TFloatField* MTbiskTut = nullptr;
    TFloatField* MTbKdvTut = nullptr;
    TFloatField* MTbMinFiyat = nullptr;
    TFloatField* MTbStok = nullptr;
    TIntegerField* MTbHTip = nullptr;
    TStringField* MTbDetay1 = nullptr;
    TStringField* MTbDetay2 = nullptr;
    TStringField* MTbDetay3 = nullptr;

    TPrintDialog* PrintDialog1 = nullptr;
    TDbReadOnlyQuery* TableAna = nullptr;
    TDbReadOnlyQuery* TableStk = nullptr;
    TDbReadOnlyQuery* TableSM = nullptr;
    TDbReadOnlyQuery* TableS = nullptr;
    TDbReadOnlyQuery* TableC = nullptr;
    TDbReadOnlyQuery* TablePrm = nullptr;
    TDbReadOnlyQuery* TableKur = nullptr;
    TDbSQLProcessor* SQLProces = nullptr;

    // ---- state ----
    int CurFtp = 0;
    int SalesW4 = 0;
    double EuroFactor = 1.0;
    int InBulkEdit = 0;
    int StockProblem = 0;
    std::string PendingEvNo;
    int PendingEvType = 0;

    // Totals of the last calculation (CalcTotals) and the per-rate buckets the print reads.
    double GrossTotal = 0;
    double DiscountTotal = 0;
    double VatTotal = 0;
    double WithholdingTotal = 0;
    double InvoiceTotal = 0;
    std::array<double, 100> RateSum{};
    std::array<double, 100> RateVat{};
    std::array<double, 100> RateDiscount{};
    std::array<double, 100> RateWithholding{};
    std::string AmountIntText;
    std::string AmountCentText;
    std::string AmountWords;

    std::string ImportType;
    double ImportNo = 0;

    // ---- handlers ----
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LabFTNDblClick(TObject* Sender);
    void FrKoduDblClick(TObject* Sender);
    void TarihDblClick(TObject* Sender);
    void FatGridDblClick(TObject* Sender);
    void FatGridEnter(TObject* Sender);
    void MTbCalcFields(TDataSet* DataSet);
    void MTbAfterPost(TDataSet* DataSet);
    // A line whose amount is no finite number is not posted: the user is told and keeps editing.
    void MTbBeforePost(TDataSet* DataSet);
    static bool LineAmountIsFinite(double miktar, double fiyat, double isk);
    void KDVCheckClick(TObject* Sender);
    void But_DahilClick(TObject* Sender);
    void But_HaricClick(TObject* Sender);
    void ComDvzChange(TObject* Sender);
    void Tvk_aChange(TObject* Sender);
    void But_KaydetClick(TObject* Sender);
    void But_SilClick(TObject* Sender);
    void But_AlClick(TObject* Sender);
    void But_MaliyetClick(TObject* Sender);
    void But_YazClick(TObject* Sender);

    // ---- routines ----
    void ClearDocument();
    void LoadDocument();
    void LoadEuroRate();
    void CalcTotals();
    void PricesToNet();
    void PricesToGross();
    void AmountToWordsTr();
    void AmountToWordsEn();
    void SaveDocument();
    void DeleteDocument();
    void ImportDocument();
    void ComputeAllStockCosts();
    void ComputeStockCost();

    // The VAT mode: KDVCheck's item index, -1 counting as 0.
    int VatMode() const;
    bool InVatMode(::VatMode mode) const;

private:
    struct LineAmounts {
        bool valid = false;
        double miktar = 0, fiyat = 0, isk = 0;
        double tutar = 0, iskTut = 0;
    };
    std::array<LineAmounts, 32> lastAmounts_{};
    size_t nextAmounts_ = 0;

    // The stored document as this window opened it, or as its own last save or delete left it:
    // a save or delete over another user's change since then asks first.
    StoredDocument opened_;

    void CreateLayout();
    // The rows the open, save and delete of the shown type and number read and write.
    DocumentRows StoredRows() const;
    // ClearDocument without its statement: the form's fields, notes, lines and totals.
    void ClearShownDocument();
    // ClearDocument and LoadDocument, with one read of the euro rate: the stored document's
    // date's, or today's when nothing stored was shown.
    void ClearAndLoadDocument();
    // True while the euro rate of the date shown is still to be read (an open that failed
    // before reading it).
    bool euroRatePending_ = false;
    // The window as a refused open leaves it, with no statement: no number, nothing shown that a
    // save could write under one.
    void ForgetDocument();
    // The firm labels from a firm card's columns (the firm pick, the load and the import).
    void ShowFirm(const std::string& adi, const std::string& adres1, const std::string& adres2,
                  const std::string& postakod, const std::string& sehir, const std::string& ulke,
                  const std::string& vergda, const std::string& vergino, const std::string& ekadres1,
                  const std::string& ekadres2, const std::string& ekadres3, const std::string& ekadres4);
    void ShowFirmFrom(TDataSet& row);
    // The checks of a save that the stored document relies on, before anything is written:
    // false (after the refusal's box) when a value does not fit its column or is no number.
    bool DocumentFitsItsColumns();
    // Every text in characters latin5 has, every figure within its column's range.
    bool DocumentHoldsWhatItsColumnsKeep();
    // Runs f with InBulkEdit set and the grid's controls disabled, restoring both on every path.
    template <class F>
    void InBulk(F&& f);
};

extern TFatGir* FatGir;
