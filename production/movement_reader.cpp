// Reading a movement line for the stock walks.
#include "production/movement_reader.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

// Looks each column up by name once, so reading a row needs no name search; whether DvKur takes
// the direct read is decided here, once, from both its data type and its class.
StockMovementReader::StockMovementReader(TDataSet& lines)
    : ftp_(lines.FieldByName("Ftp")),
      fatNo_(lines.FieldByName("FatNo")),
      miktar_(lines.FieldByName("Miktar")),
      fiyat_(lines.FieldByName("Fiyat")),
      isk_(lines.FieldByName("isk")),
      dvKur_(lines.FieldByName("DvKur")),
      dvKurIsFloat_(dvKur_->DataType() == ftFloat && dynamic_cast<TFloatField*>(dvKur_) != nullptr) {}

StockMovement StockMovementReader::Read() const {
    StockMovement line;
    line.Ftp = ftp_->AsInteger();
    line.Miktar = miktar_->AsFloat();
    line.Fiyat = fiyat_->AsFloat();
    line.isk = isk_->AsFloat();
    // A null rate reads as 1, so the line's value is taken as it stands.
    line.DvKur = dvKur_->IsNull() ? 1.0 : dvKur_->AsFloat();
    line.FatNo = fatNo_->AsString();
    return line;
}

void StockMovementReader::ReadNumbers(StockMovement& line) const {
    line.Ftp = ftp_->AsInteger();
    line.Miktar = miktar_->AsFloat();
    line.Fiyat = fiyat_->AsFloat();
    line.isk = isk_->AsFloat();
    if (dvKurIsFloat_) {
        // A float field's native value is its double, as AsFloat reads it.
        double rate = 0;
        // GetData gives false for a null field, which yields the same 1 as Read; otherwise `rate`
        // holds the stored value.
        line.DvKur = dvKur_->GetData(&rate) ? rate : 1.0;
    } else {
        line.DvKur = dvKur_->IsNull() ? 1.0 : dvKur_->AsFloat();
    }
}

std::string StockMovementReader::DocumentNumber() const { return fatNo_->AsString(); }

void WalkMovementLines(TDataSet& lines, MovingAverageWalk& walk) {
    const StockMovementReader reader(lines);
    StockMovement line;
    // Starts from First, whatever row the cursor was on.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        reader.ReadNumbers(line);
        walk.Apply(line);
        if (walk.NamedLastLine()) walk.NameFirstNegativeDocument(reader.DocumentNumber());
    }
}
