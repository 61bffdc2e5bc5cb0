// The splash window; its picture is kept inside the program as a resource.
#include "app/splash.h"

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner) {
    CreateLayout();
    Image1->LoadFromFile(":/pictures/splash.png");
}
