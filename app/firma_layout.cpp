// Layout of the company record window.
#include "app/ado_fat.h"
#include "app/firma.h"

namespace {

// Labels are 130 wide and sit 4 lower than their box's top, so the text lines up with a 24-high
// box.
void AddLabel(TForm* form, const std::string& name, const char* caption, int left, int top) {
    NewLabel(form, name, caption, left, top + 4, 130);
}

// Builds a label named "Label" plus the box name, and a box bound to one column of the source; the
// box starts at left+135, just past the 130-wide label.
TDBEdit* AddDataEdit(TForm* form, TDataSource* source, const char* name, const char* column, const char* caption,
                     int left, int top, int width) {
    AddLabel(form, std::string("Label") + name, caption, left, top);
    auto* edit = new TDBEdit(form);
    edit->Name = name;
    edit->SetParent(form);
    edit->SetBounds(left + 135, top, width, 24);
    edit->SetDataSource(source);
    edit->SetDataField(column);
    return edit;
}

// Like AddDataEdit, but the box is a 60-wide drop-down list of decimal counts.
TDBComboBox* AddDecimalsBox(TForm* form, TDataSource* source, const char* name, const char* column, const char* caption,
                            int left, int top) {
    AddLabel(form, std::string("Label") + name, caption, left, top);
    auto* box = new TDBComboBox(form);
    box->Name = name;
    box->SetParent(form);
    box->SetBounds(left + 135, top, 60, 24);
    // A list only: a typed text that is no number could not be stored in the column.
    box->SetStyle(csDropDownList);
    // The five choices match the 0..4 decimals that CompanyRowInsertLines accepts for a new
    // database.
    box->Items().Assign(std::vector<std::string>{"0", "1", "2", "3", "4"});
    box->SetDataSource(source);
    box->SetDataField(column);
    return box;
}

}  // namespace

void TFormFirma::CreateLayout() {
    Name = "FormFirma";
    SetCaption("Firma Bilgileri");
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu, biMinimize});
    SetPosition(poScreenCenter);
    SetClientWidth(700);
    SetClientHeight(380);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TableFirma = new TDbTable(this);
    TableFirma->Name = "TableFirma";
    TableFirma->SetTableName("kvrta");
    // The same ADOC1 link the data module holds, set through WhenDataModuleExists.
    WhenDataModuleExists([this](TDM& dm) { TableFirma->SetConnection(dm.ADOC1); });
    DataSourceFirma = new TDataSource(this);
    DataSourceFirma->Name = "DataSourceFirma";
    DataSourceFirma->SetDataSet(TableFirma);

    TDataSource* ds = DataSourceFirma;
    // Two columns of fields: labels at 12 and 360, so right-hand boxes start at 495; rows step 32
    // down from 12.
    constexpr int left = 12;
    constexpr int right = 360;
    EditFIRMAADI = AddDataEdit(this, ds, "EditFIRMAADI", "FIRMAADI", "Firma Adı", left, 12, 500);
    EditADRES = AddDataEdit(this, ds, "EditADRES", "ADRES1", "Adres", left, 44, 500);
    EditADRES2 = AddDataEdit(this, ds, "EditADRES2", "ADRES2", "Adres", left, 76, 500);
    EditSEHIR = AddDataEdit(this, ds, "EditSEHIR", "SEHIR", "Şehir", left, 108, 180);
    EditPOSTA = AddDataEdit(this, ds, "EditPOSTA", "POSTA", "Posta Kodu", right, 108, 80);
    EditULKE = AddDataEdit(this, ds, "EditULKE", "ULKE", "Ülke", left, 140, 180);
    EditVERGIDA = AddDataEdit(this, ds, "EditVERGIDA", "VERGIDA", "Vergi Dairesi", left, 172, 180);
    EditVERGINO = AddDataEdit(this, ds, "EditVERGINO", "VERGINO", "Vergi No", right, 172, 160);
    EditSIGORTAD = AddDataEdit(this, ds, "EditSIGORTAD", "SIGORTAD", "Sigorta Dairesi", left, 204, 180);
    EditSIGORTAN = AddDataEdit(this, ds, "EditSIGORTAN", "SIGORTAN", "Sigorta No", right, 204, 160);
    EditMUHASEBE = AddDataEdit(this, ds, "EditMUHASEBE", "MUHASEBE", "Firma Muhasebe Kodu", left, 236, 60);
    // The accounting code is stored in lower case and is at most three characters long.
    EditMUHASEBE->SetCharCase(ecLowerCase);
    EditMUHASEBE->SetMaxLength(3);
    EditTELEFON = AddDataEdit(this, ds, "EditTELEFON", "TELEFON1", "Telefon 1", left, 268, 180);
    EditTELEFON2 = AddDataEdit(this, ds, "EditTELEFON2", "TELEFON2", "Telefon 2", right, 268, 160);
    EditFAX = AddDataEdit(this, ds, "EditFAX", "FAX", "Fax", left, 300, 180);
    EditEMAIL = AddDataEdit(this, ds, "EditEMAIL", "EMAIL", "E-Mail", right, 300, 160);
    // The opening date sits in the right column beside the accounting code, on row 236.
    Tarih = AddDataEdit(this, ds, "Tarih", "Tarih", "Açılış Tarihi", right, 236, 100);
    EdTkus = AddDecimalsBox(this, ds, "EdTkus", "KSTUT", "Tutar Küsür Basamak", left, 340);
    // Placed at 220, its box runs from 355 to 415 and stays clear of the buttons that start at
    // 460.
    DBComboBox1 = AddDecimalsBox(this, ds, "DBComboBox1", "KSMK", "Miktar Küsür Basamak", right - 140, 340);

    ButOk = new TBitBtn(this);
    ButOk->Name = "ButOk";
    ButOk->SetParent(this);
    ButOk->SetBounds(460, 338, 110, 30);
    ButOk->SetKind(bkOK);
    // Only OK posts the row; if the post throws, ButOkClick clears the modal result so the window
    // stays open with the typed values.
    ButOk->OnClick = [this](TObject* s) { ButOkClick(s); };

    ButCancel = new TBitBtn(this);
    ButCancel->Name = "ButCancel";
    ButCancel->SetParent(this);
    ButCancel->SetBounds(580, 338, 110, 30);
    // Cancel needs no handler: closing the window runs FormClose, which cancels the unposted edit.
    ButCancel->SetKind(bkCancel);
}
