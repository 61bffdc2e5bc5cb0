// Which fetched rows a dataset shows and in which order: master restriction, the filter
// handler, the client-side sort, Locate and record numbers.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "app/dbaccess/datasets.h"
#include "app/dbaccess/value_codec.h"
#include "platform/data/dataset.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// One row's value under one sort column: null rows carry nothing else, text columns carry a
// collation key in key, and numbers carry either an exact integer or a double.
struct SortValue {
    bool null = true;
    bool integral = false;  // integer holds the value, not number
    double number = 0;
    std::int64_t integer = 0;
    std::string key;
};

// When both values came as integers they are compared as std::int64_t, so large values that would
// round to the same double still order exactly; otherwise the double fields decide.
int CompareNumbers(const SortValue& x, const SortValue& y) {
    if (x.integral && y.integral) return x.integer < y.integer ? -1 : (x.integer > y.integer ? 1 : 0);
    return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
}

// The upper case of the character of every latin5 byte, for the picker's prefix test made
// straight on the fetched bytes.
const std::array<char32_t, 256>& Latin5UpperCase() {
    // Built once, on the first call: each byte from 1 to 255 is decoded from latin5 through UTF-8
    // to one code point and upper-cased, and byte 0 stays 0.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 1; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = AnsiUpperChar(
                Utf8ToUtf32(Latin5ToUtf8(std::string(1, static_cast<char>(b))))[0]);
        return t;
    }();
    return table;
}

}  // namespace

// A row passes unless an active master and linked fields are set; the i-th linked field is
// compared with the i-th master field, names beyond the shorter list are ignored, and a pair with
// a missing field or slot is skipped.
bool TDbAbstractRODataset::MasterAccepts(std::int64_t rowId) {
    if (!masterSource_ || !masterSource_->DataSet() || !masterSource_->DataSet()->Active()) return true;
    const auto linked = SplitFieldNames(linkedFields_);
    if (linked.empty()) return true;
    const auto master = SplitFieldNames(masterFields_);
    TDataSet* masterSet = masterSource_->DataSet();
    TRecordBuffer scratch = ScratchBuffer();
    // The row is decoded into a scratch buffer, so the active record buffer is left untouched.
    FillBuffer(scratch, rowId);
    for (std::size_t i = 0; i < linked.size(); ++i) {
        if (i >= master.size()) break;
        TField* own = FindField(linked[i]);
        TField* theirs = masterSet->FindField(master[i]);
        if (!own || !theirs) continue;
        const Slot* slot = SlotOf(own);
        if (!slot) continue;
        const Variant mine = SlotVariant(scratch, *slot);
        // An empty master gives Null as its value for every pair.
        const Variant value = masterSet->IsEmpty() ? Variant::Null() : theirs->AsVariant();
        if (!(mine == value)) return false;
    }
    return true;
}

// Master restriction first, then the filter handler, which reads the row through filterScratch_ in
// dsFilter state. The state and filtering_ are restored on both the normal and the exception path.
bool TDbAbstractRODataset::RowPasses(std::int64_t rowId) {
    if (!MasterAccepts(rowId)) return false;
    if (!Filtered() || !OnFilterRecord()) return true;
    // Allocated once and reused for every later row and rebuild.
    if (!filterScratch_) filterScratch_ = AllocRecordBuffer();
    FillBufferForReading(filterScratch_, rowId);
    // Calculated fields are filled before the handler runs, so it can test them too.
    GetCalcFields(filterScratch_);
    TDataSetState saved;
    SetTempState(dsFilter, saved);
    filtering_ = filterScratch_;
    bool accept = true;
    try {
        OnFilterRecord()(this, accept);
    } catch (...) {
        RestoreState(saved);
        filtering_ = nullptr;
        // With no FilterExceptionHandler the error propagates; with one, the row is kept or
        // dropped by whatever accept held when the handler threw.
        if (!FilterExceptionHandler) throw;
        FilterExceptionHandler(std::current_exception());
        return accept;
    }
    RestoreState(saved);
    filtering_ = nullptr;
    return accept;
}

bool TDbAbstractRODataset::EveryRowPasses() {
    // RowPasses without a row: MasterAccepts compares nothing, and no filter handler is asked.
    const bool masterCompares = masterSource_ && masterSource_->DataSet() && masterSource_->DataSet()->Active() &&
                                !SplitFieldNames(linkedFields_).empty();
    return !masterCompares && !(Filtered() && OnFilterRecord());
}

