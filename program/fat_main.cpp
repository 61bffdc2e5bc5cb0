// The main window: start-up state, the gates of the menu and toolbar, the report range,
// the connection settings and the login.
#include "program/fat_main.h"

#include <string>
#include <vector>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/connection_settings.h"
#include "app/doktar.h"
#include "app/firm_code.h"
#include "app/firm_schema.h"
#include "app/frmac.h"
#include "app/kimlik.h"
#include "app/servadr.h"
#include "app/splash.h"
#include "app/user_rights.h"
#include "app/window_protocols.h"
#include "platform/ui/dialogs.h"

TMain* Main = nullptr;

namespace {

constexpr const char* kGateCaption = "H A T A";
// Placed in DM->UserWorks when the typed name or password does not match, replacing whatever
// rights an earlier login left there.
constexpr const char* kNoLoginPermission = "0000000000000000";
constexpr const char* kFirmTablesUpgradingText = "Firma tabloları güncelleniyor, lütfen bekleyin...";
constexpr const char* kFirmTablesNotUpgradedText =
    "Aşağıdaki firma tabloları güncellenemedi ve olduğu gibi kaldı; bir sonraki girişte yeniden denenecek:";

// While the firm's tables are brought up to date: the busy cursor, and the main window's
// status line saying so; both given back on every way out.
class UpgradeUnderway {
public:
    // The status text in place is kept so the destructor can put it back. Repaint draws the new
    // line at once, because the upgrade that follows holds the thread.
    explicit UpgradeUnderway(TStatusBar& line) : line_(line), previous_(line.SimpleText()) {
        Screen->SetCursor(crHourGlass);
        line_.SetSimpleText(kFirmTablesUpgradingText);
        // Nothing else runs until the work ends: the line is drawn now or not at all.
        line_.Repaint();
    }
    // The cursor goes back to crDefault, not to whatever cursor was showing before. This runs on
    // every way out of the block in BringFirmTablesUpToDate, including an exception escaping its
    // loop.
    ~UpgradeUnderway() {
        line_.SetSimpleText(previous_);
        Screen->SetCursor(crDefault);
    }
    // Copying is refused: each copy would restore the status line and cursor on its own
    // destruction.
    UpgradeUnderway(const UpgradeUnderway&) = delete;
    UpgradeUnderway& operator=(const UpgradeUnderway&) = delete;

private:
    TStatusBar& line_;
    std::string previous_;
};

// The firm's tables as the server has them now: engines and key names.
std::vector<FirmTableState> ReadFirmTableState() {
    // Uses the shared DM->ZRQ, closing it before the statement is replaced and again after the
    // read, so Login finds it closed for its own probe. Each row's Tablo, Tur and Ad are handed to
    // AddFirmTableStateRow.
    std::vector<FirmTableState> found;
    TDbReadOnlyQuery& look = *DM->ZRQ;
    look.Close();
    look.SQL.Clear();
    look.SQL.Add(FirmTableStateStatement());
    look.Open();
    for (look.First(); !look.Eof(); look.Next())
        AddFirmTableStateRow(found, look.FieldByName("Tablo")->AsString(), look.FieldByName("Tur")->AsString(),
                             look.FieldByName("Ad")->AsString());
    look.Close();
    return found;
}

}  // namespace

