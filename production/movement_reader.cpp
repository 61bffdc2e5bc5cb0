// Reading a movement line for the stock walks.
#include "production/movement_reader.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

StockMovementReader::StockMovementReader(TDataSet& lines)
    : ftp_(lines.FieldByName("Ftp")),
      fatNo_(lines.FieldByName("FatNo")),
      miktar_(lines.FieldByName("Miktar")),
      fiyat_(lines.FieldByName("Fiyat")),
      isk_(lines.FieldByName("isk")),
      dvKur_(lines.FieldByName("DvKur"))
{
}

StockMovement StockMovementReader::Read() const
{
    StockMovement line;
    line.Ftp = ftp_->AsInteger();
    line.Miktar = miktar_->AsFloat();
    line.Fiyat = fiyat_->AsFloat();
    line.isk = isk_->AsFloat();
    line.DvKur = dvKur_->IsNull() ? 1.0 : dvKur_->AsFloat();
    line.FatNo = fatNo_->AsString();
    return line;
}
