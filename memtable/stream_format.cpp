// Saving and loading a memory table through a stream format: files, streams, comma text,
// all data as a variant, and the persistent file.
// Locks: the store from BeforeSave to AfterSave and from BeforeLoad to AfterLoad.
// Invalidates: a load (and writing CommaText or AllData) replaces the records: every
// bookmark, the cursor; AutoReposition returns to the same record when it survived.
#include "memtable/stream_format.h"

#include <cstdio>

#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"
#include "platform/rtl/files.h"

using namespace wyn_detail;

namespace {
// Carries a memory table through a save to a stream or a load from one, while a format object
// supplies the bytes. Each entry point (stream, file, comma text, all data as a variant,
// persistent file) binds the caller's stream with an Operation. It then runs BeforeSave, Save and
// AfterSave, or BeforeLoad, Load and AfterLoad, on the format. The Before steps lock the store,
// disable controls, set the table's state and choose the work stream, which is a private memory
// stream when a compress or decompress event is set. The After steps undo all of this, also when a
// middle step throws.
constexpr const char* kMsgNoFormat = "No format specified.";
constexpr const char* kMsgNoLoadFields = "Couldnt determine field count for load.";

// True for a field whose data type maps to a blob type of the memory table; Allowed gates such
// fields by sfBlobs on top of their kind's flag.
bool IsBlob(TField* f) { return IsBlobFieldType(ToMemFieldType(f->DataType())); }
}  // namespace

// ================================================================ the base format

void TwynCustomStreamFormat::Assign(const TwynCustomStreamFormat& s) {
    // Only the flag sets are copied; the events, streams, field maps and bookmark of this format
    // stay as they are.
    sfData = s.sfData;
    sfCalculated = s.sfCalculated;
    sfLookup = s.sfLookup;
    sfNonVisible = s.sfNonVisible;
    sfBlobs = s.sfBlobs;
    sfDef = s.sfDef;
    sfIndexDef = s.sfIndexDef;
    sfFiltered = s.sfFiltered;
    sfIgnoreRange = s.sfIgnoreRange;
    sfIgnoreMasterDetail = s.sfIgnoreMasterDetail;
    sfDeltas = s.sfDeltas;
    sfDontFilterDeltas = s.sfDontFilterDeltas;
    sfAppend = s.sfAppend;
    sfFieldKind = s.sfFieldKind;
    sfFromStart = s.sfFromStart;
}

void TwynCustomStreamFormat::SetIgnoreAutoIncPopulation(TwynCustomMemTable* table, bool value) {
    // BeforeLoad sets this switch true and AfterLoad sets it false, so a value set here by a
    // concrete format lasts until the current load ends.
    table->ignoreAutoInc_ = value;
}

// Whether a field's kind, blob type and visibility let it be saved (save) or loaded.
bool TwynCustomStreamFormat::Allowed(TField* f, bool save) const {
    // An ADT or array field's value is its parts', which are saved and loaded as fields of
    // their own.
    if (dynamic_cast<const TObjectField*>(f) != nullptr) return false;
    // Save tests bit 1 and load tests bit 2 of every flag set; e.g. sfData = 3 allows data fields
    // both ways, while sfData = 2 allows them only on load.
    const uint8_t bit = save ? 1 : 2;
    bool taken = false;
    // A blob field that passes sfBlobs is taken whatever the flag of its kind says, as long as it
    // is a data, internal-calculated, calculated or lookup field; e.g. sfBlobs = 3 with sfData = 0
    // still saves a blob data field. A blob that sfBlobs refuses is out even when its kind allows
    // it.
    if (IsBlob(f)) {
        if (!(sfBlobs & bit)) return false;
        taken = true;
    }
    switch (f->FieldKind()) {
        case fkData:
        case fkInternalCalc: taken = taken || (sfData & bit); break;
        case fkCalculated: taken = taken || (sfCalculated & bit); break;
        case fkLookup: taken = taken || (sfLookup & bit); break;
        // Any other field kind is never saved or loaded, blob or not.
        default: taken = false; break;
    }
    // Visibility is checked last: an invisible field needs the bit of sfNonVisible as well as the
    // bit of its kind or of sfBlobs.
    if (taken && !f->Visible && !(sfNonVisible & bit)) taken = false;
    return taken;
}

