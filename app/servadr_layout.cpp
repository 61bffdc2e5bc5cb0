// Layout of the settings dialog.
#include "app/servadr.h"

namespace {

TLabel* AddLabel(TForm* form, const char* name, const char* caption, int top) {
    return NewLabel(form, name, caption, 16, top + 4, 100);
}

// These boxes get no length limit here; the address and port set their own limits after creation.
TEdit* AddEdit(TForm* form, const char* name, int top, int width) { return NewEdit(form, name, 120, top, width); }

}  // namespace

void TServerAdres::CreateLayout() {
    Name = "ServerAdres";
    SetCaption("Database Ayarlar");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(330);
    SetClientHeight(190);

    Label1 = AddLabel(this, "Label1", "Server Adresi", 14);
    SvrIP = AddEdit(this, "SvrIP", 14, 190);
    // The server address takes up to 100 characters.
    SvrIP->SetMaxLength(100);
    Label2 = AddLabel(this, "Label2", "Kullanıcı", 46);
    EdUser = AddEdit(this, "EdUser", 46, 190);
    Label3 = AddLabel(this, "Label3", "Şifre", 78);
    EdSifre = AddEdit(this, "EdSifre", 78, 190);
    // The password is hidden with '#'.
    EdSifre->SetPasswordChar(U'#');
    Label4 = AddLabel(this, "Label4", "Port", 110);
    EdTipi = AddEdit(this, "EdTipi", 110, 70);
    // Four digits at most, with EdTipiKeyPress letting only digits in, so ports from 0 to 9999 can
    // be typed.
    EdTipi->SetMaxLength(4);
    EdTipi->OnKeyPress = [this](TObject* s, char32_t& k) { EdTipiKeyPress(s, k); };

    BitBtn1 = new TBitBtn(this);
    BitBtn1->Name = "BitBtn1";
    BitBtn1->SetParent(this);
    BitBtn1->SetBounds(70, 150, 90, 30);
    BitBtn1->SetKind(bkOK);

    BitBtn2 = new TBitBtn(this);
    BitBtn2->Name = "BitBtn2";
    BitBtn2->SetParent(this);
    BitBtn2->SetBounds(170, 150, 90, 30);
    BitBtn2->SetKind(bkCancel);
    BitBtn2->SetCaption("Vazgeç");

    // Focus starts on the server address when the dialog opens.
    SetActiveControl(SvrIP);
}
