// TFieldDefs and TIndexDefs: lists of column and index definitions.
#include "platform/data/fielddefs.h"

#include <algorithm>
#include <functional>

#include "platform/data/dataset.h"
#include "platform/rtl/text.h"

namespace {

// Both lists' operator[] and TIndexDefs::Delete raise through this, so the message is the same
// everywhere; it always throws, so callers need no return path after it.
[[noreturn]] void ListIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// Both ';' and ',' separate names, and each part is trimmed; "A; ,B," gives "A", then a blank part
// that is dropped, then "B", so the result is {"A","B"}.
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
    // The last name has no separator after it, so it is only taken by this final flush.
    flush();
    return out;
}

// ---- TFieldDef ----

TFieldDef::TFieldDef(TFieldDefs* collection, std::string name, TFieldType type, int size, bool required, int fieldNo)
    : Name(std::move(name)),
      DataType(type),
      Size(size),
      Required(required),
      collection_(collection),
      fieldNo_(fieldNo) {}

// Found by pointer identity with a linear search; -1 for a definition with no collection or one no
// longer in it.
int TFieldDef::Index() const {
    if (collection_ == nullptr) return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if ((*collection_)[i] == this) return i;
    return -1;
}

// Made on first use, with this definition as parent so that Renumber in the child list can climb
// to the top list; the dataset is taken from this definition's own collection.
TFieldDefs& TFieldDef::ChildDefs() {
    if (!childDefs_)
        childDefs_ = std::make_unique<TFieldDefs>(collection_ != nullptr ? collection_->DataSet() : nullptr, this);
    return *childDefs_;
}

// False both when ChildDefs() was never called and when it was called but nothing was added, so
// calling ChildDefs() alone does not make a definition an object one.
bool TFieldDef::HasChildDefs() const { return childDefs_ && childDefs_->Count() > 0; }

TFieldDef* TFieldDef::ParentDef() const { return collection_ != nullptr ? collection_->ParentDef() : nullptr; }

// One number for the definition itself plus its parts, repeated Size times for an array (a
// negative Size counts as 0). An ADT with two plain parts spans 1 + 2 = 3; an array of Size 2
// whose element is plain spans 1 + 2*1 = 3.
int TFieldDef::NumberSpan() const {
    int parts = 0;
    if (childDefs_)
        for (const auto& child : *childDefs_)
            parts += child->NumberSpan();
    return 1 + (DataType == ftArray ? std::max(Size, 0) : 1) * parts;
}

namespace {

// The parts of an object field made from its definition, named by their full names.
void CreateParts(const TFieldDef& def, TObjectField* object, const std::string& fullName, TComponent* owner) {
    if (!def.HasChildDefs()) return;
    const TFieldDefs& children = *def.ChildDefsOrNull();
    // An array makes its element fields Size times; any other type makes its parts once.
    const int repeat = def.DataType == ftArray ? std::max(def.Size, 0) : 1;
    for (int r = 0; r < repeat; ++r) {
        for (const auto& child : children) {
            // Array elements are named by position and ADT parts by their own name: "Telefon"
            // gives "Telefon[0]", "Telefon[1]"; "Adres" gives "Adres.Sehir".
            const std::string name = def.DataType == ftArray ? fullName + "[" + std::to_string(r) + "]"
                                                             : fullName + "." + child->Name;
            // The part is made through its own definition, which makes that part's own parts in
            // turn, so names nest as "Telefon[0].Numara".
            TField* part = child->CreateFieldNamed(owner, name);
            object->AddField(part);
        }
    }
}

}  // namespace

TField* TFieldDef::CreateField(TComponent* owner) const { return CreateFieldNamed(owner, Name); }

TField* TFieldDef::CreateFieldNamed(TComponent* owner, const std::string& name) const {
    // A type with no field class gives null, which is reported through DatabaseErrorFmt.
    TField* field = CreateFieldOfType(DataType, owner);
    if (field == nullptr) DatabaseErrorFmt("Field '%s' is of an unknown type", {Name});
    try {
        // Only these types take Size from the definition; every other field keeps the size its
        // class gives it.
        if (DataType == ftString || DataType == ftFixedChar || DataType == ftWideString || DataType == ftBytes ||
            DataType == ftVarBytes || DataType == ftMemo || DataType == ftBlob || DataType == ftBCD ||
            DataType == ftFMTBcd || DataType == ftArray)
            field->SetSize(Size);
        // Precision is copied only when the field is a TBCDField.
        if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->Precision = Precision;
        field->SetFieldName(name);
        // A field is required when either the Required flag or the faRequired attribute says so.
        field->Required = Required || Attributes.Contains(faRequired);
        field->ReadOnly = Attributes.Contains(faReadonly);
        if (InternalCalcField) field->SetFieldKind(fkInternalCalc);
        // A list that belongs to no dataset makes fields that are joined to none.
        if (collection_ != nullptr && collection_->DataSet() != nullptr) field->SetDataSet(collection_->DataSet());
        // The parts follow their object field in the dataset's fields.
        if (auto* object = dynamic_cast<TObjectField*>(field)) CreateParts(*this, object, name, owner);
    } catch (...) {
        // If any step after creation throws, the parts made so far are deleted from the last one
        // back, then the field itself, and the exception goes on to the caller.
        if (auto* object = dynamic_cast<TObjectField*>(field)) {
            while (object->FieldCount() > 0)
                delete object->Fields(object->FieldCount() - 1);
        }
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
    // Count()+1 is only a first number: Renumber below renumbers the whole tree, parts included.
    items_.push_back(std::make_unique<TFieldDef>(this, name, type, size, required, Count() + 1));
    // The list no longer matches what the dataset gave, so the next Update asks the dataset again.
    Updated = false;
    TFieldDef* added = items_.back().get();
    // Parts shift the numbers of everything after their object definition.
    Renumber();
    return added;
}

// An empty name and ftUnknown, for the caller to fill in.
TFieldDef* TFieldDefs::AddFieldDef() { return Add("", ftUnknown); }

void TFieldDefs::Clear() {
    items_.clear();
    Updated = false;
}

// Every definition after the deleted one moves back, so the whole tree is renumbered to close the
// gap.
void TFieldDefs::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
    Renumber();
}

