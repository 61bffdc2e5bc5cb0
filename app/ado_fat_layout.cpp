// Layout of the data module: the connection, its datasets and their persistent fields.
#include "app/ado_fat.h"

// Every dataset here is bound to ADOC1 directly. Windows instead wait through
// WhenDataModuleExists, because the module may not exist yet when they are built.
void TDM::CreateLayout() {
    Name = "DM";
    // DataModuleCreate fills NumFormats when the module's OnCreate fires.
    OnCreate = [this](TObject* s) { DataModuleCreate(s); };

    ADOC1 = new TDbConnection(this);
    ADOC1->Name = "ADOC1";
    ADOC1->Protocol = "mysql-5";
    ADOC1->Port = 3306;
    // Connect reads this through PropertyValue, names latin5 as the link's character set, and
    // sends the SET CHARACTER SET statements. Without it, only those statements are skipped.
    ADOC1->Properties = {"codepage=latin5"};

    TblPer = new TDbTable(this);
    TblPer->Name = "TblPer";
    TblPer->SetConnection(ADOC1);
    TblPer->SetTableName("kvrto");
    // The handler is installed before Filtered is switched on. From then on, TblPer passes only
    // rows whose User_Name equals LoginName byte for byte.
    TblPer->SetOnFilterRecord([this](TDataSet* d, bool& accept) { TblPerFilterRecord(d, accept); });
    TblPer->SetFiltered(true);
    TblPerUser_Name = AddPersistentField<TStringField>(this, TblPer, "User_Name", 16);
    // Required marks User_Name as a column a posted row must fill.
    TblPerUser_Name->Required = true;
    TblPerUser_Pass = AddPersistentField<TStringField>(this, TblPer, "User_Pass", 16);
    TblPerUser_Works = AddPersistentField<TStringField>(this, TblPer, "User_Works", 16);
    TblPerUser_Account = AddPersistentField<TStringField>(this, TblPer, "User_Account", 80);

    TblFrm = new TDbTable(this);
    TblFrm->Name = "TblFrm";
    TblFrm->SetConnection(ADOC1);
    TblFrm->SetTableName("kvrta");
    TblFrmFIRMAADI = AddPersistentField<TStringField>(this, TblFrm, "FIRMAADI", 40);
    TblFrmTarih = AddPersistentField<TDateTimeField>(this, TblFrm, "Tarih");
    TblFrmKSTUT = AddPersistentField<TIntegerField>(this, TblFrm, "KSTUT");
    TblFrmKSMK = AddPersistentField<TIntegerField>(this, TblFrm, "KSMK");
    TblFrmMUHASEBE = AddPersistentField<TStringField>(this, TblFrm, "MUHASEBE", 40);

    ZRQ = new TDbReadOnlyQuery(this);
    ZRQ->Name = "ZRQ";
    ZRQ->SetConnection(ADOC1);

    ZSQLP = new TDbSQLProcessor(this);
    ZSQLP->Name = "ZSQLP";
    ZSQLP->SetConnection(ADOC1);
    ZSQLP->Delimiter = ";";
}
