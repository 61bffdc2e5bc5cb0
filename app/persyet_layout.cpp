// Layout of the users window.
#include "app/ado_fat.h"
#include "app/persyet.h"

namespace {

// Each group is 110 by 112 with item 0 chosen. Lefts 116 apart (190, 306, 422, 538, 654) leave a
// 6-pixel gap between groups.
TRadioGroup* AddGroup(TForm* form, const char* name, const char* caption, int left, int top,
                      const std::vector<std::string>& items) {
    auto* group = new TRadioGroup(form);
    group->Name = name;
    group->SetParent(form);
    group->SetBounds(left, top, 110, 112);
    group->SetCaption(caption);
    group->Items().Assign(items);
    group->SetItemIndex(0);
    return group;
}

}  // namespace

void TPYetki::CreateLayout() {
    Name = "PYetki";
    SetCaption("Personel Yetki Belirleme");
    SetBorderStyle(bsSingle);
    SetClientWidth(780);
    SetClientHeight(430);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    ZTPer = new TDbTable(this);
    ZTPer->Name = "ZTPer";
    // kvrto is the users table. AfterScroll and AfterDelete keep the boxes in step with its
    // current row.
    ZTPer->SetTableName("kvrto");
    ZTPer->AfterScroll = [this](TDataSet* d) { ZTPerAfterScroll(d); };
    ZTPer->AfterDelete = [this](TDataSet* d) { ZTPerAfterDelete(d); };
    // The connection is set once DM exists, through WhenDataModuleExists.
    WhenDataModuleExists([this](TDM& dm) { ZTPer->SetConnection(dm.ADOC1); });
    ZTPerUser_Name = AddPersistentField<TStringField>(this, ZTPer, "User_Name", 16);
    // Required makes a Post with an empty name fail; ButKayitClick then cancels the row.
    ZTPerUser_Name->Required = true;
    ZTPerUser_Pass = AddPersistentField<TStringField>(this, ZTPer, "User_Pass", 16);
    // 16 characters hold the ten group digits plus the six zeros that ChosenUserWorks adds.
    ZTPerUser_Works = AddPersistentField<TStringField>(this, ZTPer, "User_Works", 16);
    // 80 characters, the same as MusKodu's maximum length.
    ZTPerUser_Account = AddPersistentField<TStringField>(this, ZTPer, "User_Account", 80);
    DataSource1 = new TDataSource(this);
    DataSource1->Name = "DataSource1";
    DataSource1->SetDataSet(ZTPer);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(8, 8, 170, 414);
    DBGrid1->SetDataSource(DataSource1);
    // The grid only picks a row; all changes go through the boxes and Kaydet.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(
        {dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit});
    // The grid shows the name column alone, so passwords never appear in it.
    TColumn* column = DBGrid1->Columns().Add();
    column->FieldName = "User_Name";
    column->Title.Caption = "Personel";

    Label1 = NewLabel(this, "Label1", "Personel", 190, 12, 80);
    EditPer = NewEdit(this, "EditPer", 270, 8, 160, 16);
    Label2 = NewLabel(this, "Label2", "Şifre", 450, 12, 60);
    EditSif = NewEdit(this, "EditSif", 510, 8, 160, 16);
    // Starts masked with '*'; double-clicking Label3 toggles the mask.
    EditSif->SetPasswordChar(U'*');
    Label4 = NewLabel(this, "Label4", "İzinli Cari Hesap Kodları ", 190, 44, 180);
    MusKodu = NewEdit(this, "MusKodu", 370, 40, 400, 80);
    // Account codes are upper-cased as typed.
    MusKodu->SetCharCase(ecUpperCase);
    Label3 = NewLabel(this, "Label3", "Y E T K İ L E R", 420, 76, 140);
    Label3->OnDblClick = [this](TObject* s) { Label3DblClick(s); };

    // Four levels give indexes 0 to 3, which are the digits that CopyRowIntoBoxes accepts back.
    const std::vector<std::string> levels{"Yok", "Okuma", "Kayıt", "Tam"};
    // Of these four types, only index 3 writes a first digit that IsAdministrator counts.
    UserTip = AddGroup(this, "UserTip", "Yetki Tipi", 190, 100, {"Yok", "Depo", "Yetkili", "Yönetici"});
    Alislar = AddGroup(this, "Alislar", "Alışlar", 306, 100, levels);
    Imalat = AddGroup(this, "Imalat", "İmalat", 422, 100, levels);
    Satis = AddGroup(this, "Satis", "Satışlar", 538, 100, levels);
    Dekontlar = AddGroup(this, "Dekontlar", "Dekontlar", 654, 100, levels);
    // The second row of five groups starts at top 220, below the first row, which ends at 212.
    StokPlan = AddGroup(this, "StokPlan", "Stok Plan", 190, 220, levels);
    Fihrist = AddGroup(this, "Fihrist", "Fihrist", 306, 220, levels);
    Hesapplani = AddGroup(this, "Hesapplani", "Hesap Plan", 422, 220, levels);
    Kurlar = AddGroup(this, "Kurlar", "Kurlar", 538, 220, levels);
    Fatura = AddGroup(this, "Fatura", "Fatura", 654, 220, levels);

    ButKayit = new TBitBtn(this);
    ButKayit->Name = "ButKayit";
    ButKayit->SetParent(this);
    ButKayit->SetBounds(540, 380, 110, 32);
    ButKayit->SetCaption("Kaydet");
    ButKayit->OnClick = [this](TObject* s) { ButKayitClick(s); };

    ButSil = new TBitBtn(this);
    ButSil->Name = "ButSil";
    ButSil->SetParent(this);
    ButSil->SetBounds(660, 380, 110, 32);
    ButSil->SetCaption("Sil");
    ButSil->OnClick = [this](TObject* s) { ButSilClick(s); };
}
