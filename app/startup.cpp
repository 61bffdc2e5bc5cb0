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
    // The order of the whole system; windows of subsystems not built yet are absent and
    // their places stay empty (the main window finds its windows by instance name).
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
