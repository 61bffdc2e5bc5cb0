// The date literal with which the document windows build the statements they write; numbers
// go through the database layer's FloatLiteral.
#pragma once

#include <string>

#include "platform/rtl/datetime.h"

// A date as a quoted literal at midnight: '2014-03-05 00:00:00', quotes included. A date
// outside the years 1 to 9999 raises EConvertError rather than writing a literal the server
// would read as another day.
std::string SqlDateLiteral(TDateTime date);
