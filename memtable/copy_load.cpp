// Structure and records between a memory table and any dataset of the framework: creating
// the structure, copying records, loading, saving, updating by key, one record, rows into a
// variant.
// Locks: none of its own; every record goes through the datasets' ordinary append, edit and
// post. Invalidates: a load empties the table first (unless appending), so every bookmark;
// a load with the structure closes every table on the store and rebuilds the fields.
#include <algorithm>
#include <functional>

#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

using namespace wyn_detail;

namespace {

constexpr const char* kMsgTooManyFieldDefs = "Too many fielddefs. Please raise WYN_MAX_FIELDS value.";
constexpr const char* kMsgAppendAndStructure = "Cannot both append and copy structure.";
constexpr int kSkip = -2;
constexpr int kNone = -1;

// Whether the memory table can hold the framework type once it is mapped to its own field type.
bool Supported(TFieldType t) { return IsSupportedFieldType(ToMemFieldType(t)); }

// For each field of dest: the source field of the same name, kNone or kSkip.
std::vector<int> FieldMap(TDataSet* source, TDataSet* dest, bool autoIncRule) {
    std::vector<int> map;
    const bool destEmpty = dest->IsEmpty();
    for (int i = 0; i < dest->FieldCount(); ++i) {
        TField* f = dest->Fields[i];
        int entry = kNone;
        if (f->FieldKind() == fkLookup) {
            // The negative entries, kSkip and kNone alike, are passed over by every copy in this
            // file; only an index of 0 or more is read.
            entry = kSkip;
        } else if (f->FieldKind() == fkAggregate || !Supported(f->DataType()) ||
                   (autoIncRule && f->DataType() == ftAutoInc && !destEmpty)) {
            entry = kNone;
        } else if (TField* s = source->FindField(f->FieldName())) {
            entry = s->Index();
        }
        map.push_back(entry);
    }
    return map;
}

// Restores what a copy changed on a dataset: its controls, and its open state.
struct OtherSide {
    TDataSet* set;
    bool wasOpen;
    bool controlsWereDisabled;
    explicit OtherSide(TDataSet* s) : set(s), wasOpen(s->Active()), controlsWereDisabled(s->ControlsDisabled()) {
        // Controls are turned off only when they were on, and Restore turns on only what was
        // turned off here.
        if (!controlsWereDisabled) set->DisableControls();
    }
    void Restore() {
        // Only a dataset that this copy opened is closed again.
        if (!wasOpen && set->Active()) set->Close();
        if (!controlsWereDisabled) set->EnableControls();
    }
};

}  // namespace

// ================================================================ structure

void TwynCustomMemTable::CloseStoreTables() {
    // Every table sharing the store is closed, and this one as well, before the structure changes
    // under them.
    if (store_->IsAnyTableActive()) {
        store_->CloseTables(this);
        Close();
    }
}

void TwynCustomMemTable::CreateTable() {
    CloseStoreTables();
    // Without field definitions, the definitions are taken from the data fields already present;
    // calculated and lookup fields contribute none.
    if (FieldDefs.Count() == 0) {
        for (TField* f : Fields) {
            if (f->FieldKind() == fkData) FieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
        }
    }
    if (FieldDefs.Count() > WYN_MAX_FIELDS) throw EMemTableError(kMsgTooManyFieldDefs);
    // The old indexes describe the old structure: they are cleared, and the cursor falls back to
    // plain row order.
    indexes_->Clear();
    current_ = indexes_->RowOrderIndex();
    defaultSortIndex_ = nullptr;
    DestroyAllFields();
    for (const auto& d : FieldDefs)
        d->CreateField(nullptr);
    ResetAutoInc();
}

void TwynCustomMemTable::DeleteTable() {
    CloseStoreTables();
    DestroyAllFields();
}

void TwynCustomMemTable::DestroyAllFields() {
    // The fields are collected first, so Fields is never walked while its fields are being
    // deleted.
    std::vector<TField*> all;
    for (TField* f : Fields)
        all.push_back(f);
    for (TField* f : all)
        delete f;
}

