// The cost-transfer window: number and date, lines picked from the products, the total, and
// the document's save and delete.
#include "production/maliyet_gir.h"

#include <cmath>
#include <vector>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_literals.h"
#include "app/deknoku.h"
#include "business/rules/document_codes.h"
#include "business/rules/sql_text.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "business/column_checks.h"
#include "business/document_lock.h"
#include "business/document_save.h"
#include "business/document_store.h"
#include "production/production_lines.h"
#include "production/stock_prints.h"

TMaliyetGir* MaliyetGir = nullptr;

namespace {

constexpr const char* kWarning = kDocumentWarning;

void Refuse(const std::string& text) { RefuseDocument(text); }

// Text is quoted by the connection's statement text, so every value written into the save and
// delete statements goes through it.
std::string Quoted(const std::string& text) { return StatementText(DM->ADOC1).Quoted(text); }

// A number text below "1" in ordinal order is no number chosen.
bool NoNumber(const std::string& number) { return number < "1"; }

}  // namespace

TMaliyetGir::TMaliyetGir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// ---------------------------------------------------------------- show and close

void TMaliyetGir::FormShow(TObject*) {
    // CostTotal is reset here because ClearDocument empties the total's label but not the figure
    // the save checks.
    CostTotal = 0;
    MTb->Open();
    ClearDocument();
    // The window opens on its number, not on the grid it was left in.
    SetActiveControl(Ev_Nosu);
    // A number handed in before the window opens loads that document straight away; without one,
    // the window opens blank on today's date.
    if (!PendingEvNo.empty()) {
        Ev_Nosu->SetText(PendingEvNo);
        // Spent whatever the load does.
        PendingEvNo.clear();
        try {
            OpenShownNumber();
        } catch (...) {
            // The window still opens, empty, and says why as any other failure is shown.
            Application->HandleException(this);
        }
    }
    PendingEvNo.clear();
}

void TMaliyetGir::FormClose(TObject*, TCloseAction&) {
    // A line left in edit or insert is cancelled, not posted, before the table closes.
    if (MTb->State() == dsEdit || MTb->State() == dsInsert) MTb->Cancel();
    MTb->Close();
    TableAna->Close();
    TableStk->Close();
    // The number box is cleared so the next show starts without a document.
    Ev_Nosu->SetText("");
}

// ---------------------------------------------------------------- the document

void TMaliyetGir::ClearDocument() {
    // A cleared document takes today's date, and its lines and shown total are emptied.
    Tarih->SetText(DateToStr(Date()));
    Izh1->SetText("");
    Izh2->SetText("");
    Izh3->SetText("");
    MTb->EmptyTable();
    Lab_Toplam->SetCaption("");
}

void TMaliyetGir::LoadDocument() {
    const std::string number = Ev_Nosu->Text();
    // Header and lines are two reads: under the lock they are of one save. Refused, the number
    // goes too, so that a save cannot replace a document the window never showed.
    opened_ = StoredDocument();
    // The lock is taken on the cost-transfer type and the number shown; if it is refused, the
    // window keeps no number and no snapshot.
    const DocumentLock lock(DM->ADOC1, StoredCode(DocumentType::CostTransfer), number);
    if (!lock.HeldOrRefuse(DocumentAction::Open)) {
        Ev_Nosu->SetText("");
        return;
    }
    // The snapshot of the stored rows is kept in opened_ and later handed to the locked save and
    // delete.
    opened_ = StoredDocument::Read(DM->ADOC1, StoredRows());
    TableAna->Close();
    TableAna->ParamByName("FFat")->SetAsString(number);
    TableAna->Open();
    // With no stored header, the date and notes stay as ClearDocument left them.
    if (!TableAna->IsEmpty()) {
        Tarih->SetText(DateToStr(TableAna->FieldByName("Tarih")->AsDateTime()));
        Izh1->SetText(TableAna->FieldByName("Irsaliye")->AsString());
        Izh2->SetText(TableAna->FieldByName("Dipnot1")->AsString());
        Izh3->SetText(TableAna->FieldByName("Dipnot2")->AsString());
    }
    TableAna->Close();

    TableStk->Close();
    TableStk->ParamByName("FFat")->SetAsString(number);
    TableStk->Open();
    // A number with no stored lines leaves the grid empty and the total blank.
    if (TableStk->IsEmpty()) {
        TableStk->Close();
        return;
    }
    TField* cins = TableStk->FieldByName("Cins");
    TField* adi = TableStk->FieldByName("Adi");
    TField* simge = TableStk->FieldByName("Simge");
    TField* miktar = TableStk->FieldByName("Miktar");
    TField* fiyat = TableStk->FieldByName("Fiyat");
    for (; !TableStk->Eof(); TableStk->Next()) {
        MTb->Append();
        MTbCins->SetAsString(cins->AsString());
        MTbAdi->SetAsString(adi->AsString());
        MTbSimge->SetAsString(simge->AsString());
        MTbMiktar->SetAsFloat(miktar->AsFloat());
        MTbFiyat->SetAsFloat(fiyat->AsFloat());
        MTb->Post();
    }
    TableStk->Close();
    // The cursor is left on the first loaded line.
    MTb->First();
}