TMain::TMain(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// ---------------------------------------------------------------- frame

void TMain::FormCreate(TObject*) {
    // Every hint the application raises is written to the status line by ShowHint.
    Application->OnHint = [this](TObject* s) { ShowHint(s); };
}

void TMain::ShowHint(TObject*) { StatusLine->SetSimpleText(Application->Hint()); }

// Start-up resets the decimal indexes to 2 for amounts and 3 for quantities, the indexes UrunPanel
// uses into DM->NumFormats. It also clears the firm labels and the remembered login values before
// ReadSettings fills them again. DbName is empty here, so SetupConnection names no database until
// Login sets one. LoggedIn at 0 keeps every gated command closed.
void TMain::FormShow(TObject*) {
    SetLeft(0);
    SetTop(0);
    DM->KsTutar = 2;
    DM->KsMiktar = 3;
    ComPanel->SetCaption("");
    FrmKod->SetCaption("");
    DbName.clear();
    LastUserName.clear();
    LastDonem.clear();
    LastKodu.clear();
    ReadSettings();
    SetupConnection();
    LoggedIn = 0;
    if (SplashForm) {
        SplashForm->Hide();
        SplashForm->Close();
    }
}

// Open windows are closed before the connection drops, so none of them is left working on a closed
// link.
void TMain::FormClose(TObject*, TCloseAction&) {
    CloseOtherForms();
    DM->ADOC1->SetConnected(false);
}

void TMain::CloseOtherForms() {
    // A copy: closing a window may change what the application holds.
    const std::vector<TComponent*> owned(Application->Components.begin(), Application->Components.end());
    for (TComponent* component : owned) {
        auto* form = dynamic_cast<TForm*>(component);
        // Skips this window and any that are not showing.
        if (form && form != this && form->Visible()) form->Close();
    }
}

// Looks up a component the application owns by its name. The result is null when there is no such
// component or it is not a form, and ShowSystemWindow then does nothing.
TForm* TMain::SystemWindow(const char* name) const { return dynamic_cast<TForm*>(Application->FindComponent(name)); }

void TMain::ShowSystemWindow(const char* name) {
    if (TForm* window = SystemWindow(name)) window->ShowModal();
}

// The gate is open only after a successful Login has set LoggedIn to 1. Otherwise a message is
// shown and the command stops.
bool TMain::PassesLoginGate() {
    if (LoggedIn > 0) return true;
    MessageBox("Bu Parametrelerde Bilgi Bulunamadı !", kGateCaption, MB_OK);
    return false;
}

// The date dialog is offered from the firm's start date to today. A cancelled dialog or a missing
// report window stops before anything is shown. The report's Tar1 and Tar2 labels, where they
// exist, take the two dates as typed.
void TMain::RunReport(const char* reportWindow) {
    if (!PassesLoginGate()) return;
    DokTarih->SetFromDate(DM->FirmDate);
    DokTarih->SetToDate(Date());
    if (DokTarih->ShowModal() != mrOk) return;
    TForm* report = SystemWindow(reportWindow);
    if (!report) return;
    if (auto* from = dynamic_cast<TLabel*>(report->FindComponent("Tar1"))) from->SetCaption(DokTarih->FromEdit->Text());
    if (auto* to = dynamic_cast<TLabel*>(report->FindComponent("Tar2"))) to->SetCaption(DokTarih->ToEdit->Text());
    report->ShowModal();
}

// ---------------------------------------------------------------- menu and toolbar

void TMain::ButFatGirClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("FatGir");
}

void TMain::ButPanelClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("UrunPanel");
}

void TMain::ButMaliyetClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("MaliyetGir");
}

// The StokFlt parameters window gets the firm's start date when it implements PeriodStartReceiver.
// The stock inventory opens only when that window closes with OK.
void TMain::ButMizanClick(TObject*) {
    if (!PassesLoginGate()) return;
    TForm* parameters = SystemWindow("StokFlt");
    if (!parameters) return;
    if (auto* receiver = dynamic_cast<PeriodStartReceiver*>(parameters)) receiver->SetPeriodStart(DM->FirmDate);
    if (parameters->ShowModal() == mrOk) ShowSystemWindow("StkEnvan");
}

void TMain::ButEvPanelClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("EvPanel");
}

void TMain::ButImalatClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("ImalatGir");
}

void TMain::Fihrist1Click(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("AdrAna");
}

void TMain::FatPrmClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("YazParam");
}

void TMain::rnPlan1Click(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("UrunPl");
}

void TMain::FaturaRaporu1Click(TObject*) { RunReport("FatList"); }

void TMain::UrSatRapClick(TObject*) { RunReport("SatList"); }

void TMain::ImLstClick(TObject*) { RunReport("ImList"); }

void TMain::ImGrClick(TObject*) { RunReport("ImGList"); }

void TMain::ImalatGuncellemeClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("ImGuncel");
}

void TMain::CariHesapKoduAl1Click(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("KodAktar");
}

void TMain::MhsbAktarClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("MuhAktar");
}

// After the firm window closes with OK, the firm values are read again, so the caption, start date
// and decimals follow the edit.
void TMain::Firma1Click(TObject*) {
    if (!PassesLoginGate()) return;
    TForm* company = SystemWindow("FormFirma");
    if (company && company->ShowModal() == mrOk) LoadCompanyValues();
}

void TMain::Son1Click(TObject*) { Close(); }

// No gate here, so a new firm can be made before anyone logs in.
void TMain::YeniFirma1Click(TObject*) { FormAc->ShowModal(); }

void TMain::StokDevirGirClick(TObject*) {
    if (PassesLoginGate()) ShowSystemWindow("FatDevir");
}

void TMain::YeniDonDevClick(TObject*) {
    // Carrying a period over is not offered: past the gate there is nothing to do.
    PassesLoginGate();
}