TField* TwynCustomMemTable::CreateFieldAs(TField* source) {
    if (source == nullptr || !Supported(source->DataType())) return nullptr;
    // A scratch definition list lets DefineFieldIn build the definition without touching this
    // table's FieldDefs.
    TFieldDefs scratch(nullptr);
    // A fixed-point decimal keeps its digits, an ADT or array field its parts.
    DefineFieldIn(scratch, source, source->FieldName());
    TFieldDef* def = scratch[0];
    def->Required = false;
    def->InternalCalcField = false;
    TField* field = def->CreateField(Owner());
    // The name is cleared so the new field cannot clash with the source's component name.
    field->Name.clear();
    field->SetFieldKind(source->FieldKind());
    // A lookup field is its definition: without it the copy reads nothing.
    field->LookupDataSet = source->LookupDataSet;
    field->KeyFields = source->KeyFields;
    field->LookupKeyFields = source->LookupKeyFields;
    field->LookupResultField = source->LookupResultField;
    // Detaching first and then attaching makes the field join this table's field list afresh.
    field->SetDataSet(nullptr);
    field->SetDataSet(this);
    // The parts follow their object field into this table.
    std::function<void(TField*)> joinParts = [&](TField* f) {
        if (auto* object = dynamic_cast<TObjectField*>(f)) {
            for (int i = 0; i < object->FieldCount(); ++i) {
                object->Fields(i)->Name.clear();
                object->Fields(i)->SetDataSet(this);
                joinParts(object->Fields(i));
            }
        }
    };
    joinParts(field);
    return field;
}

void TwynCustomMemTable::CreateTableAs(TDataSet* source, TwynMemTableCopyTableOptions options) {
    CloseStoreTables();
    if (source == nullptr) return;
    // A closed source has to read its definitions before they can be copied.
    if (!source->Active()) source->FieldDefs.Update();
    if (source->FieldDefs.Count() > WYN_MAX_FIELDS) throw EMemTableError(kMsgTooManyFieldDefs);
    FieldDefs.Clear();
    for (const auto& d : source->FieldDefs) {
        TFieldType type = d->DataType;
        if (!Supported(type)) continue;
        if ((options & mtcpoOnlyActiveFields) && source->FindField(d->Name) == nullptr) continue;
        // With mtcpoStringAsWideString, both ftString and ftFixedChar become ftWideString;
        // unsupported types are dropped without a word.
        if ((options & mtcpoStringAsWideString) && (type == ftString || type == ftFixedChar)) type = ftWideString;
        TFieldDef* copy = FieldDefs.Add(d->Name, type, d->Size, d->Required);
        copy->Precision = d->Precision;
        copy->Attributes = d->Attributes;
        copy->InternalCalcField = d->InternalCalcField;
        if (d->HasChildDefs()) copy->ChildDefs().Assign(*d->ChildDefsOrNull());
    }
    DestroyAllFields();
    // A source with persistent fields gets matching persistent fields here, made from the copied
    // definitions.
    if (!source->DefaultFields()) {
        for (const auto& d : FieldDefs)
            d->CreateField(nullptr);
    }
    for (TField* f : source->Fields) {
        const bool wanted = (f->FieldKind() == fkLookup && (options & mtcpoLookup)) ||
                            (f->FieldKind() == fkCalculated && (options & mtcpoCalculated));
        if (!wanted) continue;
        // With mtcpoFieldIndex, a copied lookup or calculated field takes the same position it had
        // in the source.
        if (TField* made = CreateFieldAs(f); made != nullptr && (options & mtcpoFieldIndex)) made->SetIndex(f->Index());
    }
    if (options & mtcpoProperties) CopyFieldsProperties(source, this);
    ResetAutoInc();
}

