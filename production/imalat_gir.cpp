// The production window: the document's walk (number, date, notes, the two line tables), its
// totals, the moving-average cost of the consumption and the price handed on to the outputs,
// its save, delete and import.
#include "production/imalat_gir.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_literals.h"
#include "app/deknoku.h"
#include "business/column_checks.h"
#include "business/rules/document_codes.h"
#include "business/document_lock.h"
#include "business/document_save.h"
#include "business/document_store.h"
#include "business/rules/sql_text.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "production/imalat_yazdir.h"
#include "production/production_lines.h"

TImalatGir* ImalatGir = nullptr;

namespace {

// Two-decimal money text with thousands grouping; 1234.5 prints as 1,234.50 when the locale uses a
// comma for thousands.
std::string Amount(long double value) { return FormatFloat("###,###,###,###,##0.00", static_cast<double>(value)); }

// Same grouping with three decimals, used for quantities.
std::string Quantity(long double value) { return FormatFloat("###,###,###,###,##0.000", static_cast<double>(value)); }

// Gives empty text for a column the query did not return, since FindField yields null for it.
std::string TextOf(TField* f) { return f ? f->AsString() : std::string(); }

}  // namespace

TImalatGir::TImalatGir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// Runs f under RunInBulk with the InBulkEdit counter; the AfterPost handlers recalculate only
// while that counter is 0, so one calculation can follow many posts.
template <class F>
void TImalatGir::InBulk(TwynMemTable* table, F&& f) {
    RunInBulk(InBulkEdit, table, std::forward<F>(f));
}

// ---------------------------------------------------------------- show and close