// Rebuilds visible_ from rows_ and skips deleted rows, then sorts and reindexes. The cursor goes
// to keepRowId when that row is still shown; otherwise the old cursor is clamped into range. For
// example, cursor 7 with 5 visible rows becomes 4, and no visible rows gives -1.
void TDbAbstractRODataset::RebuildVisible(std::int64_t keepRowId) {
    visible_.clear();
    visible_.reserve(rows_.size());
    if (EveryRowPasses()) {  // an open without master or filter: every row, asked once
        for (std::size_t id = 0; id < rows_.size(); ++id) {
            if (!rows_[id].deleted) visible_.push_back(static_cast<std::int64_t>(id));
        }
    } else {
        for (std::size_t id = 0; id < rows_.size(); ++id) {
            if (rows_[id].deleted) continue;
            if (RowPasses(static_cast<std::int64_t>(id))) visible_.push_back(static_cast<std::int64_t>(id));
        }
    }
    SortVisible();
    ReindexVisible();
    if (keepRowId >= 0 && keepRowId < static_cast<std::int64_t>(positionOf_.size()) &&
        positionOf_[static_cast<std::size_t>(keepRowId)] >= 0)
        cursor_ = positionOf_[static_cast<std::size_t>(keepRowId)];
    else
        cursor_ = visible_.empty() ? -1
                                   : std::min<std::int64_t>(std::max<std::int64_t>(cursor_, 0),
                                                            static_cast<std::int64_t>(visible_.size()) - 1);
}

// positionOf_ maps a row id to its position in visible_, with -1 for a hidden row; assign clears
// every old entry first.
void TDbAbstractRODataset::ReindexVisible() {
    positionOf_.assign(rows_.size(), -1);
    ReindexVisibleFrom(0);
}

// Only positions from pos onward are rewritten, which is enough after an insert at pos. resize
// keeps the old entries and gives rows fetched since then -1.
void TDbAbstractRODataset::ReindexVisibleFrom(std::size_t pos) {
    positionOf_.resize(rows_.size(), -1);
    for (; pos < visible_.size(); ++pos)
        positionOf_[static_cast<std::size_t>(visible_[pos])] = static_cast<std::int32_t>(pos);
}

namespace {

// A row's value under one column of the view's order.
template <class ColumnT, class RowT, class LengthsT>
SortValue SortValueOf(const ColumnT& k, const RowT& row, int dataOffset, const LengthsT& lengths, std::uint8_t* scratch,
                      velmo::db::CollationKeyMaker& collation) {
    // An owned row stores native bytes at the slot offset less dataOffset, behind a null-flag
    // byte. A raw row holds server text, which is converted into scratch just past the slot's flag
    // byte. A failed conversion sorts as null.
    SortValue v;
    const auto& s = *k.slot;
    const std::uint8_t* data = nullptr;
    if (row.owned) {
        const std::uint8_t* p = row.owned->data.data() + (s.offset - dataOffset);
        if (p[0] == 0) return v;
        data = p + 1;
    } else {
        const char* text = row.raw[s.column];
        if (!text) return v;
        const std::size_t length = lengths[row.rawIndex + static_cast<std::size_t>(s.column)];
        std::uint8_t* out = scratch + s.offset + 1;
        if (!velmo::db::ServerTextToNative(s.field->DataType(), s.field->Size(), text, length, true, out)) return v;
        data = out;
    }
    v.null = false;
    if (k.text)
        v.key = collation.Key(reinterpret_cast<const char*>(data));
    else if (velmo::db::NativeToInt64(s.field->DataType(), data, v.integer))
        v.integral = true;
    else
        v.number = velmo::db::NativeToDouble(s.field->DataType(), data);
    return v;
}

// Negative when x goes before y in the view's order, positive after, zero for equals.
template <class ColumnT>
int CompareSortValues(const std::vector<ColumnT>& keys, const SortValue* x, const SortValue* y) {
    // Columns are compared in order and the first difference decides. Null goes before any value,
    // and equal nulls tie. A descending column negates its result, so its nulls come last. For
    // example, keys (name asc, qty desc) put ("A",5) before ("A",2).
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int c = 0;
        if (x[i].null || y[i].null)
            c = x[i].null == y[i].null ? 0 : (x[i].null ? -1 : 1);
        else if (keys[i].text)
            c = x[i].key.compare(y[i].key);
        else
            c = CompareNumbers(x[i], y[i]);
        if (c != 0) return keys[i].descending ? -c : c;
    }
    return 0;
}

}  // namespace