// Tutar is zero unless the quantity is above 0.00001 and the price above 0.0001; for example, 2 at
// 0.00005 gives 0, and any negative quantity gives 0.
void TMaliyetGir::MTbCalcFields(TDataSet*) {
    const double miktar = MTbMiktar->AsFloat();
    const double fiyat = MTbFiyat->AsFloat();
    MTbTutar->SetAsFloat(miktar > 0.00001 && fiyat > 0.0001 ? miktar * fiyat : 0.0);
}

void TMaliyetGir::MTbAfterPost(TDataSet*) { CalcTotals(); }

void TMaliyetGir::CalcTotals() {
    // An empty table returns early and leaves CostTotal and the label untouched, so both keep
    // their earlier values.
    if (MTb->IsEmpty()) return;
    ScopedDisableControls quiet(MTb);
    CostTotal = 0;
    // Lines of 20 and 15 give a CostTotal of 35, shown as "35.00" in number format with two
    // decimals; the cursor is then left on the last line.
    for (MTb->First(); !MTb->Eof(); MTb->Next())
        CostTotal += MTbTutar->AsFloat();
    Lab_Toplam->SetCaption(FloatToStrF(static_cast<double>(CostTotal), ffNumber, 18, 2));
    MTb->Last();
}

// ---------------------------------------------------------------- number, date, products

void TMaliyetGir::LabFTNDblClick(TObject*) {
    const std::string number = AskDocumentNumber();
    // A cancelled or empty answer leaves the shown document as it is.
    if (number.empty()) return;
    Ev_Nosu->SetText(number);
    OpenShownNumber();
}

void TMaliyetGir::OpenShownNumber() {
    // Loading first clears the window and then reads the header and lines. ForgetDocument is the
    // other action handed over, and it empties the window, the number and the snapshot.
    OpenOrForget(
        [this] {
            ClearDocument();
            LoadDocument();
            TableAna->Close();
            TableStk->Close();
        },
        [this] { ForgetDocument(); });
}

void TMaliyetGir::ForgetDocument() {
    // Pending line edits are cancelled before anything else, so no half-typed line is posted into
    // the emptied table.
    CancelLineEdits({MTb});
    TableAna->Close();
    TableStk->Close();
    Ev_Nosu->SetText("");
    opened_ = StoredDocument();
    ClearDocument();
}

DocumentRows TMaliyetGir::StoredRows() const {
    // The rows of a cost transfer are its header type with a single line type, both the same
    // stored code, under the number shown.
    return {StoredCode(DocumentType::CostTransfer), {StoredCode(DocumentType::CostTransfer)}, Ev_Nosu->Text()};
}

void TMaliyetGir::TarihDblClick(TObject*) { PickDateInto(Tarih); }

void TMaliyetGir::FatGridDblClick(TObject*) {
    PickProductInto(*MTb, [this](const TUrunPlan& picker) {
        MTbCins->SetAsString(picker.TableUKodu->AsString());
        MTbAdi->SetAsString(picker.TableUAdi->AsString());
        MTbSimge->SetAsString(picker.TableUSimge->AsString());
    });
}

void TMaliyetGir::FatGridEnter(TObject*) {
    // A closed window's grid can still hear of a late focus change; nobody is entering it.
    if (!Ev_Nosu->Text().empty() || !Visible()) return;
    MessageBox("Evrak No Girilmemiş !", "KAYIT", MB_OK);
    Ev_Nosu->SetFocus();
}

