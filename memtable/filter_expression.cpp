// Evaluation of a filter tree: one recursive walk over the nodes for each record.
#include "memtable/filter_expression.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>

#include "memtable/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal_native.h"
#include "platform/data/exprparser.h"
#include "platform/data/field.h"
#include "platform/data/mask.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

[[noreturn]] void FilterError(const std::string& message) { throw EMemTableFilterError(message); }
[[noreturn]] void FilterErrorNumber(const char* format, int n) {
    std::string m = format;
    m.replace(m.find("%d"), 2, std::to_string(n));
    FilterError(m);
}
[[noreturn]] void Malformed() { FilterError("Invalid filter expression"); }

bool IsClear(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool IsIntegral(const Variant& v) {
    const TVarType t = v.VarType();
    return t == varSmallint || t == varInteger || t == varInt64 || t == varBoolean;
}

// A date against a text: the text is read as a date, as the Variant comparison of the class
// library does.
Variant AlignDate(const Variant& v, const Variant& other) {
    if (v.VarType() == varString && other.VarType() == varDate) {
        TDateTime d = 0;
        if (TryStrToDateTime(v.AsString(), d)) return Variant::FromDateTime(d);
    }
    return v;
}

TVariantRelationship Relation(const Variant& a, const Variant& b) {
    const bool mixed = (a.VarType() == varString && b.VarType() == varDate) ||
                       (a.VarType() == varDate && b.VarType() == varString);
    if (!mixed) return VarCompareValue(a, b);
    return VarCompareValue(AlignDate(a, b), AlignDate(b, a));
}

// Whether comparison op holds between two values that stand in relation r.
bool RelationHolds(int op, TVariantRelationship r) {
    switch (op) {
        case coEQ: return r == vrEqual;
        case coNE: return r != vrEqual;
        case coGT: return r == vrGreaterThan;
        case coLT: return r == vrLessThan;
        case coGE: return r == vrGreaterThan || r == vrEqual;
        case coLE: return r == vrLessThan || r == vrEqual;
        default: return false;
    }
}

bool CompareHolds(int op, const Variant& a, const Variant& b) {
    const TVariantRelationship r = Relation(a, b);
    return RelationHolds(op, r);
}

Variant IntegerResult(int64_t v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        return Variant(static_cast<int>(v));
    }
    return Variant(static_cast<long long>(v));
}

// + - * / mod of two values that are not null. Integers stay integers, checked for overflow;
// a division or modulo by zero is a filter error, never a trap.
Variant Arithmetic(int op, const Variant& a, const Variant& b) {
    if (op == coADD && a.VarType() == varString && b.VarType() == varString)
        return Variant(a.AsString() + b.AsString());
    if (op == coMOD || op == coREM) {
        const int64_t x = a.AsInt64(), y = b.AsInt64();
        if (y == 0) FilterError("Division by zero");
        if (y == -1) return IntegerResult(0);
        return IntegerResult(x % y);
    }
    if (op != coDIV && IsIntegral(a) && IsIntegral(b)) {
        const int64_t x = a.AsInt64(), y = b.AsInt64();
        int64_t r = 0;
        bool overflow = false;
        switch (op) {
            case coADD: overflow = __builtin_add_overflow(x, y, &r); break;
            case coSUB: overflow = __builtin_sub_overflow(x, y, &r); break;
            case coMUL: overflow = __builtin_mul_overflow(x, y, &r); break;
            default: break;
        }
        if (overflow) FilterError("Integer overflow");
        return IntegerResult(r);
    }
    const double x = a.AsFloat(), y = b.AsFloat();
    double r = 0;
    switch (op) {
        case coADD: r = x + y; break;
        case coSUB: r = x - y; break;
        case coMUL: r = x * y; break;
        case coDIV:
            if (y == 0) FilterError("Division by zero");
            r = x / y;
            break;
        default: break;
    }
    // A date moved by a number of days is still a date; two dates apart are a number.
    const bool dateA = a.VarType() == varDate, dateB = b.VarType() == varDate;
    if ((op == coADD && (dateA != dateB)) || (op == coSUB && dateA && !dateB)) return Variant::FromDateTime(r);
    return Variant(r);
}

Variant Negate(const Variant& v) {
    if (IsIntegral(v) && v.VarType() != varBoolean) {
        const int64_t x = v.AsInt64();
        if (x == std::numeric_limits<int64_t>::min()) FilterError("Integer overflow");
        return IntegerResult(-x);
    }
    return Variant(-v.AsFloat());
}

Variant Not(const Variant& v) {
    if (v.VarType() == varBoolean) return Variant(!v.AsBoolean());
    if (IsIntegral(v)) return IntegerResult(~v.AsInt64());
    return Variant(!v.AsBoolean());
}

// The elements of an argument or list value: an array's items up to the first unassigned one.
std::vector<Variant> ItemsOf(const Variant& v) {
    std::vector<Variant> out;
    if (!v.IsArray()) {
        out.push_back(v);
        return out;
    }
    for (const Variant& item : v.Items()) {
        if (item.IsEmpty()) break;
        out.push_back(item);
    }
    return out;
}

bool AnyClear(const std::vector<Variant>& args) {
    return std::any_of(args.begin(), args.end(), [](const Variant& v) { return IsClear(v); });
}

const Variant& Arg(const std::vector<Variant>& args, size_t i, const std::string& name) {
    if (i >= args.size()) FilterError("Invalid or missing parameter for function " + name);
    return args[i];
}

// Runs f with FormatSettings' field temporarily set to format, restored on every way out.
template <typename F>
TDateTime WithFormat(std::string& setting, const std::string& format, F&& f) {
    const std::string saved = setting;
    setting = format;
    try {
        const TDateTime r = f();
        setting = saved;
        return r;
    } catch (...) {
        setting = saved;
        throw;
    }
}

}  // namespace

