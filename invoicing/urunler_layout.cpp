// Layout of the product card.
#include "app/ado_fat.h"
#include "invoicing/urunler.h"

namespace {

// Puts the label 4 pixels below the given top, so its 16-pixel text sits level with a 24-pixel
// edit placed at the same top (top 12 gives a label at 16). The default width of 110 from left 12
// ends at 122, before the edit column at 130.
TLabel* AddLabel(TForm* form, const char* name, const char* caption, int left, int top, int width = 110) {
    auto* label = new TLabel(form);
    label->Name = name;
    label->SetParent(form);
    label->SetBounds(left, top + 4, width, 16);
    label->SetCaption(caption);
    return label;
}

// Makes an edit owned by the form, 24 pixels high. A maxLength of 0 or less leaves the control's
// own limit untouched; the money edits pass 0.
TTypedEdit* AddTypedEdit(TForm* form, const char* name, TTypedEditType type, int maxLength, int left, int top,
                         int width) {
    auto* edit = new TTypedEdit(form);
    edit->Name = name;
    edit->SetParent(form);
    edit->SetBounds(left, top, width, 24);
    edit->SetEditType(type);
    if (maxLength > 0) edit->SetMaxLength(maxLength);
    return edit;
}

// Used for both the VAT rate and the price box: two decimals, right-aligned, starting from "0,00"
// with a comma as the separator.
TTypedEdit* AddMoneyEdit(TForm* form, const char* name, int left, int top) {
    TTypedEdit* edit = AddTypedEdit(form, name, etMoney, 0, left, top, 110);
    edit->SetPrecision(2);
    edit->SetEditAlign(eaRight);
    edit->SetText("0,00");
    return edit;
}

// The csDropDown style lets the user type a value outside the list as well as pick one. The items
// keep the order given here.
TComboBox* AddCombo(TForm* form, const char* name, int left, int top, int width,
                    const std::vector<std::string>& items) {
    auto* box = new TComboBox(form);
    box->Name = name;
    box->SetParent(form);
    box->SetBounds(left, top, width, 24);
    box->SetStyle(csDropDown);
    box->Items().Assign(items);
    return box;
}

}  // namespace

