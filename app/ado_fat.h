// The data module: the one database connection, the users and company tables of the
// login, the shared query and script processor, and the state every window reads (the
// connection settings, the company values, the number formats and the logged-in user).
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/dbaccess/datasets.h"
#include "app/dbaccess/sql_processor.h"
#include "platform/data/field.h"
#include "platform/ui/forms.h"

class TDM : public TDataModule {
public:
    explicit TDM(TComponent* AOwner);

    TDbConnection* ADOC1 = nullptr;
    TDbTable* TblPer = nullptr;
    TStringField* TblPerUser_Name = nullptr;
    TStringField* TblPerUser_Pass = nullptr;
    TStringField* TblPerUser_Works = nullptr;
    TStringField* TblPerUser_Account = nullptr;
    TDbTable* TblFrm = nullptr;
    TStringField* TblFrmFIRMAADI = nullptr;
    TDateTimeField* TblFrmTarih = nullptr;
    TIntegerField* TblFrmKSTUT = nullptr;
    TIntegerField* TblFrmKSMK = nullptr;
    TStringField* TblFrmMUHASEBE = nullptr;
    TDbReadOnlyQuery* ZRQ = nullptr;
    TDbSQLProcessor* ZSQLP = nullptr;

    // Connection settings (registry and settings dialog).
    std::string DbHost;
    std::string DbUser;
    std::string DbPassword;
    int DbPort = 0;
    // The logged-in company.
    std::string FirmName;
    TDateTime FirmDate = 0;
    std::string FirmMuhasebe;
    // Decimals of unit prices and of quantities: indexes into NumFormats, kept in 0..8 by
    // everything that writes them (SetDecimals).
    int KsTutar = 0;
    int KsMiktar = 0;
    std::array<std::string, 9> NumFormats;
    // The logged-in user.
    std::string LoginName;
    std::string UserWorks;

    // Takes the company's decimals as stored, brought into the range of NumFormats.
    void SetDecimals(int priceDecimals, int quantityDecimals);

    void DataModuleCreate(TObject* Sender);
    // Only the row of the name typed at login, compared byte for byte.
    void TblPerFilterRecord(TDataSet* DataSet, bool& Accept);

private:
    void CreateLayout();
};

extern TDM* DM;

// Windows created before the data module name its connection through this: the binding runs
// at once when DM exists, else right after DM is created (in the order of registration).
void WhenDataModuleExists(std::function<void(TDM&)> bind);

// A read-only query of a window on DM's connection, its SQL text given line by line.
TDbReadOnlyQuery* NewDataModuleQuery(TComponent* owner, const std::string& name,
                                     std::initializer_list<const char*> lines);