void TImalatGir::FormShow(TObject*) {
    // Totals and flags start at zero on each show, before any document is loaded.
    ConsumedTotal = 0;
    InBulkEdit = 0;
    StockProblem = 0;
    MTb->Open();
    MTb2->Open();
    ClearDocument();
    SetActiveControl(Ev_Nosu);
    // A number set before the window is shown is opened at once; the window otherwise opens empty
    // on the number box.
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

// A line still in edit or insert is cancelled before its table closes, so a half-typed row is
// dropped, not kept.
void TImalatGir::FormClose(TObject*, TCloseAction&) {
    TableAna->Close();
    TableStk->Close();
    for (TwynMemTable* table : {MTb, MTb2}) {
        if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
        table->Close();
    }
    Ev_Nosu->SetText("");
}

// ---------------------------------------------------------------- number, date, lines

void TImalatGir::LabFTNDblClick(TObject*) {
    // An empty answer from the number dialog leaves the shown document as it is.
    const std::string number = AskDocumentNumber();
    if (number.empty()) return;
    Ev_Nosu->SetText(number);
    OpenShownNumber();
}

void TImalatGir::OpenShownNumber() {
    OpenOrForget(
        [this] {
            ClearDocument();
            LoadDocument();
            TableAna->Close();
            TableStk->Close();
        },
        [this] { ForgetDocument(); });
}

// Leaves the window with no document: pending line edits are cancelled, the number is cleared and
// opened_ becomes an empty StoredDocument, so a later save cannot compare against the rows of a
// document that was not loaded.
void TImalatGir::ForgetDocument() {
    CancelLineEdits({MTb, MTb2});
    TableAna->Close();
    TableStk->Close();
    Ev_Nosu->SetText("");
    opened_ = StoredDocument();
    ClearDocument();
}

// One header type, the two line types and the shown number describe the rows that the lock, the
// stored-state read, the save and the delete all work on.
DocumentRows TImalatGir::StoredRows() const {
    return {StoredCode(DocumentType::Production),
            {StoredCode(DocumentType::ProductionInput), StoredCode(DocumentType::ProductionOutput)},
            Ev_Nosu->Text()};
}

void TImalatGir::TarihDblClick(TObject*) { PickDateInto(Tarih); }

// Filling a consumption line also copies the product's HesTipi, which the stock check and the cost
// walk test; output lines keep no HesTipi.
void TImalatGir::FatGridDblClick(TObject*) {
    PickProductInto(*MTb, [this](const TUrunPlan& p) {
        MTbCins->SetAsString(p.TableUKodu->AsString());
        MTbAdi->SetAsString(p.TableUAdi->AsString());
        MTbHTip->SetAsInteger(p.TableUHesTipi->AsInteger());
        MTbSimge->SetAsString(p.TableUSimge->AsString());
        MTbFiyat->SetAsFloat(p.TableUFiyat->AsFloat());
    });
}

void TImalatGir::DBGrid1DblClick(TObject*) {
    PickProductInto(*MTb2, [this](const TUrunPlan& p) {
        MTb2Cins->SetAsString(p.TableUKodu->AsString());
        MTb2Adi->SetAsString(p.TableUAdi->AsString());
        MTb2Simge->SetAsString(p.TableUSimge->AsString());
        MTb2Fiyat->SetAsFloat(p.TableUFiyat->AsFloat());
    });
}

// Entering the lines without a number only warns and sends focus back to the number; it blocks
// nothing else.
void TImalatGir::FatGridEnter(TObject*) {
    if (Ev_Nosu->Text().empty()) {
        MessageBox("Evrak No Girilmemiş !", "KAYIT", MB_OK);
        Ev_Nosu->SetFocus();
    }
}

void TImalatGir::MTbCalcFields(TDataSet*) {
    MTbTutar->SetAsFloat(ProductionLineAmount(MTbMiktar->AsFloat(), MTbFiyat->AsFloat()));
}

void TImalatGir::MTb2CalcFields(TDataSet*) {
    MTb2Tutar->SetAsFloat(ProductionLineAmount(MTb2Miktar->AsFloat(), MTb2Fiyat->AsFloat()));
}

// Each single post recalculates its side's totals, but not inside a bulk run, where the caller
// recalculates once at the end.
void TImalatGir::MTbAfterPost(TDataSet*) {
    if (InBulkEdit == 0) CalcTotals();
}

void TImalatGir::MTb2AfterPost(TDataSet*) {
    if (InBulkEdit == 0) CalcOutputTotals();
}

// ---------------------------------------------------------------- clear and load

void TImalatGir::ClearDocument() {
    // A cleared document takes today's date and empty notes and lines, and loses both totals'
    // captions.
    Tarih->SetText(DateToStr(Date()));
    for (TEdit* edit : {Edit_ilgi, Izh1, Izh2, Izh3})
        edit->SetText("");
    MTb->EmptyTable();
    Lab_Toplam->SetCaption("");
    MTb2->EmptyTable();
    Lab_Toplam2->SetCaption("");
    InBulkEdit = 0;
    StockProblem = 0;
}

void TImalatGir::LoadDocument() {
    const std::string number = Ev_Nosu->Text();
    // Header and lines are two reads: under the lock they are of one save. Refused, the number
    // goes too, so that a save cannot replace a document the window never showed.
    opened_ = StoredDocument();
    const DocumentLock lock(DM->ADOC1, StoredCode(DocumentType::Production), number);
    if (!lock.HeldOrRefuse(DocumentAction::Open)) {
        Ev_Nosu->SetText("");
        return;
    }
    // The stored rows are read while the lock is held, and opened_ is what the save and delete
    // later compare the database against.
    opened_ = StoredDocument::Read(DM->ADOC1, StoredRows());
    TableAna->Close();
    TableAna->ParamByName("Fno")->SetAsString(number);
    TableAna->Open();
    // With no header row, the date and notes keep the cleared values while the lines still load.
    if (!TableAna->IsEmpty()) {
        TDbReadOnlyQuery& h = *TableAna;
        Tarih->SetText(DateToStr(h.FieldByName("Tarih")->AsDateTime()));
        Izh1->SetText(h.FieldByName("Irsaliye")->AsString());
        Izh2->SetText(h.FieldByName("Dipnot1")->AsString());
        Izh3->SetText(h.FieldByName("Dipnot2")->AsString());
        Edit_ilgi->SetText(h.FieldByName("Ilgi")->AsString());
    }
    TableAna->Close();

    TableStk->Close();
    TableStk->ParamByName("Fno")->SetAsString(number);
    TableStk->Open();
    TDbReadOnlyQuery& s = *TableStk;
    if (!s.IsEmpty()) {
        // The line's own columns come first; the product's Fiyat of the same name is Fiyat_1.
        TField* ftp = s.FieldByName("Ftp");
        TField* cins = s.FieldByName("Cins");
        // Adi, HesTipi and Simge may be absent from the result; a missing one gives empty text or
        // 0.
        TField* adi = s.FindField("Adi");
        TField* hesTipi = s.FindField("HesTipi");
        TField* simge = s.FindField("Simge");
        TField* miktar = s.FieldByName("Miktar");
        TField* fiyat = s.FieldByName("Fiyat");
        // One calculation after the last line gives the labels that one after every line would.
        InBulk(MTb, [&] {
            ScopedDisableControls quietOutputs(MTb2);
            for (; !s.Eof(); s.Next()) {
                const int type = ftp->AsInteger();
                // Rows of any other type under the same number are skipped.
                if (IsType(type, DocumentType::ProductionInput)) {
                    MTb->Append();
                    MTbCins->SetAsString(cins->AsString());
                    MTbAdi->SetAsString(TextOf(adi));
                    MTbHTip->SetAsInteger(hesTipi ? hesTipi->AsInteger() : 0);
                    MTbSimge->SetAsString(TextOf(simge));
                    MTbMiktar->SetAsFloat(miktar->AsFloat());
                    MTbFiyat->SetAsFloat(fiyat->AsFloat());
                    MTb->Post();
                } else if (IsType(type, DocumentType::ProductionOutput)) {
                    MTb2->Append();
                    MTb2Cins->SetAsString(cins->AsString());
                    MTb2Adi->SetAsString(TextOf(adi));
                    MTb2Simge->SetAsString(TextOf(simge));
                    MTb2Miktar->SetAsFloat(miktar->AsFloat());
                    MTb2Fiyat->SetAsFloat(fiyat->AsFloat());
                    MTb2->Post();
                }
            }
        });
        // Both totals are computed once here, since the bulk run suppressed the per-post ones.
        CalcTotals();
        CalcOutputTotals();
    }
    TableStk->Close();
    // The view is left on the first consumption line.
    MTb->First();
}

// ---------------------------------------------------------------- totals

void TImalatGir::CalcTotals() {
    // An empty table leaves ConsumedTotal and StockProblem unchanged; PostAndRecalc zeroes them
    // itself for that case.
    if (MTb->IsEmpty()) return;
    ScopedDisableControls quiet(MTb);
    MTb->First();
    ConsumedTotal = 0;
    StockProblem = 0;
    for (; !MTb->Eof(); MTb->Next()) {
        ConsumedTotal += MTbTutar->AsFloat();
        // A line whose HTip is below 4 and whose Stok is short of its Miktar raises the flag: Stok
        // 5 against Miktar 6 gives -1 and sets StockProblem to 1.
        if (MTbHTip->AsInteger() < 4 && MTbStok->AsFloat() - MTbMiktar->AsFloat() < 0) StockProblem = 1;
    }
    Lab_Toplam->SetCaption(Amount(ConsumedTotal));
    // Ends on the last line, so the cursor is not kept where the user was.
    MTb->Last();
}

void TImalatGir::CalcOutputTotals() {
    if (MTb2->IsEmpty()) return;
    ScopedDisableControls quiet(MTb2);
    MTb2->First();
    OutputTotal = 0;
    OutputQty = 0;
    for (; !MTb2->Eof(); MTb2->Next()) {
        OutputTotal += MTb2Tutar->AsFloat();
        OutputQty += MTb2Miktar->AsFloat();
    }
    Lab_Toplam2->SetCaption(Amount(OutputTotal));
    Mik_Top2->SetCaption(Quantity(OutputQty));
    MTb2->Last();
}

void TImalatGir::PostAndRecalc() {
    // Posts any line still being typed on either side, so the sums include it.
    MTb->CheckBrowseMode();
    MTb2->CheckBrowseMode();
    // A side left without lines sums to nothing.
    PostAndRecalcLines(
        *MTb, [this] { CalcTotals(); },
        [this] {
            ConsumedTotal = 0;
            StockProblem = 0;
        });
    PostAndRecalcLines(
        *MTb2, [this] { CalcOutputTotals(); },
        [this] {
            OutputTotal = 0;
            OutputQty = 0;
        });
}

// ---------------------------------------------------------------- moving-average cost

void TImalatGir::But_MaliyetClick(TObject*) {
    MTb->CheckBrowseMode();
    ComputeAllStockCosts();
    CalcTotals();
}

void TImalatGir::ComputeAllStockCosts() {
    // Nothing runs without lines, or when the current code sorts below "0" as text, as an empty
    // code does.
    if (!MTb->Active() || MTb->IsEmpty() || MTbCins->AsString() < "0") return;
    TableSM->Close();
    // The history query is closed on every way out of this method, a thrown error included.
    struct CloseHistory {
        TDbReadOnlyQuery* q;
        ~CloseHistory() { q->Close(); }
    } closeHistory{TableSM};
    InBulk(MTb, [this] {
        MTb->First();
        for (; !MTb->Eof(); MTb->Next())
            if (MTbHTip->AsInteger() < 4) ComputeStockCost();
    });
    MTb->First();
}

void TImalatGir::ComputeStockCost() {
    TableSM->Close();
    // The history is asked for this product up to the document's date, with the document's own
    // number passed as well.
    TableSM->ParamByName("MCins")->SetAsString(MTbCins->AsString());
    TableSM->ParamByName("MTarih")->SetAsDateTime(StrToDate(Tarih->Text()));
    TableSM->ParamByName("MNo")->SetAsString(Ev_Nosu->Text());
    TableSM->Open();
    const LineCost line = CostOfLine(*TableSM, *MTb, MTbCins, MTbMiktar);
    TableSM->Close();
    MTb->Edit();
    MTbFiyat->SetAsFloat(line.cost);
    // The computed cost is written as both the line's price and its minimum price.
    MTbMinFiyat->SetAsFloat(line.cost);
    MTbStok->SetAsFloat(line.stock + 0.001);
    MTb->Post();
}

void TImalatGir::But_FiyatClick(TObject*) {
    PostAndRecalc();
    // Uses the flag left by the recalculation just above, so a short stock on any consumption line
    // stops the transfer.
    if (StockProblem == 1) {
        RefuseDocument("Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
        return;
    }
    if (MTb2->IsEmpty()) {
        RefuseDocument("Üretilen Ürün Girişi YOK !");
        return;
    }
    if (ConsumedTotal < 0.01L) {
        RefuseDocument("Çıkışlar Toplamı SIFIR Aktarma yapılamaz !");
        return;
    }
    // The total quantity divides: a current row of 0.01 beside negative ones must not.
    if (MTb2Miktar->AsFloat() < 0.01 || !(OutputQty >= 0.01L)) {
        RefuseDocument("Üretilen Ürün Miktarını Girmelisiniz !");
        return;
    }
    // The consumption total is spread evenly per unit produced: 150 consumed against outputs of 2
    // and 4 gives 150 / 6 = 25 on every output, whose amounts 50 and 100 add back to 150.
    const double price = static_cast<double>(ConsumedTotal / OutputQty);
    InBulk(MTb2, [&] {
        for (MTb2->First(); !MTb2->Eof(); MTb2->Next()) {
            MTb2->Edit();
            MTb2Fiyat->SetAsFloat(price);
            MTb2->Post();
        }
    });
    CalcOutputTotals();
}

// ---------------------------------------------------------------- save, delete, import

// False (after telling the user) when a box, the date or a line holds what the tables cannot keep.
bool TImalatGir::DocumentFitsItsColumns() {
    // Text limits checked: number 14, reference 12, each note 52 characters.
    if (!TextsFitTheirColumns({{Ev_Nosu->Text(), 14, "Evrak No en fazla 14 karakter olabilir !"},
                               {Edit_ilgi->Text(), 12, "İlgi evrak no en fazla 12 karakter olabilir !"},
                               {Izh1->Text(), 52, "Notlar en fazla 52 karakter olabilir !"},
                               {Izh2->Text(), 52, "Notlar en fazla 52 karakter olabilir !"},
                               {Izh3->Text(), 52, "Notlar en fazla 52 karakter olabilir !"}}))
        return false;
    // The date text must convert, and every quantity and price on both sides must be a finite
    // number, before anything is written.
    TDateTime date = 0;
    if (!DocumentDateOf(Tarih->Text(), date) || !LinesHoldFiniteNumbers(*MTb, {MTbMiktar, MTbFiyat}) ||
        !LinesHoldFiniteNumbers(*MTb2, {MTb2Miktar, MTb2Fiyat}))
        return false;
    if (!TextsHoldOnlyLatin5({{"İmalat No", Ev_Nosu->Text()},
                              {"İlgi", Edit_ilgi->Text()},
                              {"Notlar", Izh1->Text()},
                              {"Notlar", Izh2->Text()},
                              {"Notlar", Izh3->Text()}}))
        return false;
    if (!LineTextsHoldOnlyLatin5(*MTb, {{"Ürün Kodu (imalata verilen)", MTbCins}}) ||
        !LineTextsHoldOnlyLatin5(*MTb2, {{"Ürün Kodu (imal edilen)", MTb2Cins}}))
        return false;
    // Each line's figures are checked against the kvrtm Miktar and Fiyat columns they will be
    // written to.
    if (!LineNumbersFitTheirColumns(*MTb, {{"Miktar (imalata verilen)", MTbMiktar, "kvrtm", "Miktar"},
                                           {"Fiyat (imalata verilen)", MTbFiyat, "kvrtm", "Fiyat"}}))
        return false;
    return LineNumbersFitTheirColumns(*MTb2, {{"Miktar (imal edilen)", MTb2Miktar, "kvrtm", "Miktar"},
                                              {"Fiyat (imal edilen)", MTb2Fiyat, "kvrtm", "Fiyat"}});
}

void TImalatGir::But_KaydetClick(TObject*) {
    PostAndRecalc();
    // Compared as text: an empty number, or one starting with "0" or any character ordered before
    // "1", is refused, so "0125" stops here and "125" passes.
    if (Ev_Nosu->Text() < "1") {
        RefuseDocument("İmalat No Seçimi yapılmadan KAYIT yapılamaz !");
        return;
    }
    if (MTb->IsEmpty()) {
        RefuseDocument("Ürün Çıkışı yapılmadan Kayıt yapılamaz !");
        return;
    }
    if (MTb2->IsEmpty()) {
        RefuseDocument("Ürün Girişi yapılmadan Kayıt yapılamaz !");
        return;
    }
    // Each side must total at least 0.0009 before anything is checked further.
    if (ConsumedTotal < 0.0009L || OutputTotal < 0.0009L) {
        RefuseDocument("Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !");
        return;
    }
    // The two totals may differ by up to 0.9: 100.00 against 100.50 saves, 100.00 against 101.00
    // is refused.
    if (std::fabs(static_cast<double>(ConsumedTotal - OutputTotal)) > 0.9) {
        RefuseDocument("Girişler ve Çıkışlar Toplamları FARKLI Kayıt yapılamaz !");
        return;
    }
    if (StockProblem == 1) {
        RefuseDocument("Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
        return;
    }
    if (!DocumentFitsItsColumns()) return;
    // The save runs under the document lock against the rows read at open; SaveDocument is the
    // write and the last action does nothing.
    SaveDocumentUnderLock(
        {DM->ADOC1, StoredCode(DocumentType::Production), Ev_Nosu->Text(), StoredRows()}, opened_,
        [this] { SaveDocument(); }, [] {});
}

namespace {

// The three deletes of a stored production document, its own types only: an invoice or a
// transfer of the same number is not touched.
std::vector<std::string> DeleteStatements(const std::string& quotedNumber) {
    // The number arrives already quoted and is pasted into each statement as it is.
    return {"delete from kvrtm where Fatno=" + quotedNumber + " and Ftp=1;",
            "delete from kvrtm where Fatno=" + quotedNumber + " and Ftp=7;",
            "delete from kvrtn where Fatura=" + quotedNumber + " and Ftp=17;"};
}

}  // namespace

void TImalatGir::SaveDocument() {
    // Every value is read and every statement built before the first one runs: a conversion
    // error leaves the stored document as it was.
    const StatementText sql(DM->ADOC1);
    const std::string number = sql.Quoted(Ev_Nosu->Text());
    const std::string date = SqlDateLiteral(StrToDate(Tarih->Text()));

    // The script deletes the stored document first, then inserts the header and all lines, and the
    // whole script runs as one transaction.
    std::vector<std::string> script = DeleteStatements(number);
    script.push_back(velmo::db::InsertStatement("kvrtn", {{"Fatura", number},
                                                          {"Ftp", IntToStr(StoredCode(DocumentType::Production))},
                                                          {"Tarih", date},
                                                          {"Firma", "'Imalat'"},
                                                          {"Irsaliye", sql.Quoted(Izh1->Text())},
                                                          {"Dipnot1", sql.Quoted(Izh2->Text())},
                                                          {"Dipnot2", sql.Quoted(Izh3->Text())},
                                                          {"Ilgi", sql.Quoted(Edit_ilgi->Text())},
                                                          {"Dvz", "'TL'"},
                                                          {"DvKur", "1.0000"}}) +
                     ";");
    struct Side {
        TwynMemTable* lines;
        TStringField* cins;
        TFloatField* miktar;
        TFloatField* fiyat;
        DocumentType type;
        // Consumption lines are numbered from 1001 and output lines from 1: three consumption
        // lines get Sr 1001 to 1003, two outputs get 1 and 2.
        int firstSr;
    };
    // Both sides' lines go in together: one statement for the table.
    MultiRowInsert lines = MultiRowInsert::Into("kvrtm", StatementBytesFor(DM->ADOC1));
    for (const Side& side : {Side{MTb, MTbCins, MTbMiktar, MTbFiyat, DocumentType::ProductionInput, 1001},
                             Side{MTb2, MTb2Cins, MTb2Miktar, MTb2Fiyat, DocumentType::ProductionOutput, 1}}) {
        // Controls are kept quiet while the walk moves the cursor, and each side is returned to
        // its first line afterwards.
        ScopedDisableControls quiet(side.lines);
        side.lines->First();
        for (int sr = side.firstSr; !side.lines->Eof(); ++sr, side.lines->Next())
            lines.AddRow({{"Cins", sql.Quoted(side.cins->AsString())},
                          {"Tarih", date},
                          {"Ftp", IntToStr(StoredCode(side.type))},
                          {"FatNo", number},
                          {"Sr", IntToStr(sr)},
                          {"Kdv", "0"},
                          {"Dvz", "'TL'"},
                          {"Miktar", velmo::db::FloatLiteral(side.miktar->AsFloat())},
                          {"Fiyat", velmo::db::FloatLiteral(side.fiyat->AsFloat())},
                          {"Firma", "'Imalat'"},
                          {"isk", "0"},
                          {"DvKur", "1.0000"}});
        side.lines->First();
    }
    lines.AppendTo(script);
    SQLProces->Script.Clear();
    for (const std::string& line : script)
        SQLProces->Script.Add(line);
    // Either every delete and insert is applied or none is.
    ExecuteAsOneTransaction(*SQLProces);
    MTb2->First();
}

void TImalatGir::But_SilClick(TObject*) {
    if (Ev_Nosu->Text() < "1") {
        RefuseDocument("İmalat No Seçimi yapılmadan Evrak Silme yapılamaz !");
        return;
    }
    // Nothing is deleted without the user's yes.
    if (MessageBox("Bu Evrak kayıtlardan silinsin mi ?", kDocumentWarning, MB_YESNO) != IDYES) return;
    // On a finished delete the window is cleared and both read queries closed.
    DeleteDocumentUnderLock(
        {DM->ADOC1, StoredCode(DocumentType::Production), Ev_Nosu->Text(), StoredRows()}, opened_,
        [this] { DeleteDocument(); },
        [this] {
            ClearDocument();
            TableStk->Close();
            TableAna->Close();
        });
}

void TImalatGir::DeleteDocument() {
    const StatementText sql(DM->ADOC1);
    SQLProces->Script.Clear();
    for (const std::string& line : DeleteStatements(sql.Quoted(Ev_Nosu->Text())))
        SQLProces->Script.Add(line);
    ExecuteAsOneTransaction(*SQLProces);
}

void TImalatGir::But_AlClick(TObject*) {
    // The import is refused while either line table holds rows, so it only ever fills an empty
    // document.
    if (Ev_Nosu->Text() < "0") {
        RefuseDocument("İmalat No Seçimi yapılmadan Bilgi Alma yapılamaz !");
        return;
    }
    if (!MTb->IsEmpty() || !MTb2->IsEmpty()) {
        RefuseDocument("Ürün Girişi mevcut evrakta Bilgi Alma yapılamaz !");
        return;
    }
    const std::string number = AskDocumentNumber();
    if (number.empty()) return;
    // The answer is read as a number; one below 1 ends the import silently.
    ImportNo = StrToFloat(number);
    if (ImportNo < 1) return;
    ImportDocument();
    TableS->Close();
    TableC->Close();
}

void TImalatGir::ImportDocument() {
    TableC->Close();
    TableC->ParamByName("EvGNo")->SetAsFloat(ImportNo);
    TableC->Open();
    // A missing source document, or one whose T column is not the expected value, is refused with
    // nothing changed.
    if (TableC->IsEmpty() || TableC->FieldByName("T")->AsString() != "8") {
        TableC->Close();
        RefuseDocument("Uyumlu Evrak Bulunamadı !");
        return;
    }
    // The imported number is written into the reference box, so 125 shows as "125".
    Edit_ilgi->SetText(FloatToStr(ImportNo));
    TableC->Close();

    TableS->Close();
    TableS->ParamByName("EvGNo")->SetAsFloat(ImportNo);
    TableS->Open();
    TDbReadOnlyQuery& s = *TableS;
    if (!s.IsEmpty()) {
        TField* hestip = s.FieldByName("hestip");
        TField* adi = s.FieldByName("Adi");
        TField* hesTipi = s.FieldByName("HesTipi");
        TField* simge = s.FieldByName("Simge");
        TField* giris = s.FieldByName("Giris");
        TField* cikis = s.FieldByName("Cikis");
        InBulk(MTb, [&] {
            ScopedDisableControls quietOutputs(MTb2);
            for (; !s.Eof(); s.Next()) {
                const double in = giris->AsFloat();
                const double out = cikis->AsFloat();
                // A row whose Cikis exceeds its Giris becomes a consumption line and one whose
                // Giris exceeds its Cikis an output line; equal rows are skipped. Prices start at
                // 0, for the cost and price buttons to fill.
                if (in < out) {
                    MTb->Append();
                    MTbCins->SetAsString(hestip->AsString());
                    MTbAdi->SetAsString(adi->AsString());
                    MTbHTip->SetAsInteger(hesTipi->AsInteger());
                    MTbSimge->SetAsString(simge->AsString());
                    MTbMiktar->SetAsFloat(in + out);
                    MTbFiyat->SetAsFloat(0);
                    MTb->Post();
                } else if (in > out) {
                    MTb2->Append();
                    MTb2Cins->SetAsString(hestip->AsString());
                    MTb2Adi->SetAsString(adi->AsString());
                    MTb2Simge->SetAsString(simge->AsString());
                    MTb2Miktar->SetAsFloat(in + out);
                    MTb2Fiyat->SetAsFloat(0);
                    MTb2->Post();
                }
            }
        });
        CalcTotals();
        CalcOutputTotals();
    }
    TableS->Close();
}

namespace {

// Reads the columns by name, so the same walk serves both line tables, and returns the cursor to
// the first line.
std::vector<ProductionPrintLine> PrintLines(TwynMemTable* table) {
    std::vector<ProductionPrintLine> lines;
    ScopedDisableControls quiet(table);
    for (table->First(); !table->Eof(); table->Next())
        lines.push_back({table->FieldByName("Cins")->AsString(), table->FieldByName("Adi")->AsString(),
                         Quantity(table->FieldByName("Miktar")->AsFloat()), table->FieldByName("Simge")->AsString(),
                         Quantity(table->FieldByName("Fiyat")->AsFloat()),
                         Amount(table->FieldByName("Tutar")->AsFloat())});
    table->First();
    return lines;
}

}  // namespace

void TImalatGir::But_YazClick(TObject*) {
    // With no valid number the print does nothing and gives no message.
    if (Ev_Nosu->Text() < "1") return;
    // A line still being typed is posted first, so that the totals printed are those of the
    // lines printed under them.
    PostAndRecalc();
    if (MTb->IsEmpty() || MTb2->IsEmpty()) {
        RefuseDocument("Ürün bilgileri eksik!");
        return;
    }
    ProductionPrintDocument doc;
    doc.date = Tarih->Text();
    doc.number = Ev_Nosu->Text();
    doc.reference = Edit_ilgi->Text();
    doc.notes[0] = Izh1->Text();
    doc.notes[1] = Izh2->Text();
    doc.notes[2] = Izh3->Text();
    // The printed totals are the captions just recalculated, so they show the same figures as the
    // window.
    doc.consumedTotal = Lab_Toplam->Caption();
    doc.outputTotal = Lab_Toplam2->Caption();
    doc.outputQuantity = Mik_Top2->Caption();
    doc.consumed = PrintLines(MTb);
    doc.made = PrintLines(MTb2);
    PrintProductionDocument(*PrintDialog1, doc);
}
