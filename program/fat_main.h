// The main window: toolbar, menu, the login state that gates almost every entry, the
// labels of the logged-in company, and the routines of the connection settings and login.
#pragma once

#include <string>

#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

class TMain : public TForm {
public:
    explicit TMain(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TBitBtn* ButFatGir = nullptr;
    TBitBtn* ButPanel = nullptr;
    TBitBtn* ButMaliyet = nullptr;
    TBitBtn* ButMizan = nullptr;
    TBitBtn* ButEvPanel = nullptr;
    TBitBtn* ButImalat = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* ComPanel = nullptr;
    TLabel* FrmKod = nullptr;
    TPanel* Panel3 = nullptr;
    TButton* But_Sec = nullptr;
    TStatusBar* StatusLine = nullptr;

    TMainMenu* MMenu = nullptr;
    TMenuItem* AnaMenu1 = nullptr;
    TMenuItem* Fihrist1 = nullptr;
    TMenuItem* FatPrm = nullptr;
    TMenuItem* rnPlan1 = nullptr;
    TMenuItem* FaturaRaporu1 = nullptr;
    TMenuItem* UrSatRap = nullptr;
    TMenuItem* ImLst = nullptr;
    TMenuItem* ImGr = nullptr;
    TMenuItem* ImalatGuncelleme = nullptr;
    TMenuItem* CariHesapKoduAl1 = nullptr;
    TMenuItem* MhsbAktar = nullptr;
    TMenuItem* Firma1 = nullptr;
    TMenuItem* Son1 = nullptr;
    TMenuItem* Yeni1 = nullptr;
    TMenuItem* YeniFirma1 = nullptr;
    TMenuItem* StokDevirGir = nullptr;
    TMenuItem* YeniDonDev = nullptr;
    TMenuItem* Ayarlar1 = nullptr;
    TMenuItem* PersonelYetki1 = nullptr;
    TMenuItem* Server1 = nullptr;

    // 1 after a successful login, else 0.
    int LoggedIn = 0;
    // "kvrtd" + period + code of the last login attempt ("" before the first).
    std::string DbName;
    std::string LastUserName;
    std::string LastDonem;
    std::string LastKodu;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ShowHint(TObject* Sender);
    void CloseOtherForms();

    void ReadSettings();
    void WriteSettings();
    void SetupConnection();
    void Login();

    void But_SecClick(TObject* Sender);
    void ButFatGirClick(TObject* Sender);
    void ButPanelClick(TObject* Sender);
    void ButMaliyetClick(TObject* Sender);
    void ButMizanClick(TObject* Sender);
    void ButEvPanelClick(TObject* Sender);
    void ButImalatClick(TObject* Sender);
    void Fihrist1Click(TObject* Sender);
    void FatPrmClick(TObject* Sender);
    void rnPlan1Click(TObject* Sender);
    void FaturaRaporu1Click(TObject* Sender);
    void UrSatRapClick(TObject* Sender);
    void ImLstClick(TObject* Sender);
    void ImGrClick(TObject* Sender);
    void ImalatGuncellemeClick(TObject* Sender);
    void CariHesapKoduAl1Click(TObject* Sender);
    void MhsbAktarClick(TObject* Sender);
    void Firma1Click(TObject* Sender);
    void Son1Click(TObject* Sender);
    void YeniFirma1Click(TObject* Sender);
    void StokDevirGirClick(TObject* Sender);
    void YeniDonDevClick(TObject* Sender);
    void PersonelYetki1Click(TObject* Sender);
    void Server1Click(TObject* Sender);

private:
    void CreateLayout();
    // The login gate: true when logged in, else the gate message and false.
    bool PassesLoginGate();
    // A window of the system by its instance name, or null while it is not built.
    TForm* SystemWindow(const char* name) const;
    void ShowSystemWindow(const char* name);
    // The range dialog, then the report window with the chosen range in its Tar1/Tar2.
    void RunReport(const char* reportWindow);
    // The company row into the data module and the company label (login and "Firma").
    void LoadCompanyValues();
    // The login's step that moves the firm's own tables to InnoDB and gives them every key of
    // their create statements; a table that refuses is named and stays as it was.
    void BringFirmTablesUpToDate();
};

extern TMain* Main;
