// The moving-average walk: the state is kept in extended precision, as the sums it replaces
// were, and only the results are narrowed to double.
#include "business/rules/moving_average.h"

#include "business/rules/document_codes.h"

MovingAverageRules ReferenceWalkRules() { return MovingAverageRules{}; }

// Lines are valued with DvKur. An out-line that meets an empty state passes without a reset, but
// one that empties the state resets it. A negative balance resets the state and flags the product,
// the cost is never zeroed, and the stock is not cut.
MovingAverageRules InventoryWalkRules() {
    MovingAverageRules r;
    r.valueWithRate = true;
    r.returnAtAverageAbove = 0.000009L;
    r.outNeedsAbove = 0.0009L;
    r.starvedOutResets = false;
    r.emptiedOutResets = true;
    r.negativeBalanceResets = true;
    r.costZeroBelow = -1;
    r.stockCutAtZero = false;
    return r;
}

// This matches the inventory walk, except that a return comes in at the average only when the
// average is above 0.0009, and the cost is zeroed when flagged or below 0.0009.
MovingAverageRules StockCardWalkRules() {
    MovingAverageRules r = InventoryWalkRules();
    r.returnAtAverageAbove = 0.0009L;
    r.costZeroBelow = 0.0009L;
    return r;
}

// Miktar 10 at Fiyat 5 with DvKur 2 and isk 10 gives 100, less 10 percent, which is 90.
long double MovingAverageWalk::LineValue(const StockMovement& line) const {
    long double x = static_cast<long double>(line.Miktar) * line.Fiyat;
    if (rules_.valueWithRate) x *= line.DvKur;
    return x - static_cast<long double>(line.isk) * x * 0.01L;
}

void MovingAverageWalk::ApplyIn(long double quantity, long double worth) {
    totalIn_ += quantity;
    quantity_ += quantity;
    worth_ += worth;
    // When quantity or worth is not positive, the previous average is kept.
    if (quantity_ > 0 && worth_ > 0) average_ = worth_ / quantity_;
}

void MovingAverageWalk::ResetState() {
    quantity_ = 0;
    worth_ = 0;
    average_ = 0;
}

void MovingAverageWalk::ApplyOut(const StockMovement& line, bool atOwnValue) {
    const long double limit = rules_.outNeedsAbove;
    totalOut_ += line.Miktar;
    // With quantity 10 and worth 50, a sale of 4 leaves quantity 6 and worth 50 - 20 = 30, so the
    // average stays 5. Purchase returns and production input leave at their own line value
    // instead.
    if (quantity_ > limit && worth_ > limit) {
        average_ = worth_ / quantity_;
        quantity_ -= line.Miktar;
        worth_ -= atOwnValue ? LineValue(line) : line.Miktar * average_;
        if (quantity_ > limit && worth_ > limit)
            average_ = worth_ / quantity_;
        else if (rules_.emptiedOutResets)
            ResetState();
    } else if (rules_.starvedOutResets) {
        ResetState();
        flagged_ = true;
    }
    // This is tested on the running totals, not on the state: in 10 and out 12 gives -2, whatever
    // resets came before. Only the line that first sets the flag names its document, and none is
    // named if a starved reset set the flag earlier.
    if (rules_.negativeBalanceResets && totalIn_ - totalOut_ < -0.00009L) {
        if (!flagged_) {
            firstNegative_ = line.FatNo;
            namedLast_ = true;
        }
        flagged_ = true;
        ResetState();
    }
}

void MovingAverageWalk::Apply(const StockMovement& line) {
    // This is cleared on every line, so NamedLastLine refers to this line alone.
    namedLast_ = false;
    // Waybills, production headers and unknown types move nothing.
    switch (static_cast<DocumentType>(line.Ftp)) {
        case DocumentType::OpeningStock:
        case DocumentType::ProductionOutput:
        case DocumentType::Purchase: ApplyIn(line.Miktar, LineValue(line)); break;
        case DocumentType::SalesReturn:
            ApplyIn(line.Miktar, average_ > rules_.returnAtAverageAbove ? line.Miktar * average_ : LineValue(line));
            break;
        // This adds worth without quantity or totalIn, which raises the average of the stock held.
        case DocumentType::CostTransfer:
            worth_ += LineValue(line);
            if (quantity_ > 0 && worth_ > 0) average_ = worth_ / quantity_;
            break;
        case DocumentType::Sales: ApplyOut(line, false); break;
        case DocumentType::PurchaseReturn:
        case DocumentType::ProductionInput: ApplyOut(line, true); break;
        default: break;
    }
}

double MovingAverageWalk::Cost() const {
    // A negative threshold returns the average even when the product is flagged.
    if (rules_.costZeroBelow < 0) return static_cast<double>(average_);
    if (flagged_ || average_ < rules_.costZeroBelow) return 0;
    return static_cast<double>(average_);
}

double MovingAverageWalk::Stock() const {
    // Stock comes from the totals, so resets do not change it. With the cut, anything below
    // 0.00009 reads as 0, including a tiny positive balance.
    const long double stock = totalIn_ - totalOut_;
    if (rules_.stockCutAtZero && stock < 0.00009L) return 0;
    return static_cast<double>(stock);
}

// A cost of 8 for type 2 becomes 10.
double CostMarkup(int hesTipi) { return hesTipi == 2 ? 1.25 : hesTipi == 3 ? 1.05 : 1.0; }
