// The two text helpers with which the document windows build the statements they write.
#pragma once

#include <string>

#include "platform/rtl/datetime.h"

// A date as a quoted literal at midnight: '2014-03-05 00:00:00', quotes included. A date
// outside the years 1 to 9999 raises EConvertError rather than writing a literal the server
// would read as another day.
std::string SqlDateLiteral(TDateTime date);

// A float's general text in the user's locale (15 significant digits, no thousands
// separators) with every "," turned into ".": 1.5 gives "1.5", 18 gives "18". A value that is
// not finite raises EConvertError: it has no text the server reads as a number.
std::string SqlNumberText(double value);
