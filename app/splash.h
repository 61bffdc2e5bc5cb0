// The splash window shown while the program builds its windows.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TSplashForm : public TForm {
public:
    explicit TSplashForm(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label2 = nullptr;

private:
    void CreateLayout();
};

extern TSplashForm* SplashForm;