void TwynCustomStreamFormat::DetermineSaveFields(TwynCustomMemTable* table) {
    // Every slot starts at -1, so a refused field keeps its place; e.g. fields A (saved), B
    // (refused) and C (saved) give {0, -1, 2}.
    saveFields_.assign(static_cast<size_t>(table->FieldCount()), -1);
    for (int i = 0; i < table->FieldCount(); ++i) {
        if (Allowed(table->Fields[i], true)) saveFields_[static_cast<size_t>(i)] = i;
    }
}

void TwynCustomStreamFormat::BeforeSave(TwynCustomMemTable* table) {
    table->DisableControls();
    table->store_->Lock();
    try {
        table->tableState_ = mtstSave;
        table->Progress(0, mtpcSave);
        // All three states are captured before any of them changes, so that both the catch below
        // and AfterSave can put each one back.
        wasFiltered_ = table->Filtered();
        wasRangeActive_ = table->rangeActive_;
        wasMasterLinkUsed_ = table->masterLinkUsed_;
        // Each switch is turned off only when its flag asks the save to ignore it; SetIsFiltered
        // at the end of the try makes the table act on the new filter state.
        if (wasFiltered_ && (sfFiltered & sfSaveFiltered)) table->filtered_ = false;
        if (sfIgnoreMasterDetail & sfSaveIgnoreMasterDetail) table->masterLinkUsed_ = false;
        if (wasRangeActive_ && (sfIgnoreRange & sfSaveIgnoreRange)) table->rangeActive_ = false;
        // With a compress event, the format writes into its own memory stream, and AfterSave
        // passes that stream to OnCompress together with the caller's stream. Without the event,
        // the format writes straight to the caller's stream.
        if (OnCompress) {
            ownWork_ = std::make_unique<TMemoryStream>();
            workStream_ = ownWork_.get();
        } else {
            workStream_ = origStream_;
        }
        // sfSaveAppend writes after the stream's end, and sfSaveInsert writes at the current
        // position and keeps what is there. With neither, the stream is emptied. Under
        // compression, all of this acts on the fresh memory stream and not on the caller's stream.
        if (sfAppend & sfSaveAppend) {
            workStream_->Seek(0, soEnd);
        } else if (!(sfAppend & sfSaveInsert)) {
            workStream_->SetSize(0);
            workStream_->SetPosition(0);
        }
        DetermineSaveFields(table);
        table->SetIsFiltered();
    } catch (...) {
        // The table is given back as it was before the failure leaves.
        table->filtered_ = wasFiltered_;
        table->rangeActive_ = wasRangeActive_;
        table->masterLinkUsed_ = wasMasterLinkUsed_;
        table->SetIsFiltered();
        table->tableState_ = mtstBrowse;
        // The caller runs AfterSave only once BeforeSave has returned, so on this path the lock
        // and the disabled controls are released here.
        table->store_->Unlock();
        table->EnableControls();
        ownWork_.reset();
        throw;
    }
}

void TwynCustomStreamFormat::Save(TwynCustomMemTable* table) {
    // A throw from SaveDef or SaveData skips OnAfterSave; the definition is always written before
    // the data.
    if (OnBeforeSave) OnBeforeSave(this);
    SaveDef(table);
    SaveData(table);
    if (OnAfterSave) OnAfterSave(this);
}

