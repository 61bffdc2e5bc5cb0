// What the store, the indexes and the index set ask of a table that views the store.
// TwynCustomMemTable implements it; the engine's own tests implement a small one.
#pragma once

#include <cstdint>
#include <string>

#include "memtable/field_types.h"
#include "memtable/mem_types.h"

struct TwynRecord;
class TwynCommon;
class TwynIndex;
class TwynIndexes;
class TwynFieldList;

class TwynTableHooks {
public:
    virtual ~TwynTableHooks() = default;

    // --- the store's view of its tables
    virtual TwynCommon& HookStore() = 0;
    virtual TwynIndexes& HookIndexes() = 0;
    // Open in the sense of the index work: the cursor is open.
    virtual bool HookIsOpen() const = 0;
    virtual int HookAttachSlot() const = 0;
    virtual void HookSetAttachSlot(int slot) = 0;
    virtual void HookClose() {}
    virtual void HookRefreshIfBrowsing() {}
    virtual void HookResync() {}
    // The table's part of emptying the store: leave edit state, drop buffers and index contents.
    virtual void HookEmptyView() {}
    virtual void HookUpdateIndexes() {}
    // The store is going away: the table must stop using it.
    virtual void HookStoreDestroyed() {}

    // --- services the indexes use
    virtual void HookProgress(int /*percent*/, TwynProgressCode /*code*/) {}
    virtual TwynState HookState() const { return mtstBrowse; }
    virtual void HookSetState(TwynState /*state*/) {}
    virtual bool HookRecalcOnIndex() const { return false; }
    virtual void HookRecalcRecord(TwynRecord* /*record*/) {}
    // The is-filtered switch and the record filter of the table.
    virtual bool HookIsFiltered() const { return false; }
    virtual bool HookFilterRecord(TwynRecord* /*record*/) { return true; }
    // Filter of one index: with the record readable, its FilterFunction, then the table's
    // OnFilterIndex; false when either rejects it.
    virtual bool HookHasIndexFilterEvent() const { return false; }
    virtual bool HookFilterIndexRecord(TwynIndex& /*index*/, TwynRecord* /*record*/) { return true; }
    virtual bool HookEnableVersioning() const { return false; }
    virtual bool HookEnableIndexes() const { return true; }
    virtual bool HookAutoAddIndexes() const { return false; }
    virtual TwynIndex* HookCurrentIndex() = 0;
    // An index is leaving the set: a table whose current index it was goes to row order,
    // and one whose default sort index it was forgets it.
    virtual void HookIndexRemoved(TwynIndex* /*index*/) {}
    virtual int HookCursorPosition() const = 0;
    virtual void HookSetCursorPosition(int position) = 0;
    virtual void HookSetRepositionTarget(int /*position*/) {}
    virtual bool HookHasCompareFieldsEvent() const { return false; }
    // OnDecompressField for values of compressed fields: true when it produced out.
    virtual bool HookHasDecompressEvent() const { return false; }
    virtual bool HookDecompressField(const void* /*field*/, const uint8_t* /*data*/, uint32_t /*length*/,
                                     std::string& /*out*/) {
        return false;
    }
    // OnCompareFields: true when the table handled the comparison and set result.
    virtual bool HookCompareFields(const void* /*field*/, const uint8_t* /*key*/, const uint8_t* /*other*/,
                                   MemFieldType /*type*/, TwynifoOptions /*options*/, bool& /*fullCompare*/,
                                   int& /*result*/) {
        return false;
    }
    // Builds a field list from names separated by ";" (each may carry ":" option letters).
    virtual void HookBuildFieldList(TwynFieldList& list, const std::string& names) = 0;
    // Adds an index the way AddIndex does (definition included) and returns it.
    virtual TwynIndex* HookAddIndex(const std::string& name, const std::string& fields,
                                    TwynIndexOptionBits options) = 0;
};
