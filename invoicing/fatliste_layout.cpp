// Layout of the issued-invoice report.
#include "app/ado_fat.h"
#include "invoicing/fatliste.h"
#include "invoicing/report_window.h"

// Builds the window's components in code from the constructor, before any show; FormShow relies on
// QRap, MRap, MRapRow and DS1 made here.
void TFatList::CreateLayout() {
    Name = "FatList";
    SetCaption("Kesilen Faturalar Raporu");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(520);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    QRap = new TDbReadOnlyQuery(this);
    QRap->Name = "QRap";
    WhenDataModuleExists([this](TDM& dm) { QRap->SetConnection(dm.ADOC1); });
    // The persistent fields' names match the columns of the select that FormShow writes, TopTut
    // included.
    QRapTarih = AddPersistentField<TDateTimeField>(this, QRap, "Tarih");
    QRapTarih->Required = true;
    QRapFtp = AddPersistentField<TIntegerField>(this, QRap, "Ftp");
    QRapFtp->Required = true;
    QRapFatNo = AddPersistentField<TStringField>(this, QRap, "FatNo", 14);
    QRapFatNo->Required = true;
    QRapKdv = AddPersistentField<TFloatField>(this, QRap, "Kdv");
    QRapFirma = AddPersistentField<TStringField>(this, QRap, "Firma", 12);
    QRapK = AddPersistentField<TStringField>(this, QRap, "K", 1);
    QRapTopTut = AddPersistentField<TFloatField>(this, QRap, "TopTut");
    QRaptvk_a = AddPersistentField<TSmallintField>(this, QRap, "tvk_a");
    QRaptvk_b = AddPersistentField<TSmallintField>(this, QRap, "tvk_b");

    MRap = new TwynMemTable(this);
    MRap->Name = "MRap";
    // MRapRow's fields take the "00.00" format and serve both the grid and the Excel export.
    MRapRow = AddInvoiceRateFields(this, MRap, "00.00");
    DS1 = new TDataSource(this);
    DS1->Name = "DS1";
    // DS1 ties the grid to MRap; FormShow detaches it while filling the table.
    DS1->SetDataSet(MRap);

    Label1 = NewLabel(this, "Label1", "Fatura Listesi", 12, 12, 200, 20);
    Tar1 = NewLabel(this, "Tar1", "", 220, 12, 100);
    // The dates appear as written; with ShowAccelChar off, an ampersand is not taken as an
    // accelerator.
    Tar1->SetShowAccelChar(false);
    Tar2 = NewLabel(this, "Tar2", "", 330, 12, 100);
    Tar2->SetShowAccelChar(false);
    // Receives the "N Kayıt" record count, which FormShow also copies into the totals row.
    Label3 = NewFigureLabel(this, "Label3", 560, 12, 180);
    ButExcel = NewReportButton(this, "ButExcel", "Excel", 640, 480);
    ButExcel->OnClick = [this](TObject* s) { ButExcelClick(s); };

    // Two columns are headed "Kdv": Kdv holds the rate, TopKdv the VAT amount.
    DBGrid1 = NewReportGrid(this, DS1, 12, 40, 736, 430,
                            {{"FatNo", "Fatura No"},
                             {"Tarih", "Tarih", taCenter},
                             {"Ftp", "Ftp"},
                             {"Firma", "Firma"},
                             {"Kdv", "Kdv"},
                             {"TopTut", "Matrah"},
                             {"TopKdv", "Kdv"},
                             {"TopTop", "Toplam"}});

    SDlg = new TSaveDialog(this);
    SDlg->Name = "SDlg";
    // The save dialog is prepared from the same description that ButExcelClick exports with.
    PrepareReportSaveDialog(*SDlg, ExportDescription());
    NewReportStatusLine(this);
}