// A second gate after the login gate: only a user whose UserWorks marks an administrator reaches
// the rights window.
void TMain::PersonelYetki1Click(TObject*) {
    if (!PassesLoginGate()) return;
    if (!IsAdministrator(DM->UserWorks)) {
        MessageBox("Bu işlem için yetkiniz yok !", kGateCaption, MB_OK);
        return;
    }
    ShowSystemWindow("PYetki");
}

// ---------------------------------------------------------------- settings and login

void TMain::ReadSettings() {
    // The struct starts from the current values, so any field ReadConnectionSettings does not fill
    // keeps what it had.
    ConnectionSettings settings{DM->DbHost, DM->DbUser, DM->DbPassword, DM->DbPort, LastUserName, LastDonem, LastKodu};
    try {
        ReadConnectionSettings(settings);
    } catch (const Exception& e) {
        ShowMessage(e.Message);
    }
    // What was read before a failure stays read.
    DM->DbHost = settings.DbHost;
    DM->DbUser = settings.DbUser;
    DM->DbPassword = settings.DbPassword;
    DM->DbPort = settings.DbPort;
    LastUserName = settings.LastUserName;
    LastDonem = settings.LastDonem;
    LastKodu = settings.LastKodu;
}

// A failed write is shown and swallowed, so the caller (Login or Server1Click) goes on as if it
// had succeeded.
void TMain::WriteSettings() {
    try {
        WriteConnectionSettings(
            {DM->DbHost, DM->DbUser, DM->DbPassword, DM->DbPort, LastUserName, LastDonem, LastKodu});
    } catch (const Exception& e) {
        ShowMessage(e.Message);
    }
}

// The link is disconnected first, so the new host, port and credentials take effect at its next
// connect. Database is DbName, which is empty until a Login sets it.
void TMain::SetupConnection() {
    TDbConnection* c = DM->ADOC1;
    c->SetConnected(false);
    c->HostName = DM->DbHost;
    c->Port = DM->DbPort;
    c->User = DM->DbUser;
    c->Password = DM->DbPassword;
    c->Protocol = "mysql-5";
    c->Database = DbName;
}

void TMain::Server1Click(TObject*) {
    ServerAdres->SvrIP->SetText(DM->DbHost);
    ServerAdres->EdUser->SetText(DM->DbUser);
    ServerAdres->EdSifre->SetText(DM->DbPassword);
    ServerAdres->EdTipi->SetText(std::to_string(DM->DbPort));
    if (ServerAdres->ShowModal() != mrOk) return;
    // The port is checked first, so that a bad port leaves every setting as it was.
    const auto port = PortFromBox(ServerAdres->EdTipi->Text());
    if (!port) {
        MessageBox("Port numarası geçersiz; ayarlar değiştirilmedi !", kGateCaption, MB_OK);
        return;
    }
    // The new values are saved to the settings and applied to the link only after the port has
    // passed its check.
    DM->DbHost = ServerAdres->SvrIP->Text();
    DM->DbUser = ServerAdres->EdUser->Text();
    DM->DbPassword = ServerAdres->EdSifre->Text();
    DM->DbPort = *port;
    WriteSettings();
    SetupConnection();
}

// If the login dialog is cancelled or the name or password is left empty, Login returns without
// touching LoggedIn, so the gate keeps its earlier state while the link stays disconnected.
void TMain::But_SecClick(TObject*) {
    CloseOtherForms();
    DM->ADOC1->SetConnected(false);
    Login();
}

// Reads the firm's name, start date, decimal counts and accounting value from the row TblFrm
// stands on once it is opened and moved to its first row. The table is closed again afterwards.
void TMain::LoadCompanyValues() {
    DM->TblFrm->Open();
    DM->TblFrm->First();
    ComPanel->SetCaption(DM->TblFrmFIRMAADI->AsString());
    DM->FirmName = DM->TblFrmFIRMAADI->AsString();
    DM->FirmDate = DM->TblFrmTarih->AsDateTime();
    DM->SetDecimals(DM->TblFrmKSTUT->AsInteger(), DM->TblFrmKSMK->AsInteger());
    DM->FirmMuhasebe = DM->TblFrmMUHASEBE->AsString();
    DM->TblFrm->Close();
}

