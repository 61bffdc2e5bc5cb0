// Layout of the accounting transfer.
#include "app/ado_fat.h"
#include "invoicing/muhas_fat.h"
#include "invoicing/report_window.h"

// Builds the window's controls and its data objects. The three queries get the data module's
// connection only through WhenDataModuleExists, so they have none until the data module is there.
void TMuhAktar::CreateLayout() {
    Name = "MuhAktar";
    SetCaption("Faturaların Muhasebeleştirilmesi");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(300);
    // The handlers capture this and only forward to FormShow and FormClose, so the form must
    // outlive its own events.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Label1 = NewLabel(this, "Label1", "Muhasebeleştirilecek Fatura Parametreleri", 16, 12, 400, 20);
    Label3 = NewLabel(this, "Label3", "Tarih", 16, 48, 60);
    Tarih2 = new TDateTimePicker(this);
    Tarih2->Name = "Tarih2";
    Tarih2->SetParent(this);
    Tarih2->SetBounds(80, 44, 130, 24);
    // Each change of the date runs Tarih2Change.
    Tarih2->OnChange = [this](TObject* s) { Tarih2Change(s); };

    ETip = new TRadioGroup(this);
    ETip->Name = "ETip";
    ETip->SetParent(this);
    ETip->SetBounds(16, 80, 488, 56);
    ETip->SetCaption("Fatura Tipi");
    ETip->SetColumns(4);
    // The item positions are the radio group's indexes, 0 for "Alış" up to 3 for "Satış", so code
    // reading the chosen index depends on this order.
    ETip->Items().Assign({"Alış", "Satış İadesi", "Alış İadesi", "Satış"});
    ETip->OnClick = [this](TObject* s) { ETipClick(s); };

    Label4 = NewLabel(this, "Label4", " Oluşturulacak Muhasebe Fişi ", 16, 152, 220);
    FisBilgi = NewLabel(this, "FisBilgi", "", 240, 152, 200);
    // With accelerator characters off, an '&' in the text shows as it is instead of underlining
    // the next letter.
    FisBilgi->SetShowAccelChar(false);
    ButAktar = new TBitBtn(this);
    ButAktar->Name = "ButAktar";
    ButAktar->SetParent(this);
    ButAktar->SetBounds(16, 190, 120, 32);
    ButAktar->SetCaption("Aktar");
    ButAktar->OnClick = [this](TObject* s) { ButAktarClick(s); };
    Label5 = NewLabel(this, "Label5", "", 16, 240, 488, 20);
    Label5->SetShowAccelChar(false);

    MRap = new TwynMemTable(this);
    MRap->Name = "MRap";
    // The shared invoice-and-rate fields come first in MRap, with the rate shown through the "000"
    // format, so a rate of 18 reads "018".
    MRapRow = AddInvoiceRateFields(this, MRap, "000");
    MRapADI = AddPersistentField<TStringField>(this, MRap, "ADI", 50);
    // In MRap these two are integer fields, while the matching QRap columns further down are small
    // integers.
    MRaptvk_a = AddPersistentField<TIntegerField>(this, MRap, "tvk_a");
    MRaptvk_b = AddPersistentField<TIntegerField>(this, MRap, "tvk_b");
    MRapTvkTop = AddPersistentField<TFloatField>(this, MRap, "TvkTop");

    QRap = new TDbReadOnlyQuery(this);
    QRap->Name = "QRap";
    QRapFatNo = AddPersistentField<TStringField>(this, QRap, "FatNo", 14);
    // FatNo, Tarih and Ftp are marked required; the other QRap fields are not.
    QRapFatNo->Required = true;
    QRapTarih = AddPersistentField<TDateTimeField>(this, QRap, "Tarih");
    QRapTarih->Required = true;
    QRapFtp = AddPersistentField<TIntegerField>(this, QRap, "Ftp");
    QRapFtp->Required = true;
    QRapFirma = AddPersistentField<TStringField>(this, QRap, "Firma", 12);
    QRapK = AddPersistentField<TStringField>(this, QRap, "K", 1);
    QRapKdv = AddPersistentField<TFloatField>(this, QRap, "Kdv");
    QRapMiktar = AddPersistentField<TFloatField>(this, QRap, "Miktar");
    QRapFiyat = AddPersistentField<TFloatField>(this, QRap, "Fiyat");
    QRapisk = AddPersistentField<TFloatField>(this, QRap, "isk");
    QRapADI = AddPersistentField<TStringField>(this, QRap, "ADI", 50);
    QRapY = AddPersistentField<TStringField>(this, QRap, "Y", 1);
    QRaptvk_a = AddPersistentField<TSmallintField>(this, QRap, "tvk_a");
    QRaptvk_b = AddPersistentField<TSmallintField>(this, QRap, "tvk_b");
    QRapDvKur = AddPersistentField<TFloatField>(this, QRap, "DvKur");

    QPrm = new TDbReadOnlyQuery(this);
    QPrm->Name = "QPrm";
    // QPrm returns the WA to WD columns of the kvrtz row whose A0 equals KaySira, so KaySira must
    // be set before each Open.
    QPrm->SQL.Add("select WA,WB,WC,WD from kvrtz");
    QPrm->SQL.Add(" where A0 = :KaySira");
    // These four fields are not kept in members, so other code reaches them by name.
    for (const char* column : {"WA", "WB", "WC", "WD"})
        AddPersistentField<TStringField>(this, QPrm, column, 12);

    SQLProces = new TDbSQLProcessor(this);
    SQLProces->Name = "SQLProces";
    // With ";" as the delimiter, one script given to the processor can hold several statements.
    SQLProces->Delimiter = ";";
    WhenDataModuleExists([this](TDM& dm) {
        QRap->SetConnection(dm.ADOC1);
        QPrm->SetConnection(dm.ADOC1);
        SQLProces->SetConnection(dm.ADOC1);
    });
}
