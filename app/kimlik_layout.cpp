// Layout of the login dialog.
#include "app/kimlik.h"

namespace {

// The masking character of the password boxes.
constexpr char32_t kPasswordMask = 20;

// Captions start at left 16 and are 100 wide, four pixels below their row, beside the boxes at
// left 120.
TLabel* AddLabel(TForm* form, const char* name, const char* caption, int top) {
    return NewLabel(form, name, caption, 16, top + 4, 100);
}

TEdit* AddEdit(TForm* form, const char* name, int top, int width, int maxLength) {
    return NewEdit(form, name, 120, top, width, maxLength);
}

}  // namespace

void TKimlikGir::CreateLayout() {
    Name = "KimlikGir";
    SetCaption("Giris Parametreleri");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(220);
    OnShow = [this](TObject* s) { FormShow(s); };

    Label1 = AddLabel(this, "Label1", "Kullanıcı Adı", 12);
    // 16 characters is the width of kvrto's User_Name and User_Pass fields.
    EditAd = AddEdit(this, "EditAd", 12, 160, 16);
    Label2 = AddLabel(this, "Label2", "Şifre", 44);
    EditPas1 = AddEdit(this, "EditPas1", 44, 160, 16);
    // Both password boxes hide their text with kPasswordMask.
    EditPas1->SetPasswordChar(kPasswordMask);
    Label3 = AddLabel(this, "Label3", "Yeni Şifre", 76);
    EditPas2 = AddEdit(this, "EditPas2", 76, 160, 16);
    EditPas2->SetPasswordChar(kPasswordMask);
    Label4 = AddLabel(this, "Label4", "Dönem", 108);
    EDonem = AddEdit(this, "EDonem", 108, 60, 4);
    // Four characters, the same length as the new-firm window's four-digit period.
    EDonem->SetCharCase(ecUpperCase);
    Label5 = AddLabel(this, "Label5", "Kodu", 140);
    EKodu = AddEdit(this, "EKodu", 140, 60, 4);
    EKodu->SetCharCase(ecLowerCase);
    // Lower case and four characters, like EdKod, where the new-firm window takes the code that
    // names the database.
    EKodu->OnKeyPress = [this](TObject* s, char32_t& k) { EKoduKeyPress(s, k); };

    ButOk = new TBitBtn(this);
    ButOk->Name = "ButOk";
    ButOk->SetParent(this);
    ButOk->SetBounds(50, 180, 90, 30);
    // No click handlers are set on either button; their kinds alone give the dialog its OK and
    // cancel results.
    ButOk->SetKind(bkOK);

    BitBtn1 = new TBitBtn(this);
    BitBtn1->Name = "BitBtn1";
    BitBtn1->SetParent(this);
    BitBtn1->SetBounds(160, 180, 90, 30);
    BitBtn1->SetKind(bkCancel);
    // The caption set after SetKind replaces the kind's own caption.
    BitBtn1->SetCaption("Vazgeç");
}
