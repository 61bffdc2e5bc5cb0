// Reads kvrtm rows of an open dataset as the stock walks take them. A line stored without a
// rate (a cost transfer) is in the home currency: its rate reads as 1, so it adds its value.
#pragma once

#include "business/rules/moving_average.h"

class TDataSet;
class TField;

class StockMovementReader {
public:
    // Binds the columns Ftp, FatNo, Miktar, Fiyat, isk and DvKur of `lines`.
    explicit StockMovementReader(TDataSet& lines);
    // The current row.
    StockMovement Read() const;
    // The current row's numbers into `line`, whose FatNo is left as it is: a walk needs a
    // line's number only when it names it (MovingAverageWalk::NamedLastLine), and reading it
    // on every row would make a text per row. DocumentNumber() reads it then.
    void ReadNumbers(StockMovement& line) const;
    std::string DocumentNumber() const;

private:
    TField* ftp_;
    TField* fatNo_;
    TField* miktar_;
    TField* fiyat_;
    TField* isk_;
    TField* dvKur_;
    // DvKur is a plain float column: one read tells both null and value.
    bool dvKurIsFloat_;
};

// Applies every line of `lines` from the first to `walk` (the cursor ends after the last),
// reading a line's FatNo only when the walk names that line; the walk ends in the state a
// walk over StockMovementReader::Read of every line ends in.
void WalkMovementLines(TDataSet& lines, MovingAverageWalk& walk);
