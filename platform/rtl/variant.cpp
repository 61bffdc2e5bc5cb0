// Variant values: construction, the class library's conversion rules and comparison.
#include "platform/rtl/variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Smallint, Integer and Int64 keep their value in int_, which lets VarCompareValue order two of
// them exactly instead of through double.
bool IsIntegerKind(TVarType t) { return t == varSmallint || t == varInteger || t == varInt64; }
// Double, Currency and Date keep their value in float_; a date is its day count, so it converts to
// numbers like any float.
bool IsFloatKind(TVarType t) { return t == varDouble || t == varCurrency || t == varDate; }

// Every failed conversion here ends in this error, whose message carries both type names as
// VarTypeName gives them, for example "(String) into type (Integer)".
[[noreturn]] void CastError(TVarType from, TVarType to) {
    throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(from) + ") into type (" +
                                VarTypeName(to) + ")");
}

// Rounds half to even, as the class library turns a float Variant into an integer.
std::int64_t RoundToInteger(double value, TVarType from, TVarType to, double low, double high) {
    // Under the default rounding mode nearbyint gives 2 for 2.5, 4 for 3.5 and -0 for -0.5.
    const double rounded = std::nearbyint(value);
    // The range is checked after rounding, so 2147483647.4 still fits an Integer while
    // 2147483647.6 becomes 2147483648 and fails; infinity and NaN fail here too.
    if (!std::isfinite(rounded) || rounded < low || rounded > high) CastError(from, to);
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

// A Boolean keeps 1 or 0 in int_, although AsFloat and AsInt64 report true as -1.
Variant::Variant(bool value) : type_(varBoolean), int_(value ? 1 : 0) {}
Variant::Variant(short value) : type_(varSmallint), int_(value) {}
Variant::Variant(int value) : type_(varInteger), int_(value) {}
Variant::Variant(long value) : type_(varInt64), int_(value) {}
Variant::Variant(long long value) : type_(varInt64), int_(value) {}
// Unsigned types are stored as Int64, so every 32-bit unsigned value keeps its value.
Variant::Variant(unsigned value) : type_(varInt64), int_(value) {}
Variant::Variant(unsigned long value) : type_(varInt64), int_(static_cast<std::int64_t>(value)) {}
Variant::Variant(unsigned long long value) : type_(varInt64), int_(static_cast<std::int64_t>(value)) {}
Variant::Variant(double value) : type_(varDouble), float_(value) {}
Variant::Variant(long double value) : type_(varDouble), float_(static_cast<double>(value)) {}
// A null pointer gives an empty string rather than failing.
Variant::Variant(const char* text) : type_(varString), text_(text ? text : "") {}
Variant::Variant(std::string text) : type_(varString), text_(std::move(text)) {}
Variant::Variant(std::string_view text) : type_(varString), text_(text) {}

Variant Variant::Null() {
    Variant v;
    v.type_ = varNull;
    return v;
}

// For example, 1.23456 is multiplied to 12345.6, rounded to 12346 and divided back to 1.2346; at
// 9.2e14 or more the value is kept unrounded, since multiplying by 10000 would pass the Int64
// range.
Variant Variant::FromCurrency(double value) {
    // The class library's currency is a fixed point with four decimals.
    if (std::isfinite(value) && std::fabs(value) < 9.2e14) value = std::nearbyint(value * 10000) / 10000;
    // The value is built as a Double and then retagged, so it lives in float_ like any float kind.
    Variant v(value);
    v.type_ = varCurrency;
    return v;
}

Variant Variant::FromDateTime(TDateTime value) {
    Variant v(value);
    v.type_ = varDate;
    return v;
}

Variant Variant::FromSmallint(std::int16_t value) { return Variant(static_cast<short>(value)); }

// Items sit behind a shared pointer, so copies of this Variant share one vector until a write
// through the non-const operator[] splits them.
Variant Variant::ArrayOf(std::vector<Variant> items) {
    Variant v;
    v.type_ = varArray;
    v.items_ = std::make_shared<std::vector<Variant>>(std::move(items));
    return v;
}

// An array reports varArray | varVariant, an array of Variants, although the stored tag is plain
// varArray.
TVarType Variant::VarType() const { return type_ == varArray ? static_cast<TVarType>(varArray | varVariant) : type_; }

// Boolean counts as numeric; Empty, Null, String and arrays do not.
bool Variant::IsNumeric() const { return IsIntegerKind(type_) || IsFloatKind(type_) || type_ == varBoolean; }

std::string Variant::AsString() const {
    switch (type_) {
        case varEmpty: return {};
        case varBoolean: return int_ ? "True" : "False";
        case varSmallint:
        case varInteger:
        case varInt64: return IntToStr(int_);
        case varDouble:
        case varCurrency: return FloatToStr(float_);
        case varDate: return DateTimeToStr(float_);
        case varString: return text_;
        // Null and any other unlisted kind fail; an array names its reported type, so the message
        // reads "Array Variant".
        default: CastError(type_ == varArray ? VarType() : type_, varString);
    }
}

double Variant::AsFloat() const {
    switch (type_) {
        case varEmpty: return 0;
        // True converts to -1, as it does in AsInt64.
        case varBoolean: return int_ ? -1 : 0;
        case varSmallint:
        case varInteger:
        case varInt64: return static_cast<double>(int_);
        case varDouble:
        case varCurrency:
        case varDate: return float_;
        case varString: {
            double value;
            if (!TryStrToFloat(text_, value)) CastError(varString, varDouble);
            return value;
        }
        default: CastError(VarType(), varDouble);
    }
}

// Only the error's target type is renamed to Currency; the value is not rounded to four decimals
// here.
double Variant::AsCurrency() const {
    try {
        return AsFloat();
    } catch (const EVariantTypeCastError&) {
        CastError(VarType(), varCurrency);
    }
}

std::int64_t Variant::AsInt64() const {
    switch (type_) {
        case varEmpty: return 0;
        case varBoolean: return int_ ? -1 : 0;
        case varSmallint:
        case varInteger:
        case varInt64: return int_;
        case varDouble:
        case varCurrency:
        case varDate:
            // 9.2233720368547748e18 is exactly 2^63; the upper bound is 1024 below it, the largest
            // double under 2^63, because 2^63 itself would overflow the cast.
            return RoundToInteger(float_, type_, varInt64, -9.2233720368547748e18, 9.2233720368547748e18 - 1024);
        case varString: {
            std::int64_t value;
            // Integer text is tried first so that large values keep all their digits; only when
            // that fails is "2.5" read as a float and rounded to 2.
            if (TryStrToInt64(text_, value)) return value;
            double asFloat;
            if (TryStrToFloat(text_, asFloat))
                return RoundToInteger(asFloat, varString, varInt64, -9.2233720368547748e18,
                                      9.2233720368547748e18 - 1024);
            CastError(varString, varInt64);
        }
        default: CastError(VarType(), varInt64);
    }
}

// Strings and floats take their own path so the error names Integer as the target: "3000000000"
// fails its range check, "2.5" rounds to 2.
int Variant::AsInteger() const {
    if (type_ == varString || IsFloatKind(type_)) {
        double value = 0;
        std::int64_t whole;
        if (type_ == varString && TryStrToInt64(text_, whole)) {
            if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
                CastError(varString, varInteger);
            return static_cast<int>(whole);
        }
        if (type_ == varString) {
            if (!TryStrToFloat(text_, value)) CastError(varString, varInteger);
        } else {
            value = float_;
        }
        return static_cast<int>(
            RoundToInteger(value, type_, varInteger, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // Null and arrays are refused before AsInt64 so the error names Integer rather than Int64.
    if (type_ == varNull || type_ == varArray) CastError(VarType(), varInteger);
    // Empty, Boolean and the integer kinds pass through AsInt64 and are then range-checked, so an
    // Int64 of 5000000000 fails.
    const std::int64_t value = AsInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        CastError(type_, varInteger);
    return static_cast<int>(value);
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case varEmpty: return false;
        case varBoolean:
        case varSmallint:
        case varInteger:
        case varInt64: return int_ != 0;
        case varDouble:
        case varCurrency:
        case varDate: return float_ != 0;
        case varString: {
            // The text is trimmed and matched without regard to ASCII case: " true " gives true,
            // "0" false and "2.5" true, and other text fails.
            const std::string t = Trim(text_);
            if (SameText(t, "True")) return true;
            if (SameText(t, "False")) return false;
            double value;
            if (TryStrToFloat(t, value)) return value != 0;
            CastError(varString, varBoolean);
        }
        default: CastError(VarType(), varBoolean);
    }
}

// A string must parse as a date-time; every other kind takes AsFloat's number as its day count, so
// Empty gives 0 and true gives -1.
TDateTime Variant::AsDateTime() const {
    if (type_ == varString) {
        TDateTime value;
        if (TryStrToDateTime(text_, value)) return value;
        CastError(varString, varDate);
    }
    try {
        return AsFloat();
    } catch (const EVariantTypeCastError&) {
        CastError(VarType(), varDate);
    }
}

// A variant that is not an array counts 0 items.
int Variant::ArrayCount() const { return items_ && type_ == varArray ? static_cast<int>(items_->size()) : 0; }

const std::vector<Variant>& Variant::Items() const {
    // This static empty vector lets a variant that is not an array return a reference without
    // allocating.
    static const std::vector<Variant> none;
    return items_ && type_ == varArray ? *items_ : none;
}

const Variant& Variant::operator[](int index) const {
    if (type_ != varArray) throw EVariantError("Variant is not an array");
    if (index < 0 || index >= ArrayCount()) throw ERangeError("Variant or safe array index out of bounds");
    return (*items_)[static_cast<size_t>(index)];
}

Variant& Variant::operator[](int index) {
    (void)std::as_const(*this)[index];  // the same checks and errors as a read
    // Arrays share their items when copied; writing gives this value its own copy first.
    if (items_.use_count() > 1) items_ = std::make_shared<std::vector<Variant>>(*items_);
    return (*items_)[static_cast<size_t>(index)];
}

// Arrays are equal only when their counts and each pair of elements are equal; they are never
// ordered.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
    const TVarType ta = a.VarType() & varTypeMask;
    const TVarType tb = b.VarType() & varTypeMask;
    if (a.IsArray() || b.IsArray()) {
        if (!a.IsArray() || !b.IsArray() || a.ArrayCount() != b.ArrayCount()) return vrNotEqual;
        for (int i = 0; i < a.ArrayCount(); ++i)
            if (VarCompareValue(a[i], b[i]) != vrEqual) return vrNotEqual;
        return vrEqual;
    }
    // Null equals Null and Empty equals Empty, but Null against 0, or Empty against "", is not
    // equal rather than ordered.
    if (ta == varNull || tb == varNull || ta == varEmpty || tb == varEmpty) return ta == tb ? vrEqual : vrNotEqual;
    auto order = [](auto x, auto y) { return x < y ? vrLessThan : (y < x ? vrGreaterThan : vrEqual); };
    // Two strings compare by bytes with case kept, not in locale order, so "B" orders before "a".
    if (ta == varString && tb == varString) {
        const int c = CompareStr(a.AsString(), b.AsString());
        return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
    }
    double x, y;
    // A string against a number compares as numbers, so "10" is greater than the Integer 9; text
    // that is not a number gives vrNotEqual.
    if (ta == varString) {
        if (!TryStrToFloat(a.AsString(), x)) return vrNotEqual;
    } else {
        x = a.AsFloat();
    }
    if (tb == varString) {
        if (!TryStrToFloat(b.AsString(), y)) return vrNotEqual;
    } else {
        y = b.AsFloat();
    }
    // Two integer kinds are ordered through Int64, so 2^53+1 and 2^53 stay different even though
    // their doubles are equal.
    if (IsIntegerKind(ta) && IsIntegerKind(tb)) return order(a.AsInt64(), b.AsInt64());
    if (std::isnan(x) || std::isnan(y)) return vrNotEqual;
    return order(x, y);
}

// Equality holds only for vrEqual, so Null == Null is true while Null == Empty is false.
bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }

std::string VarToStr(const Variant& v) { return VarToStrDef(v, ""); }

// Null and Empty give the fallback; an array still fails inside AsString.
std::string VarToStrDef(const Variant& v, const std::string& fallback) {
    if (v.IsNull() || v.IsEmpty()) return fallback;
    return v.AsString();
}

Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::ArrayOf(std::vector<Variant>(items)); }
Variant VarArrayOf(std::vector<Variant> items) { return Variant::ArrayOf(std::move(items)); }

// Arrays are zero-based, so an empty array has low bound 0 and high bound -1.
int VarArrayLowBound(const Variant& v) {
    if (!v.IsArray()) throw EVariantError("Variant is not an array");
    return 0;
}

int VarArrayHighBound(const Variant& v) {
    if (!v.IsArray()) throw EVariantError("Variant is not an array");
    return v.ArrayCount() - 1;
}

std::string VarTypeName(TVarType type) {
    // The array flag is stripped and the element type named, so an array's VarType gives "Array
    // Variant".
    if (type & varArray) return "Array " + VarTypeName(static_cast<TVarType>(type & varTypeMask));
    switch (type) {
        case varEmpty: return "Empty";
        case varNull: return "Null";
        case varSmallint: return "Smallint";
        case varInteger: return "Integer";
        case varDouble: return "Double";
        case varCurrency: return "Currency";
        case varDate: return "Date";
        case varBoolean: return "Boolean";
        case varVariant: return "Variant";
        case varInt64: return "Int64";
        case varString: return "String";
        default: return "Unknown";
    }
}
