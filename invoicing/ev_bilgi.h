// The document type and number dialog of the invoice window: the caller presets the type,
// shows it modally and reads the number and the type; each showing starts at the number.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TEv_Sec : public TForm {
public:
    explicit TEv_Sec(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* Ev_No = nullptr;
    TRadioGroup* E_Tipi = nullptr;
    TBitBtn* ButOk = nullptr;
    TBitBtn* ButIptal = nullptr;

    void FormShow(TObject* Sender);

private:
    void CreateLayout();
};

extern TEv_Sec* Ev_Sec;
