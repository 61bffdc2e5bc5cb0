// Layout of the document type and number dialog.
#include "invoicing/ev_bilgi.h"

// Builds the dialog in code: a number box, a five-item type group preset to index 3 (Satış), and
// OK and İptal buttons whose modal results end ShowModal. The number box takes the focus first,
// and OnShow is hooked to FormShow. The caller reads Ev_No's text and E_Tipi's index once
// ShowModal returns mrOk.
void TEv_Sec::CreateLayout() {
    Name = "Ev_Sec";
    SetCaption("Evrak Bilgisi");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(260);
    SetClientHeight(250);

    Label1 = NewLabel(this, "Label1", "Evrak No", 12, 16, 70);
    Ev_No = NewEdit(this, "Ev_No", 90, 12, 158);

    E_Tipi = new TRadioGroup(this);
    E_Tipi->Name = "E_Tipi";
    E_Tipi->SetParent(this);
    E_Tipi->SetBounds(12, 46, 236, 150);
    E_Tipi->SetCaption("Evrak Tipi");
    for (const char* item : {"Alış", "Satış İadesi", "Alış İadesi", "Satış", "İrsaliye"})
        E_Tipi->Items().Add(item);
    E_Tipi->SetItemIndex(3);

    ButOk = new TBitBtn(this);
    ButOk->Name = "ButOk";
    ButOk->SetParent(this);
    ButOk->SetBounds(40, 210, 90, 28);
    ButOk->SetKind(bkOK);
    ButOk->SetDefault(true);
    ButOk->SetModalResult(mrOk);

    ButIptal = new TBitBtn(this);
    ButIptal->Name = "ButIptal";
    ButIptal->SetParent(this);
    ButIptal->SetBounds(140, 210, 90, 28);
    ButIptal->SetKind(bkCancel);
    ButIptal->SetCaption("İptal");
    ButIptal->SetModalResult(mrCancel);

    SetActiveControl(Ev_No);
    OnShow = [this](TObject* s) { FormShow(s); };
}
