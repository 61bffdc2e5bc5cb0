// Layout of the data module: the connection, its datasets and their persistent fields.
#include "app/ado_fat.h"

namespace {

template <class Field>
Field* AddField(TComponent* owner, TDataSet* dataSet, const char* name, const char* column, int size = 0)
{
    auto* field = new Field(owner);
    field->Name = name;
    field->SetFieldName(column);
    if (size > 0)
        field->SetSize(size);
    field->SetDataSet(dataSet);
    return field;
}

}  // namespace

void TDM::CreateLayout()
{
    Name = "DM";
    OnCreate = [this](TObject* s) { DataModuleCreate(s); };

    ADOC1 = new TDbConnection(this);
    ADOC1->Name = "ADOC1";
    ADOC1->Protocol = "mysql-5";
    ADOC1->Port = 3306;
    ADOC1->Properties = {"codepage=latin5"};

    TblPer = new TDbTable(this);
    TblPer->Name = "TblPer";
    TblPer->SetConnection(ADOC1);
    TblPer->SetTableName("kvrto");
    TblPer->SetOnFilterRecord([this](TDataSet* d, bool& accept) { TblPerFilterRecord(d, accept); });
    TblPer->SetFiltered(true);
    TblPerUser_Name = AddField<TStringField>(this, TblPer, "TblPerUser_Name", "User_Name", 16);
    TblPerUser_Name->Required = true;
    TblPerUser_Pass = AddField<TStringField>(this, TblPer, "TblPerUser_Pass", "User_Pass", 16);
    TblPerUser_Works = AddField<TStringField>(this, TblPer, "TblPerUser_Works", "User_Works", 16);
    TblPerUser_Account = AddField<TStringField>(this, TblPer, "TblPerUser_Account", "User_Account", 80);

    TblFrm = new TDbTable(this);
    TblFrm->Name = "TblFrm";
    TblFrm->SetConnection(ADOC1);
    TblFrm->SetTableName("kvrta");
    TblFrmFIRMAADI = AddField<TStringField>(this, TblFrm, "TblFrmFIRMAADI", "FIRMAADI", 40);
    TblFrmTarih = AddField<TDateTimeField>(this, TblFrm, "TblFrmTarih", "Tarih");
    TblFrmKSTUT = AddField<TIntegerField>(this, TblFrm, "TblFrmKSTUT", "KSTUT");
    TblFrmKSMK = AddField<TIntegerField>(this, TblFrm, "TblFrmKSMK", "KSMK");
    TblFrmMUHASEBE = AddField<TStringField>(this, TblFrm, "TblFrmMUHASEBE", "MUHASEBE", 40);

    ZRQ = new TDbReadOnlyQuery(this);
    ZRQ->Name = "ZRQ";
    ZRQ->SetConnection(ADOC1);

    ZSQLP = new TDbSQLProcessor(this);
    ZSQLP->Name = "ZSQLP";
    ZSQLP->SetConnection(ADOC1);
    ZSQLP->Delimiter = ";";
}
