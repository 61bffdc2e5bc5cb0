// Layout of the date-range dialog.
#include "app/doktar.h"

// Builds every control in code; each event is wired through a lambda that forwards to the handler
// member of the same purpose.
void TDokTarih::CreateLayout() {
    Name = "DokTarih";
    SetCaption("Tarih Filitresi");
    SetBorderStyle(bsDialog);
    // Only the system menu icon is shown, so the dialog has no minimize or maximize button.
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(260);
    SetClientHeight(150);
    // FormShow puts the focus on the first date box each time the dialog is shown.
    OnShow = [this](TObject* s) { FormShow(s); };

    Msglab = new TLabel(this);
    Msglab->Name = "Msglab";
    Msglab->SetParent(this);
    Msglab->SetBounds(12, 10, 236, 16);
    Msglab->SetCaption("Döküm için iki tarihi girin ..");

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(12, 42, 40, 16);
    Label1->SetCaption("&ilk");

    FromEdit = new TEdit(this);
    FromEdit->Name = "FromEdit";
    FromEdit->SetParent(this);
    FromEdit->SetBounds(60, 38, 130, 24);
    // The & in the caption makes Alt+i an accelerator, and SetFocusControl sends it to FromEdit,
    // as Alt+S does for ToEdit below.
    Label1->SetFocusControl(FromEdit);

    PopupCalBtnFrom = new TSpeedButton(this);
    PopupCalBtnFrom->Name = "PopupCalBtnFrom";
    PopupCalBtnFrom->SetParent(this);
    PopupCalBtnFrom->SetBounds(196, 38, 26, 24);
    PopupCalBtnFrom->SetCaption("...");
    PopupCalBtnFrom->SetHint("Browse Calendar");
    PopupCalBtnFrom->SetShowHint(true);
    PopupCalBtnFrom->OnClick = [this](TObject* s) { PopupCalBtnFromClick(s); };

    Label2 = new TLabel(this);
    Label2->Name = "Label2";
    Label2->SetParent(this);
    Label2->SetBounds(12, 74, 40, 16);
    Label2->SetCaption("&Son");

    ToEdit = new TEdit(this);
    ToEdit->Name = "ToEdit";
    ToEdit->SetParent(this);
    ToEdit->SetBounds(60, 70, 130, 24);
    Label2->SetFocusControl(ToEdit);

    PopupCalToBtn = new TSpeedButton(this);
    PopupCalToBtn->Name = "PopupCalToBtn";
    PopupCalToBtn->SetParent(this);
    PopupCalToBtn->SetBounds(196, 70, 26, 24);
    PopupCalToBtn->SetCaption("...");
    PopupCalToBtn->SetHint("Browse Calendar");
    PopupCalToBtn->SetShowHint(true);
    PopupCalToBtn->OnClick = [this](TObject* s) { PopupCalToBtnClick(s); };

    OkBtn = new TButton(this);
    OkBtn->Name = "OkBtn";
    OkBtn->SetParent(this);
    OkBtn->SetBounds(40, 110, 84, 28);
    OkBtn->SetCaption("&OK");
    OkBtn->SetDefault(true);
    // Default lets Enter press OK. The mrOk result would close the dialog, but OkBtnClick runs
    // after it and can set the result back to mrNone for a bad date or range.
    OkBtn->SetModalResult(mrOk);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    CancelBtn = new TButton(this);
    CancelBtn->Name = "CancelBtn";
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(136, 110, 84, 28);
    CancelBtn->SetCaption("&Vazgeç");
    // Cancel makes Esc press this button, which closes the dialog with mrCancel and no date check.
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    SetActiveControl(FromEdit);
}