TwynFilterExpression::TwynFilterExpression(const std::string& text, TFilterOptions options)
    : data_(TExprParser(text, options).FilterData()) {
    uint16_t start = 0;
    std::memcpy(&start, data_.data() + 8, 2);
    literalStart_ = start;
    fields_.assign(data_.size(), nullptr);
}

Variant TwynFilterExpression::Evaluate(TDataSet& table) const { return Node(table, 0); }

const uint8_t* TwynFilterExpression::NodeAt(uint16_t offset, int operands) const {
    const size_t at = kExprHeaderSize + static_cast<size_t>(offset);
    if (offset == kExprNoNode || at + 8 + 2 * static_cast<size_t>(operands) > literalStart_) Malformed();
    return data_.data() + at;
}

uint16_t TwynFilterExpression::Operand(uint16_t offset, int i) const {
    const uint8_t* node = NodeAt(offset, i + 1);
    uint16_t v = 0;
    std::memcpy(&v, node + 8 + 2 * i, 2);
    return v;
}

const uint8_t* TwynFilterExpression::LiteralAt(uint16_t literal, size_t size) const {
    const size_t at = literalStart_ + literal;
    if (at + size > data_.size()) Malformed();
    return data_.data() + at;
}

std::string TwynFilterExpression::LiteralText(uint16_t literal) const {
    const auto* p = reinterpret_cast<const char*>(LiteralAt(literal, 1));
    const size_t room = data_.size() - (literalStart_ + literal);
    return std::string(p, strnlen(p, room));
}

Variant TwynFilterExpression::Node(TDataSet& table, uint16_t offset) const {
    const uint8_t* node = NodeAt(offset, 0);
    const int cls = node[0];
    const int op = node[4];
    switch (cls) {
        case nodeFIELD: {
            if (op != coFIELD2) FilterErrorNumber("Unknown operator (%d)", op);
            TField*& field = fields_[offset];
            if (field == nullptr) field = table.FieldByName(LiteralText(Operand(offset, 1)));
            Variant value = field->AsVariant();
            // A decimal of more digits than a double holds reads as its text; here it is a
            // number (a comparison takes its exact digits, DecimalComparison).
            if (value.IsString() && dynamic_cast<TBCDField*>(field) != nullptr) value = Variant(field->AsFloat());
            return value;
        }
        case nodeCONST:
            if (op != coCONST2) return Variant();
            return Constant(offset);
        case nodeUNARY: {
            const Variant v = Node(table, Operand(offset, 0));
            switch (op) {
                case coISBLANK: return Variant(IsClear(v));
                case coNOTBLANK: return Variant(!IsClear(v));
                case coNOT: return IsClear(v) ? Variant::Null() : Not(v);
                case coMINUS: return IsClear(v) ? Variant::Null() : Negate(v);
                case coUPPER: return IsClear(v) ? Variant::Null() : Variant(UpperCase(v.AsString()));
                case coLOWER: return IsClear(v) ? Variant::Null() : Variant(LowerCase(v.AsString()));
                default: return Variant();
            }
        }
        case nodeBINARY: {
            if (op >= coEQ && op <= coLE) {
                if (const int r = DecimalComparison(table, offset); r != kNoDecimalComparison)
                    return Variant(r != kDecimalNull && RelationHolds(op, r < 0   ? vrLessThan
                                                                          : r > 0 ? vrGreaterThan
                                                                                  : vrEqual));
            }
            const Variant a = Node(table, Operand(offset, 0));
            const Variant b = Node(table, Operand(offset, 1));
            const bool anyNull = IsClear(a) || IsClear(b);
            switch (op) {
                case coEQ:
                case coNE:
                case coGT:
                case coLT:
                case coGE:
                case coLE: return Variant(!anyNull && CompareHolds(op, a, b));
                case coAND: return Variant(!anyNull && a.AsBoolean() && b.AsBoolean());
                case coOR: return Variant(!anyNull && (a.AsBoolean() || b.AsBoolean()));
                case coADD:
                case coSUB:
                case coMUL:
                case coDIV:
                case coMOD:
                case coREM: return anyNull ? Variant::Null() : Arithmetic(op, a, b);
                case coLIKE: return Variant(!anyNull && MatchesMask(a.AsString(), b.AsString()));
                case coIN: {
                    if (anyNull) return Variant(false);
                    if (!b.IsArray()) return Variant(Relation(a, b) == vrEqual);
                    for (const Variant& item : ItemsOf(b)) {
                        if (Relation(a, item) == vrEqual) return Variant(true);
                    }
                    return Variant(false);
                }
                default: FilterErrorNumber("Operator not supported (%d).", op);
            }
        }
        case nodeCOMPARE: {
            const bool caseInsensitive = Operand(offset, 0) == 1;
            const int partial = Operand(offset, 1);
            const Variant a = Node(table, Operand(offset, 2));
            const Variant b = Node(table, Operand(offset, 3));
            if (IsClear(a) || IsClear(b)) return Variant(false);
            if (op == coLIKE) return Variant(MatchesMask(a.AsString(), b.AsString()));
            if (op != coEQ && op != coNE) FilterErrorNumber("Operator not supported (%d).", op);
            std::string x = a.AsString(), y = b.AsString();
            if (caseInsensitive) {
                x = AnsiUpperCase(x);
                y = AnsiUpperCase(y);
            }
            if (partial > 0) {
                x = Utf8Left(x, partial);
                y = Utf8Left(y, partial);
            }
            return Variant((x == y) == (op == coEQ));
        }
        case nodeFUNC:
            if (op != coFUNC2) FilterErrorNumber("Operator not supported (%d).", op);
            return Function(table, offset);
        case nodeLISTELEM:
            if (op != coLISTELEM2) FilterErrorNumber("Operator not supported (%d).", op);
            return List(table, offset);
        default: FilterErrorNumber("iClass Out of range (%d)", cls);
    }
}

