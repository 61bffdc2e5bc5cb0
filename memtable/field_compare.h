// How two stored values compare, field lists (the fields and options an order is made of),
// and the list helpers the index and the table share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "memtable/field_types.h"
#include "memtable/mem_types.h"

// A stored value at any offset: record slots are packed, so values are copied out, never cast.
template <typename T>
T LoadUnaligned(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

struct TwynFieldListEntry {
    int Offset = 0;               // of the field's null byte in a record's data area
    int FieldNo = 0;              // 0 or less for calculated and lookup fields
    const void* Field = nullptr;  // the dataset's field object; identity only
    TwynifoOptions Options = 0;
    MemFieldType Type = MemFieldType::Unknown;
    int ValueSize = 0;  // bytes of the stored value slot
    std::string Name;
};

class TwynFieldList {
public:
    virtual ~TwynFieldList() = default;
    int Add(const TwynFieldListEntry& entry);
    virtual void Clear() { entries_.clear(); }
    int IndexOf(const void* field) const;
    void AssignTo(TwynFieldList& other) const { other.entries_ = entries_; }
    // ORs this list's options into the other's, for the entries both have.
    void MergeOptionsTo(TwynFieldList& other) const;
    void ClearOptions();
    int Count() const { return static_cast<int>(entries_.size()); }
    TwynFieldListEntry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const TwynFieldListEntry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
    // Sets option on the entries named in names (";"-separated) and clears it on the others.
    void SetOptionByNames(TwynifoOption option, const std::string& names);

private:
    std::vector<TwynFieldListEntry> entries_;
};

bool IsFieldListsEqual(const TwynFieldList& a, const TwynFieldList& b);
// a starts with b's fields, in b's order.
bool IsFieldListsBegin(const TwynFieldList& a, const TwynFieldList& b);
// The first entry whose name equals name exactly, or null.
const TwynFieldListEntry* FindFieldInList(const TwynFieldList& list, const std::string& name);

// Splits "A;B:CD; C" into trimmed names, each with its option letters (C case-insensitive,
// D descending, N ignore null, P partial, L ignore locale) turned into options.
struct TwynNamedField {
    std::string Name;
    TwynifoOptions Options = 0;
};
std::vector<TwynNamedField> SplitFieldNamesWithOptions(const std::string& names);

// Compares two stored values of one field (each pointing behind the null byte; maxKey and
// maxOther bound the text values). Negative: key first. fullCompare reports whether a
// partial text comparison covered the whole values.
int CompareFields(const uint8_t* key, std::size_t maxKey, const uint8_t* other, std::size_t maxOther, MemFieldType type,
                  int32_t localeId, TwynifoOptions options, bool& fullCompare);