// The dialog is filled with the last user, period and code, with both password boxes blank.
void TMain::Login() {
    TKimlikGir* dialog = KimlikGir;
    dialog->EditAd->SetText(LastUserName);
    dialog->EditPas1->SetText("");
    dialog->EditPas2->SetText("");
    dialog->EDonem->SetText(LastDonem);
    dialog->EKodu->SetText(LastKodu);
    if (dialog->ShowModal() != mrOk) return;
    const std::string userName = dialog->EditAd->Text();
    const std::string password = dialog->EditPas1->Text();
    const std::string newPassword = dialog->EditPas2->Text();
    const std::string period = dialog->EDonem->Text();
    const std::string code = LoginCompanyCode(dialog->EKodu->Text());
    // An empty name or password ends here silently, before anything is remembered or changed.
    if (userName.empty() || password.empty()) return;
    if (const std::string refusal = dialog->NewPasswordRefusal(); !refusal.empty()) {
        MessageBox(refusal, "D i k k a t  !", MB_OK);
        return;
    }

    // From here on, the typed period and code are remembered and saved even if the login then
    // fails. The database name is derived from them.
    FrmKod->SetCaption("");
    ComPanel->SetCaption("");
    LastUserName = userName;
    LastDonem = period;
    LastKodu = code;
    DbName = FirmDatabaseName(period, code);
    WriteSettings();
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->Database = DbName;
    DM->LoginName = userName;

    // A wrong name or password, an unreachable server or a missing database all end here
    // without a message: the empty labels and the closed gate are the only signs.
    try {
        // Opening TblPer is the first thing that reaches the server with the new database name.
        // The row it stands on after opening is compared with the typed name and password.
        DM->TblPer->Open();
        if (DM->TblPerUser_Name->AsString() != DM->LoginName || DM->TblPerUser_Pass->AsString() != password) {
            DM->UserWorks = kNoLoginPermission;
            DM->TblPer->Close();
            LoggedIn = 0;
            return;
        }
        DM->UserWorks = DM->TblPerUser_Works->AsString();
        FrmKod->SetCaption(period + " " + code);
        // A new password is written only after the old one has matched, on that same row.
        if (!newPassword.empty()) {
            DM->TblPer->Edit();
            DM->TblPerUser_Pass->SetAsString(newPassword);
            DM->TblPer->Post();
        }
        DM->TblPer->Close();
        LoadCompanyValues();
        LoggedIn = 1;
    } catch (const std::exception&) {
        try {
            if (DM->TblPer->Active()) {
                DM->TblPer->Cancel();
                DM->TblPer->Close();
            }
            DM->TblFrm->Close();
        } catch (const std::exception&) {
        }
        LoggedIn = 0;
        return;
    }

    // Outside the guard: a refused upgrade is reported, and the user stays logged in.
    BringFirmTablesUpToDate();
    // A probe counts the rows kUpgradeProbeStatement returns. When there are fewer than
    // kCurrentLineColumnsMinimum, the upgrade script is run, and the link's table metadata is
    // forgotten so the new columns are seen.
    DM->ZRQ->Close();
    DM->ZRQ->SQL.Clear();
    DM->ZRQ->SQL.Add(kUpgradeProbeStatement);
    DM->ZRQ->Open();
    const bool current = DM->ZRQ->RecordCount() >= kCurrentLineColumnsMinimum;
    DM->ZRQ->Close();
    if (current) return;
    DM->ZSQLP->Script.Clear();
    for (const auto& line : UpgradeScriptLines())
        DM->ZSQLP->Script.Add(line);
    DM->ZSQLP->Execute();
    DM->ADOC1->ForgetTableMetadata();
}

// Compares the firm's tables as the server has them with the upgrades they need. When none is
// needed, nothing happens: no cursor change and no message.
void TMain::BringFirmTablesUpToDate() {
    const std::vector<FirmTableUpgrade> upgrades = FirmTableUpgrades(ReadFirmTableState());
    if (upgrades.empty()) return;
    std::string failures;
    {
        // Scoped so the status line and cursor are restored before the failure message below
        // appears.
        UpgradeUnderway underway(*StatusLine);
        // One statement per table: the server does each whole or not at all, so a table that
        // fails stays as it was and the next login tries it again.
        for (const FirmTableUpgrade& upgrade : upgrades) {
            try {
                DM->ADOC1->ExecuteStatement(upgrade.statement);
            } catch (const std::exception& e) {
                // Each failure adds a line with the table and its error, so two failing tables
                // give two lines under the heading text.
                failures += "\n" + upgrade.table + ": " + e.what();
            }
        }
    }
    // What the link learnt of the tables before (their keys, their columns) is learnt again.
    DM->ADOC1->ForgetTableMetadata();
    // The message appears only when at least one table failed. The tables that succeeded keep
    // their upgrades.
    if (!failures.empty()) MessageBox(kFirmTablesNotUpgradedText + failures, kGateCaption, MB_OK);
}