void TwynCustomMemTable::CopyFieldProperties(TField* source, TField* dest) {
    // Nothing happens when either field is null or both are the same field.
    if (source == nullptr || dest == nullptr || source == dest) return;
    dest->EditMask = source->EditMask;
    // The width is set only when it differs.
    if (dest->DisplayWidth() != source->DisplayWidth()) dest->SetDisplayWidth(source->DisplayWidth());
    dest->DisplayLabel = source->DisplayLabel;
    dest->Required = source->Required;
    dest->ReadOnly = source->ReadOnly;
    dest->Visible = source->Visible;
    dest->DefaultExpression = source->DefaultExpression;
    dest->Alignment = source->Alignment;
    // Each kind of property is copied only when both fields are of that field class; a pair of
    // different classes still receives the common properties above.
    if (auto* s = dynamic_cast<TNumericField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TNumericField*>(dest)) {
            d->DisplayFormat = s->DisplayFormat;
            d->EditFormat = s->EditFormat;
        }
    }
    if (auto* s = dynamic_cast<TIntegerField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TIntegerField*>(dest)) {
            d->MaxValue = s->MaxValue;
            d->MinValue = s->MinValue;
        }
    }
    if (auto* s = dynamic_cast<TFloatField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TFloatField*>(dest)) {
            d->MaxValue = s->MaxValue;
            d->MinValue = s->MinValue;
            d->Precision = s->Precision;
            d->Currency = s->Currency;
        }
    }
    if (auto* s = dynamic_cast<TBCDField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TBCDField*>(dest)) {
            d->MaxValue = s->MaxValue;
            d->MinValue = s->MinValue;
            d->Currency = s->Currency;
            // Digits and decimals go together: Precision counts with the field's Size. The Size
            // shapes the records, so it follows only onto a field of the same type whose dataset is
            // closed.
            d->Precision = s->Precision;
            if (d->Size() != s->Size() && d->DataType() == s->DataType() &&
                (d->DataSet() == nullptr || !d->DataSet()->Active()))
                d->SetSize(s->Size());
        }
    }
    if (auto* s = dynamic_cast<TDateTimeField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TDateTimeField*>(dest)) d->DisplayFormat = s->DisplayFormat;
    }
    if (auto* s = dynamic_cast<TSQLTimeStampField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TSQLTimeStampField*>(dest)) d->DisplayFormat = s->DisplayFormat;
    }
    if (auto* s = dynamic_cast<TBooleanField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TBooleanField*>(dest)) d->SetDisplayValues(s->DisplayValues());
    }
    if (auto* s = dynamic_cast<TStringField*>(source); s != nullptr) {
        if (auto* d = dynamic_cast<TStringField*>(dest)) d->Transliterate = s->Transliterate;
    }
    // Called last, so the handler sees every property already copied.
    if (OnSetupFieldProperties) OnSetupFieldProperties(this, dest);
}

void TwynCustomMemTable::CopyFieldsProperties(TDataSet* source, TDataSet* dest) {
    // Pairs go by name; a destination field without a namesake in the source is left unchanged.
    if (source == nullptr || dest == nullptr || source == dest) return;
    for (int i = 0; i < dest->FieldCount(); ++i) {
        TField* d = dest->Fields[i];
        if (TField* s = source->FindField(d->FieldName()); s != nullptr && i < FieldCount())
            CopyFieldProperties(s, Fields[i]);
    }
}

// ================================================================ copying records

bool TwynCustomMemTable::CopyStepAccepted(TDataSet* source, int total, int& seen) {
    // Progress is reported every 100 records: 300 seen out of 1000 reports 30.
    ++seen;
    if (total > 0 && seen % 100 == 0) Progress(static_cast<int>(static_cast<double>(seen) / total * 100), mtpcCopy);
    bool accept = true;
    // OnSaveRecord can veto a record, but only when this table is the source.
    if (source == this && OnSaveRecord) OnSaveRecord(this, accept);
    return accept;
}

void TwynCustomMemTable::CopyFieldsAsText(TDataSet* source, TDataSet* dest, const std::vector<int>& map) {
    for (int i = 0; i < dest->FieldCount(); ++i) {
        TField* to = dest->Fields[i];
        // OnSaveField is offered the source field at the same position i, whether or not that
        // field is mapped.
        if (source == this && OnSaveField && i < source->FieldCount()) OnSaveField(this, i, source->Fields[i]);
        if (const int from = map[static_cast<size_t>(i)]; from >= 0) {
            TField* f = source->Fields[from];
            // Null stays null; every other value goes over as its text form.
            if (f->IsNull())
                to->Clear();
            else
                to->SetAsString(f->AsString());
        }
        if (dest == this && OnLoadField) OnLoadField(this, i, to);
    }
}

