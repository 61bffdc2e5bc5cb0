// Layout of the inventory parameters.
#include "production/stkenvprm.h"

// A fixed-size dialog whose controls all sit on one panel: two code edits, two date edits and the
// two buttons.
void TStokFlt::CreateLayout() {
    Name = "StokFlt";
    SetCaption("Rapor Parametreleri");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(330);
    SetClientHeight(170);
    OnShow = [this](TObject* s) { FormShow(s); };

    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetBounds(4, 4, 322, 162);
    Panel1->SetCaption("");
    Label1 = NewLabel(Panel1, "Label1", "İlk Hesap", 10, 14, 90);
    Label2 = NewLabel(Panel1, "Label2", "Son Hesap", 10, 44, 90);
    Label3 = NewLabel(Panel1, "Label3", "İlk/Son Tarih", 10, 74, 90);
    IlkHes = NewEdit(Panel1, "IlkHes", 104, 10, 200);
    SonHes = NewEdit(Panel1, "SonHes", 104, 40, 200);
    // Both code edits turn typed letters to upper case.
    for (TEdit* e : {IlkHes, SonHes})
        e->SetCharCase(ecUpperCase);
    IlkTar = NewEdit(Panel1, "IlkTar", 104, 70, 96);
    SonTar = NewEdit(Panel1, "SonTar", 208, 70, 96);

    ButOk = new TBitBtn(this);
    ButOk->Name = "ButOk";
    ButOk->SetParent(Panel1);
    ButOk->SetBounds(104, 114, 96, 30);
    // The OK and Cancel kinds give the buttons their modal results, so either one closes the shown
    // dialog; ButOkClick itself does nothing.
    ButOk->SetKind(bkOK);
    ButCan = new TBitBtn(this);
    ButCan->Name = "ButCan";
    ButCan->SetParent(Panel1);
    ButCan->SetBounds(208, 114, 96, 30);
    ButCan->SetKind(bkCancel);

    // A double click on either date edit offers a date pick into that edit.
    IlkTar->OnDblClick = [this](TObject* s) { IlkTarDblClick(s); };
    SonTar->OnDblClick = [this](TObject* s) { SonTarDblClick(s); };
    ButOk->OnClick = [this](TObject* s) { ButOkClick(s); };
}