Variant TwynFilterExpression::Constant(uint16_t offset) const {
    const int type = Operand(offset, 0);
    const uint16_t literal = Operand(offset, 2);
    switch (static_cast<TFieldType>(type)) {
        case ftSmallint: {
            int16_t v;
            std::memcpy(&v, LiteralAt(literal, 2), 2);
            return Variant(static_cast<int>(v));
        }
        case ftWord: {
            uint16_t v;
            std::memcpy(&v, LiteralAt(literal, 2), 2);
            return Variant(static_cast<int>(v));
        }
        case ftInteger:
        case ftAutoInc: {
            int32_t v;
            std::memcpy(&v, LiteralAt(literal, 4), 4);
            return Variant(static_cast<int>(v));
        }
        case ftFloat:
        case ftCurrency: {
            double v;
            std::memcpy(&v, LiteralAt(literal, 8), 8);
            return Variant(v);
        }
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: return Variant(LiteralText(literal));
        case ftBoolean: {
            int16_t v;
            std::memcpy(&v, LiteralAt(literal, 2), 2);
            return Variant(v != 0);
        }
        case ftDate: {
            int32_t days;
            std::memcpy(&days, LiteralAt(literal, 4), 4);
            return Variant::FromDateTime(static_cast<double>(days) - DateDelta);
        }
        case ftTime: {
            int32_t ms;
            std::memcpy(&ms, LiteralAt(literal, 4), 4);
            return Variant::FromDateTime(static_cast<double>(ms) / MSecsPerDay);
        }
        case ftDateTime: {
            double ms;
            std::memcpy(&ms, LiteralAt(literal, 8), 8);
            return Variant::FromDateTime(ms / MSecsPerDay - DateDelta);
        }
        case ftBCD:
        case ftFMTBcd: {
            TNativeDecimal value;
            if (!ReadNativeDecimal(LiteralAt(literal, kDecimalNativeSize), value)) value = TNativeDecimal{};
            return Variant(DecimalToDouble(value));
        }
        default: FilterErrorNumber("Unknown fieldtype (%d)", type);
    }
}

bool TwynFilterExpression::ExactOperand(TDataSet& table, uint16_t offset, TNativeDecimal& value, bool& decimalField,
                                        bool& null) const {
    const uint8_t* node = NodeAt(offset, 0);
    decimalField = null = false;
    if (node[0] == nodeFIELD && node[4] == coFIELD2) {
        TField*& field = fields_[offset];
        if (field == nullptr) field = table.FieldByName(LiteralText(Operand(offset, 1)));
        if (dynamic_cast<TBCDField*>(field) == nullptr) return false;
        decimalField = true;
        std::uint8_t native[kDecimalNativeSize] = {};
        null = !field->GetData(native);
        if (!null && !ReadNativeDecimal(native, value)) value = TNativeDecimal{};
        return true;
    }
    if (node[0] == nodeUNARY && node[4] == coMINUS) {
        if (!ExactOperand(table, Operand(offset, 0), value, decimalField, null)) return false;
        value.units = -value.units;
        return true;
    }
    if (node[0] != nodeCONST || node[4] != coCONST2) return false;
    const uint16_t literal = Operand(offset, 2);
    switch (static_cast<TFieldType>(Operand(offset, 0))) {
        case ftBCD:
        case ftFMTBcd: return ReadNativeDecimal(LiteralAt(literal, kDecimalNativeSize), value);
        case ftSmallint:
        case ftWord:
        case ftInteger:
        case ftAutoInc: value = TNativeDecimal{Constant(offset).AsInt64(), 0}; return true;
        case ftFloat:
        case ftCurrency: {
            // A number its double holds as written: the double's shortest text is that number.
            double d;
            std::memcpy(&d, LiteralAt(literal, 8), 8);
            char text[64];
            const auto written = std::to_chars(text, text + sizeof text, d);
            return written.ec == std::errc() &&
                   ReadDecimalTextWhole(std::string_view(text, static_cast<size_t>(written.ptr - text)), ".", value) ==
                       TDecimalRead::ok;
        }
        default: return false;
    }
}

int TwynFilterExpression::DecimalComparison(TDataSet& table, uint16_t offset) const {
    TNativeDecimal a, b;
    bool fieldA, fieldB, nullA, nullB;
    if (!ExactOperand(table, Operand(offset, 0), a, fieldA, nullA) ||
        !ExactOperand(table, Operand(offset, 1), b, fieldB, nullB) || !(fieldA || fieldB))
        return kNoDecimalComparison;
    return nullA || nullB ? kDecimalNull : CompareDecimals(a, b);
}

Variant TwynFilterExpression::List(TDataSet& table, uint16_t offset) const {
    std::vector<Variant> items;
    // The chain is walked in a loop: a long list costs no depth.
    for (uint16_t at = offset;;) {
        const Variant v = Node(table, Operand(at, 0));
        if (v.IsArray()) {
            for (Variant& item : ItemsOf(v))
                items.push_back(std::move(item));
        } else {
            items.push_back(v);
        }
        const uint16_t next = Operand(at, 1);
        if (next == kExprNoNode || NodeAt(next, 0)[0] != nodeLISTELEM) break;
        at = next;
    }
    if (items.size() == 1) return IsClear(items[0]) ? Variant::Null() : Variant(items[0].AsString());
    return Variant::ArrayOf(std::move(items));
}

