// TFieldDefs and TIndexDefs: lists of column and index definitions.
#include "platform/data/fielddefs.h"

#include "platform/data/dataset.h"
#include "platform/rtl/text.h"

namespace {

[[noreturn]] void ListIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

std::vector<std::string> SplitFieldNames(const std::string& names) {
    std::vector<std::string> out;
    std::string part;
    auto flush = [&] {
        std::string t = Trim(part);
        if (!t.empty()) out.push_back(t);
        part.clear();
    };
    for (char c : names) {
        if (c == ';' || c == ',')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

// ---- TFieldDef ----

TFieldDef::TFieldDef(TFieldDefs* collection, std::string name, TFieldType type, int size, bool required,
                     int fieldNo)
    : Name(std::move(name)), DataType(type), Size(size), Required(required), collection_(collection),
      fieldNo_(fieldNo) {}

int TFieldDef::Index() const { return fieldNo_ - 1; }

TField* TFieldDef::CreateField(TComponent* owner) const {
    TField* field = CreateFieldOfType(DataType, owner);
    if (field == nullptr) DatabaseErrorFmt("Field '%s' is of an unknown type", {Name});
    try {
        if (DataType == ftString || DataType == ftFixedChar || DataType == ftWideString ||
            DataType == ftBytes || DataType == ftVarBytes || DataType == ftMemo || DataType == ftBlob ||
            DataType == ftBCD || DataType == ftFMTBcd)
            field->SetSize(Size);
        if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->Precision = Precision;
        field->SetFieldName(Name);
        field->Required = Required || Attributes.Contains(faRequired);
        field->ReadOnly = Attributes.Contains(faReadonly);
        if (InternalCalcField) field->SetFieldKind(fkInternalCalc);
        if (collection_ != nullptr && collection_->DataSet() != nullptr)
            field->SetDataSet(collection_->DataSet());
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

// ---- TFieldDefs ----

TFieldDef* TFieldDefs::operator[](int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    items_.push_back(std::make_unique<TFieldDef>(this, name, type, size, required, Count() + 1));
    Updated = false;
    return items_.back().get();
}

TFieldDef* TFieldDefs::AddFieldDef() { return Add("", ftUnknown); }

void TFieldDefs::Clear() {
    items_.clear();
    Updated = false;
}

void TFieldDefs::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
    Renumber();
}

void TFieldDefs::Renumber() {
    int n = 1;
    for (auto& d : items_) d->fieldNo_ = n++;
}

int TFieldDefs::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<size_t>(i)]->Name, name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const {
    int i = IndexOf(name);
    if (i < 0) DatabaseErrorFmt(DataMessages::FieldNotFound, {name}, dataSet_);
    return items_[static_cast<size_t>(i)].get();
}

void TFieldDefs::Assign(const TFieldDefs& other) {
    if (&other == this) return;
    Clear();
    for (const auto& d : other.items_) {
        TFieldDef* copy = Add(d->Name, d->DataType, d->Size, d->Required);
        copy->Precision = d->Precision;
        copy->Attributes = d->Attributes;
        copy->InternalCalcField = d->InternalCalcField;
    }
}

void TFieldDefs::Update() {
    if (Updated || dataSet_ == nullptr) return;
    dataSet_->InitFieldDefs();
    Updated = true;
}

// ---- TIndexDefs ----

TIndexDef* TIndexDefs::operator[](int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
    items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
    return items_.back().get();
}

TIndexDef* TIndexDefs::AddIndexDef() { return Add("", "", {}); }

void TIndexDefs::Clear() { items_.clear(); }

void TIndexDefs::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
}

int TIndexDefs::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<size_t>(i)]->Name, name)) return i;
    return -1;
}

TIndexDef* TIndexDefs::FindIndexDef(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

TIndexDef* TIndexDefs::Find(const std::string& name) const {
    TIndexDef* def = FindIndexDef(name);
    if (def == nullptr) DatabaseErrorFmt(DataMessages::IndexNotFound, {name});
    return def;
}

TIndexDef* TIndexDefs::GetIndexForFields(const std::string& fields, bool caseInsensitive) const {
    auto wanted = SplitFieldNames(fields);
    for (const auto& def : items_) {
        if (def->Options.Contains(ixExpression)) continue;
        if (caseInsensitive != def->Options.Contains(ixCaseInsensitive)) continue;
        auto have = SplitFieldNames(def->Fields);
        if (have.size() < wanted.size()) continue;
        bool match = true;
        for (size_t i = 0; i < wanted.size() && match; ++i) match = SameText(have[i], wanted[i]);
        if (match) return def.get();
    }
    return nullptr;
}

void TIndexDefs::Assign(const TIndexDefs& other) {
    if (&other == this) return;
    Clear();
    for (const auto& d : other.items_) {
        TIndexDef* copy = Add(d->Name, d->Fields, d->Options);
        copy->DescFields = d->DescFields;
        copy->CaseInsFields = d->CaseInsFields;
        copy->Expression = d->Expression;
        copy->Source = d->Source;
        copy->GroupingLevel = d->GroupingLevel;
    }
}
