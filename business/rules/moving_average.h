// Moving-average cost and stock of one product, computed from its movement lines in date and
// type order. The invoice, the production document, the batch re-costing, the stock inventory
// and the product stock card all run this one walk; they differ only in the rules below.
#pragma once

#include <string>
#include <utility>

// One movement line as the walk reads it (a kvrtm row).
struct StockMovement {
    int Ftp = 0;
    double Miktar = 0;
    double Fiyat = 0;
    double isk = 0;     // discount percent
    double DvKur = 1;   // only read when the rules value lines in the home currency
    std::string FatNo;  // only kept for naming the first document that took stock negative
};

struct MovingAverageRules {
    // The line value is Miktar × Fiyat (× DvKur when set) less isk percent.
    bool valueWithRate = false;
    // A sales return comes in at the running average when the average is above this, else at
    // its own value.
    long double returnAtAverageAbove = 0.0009L;
    // An out-line moves the state only when both quantity and worth are above this.
    long double outNeedsAbove = 0.000009L;
    // When an out-line meets quantity or worth at or below outNeedsAbove: true resets quantity,
    // worth and average and sets the sticky flag that zeroes the final cost; false leaves the
    // state as it is.
    bool starvedOutResets = true;
    // After an out-line that leaves quantity or worth at or below outNeedsAbove: true resets
    // all three; false keeps the average it computed.
    bool emptiedOutResets = false;
    // After an out-line, a running balance (in − out) below −0.00009 resets quantity, worth and
    // average and flags the product, naming the first such document.
    bool negativeBalanceResets = false;
    // The final cost is 0 when the flag is set or the average is below this; a negative value
    // never zeroes it (nor does the flag).
    long double costZeroBelow = 0.00009L;
    // The final stock is 0 when below this (false: the balance as it is).
    bool stockCutAtZero = true;
};

// The invoice's walk: also the production document's and the batch re-costing's.
MovingAverageRules ReferenceWalkRules();
// The stock inventory's walk.
MovingAverageRules InventoryWalkRules();
// The product stock card's walk.
MovingAverageRules StockCardWalkRules();

class MovingAverageWalk {
public:
    explicit MovingAverageWalk(MovingAverageRules rules) : rules_(rules) {}

    void Apply(const StockMovement& line);
    // Whether the last Apply named its line as the first that took the balance below zero. A
    // reader that leaves FatNo empty reads the number only then and gives it here.
    bool NamedLastLine() const { return namedLast_; }
    void NameFirstNegativeDocument(std::string number) { firstNegative_ = std::move(number); }

    // The cost after the rules' zero rule; the stock after its cut at zero.
    double Cost() const;
    double Stock() const;

    long double Quantity() const { return quantity_; }
    long double Worth() const { return worth_; }
    long double Average() const { return average_; }
    long double TotalIn() const { return totalIn_; }
    long double TotalOut() const { return totalOut_; }
    bool Flagged() const { return flagged_; }
    // The FatNo of the first out-line that took the balance below zero (negativeBalanceResets).
    const std::string& FirstNegativeDocument() const { return firstNegative_; }

private:
    long double LineValue(const StockMovement& line) const;
    void ApplyIn(long double quantity, long double worth);
    void ApplyOut(const StockMovement& line, bool atOwnValue);
    void ResetState();

    MovingAverageRules rules_;
    long double quantity_ = 0;
    long double worth_ = 0;
    long double average_ = 0;
    long double totalIn_ = 0;
    long double totalOut_ = 0;
    bool flagged_ = false;
    bool namedLast_ = false;
    std::string firstNegative_;
};

// Markup of the invoice's cost by product type: 1.25 for finished goods (2), 1.05 for trade
// goods (3), 1 otherwise.
double CostMarkup(int hesTipi);
