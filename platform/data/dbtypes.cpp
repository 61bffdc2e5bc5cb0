// Dataset error helpers and the names of field types.
#include "platform/data/dbtypes.h"

#include <array>

#include "platform/rtl/component.h"

// The table is indexed by the enum's ordinal, so its entries must stay in TFieldType order. An
// ordinal at or past the 38 entries returns "Unknown".
std::string FieldTypeName(TFieldType type) {
    static const std::array<const char*, 38> names = {
        "Unknown",    "String",    "SmallInt",  "Integer",    "Word",      "Boolean",     "Float",   "Currency",
        "BCD",        "Date",      "Time",      "DateTime",   "Bytes",     "VarBytes",    "AutoInc", "Blob",
        "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",  "FixedChar",
        "WideString", "LargeInt",  "ADT",       "Array",      "Reference", "DataSet",     "OraBlob", "OraClob",
        "Variant",    "Interface", "IDispatch", "Guid",       "TimeStamp", "FMTBcd"};
    auto i = static_cast<size_t>(type);
    return i < names.size() ? names[i] : "Unknown";
}

// A component with an empty Name is treated like no component, and the message has no prefix.
void DatabaseError(const std::string& message, const TComponent* component) {
    if (component != nullptr && !component->Name.empty()) throw EDatabaseError(component->Name + ": " + message);
    throw EDatabaseError(message);
}

// Each %s, %d or %g takes the next argument unchanged, and "%%" gives one "%". A placeholder with
// no argument left, another letter, or a trailing '%' is copied as written. For example, "Field
// '%s' not found" with {"ID"} gives "Field 'ID' not found".
void DatabaseErrorFmt(const std::string& format, std::initializer_list<std::string> args, const TComponent* component) {
    // Only %s / %d / %g placeholders occur in these messages; each takes the next argument.
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            char k = format[i + 1];
            if (k == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((k == 's' || k == 'd' || k == 'g') && next != args.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    DatabaseError(out, component);
}