// ---------------------------------------------------------------- save and delete

// False (after telling the user) when a box, the date or a line holds what the tables cannot keep.
bool TMaliyetGir::DocumentFitsItsColumns() {
    // The date is parsed here only to check it; SaveDocument converts the text again.
    TDateTime date = 0;
    if (!TextsFitTheirColumns({{Ev_Nosu->Text(), 14, "Evrak No en fazla 14 karakter olabilir !"}}) ||
        !DocumentDateOf(Tarih->Text(), date) || !LinesHoldFiniteNumbers(*MTb, {MTbMiktar, MTbFiyat}))
        return false;
    // The number and the three note boxes must hold only Latin-5 characters.
    if (!TextsHoldOnlyLatin5({{"İmalat No", Ev_Nosu->Text()},
                              {"Notlar", Izh1->Text()},
                              {"Notlar", Izh2->Text()},
                              {"Notlar", Izh3->Text()}}))
        return false;
    // The product codes must be Latin-5, and each quantity and price must fit its kvrtm column.
    return LineTextsHoldOnlyLatin5(*MTb, {{"Ürün Kodu", MTbCins}}) &&
           LineNumbersFitTheirColumns(
               *MTb, {{"Miktar", MTbMiktar, "kvrtm", "Miktar"}, {"Fiyat", MTbFiyat, "kvrtm", "Fiyat"}});
}

void TMaliyetGir::But_KaydetClick(TObject*) {
    // A line still being edited is posted and the total recomputed, so the checks below see every
    // line.
    PostAndRecalcLines(
        *MTb, [this] { CalcTotals(); }, [this] { CostTotal = 0; });
    // The test compares texts in character order; "0042" and " 7" fall below "1" and are refused,
    // while "A1" passes.
    if (NoNumber(Ev_Nosu->Text())) {
        Refuse("İmalat No Seçimi yapılmadan KAYIT yapılamaz !");
        return;
    }
    if (MTb->IsEmpty()) {
        Refuse("Ürün Çıkışı yapılmadan Kayıt yapılamaz !");
        return;
    }
    // A document whose lines all value to zero is refused; this includes one whose prices are all
    // below 0.0001.
    if (CostTotal < 0.0009L) {
        Refuse("Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !");
        return;
    }
    // The column checks run only after the quick refusals have passed.
    if (!DocumentFitsItsColumns()) return;
    // The save runs under the document's lock and is given the snapshot from the load. The second
    // action closes the two reading queries.
    SaveDocumentUnderLock(
        {DM->ADOC1, StoredCode(DocumentType::CostTransfer), Ev_Nosu->Text(), StoredRows()}, opened_,
        [this] { SaveDocument(); },
        [this] {
            TableAna->Close();
            TableStk->Close();
        });
}

std::string TMaliyetGir::DeleteHeaderStatement() const {
    // Both deletes match the number and Ftp 9: the header in kvrtn and the lines in kvrtm by
    // Fatno.
    return "delete from kvrtn where Fatura=" + Quoted(Ev_Nosu->Text()) + " and Ftp=9;";
}

std::string TMaliyetGir::DeleteLinesStatement() const {
    return "delete from kvrtm where Fatno=" + Quoted(Ev_Nosu->Text()) + " and Ftp=9;";
}

