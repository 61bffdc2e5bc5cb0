// Column and index definitions of a dataset: TFieldDefs (what the columns are, from which
// default fields are made) and TIndexDefs (named orders with their options).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"

class TComponent;
class TDataSet;
class TField;

enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = EnumSet<TFieldAttribute>;

class TFieldDefs;

class TFieldDef {
public:
    TFieldDef(TFieldDefs* collection, std::string name, TFieldType type, int size, bool required, int fieldNo);

    std::string Name;
    TFieldType DataType = ftUnknown;
    // Characters for text types, bytes for byte types, 0 otherwise.
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    TFieldAttributes Attributes;
    // Marks a column that the dataset computes itself (fkInternalCalc fields).
    bool InternalCalcField = false;

    // 1-based column number. The parts of an ADT or array definition are numbered right after
    // it (an array's element as often as its Size), so the numbers run through every part.
    int FieldNo() const { return fieldNo_; }
    // The parts of an ftADT definition, or the one element definition of an ftArray (whose
    // Size is the number of elements).
    TFieldDefs& ChildDefs();
    bool HasChildDefs() const;
    const TFieldDefs* ChildDefsOrNull() const { return childDefs_.get(); }
    // The definition whose ChildDefs hold this one; null at the top.
    TFieldDef* ParentDef() const;
    // How many column numbers this definition and its parts take.
    int NumberSpan() const;
    int Index() const;
    std::string DisplayName() const { return Name; }
    // A field of the matching class named, sized and marked as this definition, joined to the
    // dataset's Fields; owner may be null (then the dataset deletes it).
    TField* CreateField(TComponent* owner) const;
    // The same under another field name (a part's full name).
    TField* CreateFieldNamed(TComponent* owner, const std::string& name) const;
    TFieldDefs* Collection() const { return collection_; }

private:
    friend class TFieldDefs;
    TFieldDefs* collection_;
    int fieldNo_;
    std::unique_ptr<TFieldDefs> childDefs_;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
    // The child definitions of parent.
    TFieldDefs(TDataSet* dataSet, TFieldDef* parent) : dataSet_(dataSet), parentDef_(parent) {}
    TFieldDef* ParentDef() const { return parentDef_; }
    // The column number of a field by its full name ("Adres.Sehir", "Telefon[1]"), looked for
    // through every part; 0 when none.
    int FieldNoOf(const std::string& fullName) const;
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside 0..Count()-1.
    TFieldDef* operator[](int index) const;
    TFieldDef* Items(int index) const { return (*this)[index]; }
    // FieldNo of the new definition is Count() after adding.
    TFieldDef* Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef* AddFieldDef();
    void Clear();
    void Delete(int index);
    // Case-insensitive; -1 / null when absent. Find raises "Field '%s' not found".
    int IndexOf(const std::string& name) const;
    TFieldDef* Find(const std::string& name) const;
    // Copies every definition of another list.
    void Assign(const TFieldDefs& other);
    // True once the definitions reflect the dataset; Update asks the dataset to fill them
    // (InitFieldDefs) when they do not.
    bool Updated = false;
    void Update();
    TDataSet* DataSet() const { return dataSet_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class TFieldDef;
    // Numbers every definition of the whole tree from its top.
    void Renumber();
    void NumberFrom(int& next);
    TDataSet* dataSet_;
    TFieldDef* parentDef_ = nullptr;
    std::vector<std::unique_ptr<TFieldDef>> items_;
};

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TIndexOptions = EnumSet<TIndexOption>;

class TIndexDef {
public:
    TIndexDef(std::string name, std::string fields, TIndexOptions options)
        : Name(std::move(name)), Fields(std::move(fields)), Options(options) {}
    std::string Name;
    // Field names separated by ";".
    std::string Fields;
    TIndexOptions Options;
    // Fields (of Fields) that sort descending / ignore case, separated by ";".
    std::string DescFields;
    std::string CaseInsFields;
    std::string Expression;
    std::string Source;
    int GroupingLevel = 0;
};

class TIndexDefs {
public:
    TIndexDefs() = default;
    TIndexDefs(const TIndexDefs&) = delete;
    TIndexDefs& operator=(const TIndexDefs&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TIndexDef* operator[](int index) const;
    TIndexDef* Items(int index) const { return (*this)[index]; }
    TIndexDef* Add(const std::string& name, const std::string& fields, TIndexOptions options);
    TIndexDef* AddIndexDef();
    void Clear();
    void Delete(int index);
    // Case-insensitive by name; -1 / null when absent. Find raises "Index '%s' not found".
    int IndexOf(const std::string& name) const;
    TIndexDef* FindIndexDef(const std::string& name) const;
    TIndexDef* Find(const std::string& name) const;
    // The first index whose Fields start with these fields (case-insensitive), or null.
    TIndexDef* GetIndexForFields(const std::string& fields, bool caseInsensitive) const;
    void Assign(const TIndexDefs& other);
    bool Updated = false;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TIndexDef>> items_;
};

// Splits "A;B; C" (or "A,B") into trimmed names; empty parts are dropped.
std::vector<std::string> SplitFieldNames(const std::string& names);
