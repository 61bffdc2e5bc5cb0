// Every read a field offers, taken once the quick way (straight from its direct slot, when the
// dataset gives it one) and once the general way (through the dataset's GetFieldData, the slot
// taken away for the read), each as one text: the answers' exact bytes and bits, null-ness
// and the errors raised. Differential tests of the field reads compare the two texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"

namespace fieldreads {

inline std::string Hex(const void* data, std::size_t size) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += digits;
    }
    return out;
}

inline std::string Bits(double value) { return Hex(&value, sizeof value); }

// The answer of one read, or the error it raised.
inline std::string Answer(const std::function<std::string()>& read) {
    try {
        return read();
    } catch (const std::exception& e) {
        return std::string("raised:") + e.what();
    }
}

inline bool IsText(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid;
}

// GetData's answer in one form: null-ness, and the value's bytes (a text up to its end).
inline std::string DataOf(TField* f, bool nativeFormat) {
    const bool date = f->DataType() == ftDate || f->DataType() == ftTime || f->DataType() == ftDateTime;
    const std::size_t size = !nativeFormat && date ? sizeof(double) : static_cast<std::size_t>(f->DataSize());
    std::vector<unsigned char> buffer(size + 1, 0);
    const bool present = f->GetData(buffer.data(), nativeFormat);
    if (!present) return "absent";
    if (IsText(f->DataType())) return "text:" + std::string(reinterpret_cast<const char*>(buffer.data()));
    return Hex(buffer.data(), size);
}

inline std::string VariantOf(const Variant& v) {
    std::string out = std::to_string(static_cast<int>(v.VarType())) + ":";
    if (v.IsNull() || v.IsEmpty()) return out;
    if (v.VarType() == varDouble || v.VarType() == varDate || v.VarType() == varCurrency)
        return out + Bits(v.AsFloat());
    return out + v.AsString();
}

// Every getter of the field in the dataset's present state.
inline std::string Reads(TField* f, bool withOldValue) {
    std::string out;
    const auto add = [&](const char* name, const std::function<std::string()>& read) {
        out += name;
        out += '=';
        out += Answer(read);
        out += '\n';
    };
    add("IsNull", [&] { return std::string(f->IsNull() ? "1" : "0"); });
    add("AsString", [&] { return f->AsString(); });
    add("AsInteger", [&] { return std::to_string(f->AsInteger()); });
    add("AsLargeInt", [&] { return std::to_string(f->AsLargeInt()); });
    add("AsFloat", [&] { return Bits(f->AsFloat()); });
    add("AsCurrency", [&] { return Bits(f->AsCurrency()); });
    add("AsBoolean", [&] { return std::string(f->AsBoolean() ? "1" : "0"); });
    add("AsDateTime", [&] { return Bits(f->AsDateTime()); });
    add("AsVariant", [&] { return VariantOf(f->AsVariant()); });
    add("Text", [&] { return f->Text(); });
    add("DisplayText", [&] { return f->DisplayText(); });
    add("GetData", [&] { return DataOf(f, true); });
    add("GetDataAsDateTime", [&] { return DataOf(f, false); });
    add("GetDataNullOnly", [&] { return std::string(f->GetData(nullptr) ? "1" : "0"); });
    if (withOldValue) add("OldValue", [&] { return VariantOf(f->OldValue()); });
    return out;
}

// The same reads with the field's direct slot taken away: the general way.
inline std::string GeneralReads(TField* f, bool withOldValue) {
    const int slot = f->DirectSlot();
    const int size = f->DirectSize();
    const bool text = f->DirectText();
    f->SetDirectSlot(-1, 0);
    std::string out;
    try {
        out = Reads(f, withOldValue);
    } catch (...) {
        f->SetDirectSlot(slot, size, text);
        throw;
    }
    f->SetDirectSlot(slot, size, text);
    return out;
}

// Empty when every field of the dataset reads alike both ways now, otherwise the first
// difference. Which way reads first is drawn, as a first read may convert a value in place.
inline std::string Differences(TDataSet* d, bool withOldValue, bool generalFirst) {
    for (int i = 0; i < d->Fields.Count(); ++i) {
        TField* f = d->Fields[i];
        std::string general, quick;
        if (generalFirst) {
            general = GeneralReads(f, withOldValue);
            quick = Reads(f, withOldValue);
        } else {
            quick = Reads(f, withOldValue);
            general = GeneralReads(f, withOldValue);
        }
        if (quick != general)
            return "field " + f->FieldName() + " (slot " + std::to_string(f->DirectSlot()) + ")\nquick:\n" + quick +
                   "general:\n" + general;
    }
    return {};
}

// Every row of the link's window read as a grid draws it (the link moving the dataset's active
// record), compared both ways; the link's own active row put back after.
inline std::string GridDifferences(TDataLink& grid, TDataSet* d, bool generalFirst) {
    const int saved = grid.ActiveRecord();
    std::string found;
    for (int i = 0; i < grid.RecordCount() && found.empty(); ++i) {
        grid.SetActiveRecord(i);
        found = Differences(d, false, generalFirst);
        if (!found.empty()) found = "grid row " + std::to_string(i) + ": " + found;
    }
    grid.SetActiveRecord(saved);
    return found;
}

// How many fields have a direct slot now: a test checks that the quick way was taken at all.
inline int FieldsWithSlots(TDataSet* d) {
    int n = 0;
    for (int i = 0; i < d->Fields.Count(); ++i)
        n += d->Fields[i]->DirectSlot() >= 0 ? 1 : 0;
    return n;
}

}  // namespace fieldreads
