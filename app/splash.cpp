// The splash window.
#include "app/splash.h"

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner)
{
    CreateLayout();
}
