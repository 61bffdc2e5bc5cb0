// The number dialog: asks for a document number; keeps its text from one use to the next.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TEvrak_No : public TForm {
public:
    explicit TEvrak_No(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Ev_No = nullptr;
    TBitBtn* ButOk = nullptr;
    TBitBtn* ButCan = nullptr;

private:
    void CreateLayout();
};

extern TEvrak_No* Evrak_No;

// The number protocol of the document windows: shows the dialog and gives the typed number,
// or "" when the dialog was not confirmed or the box is empty (the caller then does nothing).
std::string AskDocumentNumber();
