// TParam and TParams: named values for statements.
#include "platform/data/params.h"

#include "platform/rtl/component.h"
#include "platform/rtl/text.h"

namespace {

// Variant kinds with no case here give ftUnknown.
TFieldType TypeOfValue(const Variant& value) {
    switch (value.VarType()) {
        case varString: return ftString;
        case varSmallint: return ftSmallint;
        case varInteger: return ftInteger;
        case varInt64: return ftLargeint;
        case varDouble: return ftFloat;
        case varCurrency: return ftCurrency;
        case varDate: return ftDateTime;
        case varBoolean: return ftBoolean;
        default: return ftUnknown;
    }
}

}  // namespace

TParam::TParam(TParams* collection, std::string name, TParamType paramType)
    : Name(std::move(name)), ParamType(paramType), collection_(collection) {}

// The type is taken from the value only while it is still unknown. An empty variant is stored as
// null, and the parameter counts as bound either way.
void TParam::SetValue(const Variant& value) {
    if (DataType == ftUnknown) DataType = TypeOfValue(value);
    value_ = value.IsEmpty() ? Variant::Null() : value;
    Bound = true;
}

// Type and Bound are kept; only the value becomes null.
void TParam::Clear() { value_ = Variant::Null(); }

// A null parameter reads as an empty string, 0 or false instead of being converted.
std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }
int TParam::AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
std::int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : value_.AsInt64(); }
double TParam::AsFloat() const { return IsNull() ? 0 : value_.AsFloat(); }
double TParam::AsCurrency() const { return IsNull() ? 0 : value_.AsCurrency(); }
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime(); }

// The type is set before SetValue, so it replaces any earlier type and SetValue's own type choice
// never applies.
void TParam::SetAsString(const std::string& value) {
    DataType = ftString;
    SetValue(Variant(value));
}
void TParam::SetAsMemo(const std::string& value) {
    DataType = ftMemo;
    SetValue(Variant(value));
}
void TParam::SetAsInteger(int value) {
    DataType = ftInteger;
    SetValue(Variant(value));
}
void TParam::SetAsSmallInt(int value) {
    DataType = ftSmallint;
    SetValue(Variant(value));
}
void TParam::SetAsWord(int value) {
    DataType = ftWord;
    SetValue(Variant(value));
}
void TParam::SetAsLargeInt(std::int64_t value) {
    DataType = ftLargeint;
    SetValue(Variant(static_cast<long long>(value)));
}
void TParam::SetAsFloat(double value) {
    DataType = ftFloat;
    SetValue(Variant(value));
}
void TParam::SetAsCurrency(double value) {
    DataType = ftCurrency;
    SetValue(Variant::FromCurrency(value));
}
void TParam::SetAsBoolean(bool value) {
    DataType = ftBoolean;
    SetValue(Variant(value));
}
void TParam::SetAsDate(TDateTime value) {
    DataType = ftDate;
    SetValue(Variant::FromDateTime(value));
}
void TParam::SetAsTime(TDateTime value) {
    DataType = ftTime;
    SetValue(Variant::FromDateTime(value));
}
void TParam::SetAsDateTime(TDateTime value) {
    DataType = ftDateTime;
    SetValue(Variant::FromDateTime(value));
}

// Everything but collection_ is copied, so the copy stays in its own list.
void TParam::Assign(const TParam& other) {
    if (&other == this) return;
    Name = other.Name;
    ParamType = other.ParamType;
    DataType = other.DataType;
    Size = other.Size;
    Precision = other.Precision;
    value_ = other.value_;
    Bound = other.Bound;
}

int TParam::Index() const {
    if (collection_ == nullptr) return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if ((*collection_)[i] == this) return i;
    return -1;
}

// ---- TParams ----

TParam* TParams::operator[](int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

// Names are not checked for duplicates; FindParam then returns the first one.
TParam* TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
    items_.push_back(std::make_unique<TParam>(this, name, paramType));
    items_.back()->DataType = type;
    return items_.back().get();
}

TParam* TParams::AddParam(const std::string& name) { return CreateParam(ftUnknown, name, ptUnknown); }

void TParams::Clear() { items_.clear(); }

void TParams::Delete(int index) {
    (void)(*this)[index];
    // The operator[] call above has already raised EListError for a bad index.
    items_.erase(items_.begin() + index);
}

TParam* TParams::FindParam(const std::string& name) const {
    for (const auto& p : items_)
        if (SameText(p->Name, name)) return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const std::string& name) const {
    TParam* p = FindParam(name);
    if (p == nullptr) DatabaseErrorFmt(DataMessages::ParameterNotFound, {name}, owner_);
    return p;
}

// AddParam only makes room; Assign then overwrites name, types, value and Bound.
void TParams::Assign(const TParams& other) {
    if (&other == this) return;
    Clear();
    for (const auto& p : other.items_) {
        TParam* copy = AddParam(p->Name);
        copy->Assign(*p);
    }
}

// Parameters are matched by name, case-insensitively; Size, Precision and ParamType stay as they
// were, and names only in old are ignored.
void TParams::AssignValues(const TParams& old) {
    for (const auto& p : items_) {
        TParam* before = old.FindParam(p->Name);
        if (before == nullptr) continue;
        p->DataType = before->DataType;
        p->value_ = before->value_;
        p->Bound = before->Bound;
    }
}

Variant TParams::ParamValues(const std::string& names) const {
    std::vector<std::string> list;
    std::string part;
    // Only ';' separates names here, unlike SplitFieldNames; the added ';' flushes the last name,
    // so "A; B" gives {"A","B"}.
    for (char c : names + ";") {
        if (c == ';') {
            std::string t = Trim(part);
            if (!t.empty()) list.push_back(t);
            part.clear();
        } else {
            part += c;
        }
    }
    // One name gives that parameter's value itself; any other count, zero included, gives an array
    // in list order.
    if (list.size() == 1) return ParamByName(list[0])->Value();
    std::vector<Variant> values;
    for (const auto& n : list)
        values.push_back(ParamByName(n)->Value());
    return Variant::ArrayOf(std::move(values));
}
