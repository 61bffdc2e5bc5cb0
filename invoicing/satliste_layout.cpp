// Layout of the product sales report.
#include "app/ado_fat.h"
#include "invoicing/report_window.h"
#include "invoicing/satliste.h"

void TSatList::CreateLayout() {
    Name = "SatList";
    SetCaption("Satışlar Raporu");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(500);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    QRap = new TDbReadOnlyQuery(this);
    QRap->Name = "QRap";
    // The query gets the data module's connection as soon as the data module exists.
    WhenDataModuleExists([this](TDM& dm) { QRap->SetConnection(dm.ADOC1); });
    // Each line's amount is quantity × price × (100 − discount) × 0.01. For example, 10 at 20 with
    // a discount of 15 gives 10 × 20 × 85 × 0.01 = 170.
    QRap->SQL.Add("select Cins,EkBilgi,SUM(Miktar) as TMiktar,SUM(Miktar * Fiyat * (100 - isk) * 0.01) as TopTut");
    QRap->SQL.Add(" from kvrtm");
    // The query takes only lines whose Ftp is 5, with both dates included.
    QRap->SQL.Add(" where Ftp = 5 and Tarih >=:FTar1 and Tarih <=:FTar2");
    // Grouping by product and extra text means one product with two different extra texts gives
    // two report rows.
    QRap->SQL.Add(" group by Cins, EkBilgi");
    QRap->SQL.Add(" order by Cins,EkBilgi");
    QRapCins = AddPersistentField<TStringField>(this, QRap, "Cins", 25);
    QRapCins->Required = true;
    QRapEkBilgi = AddPersistentField<TStringField>(this, QRap, "EkBilgi", 40);
    QRapTMiktar = AddPersistentField<TFloatField>(this, QRap, "TMiktar");
    // Both sums are computed columns, so they are read-only.
    QRapTMiktar->ReadOnly = true;
    QRapTopTut = AddPersistentField<TFloatField>(this, QRap, "TopTut");
    QRapTopTut->ReadOnly = true;

    MRap = new TwynMemTable(this);
    MRap->Name = "MRap";
    MRapCins = AddPersistentField<TStringField>(this, MRap, "Cins", 25);
    MRapEkBilgi = AddPersistentField<TStringField>(this, MRap, "EkBilgi", 40);
    MRapMiktar = AddPersistentField<TFloatField>(this, MRap, "Miktar");
    // This quantity format only holds until FormShow sets the data module's format.
    SetNumberFormat(MRapMiktar, "###,###,###,##0.000");
    MRapTopTut = AddPersistentField<TFloatField>(this, MRap, "TopTut");
    SetNumberFormat(MRapTopTut, kReportAmountFormat);
    DS1 = new TDataSource(this);
    DS1->Name = "DS1";
    // DS1 links the grid to the memory table.
    DS1->SetDataSet(MRap);

    Label1 = NewLabel(this, "Label1", "Ürün Satış Raporu", 12, 12, 200, 20);
    Tar1 = NewLabel(this, "Tar1", "", 220, 12, 100);
    Tar1->SetShowAccelChar(false);
    Tar2 = NewLabel(this, "Tar2", "", 330, 12, 100);
    Tar2->SetShowAccelChar(false);
    // The button sits at the bottom right, below the grid.
    ButExcel = NewReportButton(this, "ButExcel", "Excel", 518, 460);
    ButExcel->OnClick = [this](TObject* s) { ButExcelClick(s); };
    DBGrid1 = NewReportGrid(this, DS1, 12, 40, 616, 410,
                            {{"Cins", "Ürün"}, {"EkBilgi", "Ürün tipi"}, {"Miktar", "Miktar"}, {"TopTut", "Tutar"}});

    SDlg = new TSaveDialog(this);
    SDlg->Name = "SDlg";
    // The save dialog is set up from the same description that the export uses.
    PrepareReportSaveDialog(*SDlg, ExportDescription());
    // The status line is made last, after OnShow is set above, so its wrapper clears the line on
    // every showing; the window grows from 500 by the bar's height.
    NewReportStatusLine(this);
}
