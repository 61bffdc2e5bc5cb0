// Layout of the production reports.
#include "app/ado_fat.h"
#include "invoicing/report_window.h"
#include "production/imliste.h"

void TImList::CreateLayout() {
    // The window's name comes from the kind, so the two instances of this class are found by
    // different names.
    Name = kind_.name;
    SetCaption(kind_.caption);
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(500);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    QRap = new TDbReadOnlyQuery(this);
    QRap->Name = "QRap";
    WhenDataModuleExists([this](TDM& dm) { QRap->SetConnection(dm.ADOC1); });
    QRap->SQL.Add("select Cins,SUM(Miktar) as TopMik, SUM(Miktar * Fiyat) as TopTut");
    QRap->SQL.Add(" from kvrtm");
    // The line type is written into the SQL text as a number, while the two dates stay parameters
    // set at show time.
    QRap->SQL.Add(" where Ftp = " + std::to_string(kind_.ftp) + " and Tarih >=:FTar1 and Tarih <=:FTar2");
    QRap->SQL.Add(" group by Cins");
    QRap->SQL.Add(" order by Cins");

    MRap = new TwynMemTable(this);
    MRap->Name = "MRap";
    MRapCins = AddPersistentField<TStringField>(this, MRap, "Cins", 25);
    MRapTopMik = AddPersistentField<TFloatField>(this, MRap, "TopMik");
    SetNumberFormat(MRapTopMik, "###,###,###,###,##0.000");
    MRapTopTut = AddPersistentField<TFloatField>(this, MRap, "TopTut");
    // Amounts are displayed with two decimals but edited with three.
    MRapTopTut->DisplayFormat = "###,###,###,###,##0.00";
    MRapTopTut->EditFormat = "###,###,###,###,##0.000";
    DS1 = new TDataSource(this);
    DS1->Name = "DS1";
    DS1->SetDataSet(MRap);

    Label1 = NewLabel(this, "Label1", kind_.label, 12, 12, 180, 20);
    Tar1 = NewLabel(this, "Tar1", "", 200, 12, 100);
    // With accelerator characters off, an ampersand in the caption shows as itself.
    Tar1->SetShowAccelChar(false);
    Tar2 = NewLabel(this, "Tar2", "", 310, 12, 100);
    Tar2->SetShowAccelChar(false);
    Label3 = NewFigureLabel(this, "Label3", 420, 12, 128);
    ButExcel = NewReportButton(this, "ButExcel", "Excel", 438, 460);
    ButExcel->OnClick = [this](TObject* s) { ButExcelClick(s); };
    DBGrid1 = NewReportGrid(this, DS1, 12, 40, 536, 410,
                            {{"Cins", "Cins"}, {"TopMik", "Toplam Miktar"}, {"TopTut", "Toplam Tutar"}});

    SDlg = new TSaveDialog(this);
    SDlg->Name = "SDlg";
    // The save dialog is prepared from the same description the export uses, so its default file
    // name follows the kind.
    PrepareReportSaveDialog(*SDlg, ExportDescription(kind_));
    NewReportStatusLine(this);
}
