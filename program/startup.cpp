// The start routine: splash, the windows in their fixed order, the message loop.
#include "program/startup.h"

#include "app/Takvim.h"
#include "app/adresana.h"
#include "app/ado_fat.h"
#include "app/deknoku.h"
#include "app/doktar.h"
#include "program/fat_main.h"
#include "app/firma.h"
#include "app/firma_bul.h"
#include "app/frmac.h"
#include "app/kimlik.h"
#include "app/persyet.h"
#include "app/servadr.h"
#include "app/splash.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_dizayn.h"
#include "invoicing/fat_gir.h"
#include "invoicing/fatliste.h"
#include "invoicing/hesapkodual.h"
#include "invoicing/muhas_fat.h"
#include "invoicing/satliste.h"
#include "invoicing/urungenel.h"
#include "invoicing/urunler.h"
#include "invoicing/urunplan.h"
#include "memtable/errors.h"
#include "production/ev_panel.h"
#include "production/fat_devir.h"
#include "production/imalat_gir.h"
#include "production/imalat_guncelle.h"
#include "production/imliste.h"
#include "production/maliyet_gir.h"
#include "production/stkenvprm.h"
#include "production/stokenvan.h"
#include "production/urpanel.h"

void CreateSystemWindows() {
    // The order of the whole system (the numbers are the places). A window of a later folder
    // joins with its CreateForm line at its place; the main window finds it by its instance
    // name (Name), and a window made before DM binds its datasets through
    // WhenDataModuleExists. Until then a place stays empty and its menu entry does nothing
    // past the login gate.
    Application->CreateForm(Main);                       // 1
    Application->CreateForm(Evrak_No);                   // 2
    Application->CreateForm(DokTarih);                   // 3
    Application->CreateForm(Ev_Sec);                     // 4
    Application->CreateForm(EvPanel);                    // 5
    Application->CreateForm(FatDevir);                   // 6
    Application->CreateForm(YazParam);                   // 7
    Application->CreateForm(FormFirma);                  // 8
    Application->CreateForm(FirmaBul);                   // 9
    Application->CreateForm(KodAktar);                   // 10
    Application->CreateForm(MaliyetGir);                 // 11
    Application->CreateForm(FatGir);                     // 12
    Application->CreateForm(FatList);                    // 13
    Application->CreateForm(ImalatGir);                  // 14
    Application->CreateForm(ImGuncel);                   // 15
    Application->CreateForm(ImGList, kConsumptionList);  // 16
    Application->CreateForm(ImList, kOutputList);        // 17
    Application->CreateForm(StokFlt);                    // 18
    Application->CreateForm(StkEnvan);                   // 19
    Application->CreateForm(BrDateForm);                 // 20
    Application->CreateForm(UrunPanel);                  // 21
    Application->CreateForm(UrunPl);                     // 22
    Application->CreateForm(Urunler);                    // 23
    Application->CreateForm(UrunPlan);                   // 24
    Application->CreateForm(SatList);                    // 25
    Application->CreateForm(DM);                         // 26
    Application->CreateForm(KimlikGir);                  // 27
    Application->CreateForm(AdrAna);                     // 28
    Application->CreateForm(ServerAdres);                // 29
    Application->CreateForm(FormAc);                     // 30
    Application->CreateForm(MuhAktar);                   // 31
    Application->CreateForm(PYetki);                     // 32
}

int RunVelmoFatura() {
    try {
        SplashForm = new TSplashForm(Application);
        SplashForm->Show();
        SplashForm->Repaint();
        Application->ProcessMessages();
        Application->Initialize();
        // A failure the memory table meets where it cannot raise (inside a destructor) is shown
        // as every other failure is, not written where no user looks.
        SetMemTableExceptionHandler([](const std::exception& e) { Application->ShowException(e); });
        CreateSystemWindows();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return 0;
}
