// The delta handler: walks every record of a versioned memory table with the change it went
// through since the last checkpoint, so the changes can be applied elsewhere. Subclasses
// override the four record methods; each may ask to be called again (Retry) and may change
// the state it is called for. Resolving changes no record.
#pragma once

#include <functional>
#include <string>

#include "memtable/record_store.h"
#include "platform/data/dbtypes.h"
#include "platform/data/field.h"
#include "platform/rtl/component.h"
#include "platform/rtl/variant.h"

class TwynCustomMemTable;
class TwynCustomDeltaHandler;

using TwynDeltaHandlerGetValue =
    std::function<void(TwynCustomDeltaHandler* ADeltaHandler, TField* AField, Variant& AValue)>;

class TwynCustomDeltaHandler : public TComponent {
public:
    explicit TwynCustomDeltaHandler(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TwynCustomDeltaHandler() override;

    // Inserted (also inserted then edited), deleted, modified, and unmodified (also inserted
    // then deleted), in slot order.
    virtual void Resolve();
    TwynCustomMemTable* Table() const { return table_; }
    // Raises "Delta handler is not assigned to any memorytables." without a table.
    void CheckDataSet() const;
    int GetFieldCount() const;
    TField* GetFields(int i) const;
    std::string GetFieldNames(int i) const;
    // The current record's value (Null when null), then OnGetValue.
    Variant GetValues(int i);
    Variant GetValuesByName(const std::string& name);
    // The value in the oldest version of the record being resolved.
    Variant GetOrigValues(int i);
    Variant GetOrigValuesByName(const std::string& name);
    int GetRecordNo() const;
    int GetUniqueRecordID() const;
    TwynDeltaHandlerGetValue OnGetValue;

protected:
    virtual void InsertRecord(bool& Retry, TUpdateStatus& State) {}
    virtual void DeleteRecord(bool& Retry, TUpdateStatus& State) {}
    virtual void ModifyRecord(bool& Retry, TUpdateStatus& State) {}
    virtual void UnmodifiedRecord(bool& Retry, TUpdateStatus& State) {}

private:
    friend class TwynCustomMemTable;
    Variant ValueOf(TField* field);
    TwynCustomMemTable* table_ = nullptr;
    TwynRecord* record_ = nullptr;
    TwynRecord* original_ = nullptr;
};
