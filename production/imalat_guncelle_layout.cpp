// Layout of the batch re-costing: the range, the button, the memo, the line tables and queries.
#include "app/ado_fat.h"
#include "production/imalat_guncelle.h"
#include "production/production_lines.h"

namespace {

TDateTimePicker* DatePicker(TForm* form, const char* name, int left, int top) {
    auto* picker = new TDateTimePicker(form);
    picker->Name = name;
    picker->SetParent(form);
    picker->SetBounds(left, top, 110, 24);
    return picker;
}

}  // namespace

void TImGuncel::CreateLayout() {
    Name = "ImGuncel";
    SetCaption("Imalat Maliyet Güncelle");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(460);
    SetClientHeight(380);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Label3 = NewLabel(this, "Label3", "Tarihleri arası imalat evraklarını güncelle", 12, 12, 300);
    TarihA = DatePicker(this, "TarihA", 12, 40);
    TarihB = DatePicker(this, "TarihB", 132, 40);
    But_Yap = new TButton(this);
    But_Yap->Name = "But_Yap";
    But_Yap->SetParent(this);
    But_Yap->SetBounds(260, 38, 80, 28);
    But_Yap->SetCaption("YAP");
    But_Yap->OnClick = [this](TObject* s) { But_YapClick(s); };
    Memo1 = new TMemo(this);
    Memo1->Name = "Memo1";
    Memo1->SetParent(this);
    Memo1->SetBounds(12, 76, 436, 292);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);

    MTb = new TwynMemTable(this);
    MTb->Name = "MTb";
    AddProductionLineFields(this, MTb, MTbCins, MTbAdi, MTbMiktar, MTbSimge, MTbFiyat, MTbTutar);
    MTbMinFiyat = AddPersistentField<TFloatField>(this, MTb, "MinFiyat");
    MTbStok = AddPersistentField<TFloatField>(this, MTb, "Stok");
    MTbHTip = AddPersistentField<TIntegerField>(this, MTb, "HTip");
    // The stored line's own number, by which its price is written back.
    MTbSr = AddPersistentField<TIntegerField>(this, MTb, "Sr");
    MTb->OnCalcFields = [this](TDataSet* d) { MTbCalcFields(d); };

    MTb2 = new TwynMemTable(this);
    MTb2->Name = "MTb2";
    AddProductionLineFields(this, MTb2, MTb2Cins, MTb2Adi, MTb2Miktar, MTb2Simge, MTb2Fiyat, MTb2Tutar);
    MTb2Sr = AddPersistentField<TIntegerField>(this, MTb2, "Sr");
    MTb2->OnCalcFields = [this](TDataSet* d) { MTb2CalcFields(d); };

    // Documents in date order, so a document made from another's output comes after it when
    // it is dated after it.
    TListe = NewDataModuleQuery(
        this, "TListe",
        {"select Fatura from kvrtn where Ftp=17 and Tarih >=:FTar1 and Tarih <=:FTar2", " order by Tarih, Fatura"});
    TableFtr = NewDataModuleQuery(
        this, "TableFtr",
        {"select kvrtm.*, kvrtl.HesTipi, kvrtl.Simge from kvrtm", " right join kvrtl on kvrtl.Kodu=kvrtm.Cins",
         " where kvrtm.FatNo=:FNosu and (kvrtm.Ftp=1 or kvrtm.Ftp=7)", " order by kvrtm.Ftp, kvrtm.Sr"});
    // The document's own lines are left out by number and type together, as in the window.
    TableSM = NewDataModuleQuery(this, "TableSM",
                                 {"select * from kvrtm where Cins=:FCins and Tarih <=:FTar2",
                                  " and (FatNo !=:FNosu or (Ftp <> 1 and Ftp <> 7))", " order by Tarih,Ftp"});
    TKay = new TDbQuery(this);
    TKay->Name = "TKay";
    TKay->SetParamCheck(false);
    WhenDataModuleExists([this](TDM& dm) { TKay->SetConnection(dm.ADOC1); });
}
