// The new firm-period window: the checks of its inputs, the database and its tables.
#include "app/frmac.h"

#include <utility>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/dbaccess/sql_literals.h"
#include "app/firm_code.h"
#include "app/firm_schema.h"
#include "app/user_rights.h"
#include "platform/ui/dialogs.h"

TFormAc* FormAc = nullptr;

TFormAc::TFormAc(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TFormAc::FormShow(TObject*) {
    savedDatabase_ = DM->ADOC1->Database;
    DvzSec->SetItemIndex(0);
    EdKod->SetText("");
    EdDonem->SetMaskedText("0000");
    EdAdi->SetText("");
    EdTar->SetText(DateToStr(Date()));
    Bilgi->Clear();
    // Shown again, the window starts at the code as it did the first time, not on the control
    // the focus was left on ("Yeni Aç", which a typed blank would press).
    SetActiveControl(EdKod);
}

void TFormAc::FormClose(TObject*, TCloseAction&) {
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->Database = savedDatabase_;
}

void TFormAc::EdKodKeyPress(TObject*, char32_t& Key) { Key = FilterCompanyCodeKey(Key); }

void TFormAc::EdTarDblClick(TObject*) { PickDateInto(EdTar); }

void TFormAc::ButAcClick(TObject*) {
    Bilgi->Clear();
    // The code and the period name the database, spliced into statements as they are:
    // only letters, digits and a four-digit period may reach them.
    EdKod->SetText(NormalizeCompanyCode(EdKod->Text()));
    if (!IsValidPeriod(EdDonem->MaskedText())) {
        MessageBox("Dönem dört rakamlı bir yıl olmalı !", "D i k k a t  !", MB_OK);
        return;
    }
    // The name, the administrator and the password go into rows as typed: a character the
    // server cannot hold would come back as "?" or cut short, and that administrator could
    // never log in. Refused before anything is made.
    for (const auto& [label, text] : {std::pair<const char*, std::string>{"Firma Adı", EdAdi->Text()},
                                      {"Yönetici", EdYon->Text()},
                                      {"Şifre", EdSif->Text()}}) {
        const std::string refusal = velmo::db::UnstorableTextRefusal(label, text);
        if (!refusal.empty()) {
            MessageBox(refusal, "D i k k a t  !", MB_OK);
            return;
        }
    }
    // kvrto gives the name back without its trailing blanks, as it does the password: a name
    // ending in one could never be typed in again at the login.
    if (EndsInBlank(EdYon->Text())) {
        MessageBox("Yönetici adı boşlukla bitemez !", "D i k k a t  !", MB_OK);
        return;
    }
    if (EndsInBlank(EdSif->Text())) {
        MessageBox(kPasswordEndsInBlankText, "D i k k a t  !", MB_OK);
        return;
    }
    stop_ = CreateFirmDatabase();
    if (stop_ == 0) CreateFirmTables();
}

void TFormAc::Log(const std::string& line) { Bilgi->Lines().Add(line); }

void TFormAc::SetStatement(const std::vector<std::string>& lines) {
    DataAc->Close();
    DataAc->SQL.Clear();
    for (const auto& line : lines)
        DataAc->SQL.Add(line);
}

int TFormAc::CreateFirmDatabase() {
    newDatabase_ = FirmDatabaseName(EdDonem->MaskedText(), EdKod->Text());
    // Asked with no database selected: the period of the last login may not exist yet.
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->Database = "";
    SetStatement({"SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME =:AName"});
    DataAc->ParamByName("AName")->SetAsString(newDatabase_);
    DataAc->Open();
    const bool exists = !DataAc->IsEmpty();
    DataAc->Close();
    if (exists) {
        Log("Database " + newDatabase_ + " Zaten Mevcut.");
        Log(" ");
        return 1;
    }
    SetStatement({"CREATE DATABASE " + newDatabase_ + " DEFAULT CHARACTER SET latin5"});
    DataAc->ExecSQL();
    Log("Yeni Database " + newDatabase_ + " Yaratıldı.");
    Log(" ");
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->Database = newDatabase_;
    return 0;
}

void TFormAc::CreateFirmTables() {
    const int currencyIndex = DvzSec->ItemIndex();
    const std::string stockCurrency = currencyIndex == 1 ? "USD" : currencyIndex == 2 ? "TL" : "EUR";
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->Database = newDatabase_;
    SetStatement({"USE " + newDatabase_});
    DataAc->ExecSQL();
    for (const auto& table : FirmTableNames()) {
        if (stop_ == 0) RunTableStep(table, stockCurrency);
        if (table == "kvrtz") Log(" ");
    }
}

void TFormAc::RunTableStep(const std::string& table, const std::string& stockCurrency) {
    try {
        SetStatement(FirmTableCreateLines(table));
        DataAc->ExecSQL();
        Log("Yeni Dosya " + newDatabase_ + " " + table + " Yaratıldı.");
        if (table == "kvrta") {
            SetStatement(CompanyRowInsertLines(EdTkus->ItemIndex(), EdMkus->ItemIndex(), stockCurrency));
            DataAc->ParamByName(kCompanyNameParam)->SetAsString(EdAdi->Text());
            DataAc->ParamByName(kOpeningDateParam)->SetAsDate(StrToDate(EdTar->Text()));
            DataAc->ExecSQL();
            Log("Firma Bilgileri Kaydedildi.");
        } else if (table == "kvrto") {
            SetStatement(AdministratorRowInsertLines());
            DataAc->ParamByName(kAdminNameParam)->SetAsString(EdYon->Text());
            DataAc->ParamByName(kAdminPasswordParam)->SetAsString(EdSif->Text());
            DataAc->ExecSQL();
            Log("Yönetici Tanım Bilgileri Kaydedildi.");
        } else if (table == "kvrtz") {
            for (int type = kFirstLayoutType; type <= kLastLayoutType; ++type) {
                SetStatement(LayoutRowInsertLines(type));
                DataAc->ExecSQL();
            }
            Log("Fatura Format Dosyası Düzenlendi.");
        } else if (table == "kvrtq") {
            SetStatement({CounterRowInsertStatement()});
            DataAc->ExecSQL();
            Log("Evrak Numara Dosyası Güncellendi.");
        }
    } catch (const Exception& e) {
        if (table == "kvrta") Log("SQL Exception: " + e.Message);
        Log("Yeni Dosya " + newDatabase_ + " " + table + " Yaratılırken HATA OLUŞTU !");
        stop_ = 1;
    } catch (const std::exception&) {
        Log("Yeni Dosya " + newDatabase_ + " " + table + " Yaratılırken HATA OLUŞTU !");
        stop_ = 1;
    }
}
