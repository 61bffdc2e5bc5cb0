// The document type and number dialog.
#include "invoicing/ev_bilgi.h"

TEv_Sec* Ev_Sec = nullptr;

TEv_Sec::TEv_Sec(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }
