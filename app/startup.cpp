// The start routine: splash, the windows in their fixed order, the message loop.
#include "app/startup.h"

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/deknoku.h"
#include "app/doktar.h"
#include "app/fat_main.h"
#include "app/frmac.h"
#include "app/kimlik.h"
#include "app/servadr.h"
#include "app/splash.h"

void CreateSystemWindows()
{
    // The order of the whole system (the numbers are the places). A window of a later folder
    // joins with its CreateForm line at its place; the main window finds it by its instance
    // name (Name), and a window made before DM binds its datasets through
    // WhenDataModuleExists. Until then a place stays empty and its menu entry does nothing
    // past the login gate.
    Application->CreateForm(Main);         // 1
    Application->CreateForm(Evrak_No);     // 2
    Application->CreateForm(DokTarih);     // 3
    Application->CreateForm(BrDateForm);   // 20
    Application->CreateForm(DM);           // 26
    Application->CreateForm(KimlikGir);    // 27
    Application->CreateForm(ServerAdres);  // 29
    Application->CreateForm(FormAc);       // 30
}

int RunVelmoFatura()
{
    try {
        SplashForm = new TSplashForm(Application);
        SplashForm->Show();
        SplashForm->Repaint();
        Application->ProcessMessages();
        Application->Initialize();
        CreateSystemWindows();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return 0;
}