// A name with no field raises FieldNotFound. A field without a slot, or a blob, is left out of the
// order without an error.
std::vector<TDbAbstractRODataset::SortColumn> TDbAbstractRODataset::SortColumns() {
    std::vector<SortColumn> keys;
    for (const auto& column : sortOrder_) {
        TField* f = FindField(column.field);
        if (!f) DatabaseErrorFmt(DataMessages::FieldNotFound, {column.field}, this);
        const Slot* slot = SlotOf(f);
        if (!slot || slot->blobIndex >= 0) continue;
        keys.push_back({slot, column.descending, velmo::db::IsStringType(f->DataType())});
    }
    return keys;
}

// Each row's key values are computed once into a flat table of size rows times columns, so the
// comparator only reads them. An index permutation is then stable-sorted, so equal rows keep the
// order visible_ had, which is row id order after RebuildVisible.
void TDbAbstractRODataset::SortVisible() {
    if (sortOrder_.empty() || visible_.size() < 2) return;
    const std::vector<SortColumn> keys = SortColumns();
    if (keys.empty()) return;
    velmo::db::CollationKeyMaker collation;
    TRecordBuffer scratch = ScratchBuffer();
    // Row by row, the values of every key side by side.
    const std::size_t width = keys.size();
    std::vector<SortValue> values(visible_.size() * width);
    for (std::size_t pos = 0; pos < visible_.size(); ++pos) {
        const StoredRow& row = rows_[static_cast<std::size_t>(visible_[pos])];
        for (std::size_t k = 0; k < width; ++k)
            values[pos * width + k] = SortValueOf(keys[k], row, dataOffset_, lengths_, scratch, collation);
    }
    std::vector<std::uint32_t> order(visible_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    // Keys are read from the precomputed rows a and b, each width entries long.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareSortValues(keys, &values[a * width], &values[b * width]) < 0;
    });
    std::vector<std::int64_t> sorted(visible_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = visible_[order[i]];
    visible_.swap(sorted);
}