void TwynCustomStreamFormat::AfterSave(TwynCustomMemTable* table) {
    // restore runs on both ways out, so the lock and the controls taken in BeforeSave are given
    // back exactly once.
    auto restore = [&] {
        table->masterLinkUsed_ = true;
        table->rangeActive_ = wasRangeActive_;
        table->filtered_ = wasFiltered_;
        table->tableState_ = mtstBrowse;
        table->store_->Unlock();
        table->SetIsFiltered();
        table->EnableControls();
        ownWork_.reset();
    };
    try {
        // OnCompress receives the memory stream that the format wrote and the caller's stream;
        // restore drops the memory stream only after this call.
        if (OnCompress) OnCompress(table, workStream_, origStream_);
        table->Progress(100, mtpcSave);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TwynCustomStreamFormat::DetermineLoadFieldIDs(TwynCustomMemTable* table, std::vector<std::string>& ids,
                                                   TwynDetermineLoadFieldsSituation) {
    // By default the identifiers are the table's display names in field order. Since the base
    // DetermineLoadFieldIndex leaves every index at -1, each entry of the load map stays -1 unless
    // a format overrides that method.
    ids.clear();
    for (TField* f : table->Fields)
        ids.push_back(f->DisplayName());
}

void TwynCustomStreamFormat::DetermineLoadFields(TwynCustomMemTable* table,
                                                 TwynDetermineLoadFieldsSituation situation) {
    std::vector<std::string> ids;
    DetermineLoadFieldIDs(table, ids, situation);
    loadFields_.assign(ids.size(), -1);
    for (size_t i = 0; i < ids.size(); ++i) {
        int index = -1;
        // Each identifier is passed with its position and the total count, and index stays -1 when
        // the format finds no field for it; e.g. ids {Name, Age}, with only Age mapped to field 3,
        // give {-1, 3}.
        DetermineLoadFieldIndex(table, ids[i], static_cast<int>(ids.size()), static_cast<int>(i), index, situation);
        // A field that the load flags refuse maps to -1, so its entry names no receiving field.
        if (index >= 0 && index < table->FieldCount() && !Allowed(table->Fields[index], false)) index = -1;
        loadFields_[i] = index;
    }
}

void TwynCustomStreamFormat::BeforeLoad(TwynCustomMemTable* table) {
    // Reset so that the first BeginLoadedRecord of this load decides again whether records are
    // stored straight.
    straightLoad_ = -1;
    table->DisableControls();
    table->store_->Lock();
    table->tableState_ = mtstLoad;
    wasPersistent_ = table->Persistent;
    wasEnableIndexes_ = table->EnableIndexes;
    // Persistence and index upkeep are saved and switched off for the load. AfterLoad puts both
    // back and, with the cursor open, rebuilds the indexes from the store once.
    table->Persistent = false;
    table->EnableIndexes = false;
    table->ignoreReadOnly_ = true;
    table->ignoreAutoInc_ = true;
    bookmark_ = TBookmark();
    // The current record's bookmark is taken only for an open, non-empty table with AutoReposition
    // set; AfterLoad returns to it when it is still valid.
    if (table->Active() && !table->IsEmpty() && table->AutoReposition) bookmark_ = table->GetBookmark();
    table->Progress(0, mtpcLoad);
    // With decompression, the caller's stream is read through OnDeCompress into a memory stream,
    // which is then rewound so that loading starts at its first byte. sfLoadFromStart rewinds the
    // caller's stream first in both cases.
    if (OnDeCompress) {
        ownWork_ = std::make_unique<TMemoryStream>();
        workStream_ = ownWork_.get();
        if (sfFromStart & sfLoadFromStart) origStream_->SetPosition(0);
        OnDeCompress(table, origStream_, workStream_);
        workStream_->SetPosition(0);
    } else {
        workStream_ = origStream_;
        if (sfFromStart & sfLoadFromStart) workStream_->SetPosition(0);
    }
    // A first map is made before the definition is read; Load maps again after LoadDef with
    // dlfAfterLoadDef.
    DetermineLoadFields(table, dlfBeforeLoad);
}

void TwynCustomStreamFormat::Load(TwynCustomMemTable* table) {
    if (OnBeforeLoad) OnBeforeLoad(this);
    LoadDef(table);
    DetermineLoadFields(table, dlfAfterLoadDef);
    // An empty map means no identifiers at all, e.g. a table with no fields under the default
    // identifiers, and the load stops before LoadData.
    if (loadFields_.empty()) throw EMemTableError(kMsgNoLoadFields);
    LoadData(table);
    if (OnAfterLoad) OnAfterLoad(this);
}

bool TwynCustomStreamFormat::CanStoreLoadedRecordsStraight(TwynCustomMemTable* table) {
    // The answer is taken once, at the first record of a load, and kept for the rest of that load;
    // any one of these conditions sends every record through Append and Post.
    if (!table->Active() || table->State() != dsBrowse || table->Filtered() || table->OnFilterRecord() ||
        table->HasDataSources() || table->MasterDetailActive() || table->autoIncField_ != nullptr ||
        table->store_->GetAttachCount() != 1 || table->store_->ThreadProtected) {
        return false;
    }
    // A set event among these ten dataset events means that insert, post, cancel, scrolling or
    // calculation is being listened to.
    for (const TDataSetNotifyEvent* event :
         {&table->BeforeInsert, &table->AfterInsert, &table->BeforePost, &table->AfterPost, &table->BeforeCancel,
          &table->AfterCancel, &table->BeforeScroll, &table->AfterScroll, &table->OnNewRecord, &table->OnCalcFields}) {
        if (*event) return false;
    }
    if (table->OnPostError) return false;
    // Every field must be a plain data field with no default expression and no change, validation
    // or text event.
    for (TField* f : table->Fields) {
        if (f->FieldKind() != fkData || !f->DefaultExpression.empty() || f->OnChange || f->OnValidate || f->OnSetText ||
            f->OnGetText) {
            return false;
        }
    }
    return true;
}

void TwynCustomStreamFormat::BeginLoadedRecord(TwynCustomMemTable* table) {
    // On the straight path only the first call appends; every later record reuses the insert that
    // PostLoadedRecord leaves open.
    if (straightLoad_ == 1) return;
    if (straightLoad_ < 0) straightLoad_ = CanStoreLoadedRecordsStraight(table) ? 1 : 0;
    table->Append();
    // Field changes are quiet only on the straight path; FinishLoadedRecords and AfterLoad both
    // turn this off again.
    table->quietFieldChanges_ = straightLoad_ == 1;
}

void TwynCustomStreamFormat::PostLoadedRecord(TwynCustomMemTable* table) {
    if (straightLoad_ != 1) {
        table->Post();
        return;
    }
    // What Post does for an appended record when nothing listens: the required fields, then the
    // record stored as the table's own post stores it.
    table->UpdateRecord();
    table->CheckRequiredFields();
    {
        TwynCommon::Guard guard(*table->store_);
        table->EnsureCurrentIndex();
        TRecordBuffer active = table->ActiveBuffer();
        TwynRecord* b = TwynCustomMemTable::AsRecord(active);
        table->StoreNewRecord(b);
        // Not placed in the table's orders one by one: the load rebuilds every order of the table
        // from the store when it ends (AfterLoad), also when it fails part way, and nothing reads
        // an order before that while nobody listens.
        table->store_->SetIsDataModified(true);
        table->store_->ClearModifiedFlags();
        // The buffer as Append leaves it for the next record (what InitRecord does, then the end
        // mark).
        table->InternalInitRecord(active);
        table->ClearCalcFields(active);
        table->SetBookmarkFlag(active, bfEOF);
    }
    // The insert buffer now holds a blank record again, so the dataset is marked unmodified for
    // the next record.
    table->SetModified(false);
}

void TwynCustomStreamFormat::FinishLoadedRecords(TwynCustomMemTable* table) {
    // The insert left open after the last record holds nothing: it ends as that record's post
    // would have ended, in browsing with the window read again.
    table->quietFieldChanges_ = false;
    if (straightLoad_ == 1 && table->State() == dsInsert) table->Cancel();
}

void TwynCustomStreamFormat::AfterLoad(TwynCustomMemTable* table) {
    // unlocked records whether the try has already left the store's lock, so release never unlocks
    // twice when a later step throws.
    bool unlocked = false;
    auto release = [&] {
        table->quietFieldChanges_ = false;
        table->Persistent = wasPersistent_;
        table->EnableIndexes = wasEnableIndexes_;
        table->ignoreReadOnly_ = false;
        table->ignoreAutoInc_ = false;
        table->tableState_ = mtstBrowse;
        if (!unlocked) table->store_->Unlock();
        unlocked = true;
        ownWork_.reset();
    };
    try {
        table->Persistent = wasPersistent_;
        table->EnableIndexes = wasEnableIndexes_;
        table->ignoreReadOnly_ = false;
        table->ignoreAutoInc_ = false;
        // Indexes are rebuilt only for an open cursor; they are marked dirty first, so that
        // UpdateIndexes redoes them from the loaded records.
        if (table->cursorOpen_) {
            table->store_->MarkIndexesDirty();
            table->store_->UpdateIndexes();
        }
        table->store_->Unlock();
        unlocked = true;
        // The cursor returns to the bookmark taken in BeforeLoad when that record survived;
        // otherwise, including when no bookmark was taken, it goes to the first record.
        if (table->Active()) {
            if (!bookmark_.IsNull() && table->BookmarkValid(bookmark_))
                table->GotoBookmark(bookmark_);
            else
                table->First();
        }
        bookmark_ = TBookmark();
    } catch (...) {
        release();
        table->EnableControls();
        throw;
    }
    release();
    table->EnableControls();
    // Progress 100, the field variables and Refresh follow only a load that succeeded; a failed
    // load rethrows before reaching them.
    table->Progress(100, mtpcLoad);
    if (table->autoUpdateFieldVariables_ && table->Active()) table->UpdateFieldVariables();
    if (table->Active()) table->Refresh();
}

// ================================================================ the table's entry points

void TwynCustomMemTable::InternalSaveToStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format) {
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    // Operation binds the caller's stream to the format and clears both stream pointers on every
    // way out of this method.
    TwynCustomStreamFormat::Operation operation(*format, stream);
    // A failing BeforeSave gives the table back itself; after it, AfterSave always runs.
    savedCompletely_ = false;
    format->BeforeSave(this);
    int records = 0;
    try {
        // The records the save reaches (a filter the save ignores is off by now).
        records = RecordCount();
        format->Save(this);
    } catch (...) {
        format->AfterSave(this);
        throw;
    }
    format->AfterSave(this);
    // Set only after a save that succeeded: true when SaveLimit is negative or covers the record
    // count; e.g. SaveLimit 50 with 80 records leaves it false.
    savedCompletely_ = SaveLimit < 0 || SaveLimit >= records;
}

void TwynCustomMemTable::InternalLoadFromStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format) {
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    TwynCustomStreamFormat::Operation operation(*format, stream);
    try {
        // Unlike BeforeSave, BeforeLoad runs inside the try, so AfterLoad also releases what a
        // failing BeforeLoad had taken.
        format->BeforeLoad(this);
        format->Load(this);
    } catch (...) {
        format->AfterLoad(this);
        throw;
    }
    format->AfterLoad(this);
}

