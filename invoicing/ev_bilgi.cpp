// The document type and number dialog.
#include "invoicing/ev_bilgi.h"

TEv_Sec* Ev_Sec = nullptr;

TEv_Sec::TEv_Sec(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TEv_Sec::FormShow(TObject*) {
    // Every showing starts at the number with the last one selected, to be typed over, as the
    // first did: the focus left on "Tamam" would take the last number at Enter.
    SetActiveControl(Ev_No);
    Ev_No->SelectAll();
}
