// Statement text helpers shared by the document windows, the ledger transfer and re-costing.
#include "business/rules/sql_text.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/exceptions.h"

std::string SqlDateLiteral(TDateTime date) {
    if (!std::isfinite(date)) throw EConvertError("Geçersiz tarih");
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    if (year < 1 || year > 9999) throw EConvertError("Geçersiz tarih");
    char text[32];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d 00:00:00'", year, month, day);
    return text;
}