void TwynCustomMemTable::SaveToStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format) {
    CheckActive();
    // OnSave sees the caller's stream before anything is written to it.
    if (OnSave) OnSave(this, mtstStream, &stream);
    InternalSaveToStreamViaFormat(stream, format);
}

void TwynCustomMemTable::SaveToFileViaFormat(const std::string& fileName, TwynCustomStreamFormat* format) {
    CheckActive();
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    // Appending needs an existing file: such a file is opened for reading and writing at its end.
    // Otherwise the file is created anew, so sfSaveAppend on a missing file simply creates it.
    const bool append = (format->sfAppend & sfSaveAppend) && FileExists(fileName);
    TFileStream file(fileName, append ? (fmOpenReadWrite | fmShareDenyWrite) : fmCreate);
    if (append) file.Seek(0, soEnd);
    if (OnSave) OnSave(this, mtstFile, &file);
    InternalSaveToStreamViaFormat(file, format);
}

void TwynCustomMemTable::LoadFromStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format) {
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    if (OnLoad) OnLoad(this, mtstStream, &stream);
    InternalLoadFromStreamViaFormat(stream, format);
}

void TwynCustomMemTable::LoadFromFileViaFormat(const std::string& fileName, TwynCustomStreamFormat* format) {
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    // The file stream lives until the load returns, and is shared for reading only.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    if (OnLoad) OnLoad(this, mtstFile, &file);
    InternalLoadFromStreamViaFormat(file, format);
}

