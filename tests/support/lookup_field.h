// A text lookup field as the windows make one: `name` on `dataSet`, showing the `result` field
// of the `lookup` row whose `lookupKeys` equal this row's `keys`.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/data/field.h"

inline TStringField* AddLookupField(TComponent* owner, TDataSet* dataSet, const std::string& name, int size,
                                    TDataSet* lookup, const std::string& keys, const std::string& lookupKeys,
                                    const std::string& result) {
    auto* field = new TStringField(owner);
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetFieldKind(fkLookup);
    field->LookupDataSet = lookup;
    field->KeyFields = keys;
    field->LookupKeyFields = lookupKeys;
    field->LookupResultField = result;
    field->SetDataSet(dataSet);
    return field;
}