void TwynCustomMemTable::CopyValue(TField* from, TField* to, bool wideStringUTF8) {
    if (from->IsNull()) {
        to->Clear();
        return;
    }
    (void)wideStringUTF8;  // text is UTF-8 in every string kind here: nothing to re-encode
    // Large integers and fixed-point decimals go as text: a variant's double would round
    // their widest values.
    const TFieldType type = from->DataType();
    // A value also goes as text when the two fields are of different classes, leaving the
    // conversion to the destination field.
    if (type == ftLargeint || type == ftBCD || type == ftFMTBcd || typeid(*from) != typeid(*to)) {
        to->SetAsString(from->AsString());
    } else {
        to->SetAsVariant(from->AsVariant());
    }
}

int TwynCustomMemTable::CopyRecords(TDataSet* source, TDataSet* dest, int limit, bool ignoreErrors,
                                    bool wideStringUTF8) {
    if (source == nullptr || dest == nullptr || source == dest) return 0;
    const std::vector<int> map = FieldMap(source, dest, true);
    Progress(0, mtpcCopy);
    // The record count is read only when someone listens to progress; otherwise a single 50 stands
    // for the middle of the copy.
    const int total = OnProgress ? source->RecordCount() : -1;
    if (total < 1) Progress(50, mtpcCopy);
    // True unless the limit stops the copy while source records remain.
    LoadedCompletely = true;
    int count = 0, seen = 0;
    while (!source->Eof()) {
        if (!CopyStepAccepted(source, total, seen)) {
            source->Next();
            continue;
        }
        bool accept = true;
        dest->Append();
        try {
            for (int i = 0; i < dest->FieldCount(); ++i) {
                // Unmapped fields keep whatever the append gave them.
                if (map[static_cast<size_t>(i)] < 0) continue;
                TField* to = dest->Fields[i];
                TField* from = source->Fields[map[static_cast<size_t>(i)]];
                try {
                    if (source == this && OnSaveField) OnSaveField(this, i, from);
                    CopyValue(from, to, wideStringUTF8);
                    if (dest == this && OnLoadField) OnLoadField(this, i, to);
                } catch (const Exception&) {
                    // With ignoreErrors, a field that fails keeps its value from the append and
                    // the record is still posted.
                    if (!ignoreErrors) throw;
                }
            }
            accept = true;
            if (dest == this && OnLoadRecord) OnLoadRecord(this, accept);
            if (accept) {
                try {
                    dest->Post();
                    ++count;
                } catch (const Exception&) {
                    // A record that cannot be posted is not counted, and leaves no insert behind.
                    dest->Cancel();
                    if (!ignoreErrors) throw;
                }
                // Example with limit 10: after the tenth record is posted the source moves on, and
                // LoadedCompletely turns false if an eleventh record exists.
                if (limit > 0 && count >= limit) {
                    source->Next();
                    LoadedCompletely = source->Eof();
                    break;
                }
            } else {
                dest->Cancel();
            }
        } catch (...) {
            // Any error that escapes cancels a pending insert, so the destination is never left in
            // insert state.
            if (dest->State() == dsInsert) dest->Cancel();
            throw;
        }
        source->Next();
    }
    Progress(100, mtpcCopy);
    return count;
}

