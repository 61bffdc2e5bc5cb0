// Layout of the stock account code transfer.
#include "app/ado_fat.h"
#include "invoicing/hesapkodual.h"

// Builds the window, its two buttons and the three datasets with their persistent fields. The
// constructor calls it before any event can fire, so every pointer the handlers use is set by
// then.
void TKodAktar::CreateLayout() {
    Name = "KodAktar";
    SetCaption("Hesap Kodu Al");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(230);
    // FormShow clears Done, so each showing of the form allows one transfer again.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Label1 = NewLabel(this, "Label1", "Cari Sistemden Yeni Stok Hesap Kodlarını Al", 16, 12, 488, 20);
    Label2 = NewLabel(this, "Label2", "Aktarılacak Hesap Kodlarının  Açıklama alanlarının başında", 16, 48, 488);
    Label3 = NewLabel(this, "Label3", "' ? ' işareti bulunacaktır. Stok hesap planından tüm bilgileri düzeltiniz.", 16,
                      68, 488);
    LMes = NewLabel(this, "LMes", "", 16, 104, 300);
    LabC = NewLabel(this, "LabC", "", 330, 104, 170);
    // LabC receives the "inserted / candidates" count from TransferCodes, and any '&' in it is
    // drawn as itself.
    LabC->SetShowAccelChar(false);
    ButAktar = new TBitBtn(this);
    ButAktar->Name = "ButAktar";
    ButAktar->SetParent(this);
    ButAktar->SetBounds(16, 180, 120, 32);
    ButAktar->SetCaption("Aktar");
    ButAktar->OnClick = [this](TObject* s) { ButAktarClick(s); };
    ButCancel = new TBitBtn(this);
    ButCancel->Name = "ButCancel";
    ButCancel->SetParent(this);
    ButCancel->SetBounds(384, 180, 120, 32);
    ButCancel->SetCaption("Vazgeç");
    ButCancel->OnClick = [this](TObject* s) { ButCancelClick(s); };

    QS = new TDbReadOnlyQuery(this);
    QS->Name = "QS";
    // The left outer join with the null test below keeps only group codes that have no row in
    // kvrtl yet. A code named by several groups comes back once per group, and TransferCodes drops
    // the repeats.
    QS->SQL.Add("select HesTip from kvrtu");
    QS->SQL.Add(" left outer join kvrtl on kvrtu.HesTip = kvrtl.Kodu");
    // Comparing with "> ' '" leaves out empty and all-blank codes, which would otherwise fail the
    // Required Kodu field of THes.
    QS->SQL.Add(" where kvrtu.HesTip > ' ' and kvrtl.Kodu is null");
    QS->SQL.Add(" ");
    QSHesTip = AddPersistentField<TStringField>(this, QS, "HesTip", 12);

    // TCar gets no statement here: TransferCodes gives it a new select for each candidate code.
    TCar = new TDbReadOnlyQuery(this);
    TCar->Name = "TCar";
    TCarGrupKodu = AddPersistentField<TStringField>(this, TCar, "GrupKodu", 25);
    TCarGrupKodu->Required = true;
    TCarTanim = AddPersistentField<TStringField>(this, TCar, "Tanim", 40);
    TCarFirma = AddPersistentField<TStringField>(this, TCar, "Firma", 12);
    AddPersistentField<TStringField>(this, TCar, "TGrup", 8);
    for (const char* column : {"Tm1", "Tm2", "Tm3"})
        AddPersistentField<TIntegerField>(this, TCar, column);
    TCarBirim = AddPersistentField<TStringField>(this, TCar, "Birim", 4);
    TCarKDV = AddPersistentField<TIntegerField>(this, TCar, "KDV");
    AddPersistentField<TStringField>(this, TCar, "Dvz", 3);
    AddPersistentField<TFloatField>(this, TCar, "Fiyat");
    TCarHesTip = AddPersistentField<TStringField>(this, TCar, "HesTip", 12);
    AddPersistentField<TStringField>(this, TCar, "Takip", 1);
    for (const char* column : {"Oz1", "Oz2", "Oz3", "Oz4"})
        AddPersistentField<TStringField>(this, TCar, column, 3);

    THes = new TDbTable(this);
    THes->Name = "THes";
    // THes writes into kvrtl, the same table the QS join tests. A code transferred once is
    // therefore no candidate on a later run.
    THes->SetTableName("kvrtl");
    THesKodu = AddPersistentField<TStringField>(this, THes, "Kodu", 25);
    THesKodu->Required = true;
    THesAdi = AddPersistentField<TStringField>(this, THes, "Adi", 50);
    THesSimge = AddPersistentField<TStringField>(this, THes, "Simge", 3);
    THesHesTipi = AddPersistentField<TIntegerField>(this, THes, "HesTipi");
    THesKDV = AddPersistentField<TFloatField>(this, THes, "KDV");
    THesFiyat = AddPersistentField<TFloatField>(this, THes, "Fiyat");
    THesLira = AddPersistentField<TStringField>(this, THes, "Lira", 4);
    AddPersistentField<TIntegerField>(this, THes, "Ltipi");
    AddPersistentField<TStringField>(this, THes, "Rsm", 8);
    THesFirma = AddPersistentField<TStringField>(this, THes, "Firma", 12);
    AddPersistentField<TStringField>(this, THes, "Detay1", 50);
    AddPersistentField<TStringField>(this, THes, "Detay2", 50);
    AddPersistentField<TStringField>(this, THes, "Detay3", 29);

    // All three datasets use the same connection, dm.ADOC1. This is the connection that
    // TransferCodes opens its transaction on and that escapes TCar's code text.
    WhenDataModuleExists([this](TDM& dm) {
        QS->SetConnection(dm.ADOC1);
        TCar->SetConnection(dm.ADOC1);
        THes->SetConnection(dm.ADOC1);
    });
}