Variant TwynFilterExpression::Function(TDataSet& table, uint16_t offset) const {
    // a to z only: under Turkish rules "substring" would become "SUBSTRİNG" and name nothing.
    const std::string name = UpperCase(LiteralText(Operand(offset, 0)));
    if (name == "GETDATE") return Variant::FromDateTime(Now());
    const uint16_t argNode = Operand(offset, 1);
    const Variant arg = argNode == kExprNoNode ? Variant::Null() : Node(table, argNode);
    auto missing = [&]() -> Variant { FilterError("Invalid or missing parameter for function " + name); };
    if (name == "UPPER" || name == "LOWER") {
        if (IsClear(arg)) return Variant::Null();
        return Variant(name == "UPPER" ? UpperCase(arg.AsString()) : LowerCase(arg.AsString()));
    }
    if (name == "SUBSTRING") {
        if (IsClear(arg)) return Variant::Null();
        const std::vector<Variant> args = ItemsOf(arg);
        // A field without a value has no part: null, which every comparison takes as False.
        if (AnyClear(args)) return Variant::Null();
        std::string text;
        int start = 0, length = 0;
        try {
            text = Arg(args, 0, name).AsString();
            start = Arg(args, 1, name).AsInteger();
            if (args.size() > 2) length = args[2].AsInteger();
        } catch (const EVariantError&) {
            missing();
        }
        if (length == 0) {
            const std::string second = args[1].AsString();
            const size_t comma = second.find(',');
            length = comma == std::string::npos ? Utf8Length(text) : std::atoi(second.c_str() + comma + 1);
        }
        return Variant(Copy(text, start, length));
    }
    if (name == "TRIM" || name == "TRIMLEFT" || name == "TRIMRIGHT") {
        if (IsClear(arg)) return Variant::Null();
        const std::string s = arg.AsString();
        return Variant(name == "TRIM" ? Trim(s) : (name == "TRIMLEFT" ? TrimLeft(s) : TrimRight(s)));
    }
    if (name == "YEAR" || name == "MONTH" || name == "DAY") {
        if (IsClear(arg)) return Variant::Null();
        int y = 0, m = 0, d = 0;
        DecodeDate(arg.AsDateTime(), y, m, d);
        return Variant(static_cast<int>(static_cast<uint16_t>(name == "YEAR" ? y : (name == "MONTH" ? m : d))));
    }
    if (name == "HOUR" || name == "MINUTE" || name == "SECOND") {
        if (IsClear(arg)) return Variant::Null();
        int h = 0, mi = 0, s = 0, ms = 0;
        DecodeTime(arg.AsDateTime(), h, mi, s, ms);
        return Variant(static_cast<int>(static_cast<uint16_t>(name == "HOUR" ? h : (name == "MINUTE" ? mi : s))));
    }
    if (name == "DATE" || name == "TIME") {
        const bool date = name == "DATE";
        if (argNode == kExprNoNode) missing();
        if (IsClear(arg)) return Variant::Null();
        if (!arg.IsArray()) {
            const double v = arg.AsDateTime();
            if (date) return IntegerResult(static_cast<int64_t>(std::trunc(v)));
            return Variant(v - std::trunc(v));
        }
        const std::vector<Variant> args = ItemsOf(arg);
        if (AnyClear(args)) return Variant::Null();
        std::string text, format;
        try {
            text = Arg(args, 0, name).AsString();
            format = Arg(args, 1, name).AsString();
        } catch (const EVariantError&) {
            missing();
        }
        if (date)
            return Variant::FromDateTime(
                WithFormat(FormatSettings.ShortDateFormat, format, [&] { return StrToDate(text); }));
        return Variant::FromDateTime(
            WithFormat(FormatSettings.ShortTimeFormat, format, [&] { return StrToTime(text); }));
    }
    FilterError("Invalid function name " + name);
}

// ---------------------------------------------------------------- the typed form

namespace {

// stFieldCompare: a field compared with a constant (the commonest test), in one step; its
// field is read the field step's way (`read`), the constant is the step's own value.
enum StepCode : uint8_t {
    stConst,
    stField,
    stCompare,
    stFieldCompare,
    stAnd,
    stOr,
    stNot,
    stMinus,
    stIsBlank,
    stNotBlank
};
// How a field step reads its value: as the field's own Variant would hold it.
enum FieldRead : uint8_t { frFloat, frSmallint, frWord, frInteger, frLargeint, frBoolean };
// The kinds a typed value takes; the walk's Variants of these kinds behave alike (all
// integer kinds compare and convert the same way).
enum ValueKind : uint8_t { vkNull, vkInteger, vkFloat, vkBoolean };

constexpr int kPlanMaxHeight = 32;

struct Value {
    uint8_t kind;
    int64_t i;
    double f;
};

double FloatOf(const Value& v) {
    switch (v.kind) {
        case vkInteger: return static_cast<double>(v.i);
        case vkBoolean: return v.i != 0 ? -1 : 0;
        default: return v.f;
    }
}

bool BooleanOf(const Value& v) { return v.kind == vkFloat ? v.f != 0 : v.i != 0; }

// As CompareHolds over the Variant comparison, for two values that are not null.
bool TypedCompare(int op, const Value& a, const Value& b) {
    TVariantRelationship r;
    if (a.kind == vkInteger && b.kind == vkInteger) {
        r = a.i < b.i ? vrLessThan : (b.i < a.i ? vrGreaterThan : vrEqual);
    } else {
        const double x = FloatOf(a), y = FloatOf(b);
        if (std::isnan(x) || std::isnan(y))
            r = vrNotEqual;
        else
            r = x < y ? vrLessThan : (y < x ? vrGreaterThan : vrEqual);
    }
    return RelationHolds(op, r);
}

// Which way a field is read, or false when its Variant is not one the typed form knows
// exactly (a type of its own may read otherwise, so only these exact classes qualify).
bool FieldReadOf(TField* field, uint8_t& how) {
    const std::type_info& type = typeid(*field);
    if (type == typeid(TFloatField)) {
        if (field->DataType() != ftFloat) return false;
        how = frFloat;
        return true;
    }
    if (type == typeid(TIntegerField) || type == typeid(TSmallintField) || type == typeid(TWordField) ||
        type == typeid(TAutoIncField)) {
        how = field->DataType() == ftSmallint ? frSmallint : (field->DataType() == ftWord ? frWord : frInteger);
        return true;
    }
    if (type == typeid(TLargeintField)) {
        how = frLargeint;
        return true;
    }
    if (type == typeid(TBooleanField)) {
        how = frBoolean;
        return true;
    }
    return false;
}

// A whole-number field of storage type T as its Variant reads it.
template <class T>
void ReadWhole(const TField* field, Value& out) {
    T v = 0;
    if (!field->GetData(&v))
        out.kind = vkNull;
    else
        out = Value{vkInteger, v, 0};
}

// Reads a field as its Variant would; false when the walk must read it (a float field
// turned into a currency one rounds its value).
bool ReadField(const TField* field, uint8_t how, Value& out) {
    switch (how) {
        case frFloat: {
            if (static_cast<const TFloatField*>(field)->Currency) return false;
            double v = 0;
            if (!field->GetData(&v))
                out.kind = vkNull;
            else
                out = Value{vkFloat, 0, v};
            return true;
        }
        case frSmallint: ReadWhole<int16_t>(field, out); return true;
        case frWord: ReadWhole<uint16_t>(field, out); return true;
        case frInteger: ReadWhole<int32_t>(field, out); return true;
        case frLargeint: ReadWhole<int64_t>(field, out); return true;
        case frBoolean: {
            int16_t v = 0;
            if (!field->GetData(&v))
                out.kind = vkNull;
            else
                out = Value{vkBoolean, v != 0, 0};
            return true;
        }
        default: return false;
    }
}

// The bytes a field step's value takes in native form.
int ReadWidth(uint8_t how) {
    switch (how) {
        case frFloat:
        case frLargeint: return 8;
        case frInteger: return 4;
        case frSmallint:
        case frWord:
        case frBoolean: return 2;
        default: return 0;
    }
}

// RelationHolds over the relation TypedCompare finds, for two numbers of one kind: a NaN
// stands in no order and is equal to nothing, which the plain comparisons say as well.
template <class T>
[[gnu::always_inline]] inline bool Holds(int op, T a, T b) {
    switch (op) {
        case coEQ: return a == b;
        case coNE: return !(a == b);
        case coGT: return a > b;
        case coLT: return a < b;
        case coGE: return a >= b;
        case coLE: return a <= b;
        default: return false;
    }
}

}  // namespace

