// Values written into SQL text: the literal for each field type, numbers with "." whatever
// the locale, dates in the server's form, strings escaped on the open link.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/data/dbtypes.h"
#include "platform/rtl/variant.h"

namespace velmo::db {

// Appends text escaped for use inside single quotes to out (the connection's AppendEscaped).
using SqlEscaper = std::function<void(std::string& out, std::string_view text)>;

// The shortest general form with up to 15 significant digits, "." as the decimal
// separator and no thousands separators: 2.5, 1E-5, -1234.5678, 1E15.
std::string FloatLiteral(double value);
// 'yyyy-mm-dd', 'hh:nn:ss' and 'yyyy-mm-dd hh:nn:ss'. A date outside the years 1 to 9999
// raises EConvertError "Invalid argument to date encode".
std::string DateLiteral(TDateTime value);
std::string TimeLiteral(TDateTime value);
std::string DateTimeLiteral(TDateTime value);

// The literal of a value for a column or parameter of the given type: NULL (also for an
// empty value), 'Y'/'N', digits, float, quoted escaped text, quoted dates. An ftBCD or
// ftFMTBcd value goes with its exact digits ("1234567890123456789.0123456789"): from a text in
// the user's separator or a whole number exactly, from a double in the float form. ftSmallint
// outside -32768..32767 throws ERangeError. An empty memo or blob is NULL; a blob goes as
// a hexadecimal literal so that its bytes pass the character set conversion untouched.
std::string SqlLiteral(const Variant& value, TFieldType type, const SqlEscaper& escape);

// SqlLiteral appended to out.
void AppendSqlLiteral(std::string& out, const Variant& value, TFieldType type, const SqlEscaper& escape);
// The literal of a non-null value in a dataset's native form (value_codec.h) appended to
// out: the text SqlLiteral writes for NativeToVariant(type, data), without the Variant.
// False (nothing appended) for the kinds that have no native form: memos and blobs.
bool AppendNativeLiteral(std::string& out, TFieldType type, const void* data, const SqlEscaper& escape);
// FloatLiteral appended to out.
void AppendFloatLiteral(std::string& out, double value);

// The refusal of a text holding a character latin5 has no byte for (FirstCharacterLatin5Lacks):
// the link would send it as "?". Names the field and the character.
std::string Latin5CharacterRefusal(std::string_view field, char32_t c);
// The refusal of a text the server cannot hold as it stands, naming the field: a NUL
// (NulCharacterRefusal) or a character latin5 lacks; empty when the text holds neither.
std::string UnstorableTextRefusal(std::string_view field, std::string_view text);

// The field type a parameter takes from the first value it receives.
TFieldType FieldTypeOfValue(const Variant& value);

}  // namespace velmo::db
