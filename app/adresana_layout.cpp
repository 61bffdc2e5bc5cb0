// Layout of the address book.
#include "app/adresana.h"
#include "app/ado_fat.h"

namespace {

// Places one row: a 110-pixel caption label, with the data box 115 pixels to its right and the
// label 4 pixels lower so its text lines up. For example, left 8 and top 56 give a label at (8,60)
// and a box at (123,56). The right column at 390 puts its box at 505.
TDBEdit* AddDataEdit(TForm* form, TDataSource* source, const char* name, const char* column, const char* caption,
                     int left, int top, int width) {
    auto* label = new TLabel(form);
    // The label's name is built from the box's name, so labels are named uniquely as long as box
    // names are.
    label->Name = std::string("Label") + name;
    label->SetParent(form);
    label->SetBounds(left, top + 4, 110, 16);
    label->SetCaption(caption);
    auto* edit = new TDBEdit(form);
    edit->Name = name;
    edit->SetParent(form);
    edit->SetBounds(left + 115, top, width, 24);
    edit->SetDataSource(source);
    edit->SetDataField(column);
    return edit;
}

}  // namespace

// Builds the address book in code. Adr is only created here; FormShow opens it.
void TAdrAna::CreateLayout() {
    Name = "AdrAna";
    SetCaption("VELMO2000 / Adresler");
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu, biMinimize});
    SetPosition(poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(520);
    SetShowHint(true);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Adr = new TDbTable(this);
    Adr->Name = "Adr";
    Adr->SetTableName("kvrtf");
    // The connection is set at once if DM exists, or else when the TDM constructor runs its
    // pending bindings. Adr cannot be opened on a connection before that.
    WhenDataModuleExists([this](TDM& dm) { Adr->SetConnection(dm.ADOC1); });
    DSA1 = new TDataSource(this);
    DSA1->Name = "DSA1";
    // DSA1 connects Adr to the navigator and to every data box. Each box reads and writes the
    // kvrtf column named by its column argument.
    DSA1->SetDataSet(Adr);

    SpeedButton3 = new TSpeedButton(this);
    SpeedButton3->Name = "SpeedButton3";
    SpeedButton3->SetParent(this);
    SpeedButton3->SetBounds(8, 8, 32, 32);
    SpeedButton3->SetCaption("X");
    SpeedButton3->SetHint("Program dan çıkış");
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->Name = "DBNavigator1";
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(48, 8, 300, 32);
    DBNavigator1->SetDataSource(DSA1);
    DBNavigator1->SetHint("Kontrol Panosu");
    // There are ten hints, one per navigator button, in the navigator's order: first, prior, next,
    // last, insert, delete, edit, post, cancel, refresh.
    DBNavigator1->Hints().Assign(std::vector<std::string>{" İlk Kayıt ", " Önceki Kayıt ", " Sonraki Kayıt ",
                                                          " Son Kayıt ", " Kayıt Ekle ", " Kayıt Sil ",
                                                          " Kayıt Düzelt ", " Kaydet ", " Vazgeç ", " Yenile "});

    ButAra = new TBitBtn(this);
    ButAra->Name = "ButAra";
    ButAra->SetParent(this);
    ButAra->SetBounds(370, 8, 90, 32);
    // The ampersand makes A the button's accelerator letter.
    ButAra->SetCaption("&Ara");
    ButAra->SetHint("Seçenekli bilgi arama ...");
    ButAra->OnClick = [this](TObject* s) { ButAraClick(s); };

    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    // This is the search text. ButAraClick ignores it when empty, and otherwise moves Adr to the
    // first ADI starting with it, ignoring case.
    Edit1->SetBounds(470, 12, 280, 24);

    TDataSource* ds = DSA1;
    // Two columns, at 8 and 390. The rows are 32 pixels apart, from 56 down to 440.
    constexpr int left = 8;
    constexpr int right = 390;
    EditFirma = AddDataEdit(this, ds, "EditFirma", "ADI", "Firma", left, 56, 520);
    // Only the firm box gets EditKeyPress, which turns a typed carriage return into a line feed.
    EditFirma->OnKeyPress = [this](TObject* s, char32_t& k) { EditKeyPress(s, k); };
    EditHesKodu = AddDataEdit(this, ds, "EditHesKodu", "KARTON", "Hesap Kodu", left, 88, 130);
    // The account code and the reference are shown in upper case.
    EditHesKodu->SetCharCase(ecUpperCase);
    EditRef = AddDataEdit(this, ds, "EditRef", "REF", "Referans", right, 88, 50);
    EditRef->SetCharCase(ecUpperCase);
    EditAdres1 = AddDataEdit(this, ds, "EditAdres1", "ADRES1", "Adres", left, 120, 520);
    EditAdres2 = AddDataEdit(this, ds, "EditAdres2", "ADRES2", "Adres", left, 152, 520);
    EditPostaKodu = AddDataEdit(this, ds, "EditPostaKodu", "POSTAKOD", "Posta Kodu", left, 184, 80);
    EditSehir = AddDataEdit(this, ds, "EditSehir", "SEHIR", "Şehir", right, 184, 200);
    EditUlke = AddDataEdit(this, ds, "EditUlke", "ULKE", "Ülke", left, 216, 200);
    EditTelefon = AddDataEdit(this, ds, "EditTelefon", "TELEFON", "Telefonlar", right, 216, 240);
    EditFax = AddDataEdit(this, ds, "EditFax", "FAX", "Fax", left, 248, 160);
    EditEmail = AddDataEdit(this, ds, "EditEmail", "EMAIL", "E-Mail", right, 248, 240);
    EditVergiD = AddDataEdit(this, ds, "EditVergiD", "VERGDA", "Vergi Dairesi", left, 280, 200);
    EditVergiN = AddDataEdit(this, ds, "EditVergiN", "VERGINO", "Vergi No", right, 280, 160);
    EditYetkili = AddDataEdit(this, ds, "EditYetkili", "YETKILI", "Yetkili", left, 312, 260);
    EditNot = AddDataEdit(this, ds, "EditNot", "NOT_A", "N O T", left, 344, 300);
    Grup1 = AddDataEdit(this, ds, "Grup1", "GRUP1", "Grup 1", left, 376, 60);
    // Grup2 sits between the two columns. Its label starts at 200 and its box runs from 315 to
    // 375, before the right column's label at 390.
    Grup2 = AddDataEdit(this, ds, "Grup2", "GRUP2", "Grup 2", 200, 376, 60);
    Grup3 = AddDataEdit(this, ds, "Grup3", "GRUP3", "Grup 3", right, 376, 60);
    DBEAd1 = AddDataEdit(this, ds, "DBEAd1", "EKADRES1", "Ek Bağlantı Adresi", left, 408, 300);
    // DBEAd2 to DBEAd4 have empty captions, so the caption of DBEAd1 heads all four. DBEAd3 and
    // DBEAd4 sit in the right column on the same rows as DBEAd1 and DBEAd2.
    DBEAd2 = AddDataEdit(this, ds, "DBEAd2", "EKADRES2", "", left, 440, 300);
    DBEAd3 = AddDataEdit(this, ds, "DBEAd3", "EKADRES3", "", right, 408, 240);
    DBEAd4 = AddDataEdit(this, ds, "DBEAd4", "EKADRES4", "", right, 440, 240);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->Name = "StatusBar1";
    StatusBar1->SetParent(this);
    // At 496 with a height of 24, the bar fills the bottom of the 520-pixel client area exactly.
    StatusBar1->SetBounds(0, 496, 760, 24);
}
