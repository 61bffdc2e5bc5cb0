// The settings dialog's port filter.
#include "app/servadr.h"

TServerAdres* ServerAdres = nullptr;

TServerAdres::TServerAdres(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TServerAdres::EdTipiKeyPress(TObject*, char32_t& Key) {
    // 8 is Backspace; setting Key to 0 drops the keystroke.
    if (Key != 8 && (Key < U'0' || Key > U'9')) Key = 0;
}
