// The date-range dialog: asks for the first and last date of a report and refuses an
// invalid date or a range that ends before it starts.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TDokTarih : public TForm {
public:
    explicit TDokTarih(TComponent* AOwner);

    TLabel* Msglab = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* FromEdit = nullptr;
    TEdit* ToEdit = nullptr;
    TSpeedButton* PopupCalBtnFrom = nullptr;
    TSpeedButton* PopupCalToBtn = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

    void SetFromDate(TDateTime date);
    void SetToDate(TDateTime date);
    // Raise EConvertError when the box does not hold a date.
    TDateTime GetFromDate() const;
    TDateTime GetToDate() const;

    void PopupCalBtnFromClick(TObject* Sender);
    void PopupCalToBtnClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);
    void FormShow(TObject* Sender);

private:
    void CreateLayout();
};

extern TDokTarih* DokTarih;