void TMaliyetGir::SaveDocument() {
    // Every value is read and every statement built before the first one runs: a value that
    // does not convert leaves the stored document as it was.
    const std::string number = Quoted(Ev_Nosu->Text());
    // The date literal is built from the box's text, which DocumentFitsItsColumns has already
    // checked.
    const std::string date = SqlDateLiteral(StrToDate(Tarih->Text()));
    std::vector<std::string> script;
    // Deleting the stored header and lines before inserting makes a second save of the same number
    // replace the document, not add to it.
    script.push_back(DeleteHeaderStatement());
    const std::string ftp = IntToStr(StoredCode(DocumentType::CostTransfer));
    // The header's Firma is fixed to 'Maliyet' and its Ilgi is left empty.
    script.push_back(velmo::db::InsertStatement("kvrtn", {{"Fatura", number},
                                                          {"Ftp", ftp},
                                                          {"Tarih", date},
                                                          {"Firma", "'Maliyet'"},
                                                          {"Irsaliye", Quoted(Izh1->Text())},
                                                          {"Dipnot1", Quoted(Izh2->Text())},
                                                          {"Dipnot2", Quoted(Izh3->Text())},
                                                          {"Ilgi", "''"}}) +
                     ";");
    script.push_back(DeleteLinesStatement());
    {
        ScopedDisableControls quiet(MTb);
        MultiRowInsert lines = MultiRowInsert::Into("kvrtm", StatementBytesFor(DM->ADOC1));
        MTb->First();
        // Sr is renumbered from 1 in grid order, so three lines are stored as 1, 2 and 3 whatever
        // they were loaded with. Only Miktar and Fiyat are stored; Tutar is derived again from
        // them.
        for (int sr = 1; !MTb->Eof(); ++sr, MTb->Next()) {
            lines.AddRow({{"Cins", Quoted(MTbCins->AsString())},
                          {"Tarih", date},
                          {"Ftp", ftp},
                          {"FatNo", number},
                          {"Sr", IntToStr(sr)},
                          {"Kdv", "0"},
                          {"Dvz", "'TL'"},
                          {"Miktar", velmo::db::FloatLiteral(MTbMiktar->AsFloat())},
                          {"Fiyat", velmo::db::FloatLiteral(MTbFiyat->AsFloat())},
                          {"Firma", "'Maliyet'"},
                          {"isk", "0"}});
        }
        lines.AppendTo(script);
        // The cursor is put back on the first line after the rows are collected.
        MTb->First();
    }
    TableKay->Script.Clear();
    for (const std::string& statement : script)
        TableKay->Script.Add(statement);
    // All the deletes and inserts run as one transaction, so the stored document changes only if
    // every statement succeeds.
    ExecuteAsOneTransaction(*TableKay);
}

void TMaliyetGir::But_SilClick(TObject*) {
    if (NoNumber(Ev_Nosu->Text())) {
        Refuse("İmalat No Seçimi yapılmadan Evrak Silme yapılamaz !");
        return;
    }
    // Anything but Yes leaves the stored document as it is.
    if (MessageBox("Bu Evrak kayıtlardan silinsin mi ?", kWarning, MB_YESNO) != IDYES) return;
    DeleteDocumentUnderLock(
        {DM->ADOC1, StoredCode(DocumentType::CostTransfer), Ev_Nosu->Text(), StoredRows()}, opened_,
        [this] { DeleteDocument(); },
        [this] {
            // After a delete the lines and notes are cleared, but the number box still shows the
            // deleted number.
            ClearDocument();
            TableAna->Close();
            TableStk->Close();
        });
}

void TMaliyetGir::DeleteDocument() {
    TableKay->Script.Clear();
    TableKay->Script.Add(DeleteHeaderStatement());
    TableKay->Script.Add(DeleteLinesStatement());
    ExecuteAsOneTransaction(*TableKay);
}

// ---------------------------------------------------------------- print

void TMaliyetGir::But_YazClick(TObject*) {
    // Without a number nothing is printed, and no message is given.
    if (NoNumber(Ev_Nosu->Text())) return;
    // A line still being typed is posted first, so that the total printed is that of the
    // lines printed under it.
    MTb->CheckBrowseMode();
    if (MTb->IsEmpty()) {
        Refuse("Ürün bilgileri eksik!");
        return;
    }
    CostTransferPrintDocument doc;
    doc.date = Tarih->Text();
    doc.number = Ev_Nosu->Text();
    doc.notes = {Izh1->Text(), Izh2->Text(), Izh3->Text()};
    // The printed total is the label's text, which CalcTotals formatted with two decimals.
    doc.total = Lab_Toplam->Caption();
    {
        ScopedDisableControls quiet(MTb);
        for (MTb->First(); !MTb->Eof(); MTb->Next())
            doc.lines.push_back({MTbCins->AsString(), MTbAdi->AsString(), MTbMiktar->AsFloat(), MTbFiyat->AsFloat(),
                                 MTbTutar->AsFloat()});
        // The cursor is returned to the first line before the print dialog runs.
        MTb->First();
    }
    PrintCostTransfer(*PrintDialog1, doc);
}