namespace {

// One comparison of a stored record's field with its constant, made for one way of reading
// and one operator: 0 or 1, or -1 when the dataset must read the value (kept elsewhere, or a
// currency field's rounding).
// The comparison of a slot that holds its value (not null, not kept elsewhere) with the
// step's constant.
template <class Step, uint8_t Read, int Op, bool Whole>
[[gnu::always_inline]] inline int SlotHolds(const Step& s, const uint8_t* slot) {
    if constexpr (Read == frFloat) {
        double v;
        std::memcpy(&v, slot + 1, sizeof v);
        return Holds(Op, v, s.f);
    } else {
        int64_t v;
        if constexpr (Read == frSmallint) {
            int16_t x;
            std::memcpy(&x, slot + 1, 2);
            v = x;
        } else if constexpr (Read == frWord) {
            uint16_t x;
            std::memcpy(&x, slot + 1, 2);
            v = x;
        } else if constexpr (Read == frInteger) {
            int32_t x;
            std::memcpy(&x, slot + 1, 4);
            v = x;
        } else if constexpr (Read == frLargeint) {
            std::memcpy(&v, slot + 1, 8);
        } else {
            int16_t x;
            std::memcpy(&x, slot + 1, 2);
            v = x != 0 ? -1 : 0;
        }  // a Boolean
        if constexpr (Whole)
            return Holds(Op, v, s.i);
        else
            return Holds(Op, static_cast<double>(v), s.f);
    }
}

template <class Step, uint8_t Read, int Op, bool Whole>
int StoredCompare(const Step& s, const uint8_t* record) {
    const uint8_t* slot = record + s.slot;
    if (slot[0] > kDirectSlotInPlaceMax) return -1;
    if constexpr (Read == frFloat) {
        if (static_cast<const TFloatField*>(s.field)->Currency) return -1;
    }
    if (slot[0] == 0) return 0;  // a null compares with nothing
    return SlotHolds<Step, Read, Op, Whole>(s, slot);
}

template <class Step, uint8_t Read, int Op>
auto CompareFor(bool whole) {
    return whole ? &StoredCompare<Step, Read, Op, true> : &StoredCompare<Step, Read, Op, false>;
}

template <class Step, uint8_t Read>
auto CompareFor(int op, bool whole) {
    switch (op) {
        case coEQ: return CompareFor<Step, Read, coEQ>(whole);
        case coNE: return CompareFor<Step, Read, coNE>(whole);
        case coGT: return CompareFor<Step, Read, coGT>(whole);
        case coLT: return CompareFor<Step, Read, coLT>(whole);
        case coGE: return CompareFor<Step, Read, coGE>(whole);
        default: return CompareFor<Step, Read, coLE>(whole);
    }
}

template <class Step>
auto CompareFor(uint8_t read, int op, bool whole) {
    switch (read) {
        case frFloat: return CompareFor<Step, frFloat>(op, whole);
        case frSmallint: return CompareFor<Step, frSmallint>(op, whole);
        case frWord: return CompareFor<Step, frWord>(op, whole);
        case frInteger: return CompareFor<Step, frInteger>(op, whole);
        case frLargeint: return CompareFor<Step, frLargeint>(op, whole);
        default: return CompareFor<Step, frBoolean>(op, whole);
    }
}

// The operators in the order of a comparison's inline code (see InlineCode).
constexpr int kInlineOps[6] = {coEQ, coNE, coGT, coLT, coGE, coLE};

// The values v for which Holds(op, v, c) is true, as lo <= v <= hi (negated: outside it). A
// strict bound is the next double towards the interval; a comparison that holds for no value
// (with NaN, above infinity, below minus infinity) gets a NaN bound, which nothing meets.
void FloatInterval(int op, double c, double& lo, double& hi, bool& negate) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    negate = false;
    lo = -inf;
    hi = inf;
    switch (op) {
        case coEQ: lo = hi = c; break;
        case coNE:
            lo = hi = c;
            negate = true;
            break;
        case coGE: lo = c; break;
        case coLE: hi = c; break;
        case coGT: lo = std::isnan(c) || c == inf ? none : std::nextafter(c, inf); break;
        case coLT: hi = std::isnan(c) || c == -inf ? none : std::nextafter(c, -inf); break;
        default: lo = hi = none; break;
    }
}

