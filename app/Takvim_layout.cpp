// Layout of the date picker.
#include "app/Takvim.h"

// Builds the picker in code: a header panel holding the year and month steps around the title, the
// calendar below it, and OK/Cancel buttons whose modal results end ShowModal.
void TBrDateForm::CreateLayout() {
    Name = "BrDateForm";
    SetCaption("Tarih");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(250);

    // The panel is made before the header controls because they are parented to it. Their bounds
    // are relative to the panel, so ButOnYil's 4,4 is inside the panel, not the form.
    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    Panel1->SetBounds(4, 4, 292, 34);
    Panel1->SetCaption("");

    ButOnYil = new TBitBtn(this);
    ButOnYil->Name = "ButOnYil";
    ButOnYil->SetParent(Panel1);
    ButOnYil->SetBounds(4, 4, 32, 26);
    ButOnYil->SetCaption("<<");
    ButOnYil->SetHint(" Önceki Yıl ");
    ButOnYil->SetShowHint(true);
    // The year buttons are kept out of the tab order, so they are reached by mouse only.
    ButOnYil->SetTabStop(false);
    ButOnYil->OnClick = [this](TObject* s) { ButOnYilClick(s); };

    PrevMonthBtn = new TSpeedButton(this);
    PrevMonthBtn->Name = "PrevMonthBtn";
    PrevMonthBtn->SetParent(Panel1);
    PrevMonthBtn->SetBounds(40, 4, 28, 26);
    PrevMonthBtn->SetCaption("<");
    PrevMonthBtn->SetHint(" Önceki Ay ");
    PrevMonthBtn->SetShowHint(true);
    PrevMonthBtn->OnClick = [this](TObject* s) { PrevMonthBtnClick(s); };

    TitleLabel = new TLabel(this);
    TitleLabel->Name = "TitleLabel";
    TitleLabel->SetParent(Panel1);
    // With AutoSize off and centred alignment, the title stays centred in its fixed 148-pixel slot
    // from 72 to 220, which ends just before NextMonthBtn at 224.
    TitleLabel->SetAutoSize(false);
    TitleLabel->SetAlignment(taCenter);
    TitleLabel->SetBounds(72, 8, 148, 18);
    // Calendar1Change rewrites this caption in the same month-comma-year form.
    TitleLabel->SetCaption("Ocak, 2000");

    NextMonthBtn = new TSpeedButton(this);
    NextMonthBtn->Name = "NextMonthBtn";
    NextMonthBtn->SetParent(Panel1);
    NextMonthBtn->SetBounds(224, 4, 28, 26);
    NextMonthBtn->SetCaption(">");
    NextMonthBtn->SetHint(" Sonraki Ay ");
    NextMonthBtn->SetShowHint(true);
    NextMonthBtn->OnClick = [this](TObject* s) { NextMonthBtnClick(s); };

    BuySonYil = new TBitBtn(this);
    BuySonYil->Name = "BuySonYil";
    BuySonYil->SetParent(Panel1);
    BuySonYil->SetBounds(256, 4, 32, 26);
    BuySonYil->SetCaption(">>");
    BuySonYil->SetHint(" Sonraki Yıl ");
    BuySonYil->SetShowHint(true);
    BuySonYil->SetTabStop(false);
    BuySonYil->OnClick = [this](TObject* s) { BuySonYilClick(s); };

    Calendar1 = new TCCalendar(this);
    Calendar1->Name = "Calendar1";
    Calendar1->SetParent(this);
    Calendar1->SetBounds(4, 42, 292, 164);
    // This link is the only path by which a calendar change reaches TitleLabel.
    Calendar1->OnChange = [this](TObject* s) { Calendar1Change(s); };

    OkBtn = new TButton(this);
    OkBtn->Name = "OkBtn";
    OkBtn->SetParent(this);
    OkBtn->SetBounds(60, 214, 84, 28);
    OkBtn->SetCaption("&Tamam");
    // Default makes Enter press OK.
    OkBtn->SetDefault(true);
    // Clicking OK ends ShowModal with mrOk, the value PickDateInto tests.
    OkBtn->SetModalResult(mrOk);

    CancelBtn = new TButton(this);
    CancelBtn->Name = "CancelBtn";
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(156, 214, 84, 28);
    CancelBtn->SetCaption("&Vazgeç");
    // SetCancel makes Escape press this button, which ends the dialog with mrCancel.
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    // Keyboard input goes to the calendar first.
    SetActiveControl(Calendar1);
}
