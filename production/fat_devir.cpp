// The opening-stock window: the row stamp, the code filter, the total and the date change.
#include "production/fat_devir.h"

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/dbaccess/sql_literals.h"
#include "business/column_checks.h"
#include "business/rules/document_codes.h"
#include "business/document_save.h"
#include "business/document_store.h"
#include "business/html_report.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

TFatDevir* FatDevir = nullptr;

TFatDevir::TFatDevir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TFatDevir::FormShow(TObject*) {
    TopEdit->SetCaption("");
    EditFil->SetText("");
    FilKon->SetChecked(false);
    TableFtr->Open();
    TableHp->Open();
    TableFtr->First();
    Tarih->SetText(DateToStr(TableFtr->IsEmpty() ? Date() : TableFtrTarih->AsDateTime()));
}

void TFatDevir::CloseTables() {
    TableHp->Close();
    TableFtr->Close();
}

void TFatDevir::FormClose(TObject*, TCloseAction&) { CloseTables(); }

void TFatDevir::ButonSonClick(TObject*) {
    CloseTables();
    Close();
}

void TFatDevir::TableFtrCalcFields(TDataSet*) {
    TableFtrTutar->SetAsFloat(TableFtrMiktar->AsFloat() * TableFtrFiyat->AsFloat());
}

void TFatDevir::TableFtrFilterRecord(TDataSet*, bool& Accept) {
    const int ftp = TableFtrFtp->AsInteger();
    if (FilKon->Checked() && !EditFil->Text().empty()) {
        const std::string code = TableFtrCins->AsString();
        Accept = !(code < FilterFrom || code > FilterTo || ftp > StoredCode(DocumentType::OpeningStock));
        return;
    }
    Accept = IsType(ftp, DocumentType::OpeningStock);
}

void TFatDevir::TableFtrBeforePost(TDataSet*) {
    // The row is written as it posts: a line without a product, or a figure its column would
    // cut down, stops the post, and the user goes on editing it (the row writer refuses a
    // character latin5 lacks). The server keeps a code of blanks as an empty one.
    if (Trim(TableFtrCins->AsString()).empty()) {
        RefuseDocument("Ürün Seçimi yapılmadan Kayıt yapılamaz !");
        Abort();
    }
    if (!NumbersFitTheirColumns({{"Miktar", TableFtrMiktar->AsFloat(), "kvrtm", "Miktar", &velmo::db::FloatLiteral},
                                 {"Fiyat", TableFtrFiyat->AsFloat(), "kvrtm", "Fiyat", &velmo::db::FloatLiteral}}))
        Abort();
    TableFtrTarih->SetAsDateTime(StrToDate(Tarih->Text()));
    TableFtrFatNo->SetAsString("");
    TableFtrSr->SetAsInteger(0);
    TableFtrFtp->SetAsInteger(StoredCode(DocumentType::OpeningStock));
    TableFtrDvz->SetAsString("TL");
    TableFtrisk->SetAsFloat(0);
    TableFtrKdv->SetAsFloat(0);
    TableFtrY->SetAsString("");
    TableFtrK->SetAsString(StoredText(VatMode::None));
    TableFtrDvKur->SetAsFloat(1);
}

void TFatDevir::EditFilExit(TObject*) {
    FilterFrom = EditFil->Text();
    FilterTo = FilterFrom + "z";
}

void TFatDevir::FilKonClick(TObject*) {
    if (TableFtr->Active()) TableFtr->Refresh();
}

void TFatDevir::TarihClick(TObject*) { PickDateInto(Tarih); }

void TFatDevir::DevirGridDblClick(TObject*) {
    PickProductInto(*TableFtr,
                    [this](const TUrunPlan& picker) { TableFtrCins->SetAsString(picker.TableUKodu->AsString()); });
}

void TFatDevir::ButTarDegClick(TObject*) {
    const TDateTime date = StrToDate(Tarih->Text());
    ScopedDisableControls quiet(TableFtr);
    // The rows change their date together or not at all: a walk that stops part way leaves
    // every stored row as it was. A walk that another user's locks ended (a deadlock, a lock
    // wait) runs again whole from the rows as stored.
    try {
        bool again = false;
        RunRetryingConflicts(TableFtr->Connection(), [&] {
            if (again) TableFtr->Refresh();
            again = true;
            TDbTransaction transaction(TableFtr->Connection());
            for (TableFtr->First(); !TableFtr->Eof(); TableFtr->Next()) {
                try {
                    TableFtr->Edit();
                    TableFtrTarih->SetAsDateTime(date);
                    TableFtr->Post();
                } catch (...) {
                    // The failed row is given up here, so that no later scroll posts it again;
                    // the rows posted before it go back with the transaction.
                    TableFtr->Cancel();
                    throw;
                }
            }
            transaction.Commit();
        });
    } catch (const std::exception& e) {
        // Read again as stored: what the failed walk changed went back.
        TableFtr->Refresh();
        Application->ShowException(e);
    }
}

void TFatDevir::Button1Click(TObject*) {
    long double sum = 0;
    {
        ScopedDisableControls quiet(TableFtr);
        for (TableFtr->First(); !TableFtr->Eof(); TableFtr->Next())
            sum += TableFtrTutar->AsFloat();
        TableFtr->First();
    }
    TopEdit->SetCaption(FloatToStrF(static_cast<double>(sum), ffNumber, 18, 2));
}

void TFatDevir::Button2Click(TObject*) {
    // The visible opening rows as the other exports write theirs.
    HtmlReportDescription description;
    description.defaultFileName = "faturadevir.xls";
    description.filter = "Excel|xls";
    description.title = "Muhasebe Stok Devirleri";
    description.secondHeading = "Muhasebe Stok Devirleri";
    description.thirdHeading = Tarih->Text();
    description.columns = {{"Kodu", HtmlCellAlign::None, "Cins"},
                           {"Tarih", HtmlCellAlign::Center, "Tarih"},
                           {"Fiyat", HtmlCellAlign::Right, "Fiyat"},
                           {"Miktar", HtmlCellAlign::Right, "Miktar"},
                           {"Tutar", HtmlCellAlign::Right, "Tutar"}};
    description.gate = HtmlGateTextNotEmpty("Cins");
    HtmlReportExport(*TableFtr, *SDlg, description, DM->FirmName);
}