// A scan's code for a comparison: its way of reading, whether whole numbers, its operator.
uint8_t InlineCode(uint8_t read, int op, bool whole) {
    int k = 0;
    while (k < 5 && kInlineOps[k] != op)
        ++k;
    return static_cast<uint8_t>(read * 12 + (whole ? 6 : 0) + k);
}

// StoredCompare's value and comparison for a slot that holds its value.
template <class Step, uint8_t Read, int OpIndex, bool Whole>
[[gnu::always_inline]] inline int InlineBody(const Step& s, const uint8_t* slot) {
    return SlotHolds<Step, Read, kInlineOps[OpIndex], Whole>(s, slot);
}

}  // namespace

// StoredCompare without the currency switch (a scan asks it once), inline: one switch on the
// comparison's code in place of a call.
[[gnu::always_inline]] inline int TwynFilterExpression::CompareInline(const StoredStep& s, const uint8_t* record) {
    const uint8_t* slot = record + s.slot;
    if (slot[0] > kDirectSlotInPlaceMax) return -1;
    if (slot[0] == 0) return 0;  // a null compares with nothing
    switch (s.inlineCode) {
        // clang-format off
#define VELMO_INLINE_CASE(R, O) \
    case R * 12 + O: return InlineBody<StoredStep, R, O, false>(s, slot); \
    case R * 12 + 6 + O: return InlineBody<StoredStep, R, O, true>(s, slot);
#define VELMO_INLINE_READ(R) \
    VELMO_INLINE_CASE(R, 0) VELMO_INLINE_CASE(R, 1) VELMO_INLINE_CASE(R, 2) \
    VELMO_INLINE_CASE(R, 3) VELMO_INLINE_CASE(R, 4) VELMO_INLINE_CASE(R, 5)
        VELMO_INLINE_READ(frFloat)
        VELMO_INLINE_READ(frSmallint)
        VELMO_INLINE_READ(frWord)
        VELMO_INLINE_READ(frInteger)
        VELMO_INLINE_READ(frLargeint)
        VELMO_INLINE_READ(frBoolean)
#undef VELMO_INLINE_READ
#undef VELMO_INLINE_CASE
        // clang-format on
        default: return -1;
    }
}

namespace {

// Records are separate allocations: a scan asks for the one a few places on (left: the
// records from p on) while it tests this one, all of its lines, as the walk copies those it
// accepts. A record need not start a line, so it may reach into one line more than its size
// fills (the next record's first, when it does not).
template <int Direction>
[[gnu::always_inline]] inline void PrefetchAhead(TwynRecord* const* p, int left, int bytes) {
    constexpr int kAhead = 8;
    if (left <= kAhead) return;
    const char* ahead = reinterpret_cast<const char*>(p[Direction * kAhead]);
    // Three lines hold a record of up to 129 bytes wherever it starts (the usual line table's).
    __builtin_prefetch(ahead);
    __builtin_prefetch(ahead + 64);
    __builtin_prefetch(ahead + 128);
    if (bytes > 129) {
        for (int b = 192; b < bytes + 63; b += 64)
            __builtin_prefetch(ahead + b);
    }
}

// The walk of a run the scans share: the first record whose answer is not a refusal (0) ends
// it, with that answer; n when the filter refused every record.
template <int Direction, class AnswerOf>
[[gnu::always_inline]] inline int ScanRun(TwynRecord* const* first, int n, int prefetchBytes, int& answer,
                                          const AnswerOf& answerOf) {
    for (int k = 0; k < n; ++k) {
        TwynRecord* const* p = first + Direction * k;
        PrefetchAhead<Direction>(p, n - k, prefetchBytes);
        const int r = answerOf(reinterpret_cast<const uint8_t*>(*p));
        if (r != 0) {
            answer = r;
            return k;
        }
    }
    return n;
}

}  // namespace

