// The number dialog and the protocol its callers follow.
#include "app/deknoku.h"

TEvrak_No* Evrak_No = nullptr;

TEvrak_No::TEvrak_No(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

std::string AskDocumentNumber() {
    if (Evrak_No->ShowModal() != mrOk) return "";
    return Evrak_No->Ev_No->Text();
}
