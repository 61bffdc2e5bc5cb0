// Layout of the number dialog.
#include "app/deknoku.h"

// Builds every control in code, each owned by the form; the form is kept between uses, so Ev_No's
// text stays for the next ask.
void TEvrak_No::CreateLayout() {
    Name = "Evrak_No";
    SetCaption("Evrak");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(250);
    SetClientHeight(120);

    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetBounds(8, 8, 234, 64);
    Panel1->SetCaption("");

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(Panel1);
    Label1->SetBounds(12, 8, 200, 16);
    Label1->SetCaption("Evrak Numarasını Girin");

    Ev_No = new TEdit(this);
    Ev_No->Name = "Ev_No";
    Ev_No->SetParent(Panel1);
    Ev_No->SetBounds(12, 30, 208, 24);

    // Default makes Enter press OK. Its mrOk result closes the modal dialog with the value
    // AskDocumentNumber checks before it reads Ev_No.
    ButOk = new TBitBtn(this);
    ButOk->Name = "ButOk";
    ButOk->SetParent(this);
    ButOk->SetBounds(40, 82, 80, 28);
    ButOk->SetKind(bkOK);
    ButOk->SetDefault(true);
    ButOk->SetModalResult(mrOk);

    // mrCancel closes the dialog with a result other than mrOk, so AskDocumentNumber returns an
    // empty text.
    ButCan = new TBitBtn(this);
    ButCan->Name = "ButCan";
    ButCan->SetParent(this);
    ButCan->SetBounds(130, 82, 80, 28);
    ButCan->SetKind(bkCancel);
    ButCan->SetCaption("Vazgeç");
    ButCan->SetModalResult(mrCancel);

    // Focus starts in the number box, so the user can type at once and confirm with Enter.
    SetActiveControl(Ev_No);
}