void TwynCustomMemTable::CheckLoadable(TwynCustomStreamFormat* format) const {
    if (format == nullptr) throw EMemTableError(kMsgNoFormat);
    // A table with neither fields nor field definitions has nothing to load into, so the
    // comma-text and all-data setters refuse before emptying the table.
    if (FieldCount() == 0 && FieldDefs.Count() == 0) throw EMemTableError(kMsgNoLoadFields);
}

std::string TwynCustomMemTable::CommaText() {
    TMemoryStream stream;
    SaveToStreamViaFormat(stream, CommaTextFormat);
    // The text is the raw bytes that the comma-text format wrote, copied by the stream's size.
    return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

void TwynCustomMemTable::SetCommaText(const std::string& text) {
    // Refused before the records go.
    CheckLoadable(CommaTextFormat);
    // The old records are dropped before the load, so a load that fails does not bring them back.
    EmptyTable();
    TMemoryStream stream;
    stream.WriteString(text);
    stream.SetPosition(0);
    LoadFromStreamViaFormat(stream, CommaTextFormat);
}

Variant TwynCustomMemTable::GetAllData() {
    // An inactive table gives an empty Variant instead of raising, as CheckActive would in
    // SaveToStreamViaFormat.
    if (!Active()) return Variant();
    TMemoryStream stream;
    SaveToStreamViaFormat(stream, AllDataFormat);
    Variant value;
    StreamToVariant(stream, value);
    return value;
}

void TwynCustomMemTable::SetAllData(const Variant& value) {
    // A value that is not an array is ignored, and the records stay.
    if (!value.IsArray()) return;
    CheckLoadable(AllDataFormat);
    TMemoryStream stream;
    // The variant is turned into bytes before EmptyTable, so a value that fails to convert leaves
    // the old records in place.
    VariantToStream(value, stream);
    EmptyTable();
    stream.SetPosition(0);
    LoadFromStreamViaFormat(stream, AllDataFormat);
}

// An empty name never counts as existing, and the file system is not asked.
bool TwynCustomMemTable::Exists() const { return !PersistentFile.empty() && FileExists(PersistentFile); }

void TwynCustomMemTable::Notification(TComponent* component, TOperation operation) {
    // Each of the five links drops the removed component if it holds it, so none is left pointing
    // at a destroyed format.
    if (operation == opRemove) {
        for (TwynFormatLink* link :
             {&DefaultFormat, &CommaTextFormat, &PersistentFormat, &AllDataFormat, &FormFormat}) {
            link->Forget(component);
        }
    }
    TDataSet::Notification(component, operation);
}

void TwynCustomMemTable::SavePersistent() {
    // After a successful save, persistentSaveRunning_ is set, and this test then returns early on
    // later calls until LoadPersistent clears the flag.
    if (!Active() || persistentSaveRunning_ || !Persistent || PersistentFile.empty() || PersistentFormat == nullptr) {
        return;
    }
    // The new file is written beside the old one and renamed over it: a failure at any point
    // leaves the old file whole and no temporary file behind.
    const std::string temp = ChangeFileExt(PersistentFile, ".$$$");
    try {
        SaveToFileViaFormat(temp, PersistentFormat);
        // No extension names no backup: the file's own name (or one without its extension)
        // would take the old contents' place, not keep them.
        const std::string backup = PersistentBackupExt.empty() ? std::string()
                                                               : ChangeFileExt(PersistentFile, PersistentBackupExt);
        // The old file is kept as a backup only when backups are on, the backup name differs from
        // the file's own name and the file exists; e.g. data.mt with extension .bak is renamed to
        // data.bak.
        if (PersistentBackup && !backup.empty() && backup != PersistentFile && FileExists(PersistentFile)) {
            if (std::rename(PersistentFile.c_str(), backup.c_str()) != 0) {
                throw EWriteError("Cannot rename file \"" + PersistentFile + "\" to \"" + backup + "\"");
            }
        }
        if (std::rename(temp.c_str(), PersistentFile.c_str()) != 0) {
            throw EWriteError("Cannot rename file \"" + temp + "\" to \"" + PersistentFile + "\"");
        }
    } catch (...) {
        // The temporary file is removed on any failure before the error is passed on.
        DeleteFile(temp);
        throw;
    }
    persistentSaveRunning_ = true;
}

void TwynCustomMemTable::LoadPersistent() {
    if (Persistent && !PersistentFile.empty() && FileExists(PersistentFile)) {
        // Persistent is off while the file loads and back on whichever way the load ends;
        // persistentSaveRunning_ is cleared on both paths.
        Persistent = false;
        try {
            LoadFromFileViaFormat(PersistentFile, PersistentFormat);
            if (Active()) First();
        } catch (...) {
            Persistent = true;
            persistentSaveRunning_ = false;
            throw;
        }
        Persistent = true;
    }
    persistentSaveRunning_ = false;
}
