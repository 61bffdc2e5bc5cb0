// The database settings dialog: server address, database user, password and port.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TServerAdres : public TForm {
public:
    explicit TServerAdres(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* SvrIP = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EdUser = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EdSifre = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* EdTipi = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

    // Lets through Backspace and the digits only.
    void EdTipiKeyPress(TObject* Sender, char32_t& Key);

private:
    void CreateLayout();
};

extern TServerAdres* ServerAdres;