// Numbers run through the whole tree, so a change in a child list is numbered from the top list
// down, starting at 1.
void TFieldDefs::Renumber() {
    TFieldDefs* top = this;
    while (top->parentDef_ != nullptr && top->parentDef_->collection_ != nullptr)
        top = top->parentDef_->collection_;
    int next = 1;
    top->NumberFrom(next);
}

// next is shared by reference through the recursion. For top items A (plain), B (an array of Size
// 2 with a plain element E) and C: A=1, B=2, E=3, then next = 2 + 3 = 5, so C=5; number 4 is kept
// for B's second element.
void TFieldDefs::NumberFrom(int& next) {
    for (auto& d : items_) {
        const int first = next;
        d->fieldNo_ = next++;
        if (d->childDefs_) {
            d->childDefs_->NumberFrom(next);
            // An array's element is numbered once more for every further element.
            next = first + d->NumberSpan();
        }
    }
}

// Numbers are worked out from the spans as the walk goes, with the same names CreateParts gives,
// not read from each part's own number; 0 means not found, since every real number is at least 1.
int TFieldDefs::FieldNoOf(const std::string& fullName) const {
    // Walks the parts with the names their fields get.
    std::function<int(const TFieldDefs&, const std::string&, int)> walk = [&](const TFieldDefs& defs,
                                                                              const std::string& prefix, int start) {
        int no = start;
        for (const auto& d : defs.items_) {
            const std::string name = prefix + d->Name;
            if (SameText(name, fullName)) return no;
            if (d->HasChildDefs()) {
                const int repeat = d->DataType == ftArray ? std::max(d->Size, 0) : 1;
                // A definition's first part is numbered right after the definition itself.
                int childNo = no + 1;
                for (int r = 0; r < repeat; ++r) {
                    if (d->DataType == ftArray) {
                        const std::string element = name + "[" + std::to_string(r) + "]";
                        if (SameText(element, fullName)) return childNo;
                        // An element's own parts: "Telefon[0].Numara".
                        const TFieldDef& only = *(*d->childDefs_)[0];
                        if (only.HasChildDefs()) {
                            // The element's own parts follow the element's number.
                            if (int found = walk(*only.childDefs_, element + ".", childNo + 1)) return found;
                        }
                        // Moves on to the next element: with "Telefon" at 2, Size 2 and a plain
                        // element, "Telefon[0]" is 3 and "Telefon[1]" is 4, as NumberFrom gives.
                        childNo += only.NumberSpan();
                    } else if (int found = walk(*d->childDefs_, name + ".", childNo)) {
                        return found;
                    }
                }
            }
            // Skips the definition and all of its parts at once.
            no += d->NumberSpan();
        }
        return 0;
    };
    // The first item's stored number is the start, so the same walk works on a child list; an
    // empty list gives 0 whatever the start.
    return walk(*this, "", items_.empty() ? 1 : items_.front()->fieldNo_);
}

// The first match wins when two definitions share a name.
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

// The self check matters because Clear would empty the source as well. Numbers are not copied:
// each Add renumbers, and nested definitions are copied recursively into a new ChildDefs list.
void TFieldDefs::Assign(const TFieldDefs& other) {
    if (&other == this) return;
    Clear();
    for (const auto& d : other.items_) {
        TFieldDef* copy = Add(d->Name, d->DataType, d->Size, d->Required);
        copy->Precision = d->Precision;
        copy->Attributes = d->Attributes;
        copy->InternalCalcField = d->InternalCalcField;
        if (d->HasChildDefs()) copy->ChildDefs().Assign(*d->childDefs_);
    }
}

// Updated is set only after InitFieldDefs returns, because the Add calls it makes set the flag
// back to false; if InitFieldDefs throws, the flag stays false and the next Update tries again.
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

// No check for a name already in the list; IndexOf then finds the first one.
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

// A miss gives null here, while Find raises instead.
TIndexDef* TIndexDefs::FindIndexDef(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

TIndexDef* TIndexDefs::Find(const std::string& name) const {
    TIndexDef* def = FindIndexDef(name);
    if (def == nullptr) DatabaseErrorFmt(DataMessages::IndexNotFound, {name});
    return def;
}

// Expression indexes are skipped, and the index's case-insensitive option must equal
// caseInsensitive. A match needs wanted to be a prefix of the index's Fields: "Ad;Soyad" matches
// "AD;SOYAD;Yas" but not "Ad". An empty fields string matches the first index that passes both
// checks.
TIndexDef* TIndexDefs::GetIndexForFields(const std::string& fields, bool caseInsensitive) const {
    auto wanted = SplitFieldNames(fields);
    for (const auto& def : items_) {
        if (def->Options.Contains(ixExpression)) continue;
        if (caseInsensitive != def->Options.Contains(ixCaseInsensitive)) continue;
        auto have = SplitFieldNames(def->Fields);
        if (have.size() < wanted.size()) continue;
        bool match = true;
        for (size_t i = 0; i < wanted.size() && match; ++i)
            match = SameText(have[i], wanted[i]);
        if (match) return def.get();
    }
    return nullptr;
}

// Every TIndexDef member is copied; the list's own Updated flag is not.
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
