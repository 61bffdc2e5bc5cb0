// The date picker's steps and title, and the pick protocol its callers share.
#include "app/Takvim.h"

// The picker that PickDateInto uses. It starts out null, so it must point at a created picker
// before any pick, because PickDateInto dereferences it directly.
TBrDateForm* BrDateForm = nullptr;

TBrDateForm::TBrDateForm(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TBrDateForm::ShowDate(TDateTime date) { Calendar1->SetCalendarDate(date); }

TDateTime TBrDateForm::PickedDate() const { return Calendar1->CalendarDate(); }

void TBrDateForm::PrevMonthBtnClick(TObject*) { Calendar1->PrevMonth(); }

void TBrDateForm::NextMonthBtnClick(TObject*) { Calendar1->NextMonth(); }

void TBrDateForm::ButOnYilClick(TObject*) { Calendar1->PrevYear(); }

void TBrDateForm::BuySonYilClick(TObject*) { Calendar1->NextYear(); }

void TBrDateForm::Calendar1Change(TObject*) {
    // The title takes the full month name, a comma and the four-digit year of the calendar's date.
    // This is the same form as the "Ocak, 2000" caption the layout starts with.
    TitleLabel->SetCaption(FormatDateTime("MMMM, YYYY", Calendar1->CalendarDate()));
}

bool PickDateInto(TCustomEdit* dateBox) {
    BrDateForm->ShowDate(StrToDate(dateBox->Text()));
    // OkBtn carries mrOk. Any other result, such as CancelBtn's mrCancel, returns before the
    // write-back and leaves the box's text as it was.
    if (BrDateForm->ShowModal() != mrOk) return false;
    // DateToStr writes the short date form, so the next pick can read the text back with
    // StrToDate.
    dateBox->SetText(DateToStr(BrDateForm->PickedDate()));
    return true;
}