// Builds the whole card in code. Show and close are routed to FormShow and FormClose; no data is
// read here.
void TUrunler::CreateLayout() {
    Name = "Urunler";
    SetCaption("Ürünler");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(620);
    SetClientHeight(360);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // Every edit and the unit combo start at this one column, right of the 110-wide labels.
    constexpr int editLeft = 130;
    Label1 = AddLabel(this, "Label1", "Ürün Kodu", 12, 12);
    // At most 25 characters, the size of the Kodu column below, and forced to upper case. Leaving
    // the box runs GrupKodExit. The other edits' maximum lengths also mirror their columns (Adi
    // 50, Firma 12, Detay1 and Detay2 50, Detay3 29), so a column size change needs both places
    // changed.
    GrupKod = AddTypedEdit(this, "GrupKod", etUppercase, 25, editLeft, 12, 220);
    GrupKod->OnExit = [this](TObject* s) { GrupKodExit(s); };
    Label2 = AddLabel(this, "Label2", "Ürün Adı", 12, 44);
    GrupAdi = AddTypedEdit(this, "GrupAdi", etString, 50, editLeft, 44, 400);
    Label3 = AddLabel(this, "Label3", "Alış Firma Kodu", 12, 76);
    Firma = AddTypedEdit(this, "Firma", etUppercase, 12, editLeft, 76, 130);
    Label5 = AddLabel(this, "Label5", "Birim", 12, 108);
    Birim = AddCombo(this, "Birim", editLeft, 108, 80, {"m2", "m", "m3", "kg", "ad", "gr", "lt", "st", "pk"});
    Label6 = AddLabel(this, "Label6", "Tipi", 290, 108, 60);
    // The six codes 0 to 5 are the product types spelled out by the Label4 legend below; the two
    // lists must stay in step.
    Takip = AddCombo(this, "Takip", 350, 108, 60, {"0", "1", "2", "3", "4", "5"});
    Label7 = AddLabel(this, "Label7", "Kdv %", 12, 140);
    Kdv = AddMoneyEdit(this, "Kdv", editLeft, 140);
    Label8 = AddLabel(this, "Label8", "Döviz", 370, 140, 60);
    Doviz = AddCombo(this, "Doviz", 430, 140, 80,
                     {"YTL", "USD", "EUR", "DEM", "GBP", "CHF", "FRF", "ITL", "NLG", "NOK", "SAR",
                      "ECU", "CAD", "DKK", "ATS", "SEK", "AUD", "BEC", "KWD", "JPY", "FIM", "ESP",
                      "ZZ1", "ZZ2", "ZZ3", "ZZ4", "ZZ5", "ZZ6", "ZZ7", "ZZ8", "ZZ9", "ZZZ"});
    Label9 = AddLabel(this, "Label9", "Fiyat", 12, 172);
    Fiyat = AddMoneyEdit(this, "Fiyat", editLeft, 172);

    Label10 = AddLabel(this, "Label10", "Ürün", 12, 208);
    Label11 = AddLabel(this, "Label11", "Detay", 12, 236);
    Label12 = AddLabel(this, "Label12", "Bilgileri", 12, 264);
    Detay1 = AddTypedEdit(this, "Detay1", etString, 50, editLeft, 208, 400);
    Detay2 = AddTypedEdit(this, "Detay2", etString, 50, editLeft, 236, 400);
    Detay3 = AddTypedEdit(this, "Detay3", etString, 29, editLeft, 264, 240);

    Label4 = AddLabel(this, "Label4", " Ürün Tipi :  0-Hammadde  1-Yarı Mamul  2-Mamul  3-Ticari  4-Hizmet  5-Hakediş",
                      12, 294, 600);

    // Kaydet is the only way the card's boxes reach the database, through ButKayClick.
    ButKay = new TBitBtn(this);
    ButKay->Name = "ButKay";
    ButKay->SetParent(this);
    ButKay->SetBounds(300, 320, 100, 30);
    ButKay->SetCaption("&Kaydet");
    ButKay->OnClick = [this](TObject* s) { ButKayClick(s); };

    // No click handler is set: the cancel kind alone ends the dialog.
    ButCancel = new TBitBtn(this);
    ButCancel->Name = "ButCancel";
    ButCancel->SetParent(this);
    ButCancel->SetBounds(410, 320, 100, 30);
    ButCancel->SetKind(bkCancel);
    ButCancel->SetCaption("&Vazgeç");

    TumKdvler = new TButton(this);
    TumKdvler->Name = "TumKdvler";
    TumKdvler->SetParent(this);
    // Sits on the VAT row, between the VAT box (130 to 240) and the currency label at 370, since
    // it applies the rate in that box to every product.
    TumKdvler->SetBounds(250, 140, 100, 26);
    TumKdvler->SetCaption("&Tüm Kdv ler");
    TumKdvler->OnClick = [this](TObject* s) { TumKdvlerClick(s); };

    // Read-only lookup whose persistent fields carry the same names and sizes as the picker's
    // table. Kodu is marked required.
    TableU = new TDbReadOnlyQuery(this);
    TableU->Name = "TableU";
    TableUKodu = AddPersistentField<TStringField>(this, TableU, "Kodu", 25);
    TableUKodu->Required = true;
    TableUAdi = AddPersistentField<TStringField>(this, TableU, "Adi", 50);
    TableUSimge = AddPersistentField<TStringField>(this, TableU, "Simge", 3);
    TableUHesTipi = AddPersistentField<TIntegerField>(this, TableU, "HesTipi");
    TableUKDV = AddPersistentField<TFloatField>(this, TableU, "KDV");
    TableUFiyat = AddPersistentField<TFloatField>(this, TableU, "Fiyat");
    TableULira = AddPersistentField<TStringField>(this, TableU, "Lira", 4);
    TableULtipi = AddPersistentField<TIntegerField>(this, TableU, "Ltipi");
    TableURsm = AddPersistentField<TStringField>(this, TableU, "Rsm", 8);
    TableUFirma = AddPersistentField<TStringField>(this, TableU, "Firma", 12);
    TableUDetay1 = AddPersistentField<TStringField>(this, TableU, "Detay1", 50);
    TableUDetay2 = AddPersistentField<TStringField>(this, TableU, "Detay2", 50);
    TableUDetay3 = AddPersistentField<TStringField>(this, TableU, "Detay3", 29);
    // TKay is the writable query of the card, separate from the read-only lookup.
    TKay = new TDbQuery(this);
    TKay->Name = "TKay";
    // Both queries get the data module's ADOC1 connection through WhenDataModuleExists rather than
    // being assigned here directly.
    WhenDataModuleExists([this](TDM& dm) {
        TableU->SetConnection(dm.ADOC1);
        TKay->SetConnection(dm.ADOC1);
    });
}