template <int Direction>
int TwynFilterExpression::ScanJoin(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const {
    // As RunStored: the first comparison that does not give the join's neutral answer (true for
    // and, false for or) decides, and a record every comparison left open is what the neutral
    // answer says. The comparisons are made inline (one switch each), not through their calls.
    const StoredStep* const steps = stored_.data();
    const StoredStep* const end = steps + stored_.size();
    const int neutral = storedJoin_ == scAnd ? 1 : 0;
    return ScanRun<Direction>(first, n, prefetchBytes, answer, [&](const uint8_t* record) {
        int r = neutral;
        for (const StoredStep* s = steps; s != end; ++s) {
            r = CompareInline(*s, record);
            if (r != neutral) break;
        }
        return r;
    });
}

template <int Direction>
int TwynFilterExpression::SkipRejectedOneByOne(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const {
    return ScanRun<Direction>(first, n, prefetchBytes, answer,
                              [&](const uint8_t* record) { return RunStored(record); });
}

namespace {

// The answer of interval tests of floats joined by one join (Neutral: its neutral answer) for
// one record: 1, 0, or -1 when a value is the dataset's to read.
template <int Neutral, class FloatTest>
[[gnu::always_inline]] inline int FloatAnswer(const FloatTest* tests, const FloatTest* end, const uint8_t* record) {
    int r = Neutral;
    for (const FloatTest* t = tests; t != end; ++t) {
        const uint8_t* slot = record + t->slot;
        const uint8_t b = slot[0];
        if (static_cast<uint8_t>(b - 1) >= kDirectSlotInPlaceMax) {
            // A null compares with nothing; a value kept elsewhere is the dataset's to read.
            r = b == 0 ? 0 : -1;
            if (r != Neutral) break;
            continue;
        }
        double v;
        std::memcpy(&v, slot + 1, sizeof v);
        r = ((v >= t->lo) & (v <= t->hi)) != t->negate;
        if (r != Neutral) break;
    }
    return r;
}

}  // namespace

template <int Direction, int Neutral>
int TwynFilterExpression::ScanFloats(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const {
    // ScanJoin with every comparison an interval test of a float, the join known here.
    const FloatTest* const tests = floatTests_.data();
    const FloatTest* const end = tests + floatTests_.size();
    return ScanRun<Direction>(first, n, prefetchBytes, answer,
                              [&](const uint8_t* record) { return FloatAnswer<Neutral>(tests, end, record); });
}

template <int Neutral>
int TwynFilterExpression::CountFloats(TwynRecord* const* first, int n, int prefetchBytes, int& open) const {
    const FloatTest* const tests = floatTests_.data();
    const FloatTest* const end = tests + floatTests_.size();
    int count = 0;
    for (int k = 0; k < n; ++k) {
        PrefetchAhead<1>(first + k, n - k, prefetchBytes);
        const int r = FloatAnswer<Neutral>(tests, end, reinterpret_cast<const uint8_t*>(first[k]));
        if (r < 0) {
            open = k;
            return count;
        }
        count += r;
    }
    open = n;
    return count;
}

int TwynFilterExpression::CountAcceptedForward(TwynRecord* const* first, int n, int prefetchBytes, int& open) const {
    if (!storedFloats_ || storedJoin_ == scCompare) return -1;
    // As SkipRejectedIn: a float field shown as money reads rounded, the dataset answers.
    for (const bool* money : moneySwitches_) {
        if (*money) return -1;
    }
    return storedJoin_ == scAnd ? CountFloats<1>(first, n, prefetchBytes, open)
                                : CountFloats<0>(first, n, prefetchBytes, open);
}

template int TwynFilterExpression::SkipRejectedOneByOne<1>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::SkipRejectedOneByOne<-1>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanJoin<1>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanJoin<-1>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanFloats<1, 0>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanFloats<1, 1>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanFloats<-1, 0>(TwynRecord* const*, int, int, int&) const;
template int TwynFilterExpression::ScanFloats<-1, 1>(TwynRecord* const*, int, int, int&) const;

bool TwynFilterExpression::ReadsCurrencyField() const {
    for (const StoredStep& s : stored_) {
        if (s.code == scCompare && s.field != nullptr && static_cast<const TFloatField*>(s.field)->Currency)
            return true;
    }
    return false;
}

void TwynFilterExpression::PlanStored() const {
    stored_.clear();
    storedUsable_ = false;
    storedJoin_ = scCompare;
    storedFloats_ = false;
    floatTests_.clear();
    bool floats = true;
    moneySwitches_.clear();
    if (!planUsable_ || planHeight_ > 64) return;
    for (size_t k = 0; k < plan_.size(); ++k) {
        Step s = plan_[k];
        // A constant compared with a field: the field compared with the constant, the operator
        // turned round (the relation of two numbers turned round is the opposite one).
        if (s.code == stConst && k + 2 < plan_.size() && plan_[k + 1].code == stField &&
            plan_[k + 2].code == stCompare) {
            const int op = plan_[k + 2].op;
            s.code = stFieldCompare;
            s.field = plan_[k + 1].field;
            s.read = plan_[k + 1].op;
            s.op = static_cast<uint8_t>(op == coGT   ? coLT
                                        : op == coLT ? coGT
                                        : op == coGE ? coLE
                                        : op == coLE ? coGE
                                                     : op);
            k += 2;
        }
        StoredStep t{};
        switch (s.code) {
            case stAnd: t.code = scAnd; break;
            case stOr: t.code = scOr; break;
            case stNot: t.code = scNot; break;
            case stFieldCompare: {
                // A stored field (a calculated one would need the record calculated first) whose slot
                // holds exactly the native value.
                const TField* field = s.field;
                if (field->FieldKind() != fkData || field->DirectSlot() < 0 || field->DirectSize() != ReadWidth(s.read))
                    return;
                t.code = scCompare;
                t.op = s.op;
                t.read = s.read;
                t.slot = field->DirectSlot();
                t.field = s.read == frFloat ? field : nullptr;
                // TypedCompare: whole numbers when both sides are; otherwise floats, a Boolean as -1 or 0.
                const bool fieldWhole = s.read != frFloat && s.read != frBoolean;
                t.whole = fieldWhole && s.kind == vkInteger;
                t.i = s.i;
                t.f = FloatOf(Value{s.kind, s.i, s.f});
                t.compare = CompareFor<StoredStep>(t.read, t.op, t.whole);
                t.inlineCode = InlineCode(t.read, t.op, t.whole);
                FloatInterval(t.op, t.f, t.lo, t.hi, t.negate);
                floats &= t.read == frFloat;
                if (t.read == frFloat) moneySwitches_.push_back(&static_cast<const TFloatField*>(field)->Currency);
                break;
            }
            default: return;  // a value that is not a Boolean: the typed form answers
        }
        stored_.push_back(t);
    }
    storedUsable_ = true;
    // scCompare: mixed joins, evaluated step by step.
    bool ands = false, ors = false, nots = false;
    for (const StoredStep& t : stored_) {
        ands |= t.code == scAnd;
        ors |= t.code == scOr;
        nots |= t.code == scNot;
    }
    storedJoin_ = nots || (ands && ors) ? scCompare : (ors ? scOr : scAnd);
    storedFloats_ = floats;
    floatTests_.clear();
    if (floats) {
        for (const StoredStep& t : stored_) {
            if (t.code == scCompare) floatTests_.push_back(FloatTest{t.slot, t.negate, t.lo, t.hi});
        }
    }
    // One join throughout: the comparisons alone say it all.
    if (storedJoin_ != scCompare) {
        std::erase_if(stored_, [](const StoredStep& t) { return t.code != scCompare; });
    }
}

bool TwynFilterExpression::Accepts(TDataSet& table) const {
    if (PlanFor(table)) {
        const int answer = RunPlan(ReadField);
        if (answer >= 0) return answer != 0;
    }
    return AcceptsByWalk(table);
}

bool TwynFilterExpression::PlanFor(TDataSet& table) const {
    if (planTable_ == &table) return planUsable_;
    planTable_ = &table;
    plan_.clear();
    planHeight_ = 0;
    try {
        planUsable_ = Plan(table, 0, 0);
    } catch (...) {
        // A tree the walk would refuse is the walk's to refuse, with its own message.
        planUsable_ = false;
    }
    if (!planUsable_) plan_.clear();
    PlanStored();
    return planUsable_;
}

bool TwynFilterExpression::Plan(TDataSet& table, uint16_t offset, int height) const {
    if (height + 1 > kPlanMaxHeight) return false;
    planHeight_ = std::max(planHeight_, height + 1);
    const uint8_t* node = NodeAt(offset, 0);
    const int cls = node[0];
    const int op = node[4];
    Step step{};
    switch (cls) {
        case nodeFIELD: {
            if (op != coFIELD2) return false;
            TField* field = table.FindField(LiteralText(Operand(offset, 1)));
            if (field == nullptr || !FieldReadOf(field, step.op)) return false;
            step.code = stField;
            step.field = field;
            break;
        }
        case nodeCONST: {
            if (op != coCONST2) return false;
            const int type = Operand(offset, 0);
            switch (static_cast<TFieldType>(type)) {
                case ftSmallint:
                case ftWord:
                case ftInteger:
                case ftAutoInc:
                case ftFloat:
                case ftCurrency:
                case ftFMTBcd:  // its nearest double, as the walk reads it beside any field but a decimal
                case ftBoolean: break;
                default: return false;
            }
            const Variant v = Constant(offset);
            step.code = stConst;
            if (v.VarType() == varBoolean)
                step.kind = vkBoolean, step.i = v.AsBoolean();
            else if (v.VarType() == varDouble)
                step.kind = vkFloat, step.f = v.AsFloat();
            else
                step.kind = vkInteger, step.i = v.AsInt64();
            break;
        }
        case nodeUNARY: {
            if (op != coISBLANK && op != coNOTBLANK && op != coNOT && op != coMINUS) return false;
            if (!Plan(table, Operand(offset, 0), height)) return false;
            step.code = op == coISBLANK ? stIsBlank : (op == coNOTBLANK ? stNotBlank : (op == coNOT ? stNot : stMinus));
            break;
        }
        case nodeBINARY: {
            if (!(op >= coEQ && op <= coLE) && op != coAND && op != coOR) return false;
            if (!Plan(table, Operand(offset, 0), height) || !Plan(table, Operand(offset, 1), height + 1)) return false;
            step.code = op == coAND ? stAnd : (op == coOR ? stOr : stCompare);
            step.op = static_cast<uint8_t>(op);
            const size_t n = plan_.size();
            if (step.code == stCompare && n >= 2 && plan_[n - 2].code == stField && plan_[n - 1].code == stConst) {
                step = plan_[n - 1];
                step.code = stFieldCompare;
                step.field = plan_[n - 2].field;
                step.read = plan_[n - 2].op;
                step.op = static_cast<uint8_t>(op);
                plan_.resize(n - 2);
            }
            break;
        }
        default: return false;
    }
    plan_.push_back(step);
    return true;
}

template <class Reader>
int TwynFilterExpression::RunPlan(const Reader& read) const {
    Value stack[kPlanMaxHeight];
    int top = 0;
    for (const Step& s : plan_) {
        switch (s.code) {
            case stConst: stack[top++] = Value{s.kind, s.i, s.f}; break;
            case stField:
                if (!read(s.field, s.op, stack[top++])) return -1;
                break;
            case stFieldCompare: {
                Value& a = stack[top++];
                if (!read(s.field, s.read, a)) return -1;
                const bool r = a.kind != vkNull && TypedCompare(s.op, a, Value{s.kind, s.i, s.f});
                a = Value{vkBoolean, r, 0};
                break;
            }
            case stCompare:
            case stAnd:
            case stOr: {
                const Value b = stack[--top];
                Value& a = stack[top - 1];
                const bool anyNull = a.kind == vkNull || b.kind == vkNull;
                bool r;
                if (s.code == stCompare)
                    r = !anyNull && TypedCompare(s.op, a, b);
                else if (s.code == stAnd)
                    r = !anyNull && BooleanOf(a) && BooleanOf(b);
                else
                    r = !anyNull && (BooleanOf(a) || BooleanOf(b));
                a = Value{vkBoolean, r, 0};
                break;
            }
            case stNot: {
                Value& a = stack[top - 1];
                if (a.kind == vkBoolean)
                    a.i = a.i == 0;
                else if (a.kind == vkInteger)
                    a.i = ~a.i;
                else if (a.kind == vkFloat)
                    a = Value{vkBoolean, !(a.f != 0), 0};
                break;
            }
            case stMinus: {
                Value& a = stack[top - 1];
                if (a.kind == vkInteger) {
                    // The walk refuses the one integer without a negation.
                    if (a.i == std::numeric_limits<int64_t>::min()) return -1;
                    a.i = -a.i;
                } else if (a.kind != vkNull) {
                    a = Value{vkFloat, 0, -FloatOf(a)};
                }
                break;
            }
            case stIsBlank:
            case stNotBlank: {
                Value& a = stack[top - 1];
                a = Value{vkBoolean, (a.kind == vkNull) == (s.code == stIsBlank), 0};
                break;
            }
            default: return -1;
        }
    }
    // A null result goes to the walk, which refuses it through the Variant's conversion.
    if (top != 1 || stack[0].kind == vkNull) return -1;
    return BooleanOf(stack[0]) ? 1 : 0;
}
