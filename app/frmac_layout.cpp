// Layout of the new firm-period window.
#include "app/frmac.h"

#include "app/ado_fat.h"

namespace {

// Places the caption at left 16 and 110 wide, four pixels below the row's top, so that it sits
// beside the box that AddEdit starts at left 130.
TLabel* AddLabel(TForm* form, const char* name, const char* caption, int top) {
    return NewLabel(form, name, caption, 16, top + 4, 110);
}

// Every box starts at left 130, just right of the captions, which end at 126.
TEdit* AddEdit(TForm* form, const char* name, int top, int width, int maxLength) {
    return NewEdit(form, name, 130, top, width, maxLength);
}

// A fixed list of 0 to 4 decimals, starting on "0".
TComboBox* AddDecimalsBox(TForm* form, const char* name, int top) {
    auto* box = new TComboBox(form);
    box->Name = name;
    box->SetParent(form);
    box->SetBounds(130, top, 60, 24);
    // A list only: the decimals are spliced into the company row as they are.
    box->SetStyle(csDropDownList);
    // These five choices lie inside the 0 to 8 decimals that the number formats exist for.
    box->Items().Assign(std::vector<std::string>{"0", "1", "2", "3", "4"});
    box->SetItemIndex(0);
    return box;
}

}  // namespace

// Builds every control in code at fixed pixel positions on an 840 by 380 client area, then binds
// the query to the data module's connection.
void TFormAc::CreateLayout() {
    Name = "FormAc";
    SetCaption("Yeni Firma - Dönem");
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(840);
    SetClientHeight(380);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Label1 = AddLabel(this, "Label1", "Firma Kodu ", 12);
    // Four lower-case characters, like the login's EKodu box, so that a code typed here can be
    // typed back at login.
    EdKod = AddEdit(this, "EdKod", 12, 60, 4);
    EdKod->SetCharCase(ecLowerCase);
    EdKod->OnKeyPress = [this](TObject* s, char32_t& k) { EdKodKeyPress(s, k); };

    Label2 = AddLabel(this, "Label2", "Dönem ", 44);
    EdDonem = new TMaskEdit(this);
    EdDonem->Name = "EdDonem";
    EdDonem->SetParent(this);
    EdDonem->SetBounds(130, 44, 60, 24);
    // Four required digits, with '_' shown in the empty places.
    EdDonem->SetEditMask("0000;1;_");
    EdDonem->SetMaxLength(4);
    // The period starts as "0000", so the mask never shows a half-empty value on first display.
    EdDonem->SetMaskedText("0000");

    Label3 = AddLabel(this, "Label3", "Tarih ", 76);
    EdTar = AddEdit(this, "EdTar", 76, 100, 0);
    // The date cannot be typed; the box gets its text only from code, such as the double-click
    // handler.
    EdTar->SetReadOnly(true);
    EdTar->OnDblClick = [this](TObject* s) { EdTarDblClick(s); };

    Label4 = AddLabel(this, "Label4", "Firma Adı ", 108);
    EdAdi = AddEdit(this, "EdAdi", 108, 300, 40);

    // The user name and password columns hold 16 characters.
    Label5 = AddLabel(this, "Label5", "Yönetici ", 140);
    // EdYon and EdSif take 16 characters, the same as the login's name and password boxes.
    EdYon = AddEdit(this, "EdYon", 140, 160, 16);
    Label6 = AddLabel(this, "Label6", "Şifre ", 172);
    EdSif = AddEdit(this, "EdSif", 172, 160, 16);

    Label7 = AddLabel(this, "Label7", "Lira Küsür ", 204);
    EdTkus = AddDecimalsBox(this, "EdTkus", 204);
    Label8 = AddLabel(this, "Label8", "Miktar Küsür ", 236);
    // EdTkus and EdMkus share the same 0 to 4 list, and each starts at 0.
    EdMkus = AddDecimalsBox(this, "EdMkus", 236);

    DvzSec = new TRadioGroup(this);
    DvzSec->Name = "DvzSec";
    DvzSec->SetParent(this);
    DvzSec->SetBounds(300, 12, 130, 90);
    DvzSec->SetCaption("Cari Stok Döviz");
    DvzSec->Items().Assign(std::vector<std::string>{"EUR", "USD", "TL"});
    // Item 0, "EUR", is chosen until the user picks another.
    DvzSec->SetItemIndex(0);

    ButAc = new TBitBtn(this);
    ButAc->Name = "ButAc";
    ButAc->SetParent(this);
    ButAc->SetBounds(130, 280, 120, 32);
    ButAc->SetCaption("Yeni Aç");
    ButAc->OnClick = [this](TObject* s) { ButAcClick(s); };

    Bilgi = new TMemo(this);
    Bilgi->Name = "Bilgi";
    Bilgi->SetParent(this);
    Bilgi->SetBounds(440, 12, 390, 356);
    Bilgi->SetReadOnly(true);
    Bilgi->SetScrollBars(ssVertical);
    // The log memo: with no word wrap, each logged line keeps to one row, and a long run scrolls
    // vertically.
    Bilgi->SetWordWrap(false);

    DataAc = new TDbQuery(this);
    DataAc->Name = "DataAc";
    // The connection is set through WhenDataModuleExists, so creating this window does not need DM
    // to exist already.
    WhenDataModuleExists([this](TDM& dm) { DataAc->SetConnection(dm.ADOC1); });
}
