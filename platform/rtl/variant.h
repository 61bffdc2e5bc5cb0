// Variant: the class library's tagged value (empty, Null, numbers, text, dates, arrays) that
// fields, parameters, Locate and Lookup pass around, with its conversion rules.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/datetime.h"

using TVarType = std::uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    // Unassigned (empty).
    Variant() = default;
    Variant(bool value);
    Variant(short value);
    Variant(int value);
    Variant(long value);
    Variant(long long value);
    Variant(unsigned value);
    Variant(unsigned long value);       // as Int64; sizes and counts
    Variant(unsigned long long value);  // as Int64
    // A TDateTime is a double: pass it through FromDateTime to keep its date kind.
    Variant(double value);
    Variant(long double value);  // an extended-precision sum, kept as a double
    Variant(const char* text);
    Variant(std::string text);
    Variant(std::string_view text);

    static Variant Null();
    static Variant Unassigned() { return Variant(); }
    static Variant FromCurrency(double value);  // kept to four decimals, as the class library's currency
    static Variant FromDateTime(TDateTime value);
    static Variant FromSmallint(std::int16_t value);
    static Variant ArrayOf(std::vector<Variant> items);

    // varArray | varVariant for arrays.
    TVarType VarType() const;
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsArray() const { return type_ == varArray; }
    bool IsNumeric() const;  // integer, float, currency or boolean kinds
    bool IsString() const { return type_ == varString; }

    // Conversions in the class library's manner: empty reads as 0 / "" / false; Null raises
    // EVariantTypeCastError "Could not convert variant of type (Null) into type (Double)";
    // text that is no number raises the same error class naming (String). Numbers become text
    // with FloatToStr, dates with DateTimeToStr, booleans as "True"/"False".
    std::string AsString() const;
    int AsInteger() const;  // floats round to nearest, halves to even, as the class library does
    std::int64_t AsInt64() const;
    double AsFloat() const;
    double AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    explicit operator bool() const { return AsBoolean(); }
    explicit operator int() const { return AsInteger(); }
    explicit operator std::int64_t() const { return AsInt64(); }
    explicit operator double() const { return AsFloat(); }
    explicit operator std::string() const { return AsString(); }

    // Arrays; element access raises ERangeError outside 0..ArrayCount()-1.
    int ArrayCount() const;
    const Variant& operator[](int index) const;
    Variant& operator[](int index);
    const std::vector<Variant>& Items() const;

    // Equality as the class library's "=" with loose Null rules: Null equals Null, empty equals
    // empty, and neither equals anything else; numbers compare by value whatever their kind;
    // text against a number compares as numbers when the text converts, otherwise unequal.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

private:
    TVarType type_ = varEmpty;
    std::int64_t int_ = 0;  // boolean, smallint, integer, int64
    double float_ = 0;      // double, currency, date
    std::string text_;
    std::shared_ptr<std::vector<Variant>> items_;
};

inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
// Null or empty: the test many callers mean by "no value".
inline bool VarIsClear(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }
// Null and empty become "", anything else as AsString.
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, const std::string& fallback);
Variant VarArrayOf(std::initializer_list<Variant> items);
Variant VarArrayOf(std::vector<Variant> items);
int VarArrayLowBound(const Variant& v);
int VarArrayHighBound(const Variant& v);
// Order as the class library's VarCompareValue: vrNotEqual where there is no order (Null
// against a value, text that is no number against a number).
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// The class library's name for a type: "Empty", "Null", "Smallint", "Integer", "Double", ...
std::string VarTypeName(TVarType type);
