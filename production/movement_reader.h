// Reads kvrtm rows of an open dataset as the stock walks take them. A line stored without a
// rate (a cost transfer) is in the home currency: its rate reads as 1, so it adds its value.
#pragma once

#include "business/moving_average.h"

class TDataSet;
class TField;

class StockMovementReader {
public:
    // Binds the columns Ftp, FatNo, Miktar, Fiyat, isk and DvKur of `lines`.
    explicit StockMovementReader(TDataSet& lines);
    // The current row.
    StockMovement Read() const;

private:
    TField* ftp_;
    TField* fatNo_;
    TField* miktar_;
    TField* fiyat_;
    TField* isk_;
    TField* dvKur_;
};