// Inserts rowId at the clamped position at. With a sort order, at is narrowed to the run of rows
// equal to it. For example, with values 1,3,3,5, a new 3 asked for at 0 goes to 1, asked for at 4
// goes to 3, and asked for at 2 stays at 2.
void TDbAbstractRODataset::PlaceSorted(std::int64_t rowId, std::int64_t at) {
    at = std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(visible_.size()));
    const std::vector<SortColumn> keys = visible_.empty() ? std::vector<SortColumn>{} : SortColumns();
    if (!keys.empty()) {
        // By bisection: the row goes after every row before it and before every row after it;
        // among its equals it keeps its place, as the stable sort leaves it.
        // Opening a collator costs more than the whole bisection: one per thread and locale.
        thread_local std::unique_ptr<velmo::db::CollationKeyMaker> kept;
        thread_local std::string keptLocale;
        // The kept collator is rebuilt only when the thread's locale name changed since it was
        // made.
        if (!kept || keptLocale != FormatSettings.LocaleName) {
            kept.reset();
            kept = std::make_unique<velmo::db::CollationKeyMaker>();
            keptLocale = FormatSettings.LocaleName;
        }
        velmo::db::CollationKeyMaker& collation = *kept;
        TRecordBuffer scratch = ScratchBuffer();
        // Each probe decodes its row again, so one placement costs about two times log2(n) row
        // decodes.
        const auto valuesOf = [&](std::int64_t id) {
            std::vector<SortValue> v;
            for (const auto& k : keys)
                v.push_back(
                    SortValueOf(k, rows_[static_cast<std::size_t>(id)], dataOffset_, lengths_, scratch, collation));
            return v;
        };
        const std::vector<SortValue> mine = valuesOf(rowId);
        std::int64_t lo = 0, hi = static_cast<std::int64_t>(visible_.size());
        while (lo < hi) {  // first row not before it
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (CompareSortValues(keys, valuesOf(visible_[static_cast<std::size_t>(mid)]).data(), mine.data()) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        const std::int64_t first = lo;
        hi = static_cast<std::int64_t>(visible_.size());
        while (lo < hi) {  // first row after it
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (CompareSortValues(keys, mine.data(), valuesOf(visible_[static_cast<std::size_t>(mid)]).data()) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        // first is the first row not before the new one, and lo the first row after it; equal rows
        // lie between them.
        at = std::clamp(at, first, lo);
    }
    visible_.insert(visible_.begin() + at, rowId);
    // Rows before at keep their positions, so only the tail is reindexed.
    ReindexVisibleFrom(static_cast<std::size_t>(at));
}

// ---------------------------------------------------------------------------------------------
// Settings that change the view

void TDbAbstractRODataset::ApplyOrderChange(const std::vector<velmo::db::SortColumn>& order) {
    // An unknown name is refused before anything changes, so the rows keep their order.
    if (Active()) {
        // FieldByName is called only for its check, before sortOrder_ is touched.
        for (const auto& column : order)
            FieldByName(column.field);
    }
    sortOrder_ = order;
    if (!Active()) return;
    // An empty order is handled by Refresh rather than a rebuild of the view.
    if (order.empty()) {
        Refresh();
        return;
    }
    CheckBrowseMode();
    // The current row id is taken before the rebuild, so the cursor stays on the same record after
    // the reorder.
    const std::int64_t current = ActiveBuffer() ? RowIdOf(ActiveBuffer()) : -1;
    RebuildVisible(current);
    Resync(TResyncMode{});
}

void TDbAbstractRODataset::SetIndexFieldNames(const std::string& names) {
    ApplyOrderChange(velmo::db::ParseSortOrder(names));
    // Stored only after ApplyOrderChange returned, so a refused name leaves the previous text.
    sortedFieldsText_ = names;
}

void TDbAbstractRODataset::SetSortedFields(const std::string& names) { SetIndexFieldNames(names); }

// Turning the filter on or off rebuilds the view and returns to the first row; the current record
// is not kept.
void TDbAbstractRODataset::SetFiltered(bool value) {
    if (value == Filtered()) return;
    TDataSet::SetFiltered(value);
    if (Active() && cursorOpen_) {
        CheckBrowseMode();
        RebuildVisible(-1);
        First();
    }
}

void TDbAbstractRODataset::SetOnFilterRecord(TFilterRecordEvent handler) {
    TDataSet::SetOnFilterRecord(std::move(handler));
    // A new handler changes the view only while filtering is on; otherwise it is just stored.
    if (Active() && cursorOpen_ && Filtered()) {
        CheckBrowseMode();
        RebuildVisible(-1);
        First();
    }
}

void TDbAbstractRODataset::SetMasterSource(TDataSource* source) {
    if (source == masterSource_) return;
    // The free notification is moved from the old source to the new one, so this dataset hears
    // when the source is destroyed.
    if (masterSource_) masterSource_->RemoveFreeNotification(this);
    masterSource_ = source;
    if (masterSource_) masterSource_->FreeNotification(this);
    masterLink_->SetDataSource(source);
    MasterChanged();
}

void TDbAbstractRODataset::SetMasterFields(const std::string& names) {
    masterFields_ = names;
    masterLink_->SetFieldNames(names);
    MasterChanged();
}

void TDbAbstractRODataset::SetLinkedFields(const std::string& names) {
    linkedFields_ = names;
    MasterChanged();
}

// Once a restriction applied, clearing the linked fields rebuilds once more to show every row
// again, and masterRestricted_ becomes false.
void TDbAbstractRODataset::MasterChanged() {
    if (!Active() || !cursorOpen_) return;
    // Without linked fields the master restricts nothing: its moves leave this cursor alone.
    if (SplitFieldNames(linkedFields_).empty() && !masterRestricted_) return;
    masterRestricted_ = !SplitFieldNames(linkedFields_).empty();
    // A pending edit or insert is checked before the rows under it are rebuilt.
    if (State() == dsEdit || State() == dsInsert) CheckBrowseMode();
    RebuildVisible(-1);
    First();
}

// ---------------------------------------------------------------------------------------------
// Locate

bool TDbAbstractRODataset::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const auto names = SplitFieldNames(keyFields);
    // A single non-array value counts as one key value.
    const int valueCount = keyValues.IsArray() ? keyValues.ArrayCount() : 1;
    if (static_cast<int>(names.size()) != valueCount) throw EDatabaseError("Incorrect number of search field values");
    std::vector<const Slot*> slots;
    std::vector<Variant> wanted;
    std::vector<std::string> wantedText;
    std::vector<std::string> wantedRaw;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TField* f = FieldByName(names[i]);
        const Slot* s = SlotOf(f);
        if (!s) DatabaseErrorFmt(DataMessages::FieldNotFound, {names[i]}, this);
        slots.push_back(s);
        const Variant v = keyValues.IsArray() ? keyValues[static_cast<int>(i)] : keyValues;
        wanted.push_back(v);
        std::string text = VarToStr(v);
        wantedRaw.push_back(text);
        // Only wantedText is upper-cased; wantedRaw keeps the caller's text for AnsiStartsText and
        // the byte prefix test.
        if (options.Contains(loCaseInsensitive)) text = AnsiUpperCase(text);
        wantedText.push_back(std::move(text));
    }
    const bool partial = options.Contains(loPartialKey);
    const bool noCase = options.Contains(loCaseInsensitive);
    // A case-blind prefix search on one text field (the picker, at every keystroke) first
    // rules rows out on the fetched latin5 bytes, without decoding them; a row it keeps goes
    // through the full test below, so the answer is the full test's.
    std::u32string quickKey;
    // The byte test is used only for a case-blind prefix search on one non-blob text field, with a
    // non-empty value that is valid UTF-8 and has no NUL.
    const bool quickReject = partial && noCase && slots.size() == 1 && slots[0]->blobIndex < 0 &&
                             velmo::db::IsStringType(slots[0]->field->DataType()) && !VarIsClear(wanted[0]) &&
                             IsValidUtf8(wantedRaw[0]) && wantedRaw[0].find('\0') == std::string::npos;
    if (quickReject) {
        for (char32_t c : Utf8ToUtf32(wantedRaw[0]))
            quickKey.push_back(AnsiUpperChar(c));
    }
    const std::array<char32_t, 256>& upper = Latin5UpperCase();
    // A stored text longer than the field's Size is cut to Size characters before the prefix
    // check.
    const std::size_t fieldChars = slots.empty() ? 0 : static_cast<std::size_t>(std::max(slots[0]->field->Size(), 0));
    TRecordBuffer scratch = ScratchBuffer();
    for (std::size_t pos = 0; pos < visible_.size(); ++pos) {
        if (quickReject) {
            const StoredRow& row = rows_[static_cast<std::size_t>(visible_[pos])];
            // Owned rows have no raw server text, so they skip the byte test and go straight to
            // the full test.
            const char* text = row.owned ? nullptr : row.raw[slots[0]->column];
            if (text != nullptr) {
                std::size_t chars = lengths_[row.rawIndex + static_cast<std::size_t>(slots[0]->column)];
                if (fieldChars > 0) chars = std::min(chars, fieldChars);
                // Latin5 has one byte per character, so the k-th byte upper-cased is compared with
                // the k-th code point of the upper-cased key. For example, key "ab" is kept for
                // "Abc" and ruled out for "A" or "Xb".
                bool mayMatch = quickKey.size() <= chars;
                for (std::size_t k = 0; mayMatch && k < quickKey.size(); ++k)
                    mayMatch = upper[static_cast<unsigned char>(text[k])] == quickKey[k];
                if (!mayMatch) continue;
            }
        }
        FillSlots(scratch, visible_[pos], slots);
        bool match = true;
        for (std::size_t i = 0; i < slots.size() && match; ++i) {
            // A case-blind prefix test on a non-null text field works straight on the slot bytes
            // in scratch.
            if (partial && noCase && !VarIsClear(wanted[i]) && !SlotIsNull(scratch, *slots[i]) &&
                velmo::db::IsStringType(slots[i]->field->DataType())) {
                // Straight on the stored text, with no copy per row: the product picker
                // searches a whole product list at every keystroke.
                match = AnsiStartsText(wantedRaw[i], reinterpret_cast<const char*>(SlotData(scratch, *slots[i])));
                continue;
            }
            const Variant have = SlotVariant(scratch, *slots[i]);
            if (partial || noCase) {
                // An empty value matches any row in a partial search, and otherwise only a null
                // one.
                if (VarIsClear(wanted[i])) {
                    match = VarIsClear(have) || partial;
                    continue;
                }
                if (VarIsClear(have)) {
                    // A null field matches only a partial search whose text is empty.
                    match = partial && wantedText[i].empty();
                    continue;
                }
                std::string text = VarToStr(have);
                if (noCase) text = AnsiUpperCase(text);
                match = partial ? text.compare(0, wantedText[i].size(), wantedText[i]) == 0 : text == wantedText[i];
            } else {
                match = have == wanted[i];
            }
        }
        // The first match in view order wins. The cursor moves there between the scroll events,
        // and the record is resynced centred.
        if (match) {
            DoBeforeScroll();
            cursor_ = static_cast<std::int64_t>(pos);
            Resync(TResyncMode{rmExact, rmCenter});
            DoAfterScroll();
            return true;
        }
    }
    return false;
}
