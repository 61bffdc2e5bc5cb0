// Named statement parameters: TParam keeps a name, a data type, a direction and a value;
// TParams is the ordered list a query builds from its SQL text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParams;

class TParam {
public:
    explicit TParam(TParams* collection = nullptr, std::string name = {}, TParamType paramType = ptUnknown);

    std::string Name;
    TParamType ParamType = ptUnknown;
    // ftUnknown until declared or until the first value gives one: text ftString, 8/16-bit
    // integer ftSmallint, 32-bit ftInteger, 64-bit ftLargeint, float ftFloat, currency
    // ftCurrency, date ftDateTime, boolean ftBoolean. Once set it stays for later values.
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;

    // A parameter never given a value is null.
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value);
    bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
    // True once a value was given (Clear keeps it bound: a deliberate null).
    bool Bound = false;
    void Clear();

    // The typed setters also set DataType, as the class library does.
    std::string AsString() const;
    void SetAsString(const std::string& value);
    std::string AsMemo() const { return AsString(); }
    void SetAsMemo(const std::string& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    int AsSmallInt() const { return AsInteger(); }
    void SetAsSmallInt(int value);
    int AsWord() const { return AsInteger(); }
    void SetAsWord(int value);
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsCurrency() const;
    void SetAsCurrency(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime value);
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);

    // Copies name, types and value.
    void Assign(const TParam& other);
    TParams* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TParams;
    TParams* collection_;
    Variant value_ = Variant::Null();
};

class TParams {
public:
    explicit TParams(TComponent* owner = nullptr) : owner_(owner) {}
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside 0..Count()-1.
    TParam* operator[](int index) const;
    TParam* Items(int index) const { return (*this)[index]; }
    TParam* CreateParam(TFieldType type, const std::string& name, TParamType paramType);
    TParam* AddParam(const std::string& name);
    void Clear();
    void Delete(int index);
    // Names compare without regard to case (ASCII). FindParam: null when absent; ParamByName
    // raises "<owner>: Parameter '<name>' not found".
    TParam* FindParam(const std::string& name) const;
    TParam* ParamByName(const std::string& name) const;
    // Copies every parameter of other (replacing the list).
    void Assign(const TParams& other);
    // Keeps the value and type of every parameter of `old` whose name is also here.
    void AssignValues(const TParams& old);
    // "A;B" → values of those parameters, as one variant or an array.
    Variant ParamValues(const std::string& names) const;
    TComponent* Owner() const { return owner_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    TComponent* owner_;
    std::vector<std::unique_ptr<TParam>> items_;
};