void TwynCustomMemTable::LoadFromDataSet(TDataSet* source, TwynMemTableCopyTableOptions options) {
    if (source == nullptr || source == this) return;
    // Refused before anything changes.
    if ((options & mtcpoAppend) && (options & (mtcpoStructure | mtcpoProperties))) {
        throw EMemTableError(kMsgAppendAndStructure);
    }
    const TwynState savedState = tableState_;
    tableState_ = mtstLoad;
    if (OnLoad) OnLoad(this, mtstDataSet, nullptr);
    // A structure copy closes the table so CreateTableAs can rebuild it; a plain load without
    // append empties an open table first.
    if (options & mtcpoStructure)
        Close();
    else if (!(options & mtcpoAppend) && Active())
        EmptyTable();
    OtherSide other(source);
    const bool filtered = Filtered();
    TDataSource* master = MasterSource();
    const bool enableIndexes = EnableIndexes;
    // Indexes are turned off during the bulk insert unless mtcpoDontDisableIndexes is set, and
    // rebuilt once at the end.
    if (!(options & mtcpoDontDisableIndexes)) EnableIndexes = false;
    ignoreReadOnly_ = true;
    DisableControls();
    TBookmark bookmark;
    // finish undoes every change in reverse: flag, indexes, controls, the source's state, filter
    // and master link, cursor. It runs on success and on error alike.
    auto finish = [&] {
        ignoreReadOnly_ = false;
        EnableIndexes = enableIndexes;
        EnableControls();
        other.Restore();
        if (Filtered() != filtered) SetFiltered(filtered);
        if (MasterSource() != master) SetMasterSource(master);
        if (Active()) {
            UpdateCursorPos();
            CursorPosChanged();
        }
        // When this load was nested inside another load, the table goes back to browse rather than
        // staying in load state.
        tableState_ = savedState == mtstLoad ? mtstBrowse : savedState;
    };
    try {
        if (!source->Active()) source->Open();
        bookmark = source->GetBookmark();
        // The filter and the master link come off for the copy, so that no copied record is hidden
        // by them.
        if (Filtered()) SetFiltered(false);
        if (master != nullptr) SetMasterSource(nullptr);
        try {
            // A source that cannot leave its edit state does not stop the load.
            source->CheckBrowseMode();
        } catch (const Exception&) {
        }
        if (options & mtcpoStructure) CreateTableAs(source, options);
        if (!Active()) Open();
        // Properties are copied here only after the structure is in place, and never when
        // appending.
        if (!(options & mtcpoAppend) && (options & mtcpoProperties)) CopyFieldsProperties(source, this);
        CheckBrowseMode();
        source->First();
        LoadCount = CopyRecords(source, this, LoadLimit, (options & mtcpoIgnoreErrors) != 0,
                                (options & mtcpoWideStringUTF8) != 0);
        // EnableIndexes is restored before the indexes are marked dirty and rebuilt, so they are
        // built once over all the loaded records.
        EnableIndexes = enableIndexes;
        store_->MarkIndexesDirty();
        store_->UpdateIndexes();
        First();
        try {
            // Putting the source back where it was is best effort; a bookmark that fails is
            // ignored.
            if (!bookmark.IsNull() && source->Active() && source->BookmarkValid(bookmark))
                source->GotoBookmark(bookmark);
        } catch (const Exception&) {
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // After finish has restored the filter and the master link, the table moves to the first
    // record visible under them.
    if (Active()) First();
}

// Shared by SaveToDataSet and UpdateToDataSet: the copy runs with both datasets open, in browse
// mode, and this table on its first record.
void TwynCustomMemTable::WriteToDataSet(TDataSet* dest, const std::function<void()>& copy) {
    if (OnSave) OnSave(this, mtstDataSet, nullptr);
    OtherSide other(dest);
    DisableControls();
    auto finish = [&] {
        // The destination ends on its first record, even after a failure.
        if (dest->Active()) dest->First();
        EnableControls();
        other.Restore();
    };
    try {
        if (!dest->Active()) dest->Open();
        dest->CheckBrowseMode();
        if (!Active()) Open();
        CheckBrowseMode();
        First();
        copy();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TwynCustomMemTable::SaveToDataSet(TDataSet* dest, TwynMemTableCopyTableOptions options) {
    if (dest == nullptr || dest == this) return;
    const TwynState savedState = tableState_;
    tableState_ = mtstSave;
    // False until the copy has run, so a failed save never reports completion.
    savedCompletely_ = false;
    try {
        WriteToDataSet(dest, [&] {
            SaveCount = CopyRecords(this, dest, SaveLimit, (options & mtcpoIgnoreErrors) != 0,
                                    (options & mtcpoWideStringUTF8) != 0);
            // The copy tells whether it reached the end of this table.
            savedCompletely_ = LoadedCompletely;
        });
    } catch (...) {
        // A nested save returns to browse, as a nested load does.
        tableState_ = savedState == mtstSave ? mtstBrowse : savedState;
        throw;
    }
    tableState_ = savedState == mtstSave ? mtstBrowse : savedState;
}

void TwynCustomMemTable::UpdateToDataSet(TDataSet* dest, const std::string& keyFields, TwynMemTableUpdateFlags flags) {
    // Leaves any pending edit of this table before its records are read.
    CheckBrowseMode();
    if (dest == nullptr || dest == this) return;
    WriteToDataSet(dest, [&] { UpdateRecords(this, dest, keyFields, -1, flags); });
}

int TwynCustomMemTable::UpdateRecords(TDataSet* source, TDataSet* dest, const std::string& keyFields, int count,
                                      TwynMemTableUpdateFlags flags) {
    Progress(0, mtpcUpdate);
    const TwynState savedState = tableState_;
    tableState_ = mtstUpdate;
    int posted = 0;
    try {
        TwynFieldList keys;
        // The key field names are turned into a list; each key field is then looked up by name in
        // the source.
        HookBuildFieldList(keys, keyFields);
        if (source != nullptr && dest != nullptr && source != dest) {
            const std::vector<int> map = FieldMap(source, dest, false);
            // The key values come from the source's record, whichever side this table is.
            std::vector<TField*> sourceKeys;
            for (int i = 0; i < keys.Count(); ++i)
                sourceKeys.push_back(source->FieldByName(keys[i].Name));
            source->First();
            const int total = source->RecordCount();
            if (total < 1) Progress(50, mtpcCopy);
            int seen = 0;
            while (!source->Eof()) {
                if (!CopyStepAccepted(source, total, seen)) {
                    source->Next();
                    continue;
                }
                bool accept = true;
                Variant values;
                // A single key is located with a plain value, several keys with an array of values
                // in key order.
                if (sourceKeys.size() == 1) {
                    values = sourceKeys[0]->IsNull() ? Variant::Null() : sourceKeys[0]->AsVariant();
                } else {
                    std::vector<Variant> items;
                    for (TField* k : sourceKeys)
                        items.push_back(k->IsNull() ? Variant::Null() : k->AsVariant());
                    values = Variant::ArrayOf(std::move(items));
                }
                // Found and mtufEdit edits the record; missing and mtufAppend appends one; any
                // other case leaves the destination alone and moves to the next source record.
                const bool found = dest->Locate(keyFields, values, TLocateOptions{});
                if (found && (flags & mtufEdit))
                    dest->Edit();
                else if (!found && (flags & mtufAppend))
                    dest->Append();
                else {
                    source->Next();
                    continue;
                }
                try {
                    CopyFieldsAsText(source, dest, map);
                    accept = true;
                    if (dest == this && OnLoadRecord) OnLoadRecord(this, accept);
                    if (accept) {
                        dest->Post();
                        ++posted;
                        // A positive count stops the update after that many posts; -1, as
                        // UpdateToDataSet passes, means no limit.
                        if (count > 0 && posted >= count) break;
                    } else {
                        dest->Cancel();
                    }
                } catch (...) {
                    // Cancelling on error keeps the destination from being left in edit or insert
                    // state.
                    if (dest->State() == dsEdit || dest->State() == dsInsert) dest->Cancel();
                    throw;
                }
                source->Next();
            }
        }
    } catch (...) {
        Progress(100, mtpcUpdate);
        // Progress ends at 100 and the state is restored whether the update succeeds or throws.
        tableState_ = savedState;
        throw;
    }
    Progress(100, mtpcUpdate);
    tableState_ = savedState;
    return posted;
}

void TwynCustomMemTable::AssignRecord(TDataSet* source, TDataSet* dest) {
    if (source == nullptr || dest == nullptr || source == dest) return;
    Progress(0, mtpcCopy);
    const std::vector<int> map = FieldMap(source, dest, false);
    bool accept = true;
    if (source == this && OnSaveRecord) OnSaveRecord(this, accept);
    if (accept) {
        // Overwrites the destination's current record; nothing is appended.
        dest->Edit();
        try {
            CopyFieldsAsText(source, dest, map);
            accept = true;
            if (dest == this && OnLoadRecord) OnLoadRecord(this, accept);
            if (accept)
                dest->Post();
            else
                dest->Cancel();
        } catch (...) {
            if (dest->State() == dsEdit || dest->State() == dsInsert) dest->Cancel();
            throw;
        }
    }
    Progress(100, mtpcCopy);
}

// ================================================================ rows and variants

Variant TwynCustomMemTable::GetRows(int rows, const Variant& start, const Variant& fields) {
    CheckActive();
    // An empty start reads from the current record, 1 starts from the first, 2 from the last; any
    // other value is taken as a record key.
    if (start.IsEmpty()) {
        // from the current record
    } else if (start.IsNumeric() && start.AsInteger() == 1) {
        First();
    } else if (start.IsNumeric() && start.AsInteger() == 2) {
        Last();
    } else {
        try {
            const int64_t key = start.AsInt64();
            // The low 32 bits are the record id and the high 32 the unique id: key
            // 0x0000000500000003 gives rid 3 and uid 5. A key that matches no record, or cannot be
            // read, leaves the cursor where it was.
            int32_t rid = static_cast<int32_t>(key & 0xFFFFFFFF), uid = static_cast<int32_t>(key >> 32);
            if (TwynRecord* r = store_->FindRecord(rid, uid))
                GotoBookmark(MakeBookmark(rid, r->UniqueRecordID, store_->DataID()));
        } catch (const Exception&) {
        }
    }
    // -1 means up to the end: with 10 records and RecNo 4, the count is 10 - 4 + 1 = 7.
    const int count = rows == -1 ? RecordCount() - std::max(RecNo(), 1) + 1 : rows;
    std::vector<TField*> list;
    if (fields.IsEmpty() || fields.IsNull()) {
        for (TField* f : Fields)
            list.push_back(f);
    } else if (fields.IsArray()) {
        // The first item decides for the whole array: numbers are 1-based field positions,
        // anything else is read as field names.
        const bool byNumber = fields.ArrayCount() > 0 && fields[0].IsNumeric();
        for (const Variant& v : fields.Items())
            list.push_back(byNumber ? Fields[v.AsInteger() - 1] : FieldByName(v.AsString()));
    } else if (fields.IsNumeric()) {
        list.push_back(Fields[fields.AsInteger() - 1]);
    } else {
        list.push_back(FieldByName(fields.AsString()));
    }
    // The result is column-major: one array per field, each holding that field's values for the
    // rows read.
    std::vector<std::vector<Variant>> columns(list.size());
    int read = 0;
    // Fewer rows than asked come back when the end is reached; the cursor is left after the last
    // row read.
    while (read < count && !Eof()) {
        for (size_t i = 0; i < list.size(); ++i)
            columns[i].push_back(list[i]->IsNull() ? Variant::Null() : list[i]->AsVariant());
        ++read;
        Next();
    }
    std::vector<Variant> result;
    for (auto& c : columns)
        result.push_back(Variant::ArrayOf(std::move(c)));
    return Variant::ArrayOf(std::move(result));
}

void StreamToVariant(TStream& stream, Variant& value) {
    try {
        // The whole stream is read from position 0, whatever its position was before.
        stream.SetPosition(0);
        const int64_t size = stream.Size();
        std::vector<Variant> bytes;
        bytes.reserve(static_cast<size_t>(size));
        std::vector<unsigned char> buffer(static_cast<size_t>(size));
        if (size > 0) stream.ReadBuffer(buffer.data(), size);
        for (unsigned char b : buffer)
            bytes.emplace_back(static_cast<int>(b));
        value = Variant::ArrayOf(std::move(bytes));
    } catch (const Exception&) {
        // Any failure leaves an empty variant instead of a partial array.
        value = Variant();
    }
}

void VariantToStream(const Variant& value, TStream& stream) {
    // A value that is not an array writes nothing.
    if (!value.IsArray()) return;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(value.ArrayCount()));
    for (const Variant& v : value.Items())
        bytes.push_back(static_cast<unsigned char>(v.AsInteger()));
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}
