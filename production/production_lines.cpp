// The line fields, amounts and moving-average costing that the production window and the batch
// re-costing share.
#include "production/production_lines.h"

#include "business/rules/moving_average.h"
#include "platform/rtl/numbers.h"
#include "production/movement_reader.h"

namespace {

// Quantities and prices are shown with group separators but edited without them; amounts use one
// format for both.
constexpr const char* kQuantityDisplay = "###,###,##0.000";
constexpr const char* kQuantityEdit = "########0.000";
constexpr const char* kAmountFormat = "###,###,###,##0.00";

}  // namespace

void AddProductionLineFields(TComponent* owner, TwynMemTable* table, TStringField*& cins, TStringField*& adi,
                             TFloatField*& miktar, TStringField*& simge, TFloatField*& fiyat, TFloatField*& tutar) {
    cins = AddPersistentField<TStringField>(owner, table, "Cins", 25);
    adi = AddPersistentField<TStringField>(owner, table, "Adi", 50);
    miktar = AddPersistentField<TFloatField>(owner, table, "Miktar");
    simge = AddPersistentField<TStringField>(owner, table, "Simge", 4);
    fiyat = AddPersistentField<TFloatField>(owner, table, "Fiyat");
    tutar = AddPersistentField<TFloatField>(owner, table, "Tutar");
    tutar->SetFieldKind(fkCalculated);
    for (TFloatField* number : {miktar, fiyat}) {
        number->DisplayFormat = kQuantityDisplay;
        number->EditFormat = kQuantityEdit;
    }
    tutar->DisplayFormat = kAmountFormat;
    tutar->EditFormat = kAmountFormat;
}

double ProductionLineAmount(double miktar, double fiyat) {
    // A near-zero or negative quantity or price gives no amount: 2.5 × 4 gives 10, but a price of
    // 0.00005 gives 0.
    return miktar > 0.00001 && fiyat > 0.0001 ? miktar * fiyat : 0.0;
}

LineCost CostOfLine(TDataSet& history, TwynMemTable& lines, TField* cins, TField* miktar) {
    // The walk begins wherever the caller left the history cursor; nothing here calls First.
    MovingAverageWalk walk(ReferenceWalkRules());
    const StockMovementReader movement(history);
    for (; !history.Eof(); history.Next())
        walk.Apply(movement.Read());

    // Only the cost is rounded; the stock is the walk's own figure, less the earlier lines taken
    // off below.
    LineCost result{RoundFixed(walk.Cost(), 4), walk.Stock()};
    const std::string code = cins->AsString();
    const int position = lines.RecNo();
    // The document's earlier lines of the same product have taken their share already.
    lines.First();
    for (int line = 1; line < position && !lines.Eof(); ++line, lines.Next())
        if (cins->AsString() == code) result.stock -= miktar->AsFloat();
    lines.SetRecNo(position);
    return result;
}

void PostAndRecalcLines(TwynMemTable& lines, const std::function<void()>& recalc, const std::function<void()>& reset) {
    // Posts a pending edit first, so that its quantity counts in the totals.
    lines.CheckBrowseMode();
    if (lines.IsEmpty()) {
        reset();
        return;
    }
    const int position = lines.RecNo();
    recalc();
    // recalc may move the cursor; this puts it back on the row it was on.
    lines.SetRecNo(position);
}
