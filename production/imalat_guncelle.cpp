// The batch re-costing: one run over the production documents of a range, each loaded,
// costed, rolled up, checked and written before the next.
#include "production/imalat_guncelle.h"

#include <cmath>
#include <tuple>

#include "app/ado_fat.h"
#include "app/dbaccess/sql_literals.h"
#include "business/column_checks.h"
#include "business/rules/document_codes.h"
#include "business/document_lock.h"
#include "business/document_store.h"
#include "business/document_save.h"
#include "platform/rtl/numbers.h"
#include "production/production_lines.h"

// Global instance pointer. It stays null until something assigns it; the constructor does not.
TImGuncel* ImGuncel = nullptr;

namespace {

// The run's error number for a document another user was saving or deleting.
constexpr int kDocumentBusy = 12;

}  // namespace

// The whole layout is built in the constructor, so the tables and queries exist before any show.
TImGuncel::TImGuncel(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// Showing the window is the only thing outside a run that clears BatchError. After a run that
// stopped on an error, But_YapClick refuses to start again until the window is shown anew.
void TImGuncel::FormShow(TObject*) {
    Memo1->Clear();
    TarihA->SetDate(Date());
    TarihB->SetDate(Date());
    ConsumedTotal = 0;
    BatchError = 0;
    MTb->Open();
    MTb2->Open();
}

// Forgetting CurDocNo ensures a later run never carries an earlier run's document number.
void TImGuncel::FormClose(TObject*, TCloseAction&) {
    MTb->Close();
    MTb2->Close();
    TableFtr->Close();
    TListe->Close();
    CurDocNo.clear();
}

// Tutar is a calculated field: it is recomputed from Miktar and Fiyat whenever the row is
// calculated, never stored.
void TImGuncel::MTbCalcFields(TDataSet*) {
    MTbTutar->SetAsFloat(ProductionLineAmount(MTbMiktar->AsFloat(), MTbFiyat->AsFloat()));
}

void TImGuncel::MTb2CalcFields(TDataSet*) {
    MTb2Tutar->SetAsFloat(ProductionLineAmount(MTb2Miktar->AsFloat(), MTb2Fiyat->AsFloat()));
}

// Lists the documents dated between the two pickers and works through them in order. The first
// document that sets BatchError ends the run. A document refused only for a price that does not
// fit its column is listed and counted, and the run goes on to the next.
void TImGuncel::But_YapClick(TObject*) {
    if (BatchError != 0) return;
    DateFrom = TarihA->Date();
    DateTo = TarihB->Date();
    TListe->Close();
    TListe->ParamByName("FTar1")->SetAsDate(DateFrom);
    TListe->ParamByName("FTar2")->SetAsDate(DateTo);
    TListe->Open();
    ItemList& memo = Memo1->Lines();
    DocumentsLeftUnchanged = 0;
    memo.Add(IntToStr(TListe->RecordCount()) + " Adet Evrak Güncellenecek...");
    memo.Add("");
    TField* fatura = TListe->FieldByName("Fatura");
    for (TListe->First(); !TListe->Eof() && BatchError == 0; TListe->Next()) {
        CurDocNo = fatura->AsString();
        // A save of this document by another user between the read and the writes would get
        // prices meant for lines that are no longer there: the document is worked under the
        // lock its windows save it under.
        const DocumentLock lock(DM->ADOC1, StoredCode(DocumentType::Production), CurDocNo);
        // Cleared for each document, so a refusal from the previous one is not reported twice.
        PriceRefusal.clear();
        if (lock.Held()) {
            LoadDocument();
            RollUpCost();
            if (BatchError == 0) CheckAndWrite();
        } else {
            // A busy document stops the whole run, like any other error.
            BatchError = kDocumentBusy;
        }
        // The refusal counts only when no error happened: an error takes the error branch below.
        if (BatchError == 0 && !PriceRefusal.empty()) {
            memo.Add(PriceRefusal);
            ++DocumentsLeftUnchanged;
            continue;
        }
        memo.Add(BatchError == 0 ? CurDocNo + " nolu evrak güncellendi." : CurDocNo + " nolu  EVRAKTA HATA !!!!");
        if (BatchError == kDocumentBusy)
            memo.Add("Bu evrak başka bir yerde kaydediliyor veya siliniyor; biraz sonra yeniden deneyin !");
    }
    memo.Add("");
    // An error takes priority in the summary; its number is shown on a line of its own.
    if (BatchError != 0) {
        memo.Add(" Evrak Güncellemelerinde Sorun Oldu !...");
        memo.Add(IntToStr(BatchError));
    } else if (DocumentsLeftUnchanged > 0) {
        memo.Add(" Evrak Güncellemelerinde Sorun Oldu !...");
        memo.Add(IntToStr(DocumentsLeftUnchanged) + " Adet Evrak Güncellenmedi.");
    } else {
        memo.Add(" Evrak Güncellemeleri Tamamlandı...");
    }
    TListe->Close();
}

// Rebuilds both tables from the stored lines of CurDocNo, sorted onto one side or the other by
// type. HesTipi is kept only on consumption lines, and Adi is left blank. Sr is kept on both sides
// because WritePrices keys its updates by it.
void TImGuncel::LoadDocument() {
    MTb->EmptyTable();
    MTb2->EmptyTable();
    TableFtr->Close();
    TableFtr->ParamByName("FNosu")->SetAsString(CurDocNo);
    TableFtr->Open();
    TField* ftp = TableFtr->FieldByName("Ftp");
    TField* cins = TableFtr->FieldByName("Cins");
    TField* sr = TableFtr->FieldByName("Sr");
    TField* hesTipi = TableFtr->FieldByName("HesTipi");
    TField* simge = TableFtr->FieldByName("Simge");
    TField* miktar = TableFtr->FieldByName("Miktar");
    TField* fiyat = TableFtr->FieldByName("Fiyat");
    for (; !TableFtr->Eof(); TableFtr->Next()) {
        const int type = ftp->AsInteger();
        if (IsType(type, DocumentType::ProductionInput)) {
            MTb->Append();
            MTbCins->SetAsString(cins->AsString());
            MTbAdi->SetAsString("");
            MTbHTip->SetAsInteger(hesTipi->AsInteger());
            MTbSimge->SetAsString(simge->AsString());
            MTbMiktar->SetAsFloat(miktar->AsFloat());
            MTbFiyat->SetAsFloat(fiyat->AsFloat());
            MTbSr->SetAsInteger(sr->AsInteger());
            MTb->Post();
        } else if (IsType(type, DocumentType::ProductionOutput)) {
            MTb2->Append();
            MTb2Cins->SetAsString(cins->AsString());
            MTb2Adi->SetAsString("");
            MTb2Simge->SetAsString(simge->AsString());
            MTb2Miktar->SetAsFloat(miktar->AsFloat());
            MTb2Fiyat->SetAsFloat(fiyat->AsFloat());
            MTb2Sr->SetAsInteger(sr->AsInteger());
            MTb2->Post();
        }
    }
    TableFtr->Close();
    MTb->First();
    MTb2->First();
}

// Every output line gets the same unit price, the consumed total divided by the total output
// quantity. For example, with a consumed total of 1200 and output quantities of 40 and 60, each
// output line is priced 1200 / 100 = 12. The error codes are 8 (from CalcTotals), then 9 for no
// output lines, 10 for a consumed total under 0.001, and 11 for a quantity under 0.001.
void TImGuncel::RollUpCost() {
    ComputeAllStockCosts();
    CalcTotals();
    CalcOutputTotals();
    if (BatchError != 0) return;
    if (MTb2->IsEmpty()) {
        BatchError = 9;
        return;
    }
    if (ConsumedTotal < 0.001L) {
        BatchError = 10;
        return;
    }
    // The total quantity divides: it is tested with the current (last) row's.
    if (MTb2Miktar->AsFloat() < 0.001 || !(OutputQty >= 0.001L)) {
        BatchError = 11;
        return;
    }
    const double price = static_cast<double>(ConsumedTotal / OutputQty);
    {
        // Each row is edited and posted separately while the controls are off; the sums are taken
        // again afterwards because the prices changed.
        ScopedDisableControls quiet(MTb2);
        for (MTb2->First(); !MTb2->Eof(); MTb2->Next()) {
            MTb2->Edit();
            MTb2Fiyat->SetAsFloat(price);
            MTb2->Post();
        }
    }
    CalcOutputTotals();
}

// The guard tests the current row's code, not every row's. Only lines with HTip below 4 are
// re-costed; the others keep the price they were loaded with.
void TImGuncel::ComputeAllStockCosts() {
    if (MTb->IsEmpty() || MTbCins->AsString() < "0") return;
    {
        ScopedDisableControls quiet(MTb);
        for (MTb->First(); !MTb->Eof(); MTb->Next())
            if (MTbHTip->AsInteger() < 4) ComputeStockCost();
    }
    TableSM->Close();
    MTb->First();
}

// The cost of the current consumption line is worked out from its history up to the run's end
// date, with this document's own number passed to the query. The cost becomes both the line's
// price and its MinFiyat, and the stock found goes into Stok.
void TImGuncel::ComputeStockCost() {
    TableSM->Close();
    TableSM->ParamByName("FCins")->SetAsString(MTbCins->AsString());
    TableSM->ParamByName("FTar2")->SetAsDateTime(DateTo);
    TableSM->ParamByName("FNosu")->SetAsString(CurDocNo);
    TableSM->Open();
    const LineCost line = CostOfLine(*TableSM, *MTb, MTbCins, MTbMiktar);
    TableSM->Close();
    MTb->Edit();
    MTbFiyat->SetAsFloat(line.cost);
    MTbMinFiyat->SetAsFloat(line.cost);
    MTbStok->SetAsFloat(line.stock);
    MTb->Post();
}

// Resets BatchError to 0, then sets 8 if any line with HTip below 4 has no positive price. An
// empty table returns early and leaves both the total and BatchError as they were. Afterwards the
// cursor is on the last row.
void TImGuncel::CalcTotals() {
    if (MTb->IsEmpty()) return;
    ConsumedTotal = 0;
    BatchError = 0;
    ScopedDisableControls quiet(MTb);
    for (MTb->First(); !MTb->Eof(); MTb->Next()) {
        ConsumedTotal += MTbTutar->AsFloat();
        if (MTbHTip->AsInteger() < 4 && !(MTbFiyat->AsFloat() > 0)) BatchError = 8;
    }
    MTb->Last();
}

// An empty output table returns early and keeps the previous sums. RollUpCost still turns that
// case into error 9.
void TImGuncel::CalcOutputTotals() {
    if (MTb2->IsEmpty()) return;
    OutputTotal = 0;
    OutputQty = 0;
    ScopedDisableControls quiet(MTb2);
    for (MTb2->First(); !MTb2->Eof(); MTb2->Next()) {
        OutputTotal += MTb2Tutar->AsFloat();
        OutputQty += MTb2Miktar->AsFloat();
    }
    MTb2->Last();
}

// Runs the checks in order, and the first that fails sets the code. The number is compared as text
// against "1". For code 5, a consumed total of 1200.00 against an output total of 1200.05 passes,
// while 1200.20 fails because the gap is more than 0.1.
void TImGuncel::CheckAndWrite() {
    if (BatchError != 0) return;
    if (CurDocNo < "1")
        BatchError = 1;
    else if (MTb->IsEmpty())
        BatchError = 2;
    else if (MTb2->IsEmpty())
        BatchError = 3;
    else if (ConsumedTotal < 0.0009L || OutputTotal < 0.0009L)
        BatchError = 4;
    else if (std::fabs(static_cast<double>(ConsumedTotal - OutputTotal)) > 0.1)
        BatchError = 5;
    if (BatchError == 0) WritePrices();
}

// The first new price of the document that kvrtm.Fiyat cannot hold, as the memo names it; empty
// when every one fits. The server, without a strict mode, would store such a price cut down to
// the bound.
std::string TImGuncel::PriceBeyondItsColumn() const {
    // The column's range is read once. The consumption side is checked before the output side, so
    // the first failing line of the consumption side is the one reported. Each side is left on its
    // first row.
    const NumericColumnRange range = NumericRangeOf("kvrtm", "Fiyat");
    for (const auto& [lines, cins, fiyat, sr] :
         {std::tuple{MTb, MTbCins, MTbFiyat, MTbSr}, std::tuple{MTb2, MTb2Cins, MTb2Fiyat, MTb2Sr}}) {
        std::string refusal;
        ScopedDisableControls quiet(lines);
        for (lines->First(); refusal.empty() && !lines->Eof(); lines->Next())
            if (!RangeHoldsNumber(range, fiyat->AsFloat()))
                refusal = CurDocNo + " nolu evrak güncellenmedi: " + IntToStr(sr->AsInteger()) + " nolu satırın (" +
                          cins->AsString() + ") yeni fiyatı " +
                          FormatFloat("###,###,###,###,###,##0.000000", fiyat->AsFloat()) + "; " +
                          RangeRefusal("Fiyat", range);
        lines->First();
        if (!refusal.empty()) return refusal;
    }
    return "";
}

void TImGuncel::WritePrices() {
    // A document is written whole or not at all: every price is checked before the first update.
    PriceRefusal = PriceBeyondItsColumn();
    if (!PriceRefusal.empty()) return;
    // Values go into the statement as literals: text through Quoted, prices through FloatLiteral.
    const StatementText sql(DM->ADOC1);
    const std::string number = sql.Quoted(CurDocNo);
    // A document's prices change together or not at all; a transaction another user's locks
    // ended runs again.
    RunRetryingConflicts(DM->ADOC1, [&] {
        // The transaction is opened inside the retried body, so each attempt starts a fresh one.
        // Commit is reached only after every line of both sides has been updated.
        TDbTransaction transaction(DM->ADOC1);
        struct Side {
            TwynMemTable* lines;
            TStringField* cins;
            TFloatField* fiyat;
            TIntegerField* sr;
            const char* ftp;
        };
        for (const Side& side :
             {Side{MTb, MTbCins, MTbFiyat, MTbSr, "7"}, Side{MTb2, MTb2Cins, MTb2Fiyat, MTb2Sr, "1"}}) {
            ScopedDisableControls quiet(side.lines);
            for (side.lines->First(); !side.lines->Eof(); side.lines->Next()) {
                // Keyed by the line's own Sr: two lines of one product keep their own prices.
                const std::string statement = "UPDATE kvrtm SET Fiyat=" +
                                              velmo::db::FloatLiteral(side.fiyat->AsFloat()) +
                                              " where Cins=" + sql.Quoted(side.cins->AsString()) +
                                              " and FatNo=" + number + " and Ftp=" + side.ftp +
                                              " and Sr=" + IntToStr(side.sr->AsInteger());
                // One query object is reused for every statement: it is closed and its text is
                // replaced each time.
                TKay->Close();
                TKay->SQL.Clear();
                TKay->SQL.Add(statement);
                TKay->ExecSQL();
            }
            // Leaves each side on its first row once its updates are issued.
            side.lines->First();
        }
        transaction.Commit();
    });
}
