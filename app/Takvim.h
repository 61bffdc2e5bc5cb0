// The date picker: a month calendar with month and year steps, and the protocol by which a
// window lets the user pick a date into one of its date boxes.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/calendar.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TBrDateForm : public TForm {
public:
    explicit TBrDateForm(TComponent* AOwner);

    TSpeedButton* PrevMonthBtn = nullptr;
    TSpeedButton* NextMonthBtn = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* TitleLabel = nullptr;
    TBitBtn* ButOnYil = nullptr;
    TBitBtn* BuySonYil = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TCCalendar* Calendar1 = nullptr;

    // Puts the calendar on the date; does not show the window.
    void ShowDate(TDateTime date);
    TDateTime PickedDate() const;

    void PrevMonthBtnClick(TObject* Sender);
    void NextMonthBtnClick(TObject* Sender);
    void ButOnYilClick(TObject* Sender);
    void BuySonYilClick(TObject* Sender);
    void Calendar1Change(TObject* Sender);

private:
    void CreateLayout();
};

extern TBrDateForm* BrDateForm;

// The date pick protocol: the box's text (a short date) goes to the picker, the picker is
// shown, and on OK the picked date is written back into the box; otherwise the box keeps its
// text. A box whose text is no date raises EConvertError and the picker is not shown. True
// when the user confirmed.
bool PickDateInto(TCustomEdit* dateBox);
