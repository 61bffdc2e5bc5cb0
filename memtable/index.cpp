// Loading, sorting and searching one index of a memory table.
#include "memtable/index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <utility>

#include "memtable/collation.h"
#include "memtable/errors.h"
#include "memtable/sort_keys.h"
#include "memtable/table_hooks.h"

namespace {

// Restores the table state and progress around a search or sort, also on failure.
class ScopedIndexWork {
public:
    ScopedIndexWork(TwynTableHooks* table, TwynCommon& store, TwynState state, TwynProgressCode code)
        : table_(table), store_(store), code_(code) {
        table_->HookProgress(0, code_);
        table_->HookSetState(state);
        store_.Lock();
    }
    ~ScopedIndexWork() {
        store_.Unlock();
        table_->HookProgress(100, code_);
        table_->HookSetState(mtstBrowse);
    }
    ScopedIndexWork(const ScopedIndexWork&) = delete;
    ScopedIndexWork& operator=(const ScopedIndexWork&) = delete;

private:
    TwynTableHooks* table_;
    TwynCommon& store_;
    TwynProgressCode code_;
};

}  // namespace

TwynIndex::TwynIndex(const std::string& name, TwynTableHooks* table, const std::string& fieldNames,
                     TwynMemTableCompareOptions options, TwynIndexType type, bool internal)
    : Name(name), FieldNames(fieldNames), CompareOptions(options), IndexType(type), Internal(internal), table_(table) {
    Ordered = Store().RecordCount() == 0;
    table_->HookBuildFieldList(FieldList, fieldNames);
    for (int bit = mtcoDescending; bit <= mtcoIgnoreLocale; bit <<= 1) {
        if (options & bit) {
            for (int i = 0; i < FieldList.Count(); ++i)
                FieldList[i].Options |= static_cast<TwynifoOptions>(bit);
        }
    }
    fieldsHaveKeys_ = SortKeysUsable(FieldList);
}

TwynIndex::TwynIndex(const std::string& name, TwynTableHooks* table, const std::string& fieldNames,
                     TwynIndexOptionBits indexOptions, const std::string& descFields, const std::string& caseInsFields)
    : TwynIndex(name, table, fieldNames, IndexOptions2CompareOptions(indexOptions), mtitSorted, false) {
    // Named fields choose their own direction and case; without names the index's
    // options apply to every field, as they do for an index made in code.
    if (!descFields.empty()) FieldList.SetOptionByNames(mtifoDescending, descFields);
    if (!caseInsFields.empty()) FieldList.SetOptionByNames(mtifoCaseInsensitive, caseInsFields);
    fieldsHaveKeys_ = SortKeysUsable(FieldList);
}

TwynIndex::~TwynIndex() = default;

TwynCommon& TwynIndex::Store() const { return table_->HookStore(); }

void TwynIndex::Clear() {
    ForgetDeletedRowsOfAnEmptyStore();
    references_.Clear();
    DropHeads();
    Ordered = false;
}

void TwynIndex::InsertAt(int i, TwynRecord* r, const TwynRecord* keySource) {
    if (i < 0) i = 0;
    if (i > Count()) i = Count();
    // Heads that cannot be kept up are dropped (the order drops them when given none) and made
    // again when a search wants them.
    TwynKeyHead head;
    bool headMade = false;
    if (references_.HasHeads()) {
        try {
            if (HeadsApply()) {
                head = HeadOf(keySource != nullptr ? keySource : r);
                headMade = true;
            }
        } catch (...) {
            headMade = false;
        }
    }
    references_.Insert(i, r, headMade ? &head : nullptr);
}

void TwynIndex::Append(TwynRecord* r, const TwynRecord* keySource) { InsertAt(Count(), r, keySource); }

void TwynIndex::RemoveAt(int i) {
    if (i < 0 || i >= Count()) return;
    references_.Erase(i);
}

// ---------------------------------------------------------------- key heads

bool TwynIndex::HeadsApply() const {
    return IndexType == mtitSorted && !RowOrder && fieldsHaveKeys_ && !table_->HookHasCompareFieldsEvent() &&
           !table_->HookHasDecompressEvent() && !table_->HookRecalcOnIndex();
}

TwynKeyHead TwynIndex::HeadOf(const TwynRecord* record) const { return KeyHeadOf(Store(), FieldList, record); }

void TwynIndex::DropHeads() { references_.DropHeads(); }

bool TwynIndex::HeadsReady() const {
    if (!references_.HasHeads() || !HeadsApply()) return false;
    const int32_t localeId = Store().GetLocaleID();
    return headsLocaleId_ == localeId && headsLocaleContext_ == CollationContext(localeId);
}

bool TwynIndex::PrepareKeyHeads() {
    if (!Ordered || !HeadsApply()) return false;
    if (HeadsReady()) return true;
    const int32_t localeId = Store().GetLocaleID();
    DropHeads();
    // Records are separate allocations met in key order: fetch the bytes of a later one meanwhile.
    const int firstValue = Store().RecordHeaderSize() + (FieldList.Count() > 0 ? FieldList[0].Offset : 0);
    const TwynKeyHeadMaker maker(Store(), FieldList);
    const int n = Count();
    references_.MakeHeads([&](int i, const TwynRecord* record) {
        if (i + 8 < n) {
            const auto* ahead = reinterpret_cast<const char*>(references_[static_cast<size_t>(i + 8)]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + firstValue);
        }
        return maker.Of(record);
    });
    headsLocaleId_ = localeId;
    headsLocaleContext_ = CollationContext(localeId);
    return true;
}

bool TwynIndex::HeadsServe(const TwynFieldList& list) const {
    if (list.Count() == 0 || list.Count() > FieldList.Count()) return false;
    constexpr TwynifoOptions kOrder = mtifoDescending | mtifoCaseInsensitive | mtifoIgnoreLocale;
    for (int i = 0; i < list.Count(); ++i) {
        const TwynFieldListEntry& e = list[i];
        if (e.Field != FieldList[i].Field || (e.Options & (mtifoPartial | mtifoIgnoreNull)) ||
            (e.Options & kOrder) != (FieldList[i].Options & kOrder)) {
            return false;
        }
    }
    return true;
}

bool TwynIndex::Accepts(TwynRecord* r) {
    if ((StatusSet & StatusBit(static_cast<TwynRecordStatus>(r->UpdateStatus & 3))) == 0) return false;
    if (r->UpdateStatus == rsDeleted && !table_->HookEnableVersioning()) return false;
    return Filter(r);
}

void TwynIndex::LoadAll() {
    TwynCommon& store = Store();
    // The row-order index is the order of appending and inserting, which the store's slots
    // do not keep (a middle insert lands in a later or reused slot): keep what it has.
    std::vector<TwynRecord*> previous;
    if (RowOrder) previous = references_.ToVector();
    references_.Clear();
    Ordered = false;
    TwynCommon::Guard guard(store);
    ForgetDeletedRowsOfAnEmptyStore();
    const int slots = store.RecordCount();
    std::vector<TwynRecord*> loaded;
    loaded.reserve(static_cast<size_t>(Filtered ? 100 : slots));
    std::vector<uint8_t> seen;
    if (RowOrder) {
        seen.assign(static_cast<size_t>(slots), 0);
        for (TwynRecord* r : previous) {
            if (r == nullptr || store.RecordAt(r->RecordID) != r || seen[static_cast<size_t>(r->RecordID)]) continue;
            seen[static_cast<size_t>(r->RecordID)] = 1;
            if (Accepts(r)) loaded.push_back(r);
        }
    }
    for (int id = 0; id < slots; ++id) {
        // Records are separate allocations: a large table waits for each unless asked ahead.
        if (id + 8 < slots) __builtin_prefetch(store.RecordAt(id + 8));
        TwynRecord* r = store.RecordAt(id);
        if (r == nullptr || (RowOrder && seen[static_cast<size_t>(id)])) continue;
        if (Accepts(r)) loaded.push_back(r);
    }
    references_.Assign(loaded);
}

void TwynIndex::ReSort() {
    if (IndexType == mtitNonSorted) {
        Ordered = true;
        return;
    }
    ScopedIndexWork work(table_, Store(), mtstSort, mtpcSort);
    // Collation compares cost far more than byte compares: large sorts go by keys.
    if (Count() > 64 && SortKeysUsable(FieldList) && !table_->HookHasCompareFieldsEvent() &&
        !table_->HookHasDecompressEvent()) {
        KeyedSort();
    } else {
        FastQuickSort(0, Count() - 1);
    }
    if (CompareOptions & mtcoUnique) {
        for (int i = 1; i < Count(); ++i) {
            if (CompareRecords(FieldList, At(i - 1), At(i), false, false) == 0) {
                throw EMemTableDupKey(kMsgDuplicateKey);
            }
        }
    }
}

void TwynIndex::Rebuild() {
    if (table_->HookIsOpen()) {
        LoadAll();
        if (Count() > 0)
            ReSort();
        else
            Ordered = true;
    } else {
        references_.Clear();
        Ordered = true;
    }
    if (table_->HookCurrentIndex() == this && table_->HookCursorPosition() >= Count()) {
        table_->HookSetCursorPosition(Count() - 1);
    }
}

bool TwynIndex::Filter(TwynRecord* record) {
    if (!Filtered && !FilterFunction && FilterText.empty() && !table_->HookHasIndexFilterEvent()) return true;
    // The table makes the record readable through its fields, then asks the index's own
    // filter function and its OnFilterIndex.
    return table_->HookFilterIndexRecord(*this, record);
}

void TwynIndex::SetEnabled(bool value) {
    Enabled = value;
    if (value && !Ordered) Rebuild();
}

int TwynIndex::CompareRecords(const TwynFieldList& list, const TwynRecord* key, const TwynRecord* other,
                              bool sortCompare, bool partial, bool equalityOnly) const {
    int r = Store()._InternalCompareRecords(list, 0, key, other, false, partial, chBreakNE, table_,
                                            equalityOnly && !sortCompare);
    if (r == 0 && sortCompare) {
        const int kh = key->PositionHint, oh = other->PositionHint;
        if (kh < 0 && oh < 0)
            r = key->RecordID < other->RecordID ? -1 : (key->RecordID > other->RecordID ? 1 : 0);
        else if (kh < 0)
            r = -1;
        else if (oh < 0)
            r = 1;
        else
            r = 0;
        if (list.Count() > 0 && (list[0].Options & mtifoDescending)) r = -r;
    }
    return r;
}

// ---------------------------------------------------------------- sorting

void TwynIndex::FastQuickSort(int L, int R) {
    DropHeads();
    if (L < 0) L = 0;
    if (R >= Count()) R = Count() - 1;
    if (R > L) {
        QuickSort(L, R);
        InsertionSort(L, R);
    }
    Ordered = true;
}

namespace {

// A reference being sorted by its key in the arena: the first 16 key bytes ride along (zero
// padded, big-endian) so that most comparisons settle without touching the arena.
struct KeyedEntry {
    uint64_t high;
    uint64_t low;
    size_t start;
    uint32_t length;
    uint32_t position;  // in the order before the sort: equal keys keep it
};

uint64_t LoadPrefix(const char* bytes, size_t length) {
    if (length >= 8) {
        uint64_t whole;
        std::memcpy(&whole, bytes, 8);
        return __builtin_bswap64(whole);
    }
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | (i < length ? static_cast<unsigned char>(bytes[i]) : 0u);
    return v;
}

}  // namespace

void TwynIndex::KeyedSort() {
    DropHeads();
    const auto n = static_cast<size_t>(Count());
    // Every key in one block, made once per record: a sort of a million records then allocates
    // a handful of times instead of once per record.
    std::string arena;
    arena.reserve(n * 32);
    std::vector<KeyedEntry> entries(n);
    const bool descendingFirst = FieldList.Count() > 0 && (FieldList[0].Options & mtifoDescending);
    // Records are separate allocations: fetch the bytes of a later one meanwhile.
    const int firstValue = Store().RecordHeaderSize() + (FieldList.Count() > 0 ? FieldList[0].Offset : 0);
    // The key heads come from the same reads: made here, in the order the records lie in the
    // store, they cost a fraction of what the first search pays for them in key order.
    std::vector<TwynKeyHead> heads;
    if (HeadsApply()) heads.resize(n);
    TwynSortKeyMaker maker(Store(), FieldList, !heads.empty());
    std::vector<TwynRecord*> records(n);
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) {
            const auto* ahead = reinterpret_cast<const char*>(references_[i + 8]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + firstValue);
        }
        TwynRecord* r = references_[i];
        records[i] = r;
        const size_t start = arena.size();
        const TwynKeyHead head = maker.Append(r, arena);
        if (!heads.empty()) heads[i] = head;
        // Equal keys: records never placed (position hint -1) first, by record id; the others
        // keep their present order, as the tie-break of CompareRecords has them.
        const size_t tie = arena.size();
        if (r->PositionHint < 0) {
            arena.push_back('\x00');
            const auto id = static_cast<uint32_t>(r->RecordID);
            for (int k = 3; k >= 0; --k)
                arena.push_back(static_cast<char>((id >> (8 * k)) & 0xFF));
        } else {
            arena.push_back('\x01');
        }
        if (descendingFirst) {
            for (size_t k = tie; k < arena.size(); ++k)
                arena[k] = static_cast<char>(~static_cast<unsigned char>(arena[k]));
        }
        entries[i].start = start;
        entries[i].length = static_cast<uint32_t>(arena.size() - start);
        entries[i].position = static_cast<uint32_t>(i);
    }
    const char* base = arena.data();
    for (KeyedEntry& e : entries) {
        const char* key = base + e.start;
        e.high = LoadPrefix(key, e.length);
        e.low = e.length > 8 ? LoadPrefix(key + 8, e.length - 8) : 0;
    }
    // The byte order of the keys, shorter first where one is the start of the other; then the
    // present order. A zero-padded prefix that ties means the shorter key is the other's start.
    std::sort(entries.begin(), entries.end(), [base](const KeyedEntry& a, const KeyedEntry& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        const uint32_t common = std::min(a.length, b.length);
        if (common > 16) {
            const int c = std::memcmp(base + a.start + 16, base + b.start + 16, common - 16);
            if (c != 0) return c < 0;
        }
        if (a.length != b.length) return a.length < b.length;
        return a.position < b.position;
    });
    // The records and heads are gathered in key order, which is no order in memory: each is
    // fetched a few entries ahead, so that a large sort waits for many at once, not one by one.
    constexpr size_t kAhead = 16;
    landedAt_ = -1;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&records[entries[i + kAhead].position]);
        TwynRecord* const r = records[entries[i].position];
        references_[i] = r;
        if (r == watched_) landedAt_ = static_cast<int>(i);
    }
    if (!heads.empty()) {
        references_.MakeHeads([&](int i, const TwynRecord*) {
            const auto at = static_cast<size_t>(i);
            if (at + kAhead < n) __builtin_prefetch(&heads[entries[at + kAhead].position]);
            return heads[entries[at].position];
        });
        const int32_t localeId = Store().GetLocaleID();
        headsLocaleId_ = localeId;
        headsLocaleContext_ = CollationContext(localeId);
    }
    Ordered = true;
}

void TwynIndex::QuickSort(int L, int R) {
    auto& a = references_;
    while (R - L > 4) {
        const int M = L + (R - L) / 2;
        if (Above(a[L], a[M])) InternalSwap(L, M);
        if (Above(a[L], a[R])) InternalSwap(L, R);
        if (Above(a[M], a[R])) InternalSwap(M, R);
        InternalSwap(M, R - 1);
        TwynRecord* pivot = a[static_cast<size_t>(R - 1)];
        int i = L, j = R - 1;
        for (;;) {
            do
                ++i;
            while (i < R - 1 && Above(pivot, a[static_cast<size_t>(i)]));
            do
                --j;
            while (j > L && Above(a[static_cast<size_t>(j)], pivot));
            if (i >= j) break;
            InternalSwap(i, j);
        }
        InternalSwap(i, R - 1);
        // Recurse into the smaller side so the depth stays logarithmic.
        if (i - L < R - i) {
            QuickSort(L, i - 1);
            L = i + 1;
        } else {
            QuickSort(i + 1, R);
            R = i - 1;
        }
    }
}

void TwynIndex::InsertionSort(int L, int R) {
    auto& a = references_;
    for (int i = L + 1; i <= R; ++i) {
        TwynRecord* t = a[static_cast<size_t>(i)];
        int j = i;
        while (j > L && Above(a[static_cast<size_t>(j - 1)], t)) {
            a[static_cast<size_t>(j)] = a[static_cast<size_t>(j - 1)];
            --j;
        }
        a[static_cast<size_t>(j)] = t;
    }
}

// ---------------------------------------------------------------- searching

int TwynIndex::Search(const TwynFieldList* list, TwynRecord* key, bool nearest, bool respectFilter, int& position,
                      bool& found) {
    position = -1;
    found = false;
    if (!Ordered && table_->HookIsOpen()) Rebuild();
    const TwynFieldList& l = list != nullptr ? *list : FieldList;
    ScopedIndexWork work(table_, Store(), mtstSearch, mtpcSearch);
    if (Count() == 0) return 0;
    if (Ordered && !RowOrder && Count() > 20) {
        return BinarySearch(l, 0, Count() - 1, key, nearest, respectFilter, position, found);
    }
    return SequentialSearch(l, 0, Count() - 1, key, nearest, respectFilter, position, found);
}

int TwynIndex::PlaceOf(TwynRecord* values) {
    if (!Ordered && table_->HookIsOpen()) Rebuild();
    ScopedIndexWork work(table_, Store(), mtstSearch, mtpcSearch);
    if (Count() == 0) return 0;
    int position = -1;
    bool found = false;
    BinarySearch(FieldList, 0, Count() - 1, values, false, false, position, found);
    return position;
}

int TwynIndex::SequentialSearch(const TwynFieldList& list, int first, int last, TwynRecord* key, bool nearest,
                                bool respectFilter, int& position, bool& found) {
    position = -1;
    found = false;
    int c = 0;
    for (int i = first; i <= last; ++i) {
        if (i % 100 == 0) {
            table_->HookProgress(static_cast<int>(static_cast<double>(i - first) / (last - first + 1) * 100),
                                 mtpcSearch);
        }
        TwynRecord* r = At(i);
        if (table_->HookRecalcOnIndex()) table_->HookRecalcRecord(r);
        c = CompareRecords(list, key, r, false, nearest, !nearest);
        const bool hit = c == 0 || (nearest && c < 0);
        // A nearest hit is filtered like an exact one.
        if (hit && table_->HookIsFiltered() && respectFilter && !table_->HookFilterRecord(r)) continue;
        if (hit) {
            position = i;
            found = true;
            return c;
        }
    }
    position = last + 1;
    return c;
}

int TwynIndex::BinarySearch(const TwynFieldList& list, int first, int last, TwynRecord* key, bool nearest,
                            bool respectFilter, int& position, bool& found) {
    found = false;
    // The key heads settle most steps without the records; the records settle the others,
    // and every equality. A partial comparison always goes to the records.
    std::optional<TwynKeyHead> probe;
    if (HeadsServe(list) && HeadsReady()) probe = KeyHeadOf(Store(), list, key);
    auto compare = [&](int i, bool partial) {
        if (probe && !partial) {
            if (const int h = CompareKeyHeads(*probe, references_.Head(static_cast<size_t>(i))); h != 0) return h;
        }
        return CompareRecords(list, key, At(i), false, partial);
    };
    int L = first, R = last, c = 0;
    if (nearest) {
        // The first record that is no longer before the key by its leading part, as the
        // sequential search finds it: in a descending text index a record the key begins ("şa"
        // for "ş") stands before the key's own place, and only its leading part is the key.
        int high = last + 1;
        while (L < high) {
            const int M = L + (high - L) / 2;
            if (compare(M, true) <= 0)
                high = M;
            else
                L = M + 1;
        }
        found = L <= last;
        c = found ? compare(L, true) : 1;
    } else {
        while (L <= R) {
            const int M = L + (R - L) / 2;
            c = compare(M, false);
            if (c < 0) {
                R = M - 1;
            } else if (c > 0) {
                L = M + 1;
            } else {
                int low = M;
                while (low > first && compare(low - 1, false) == 0)
                    --low;
                L = low;
                c = 0;
                found = true;
                break;
            }
        }
    }
    if (table_->HookIsFiltered() && respectFilter && L >= first && L <= last && L < Count() &&
        !table_->HookFilterRecord(At(L))) {
        bool hit = false;
        for (int i = L + 1; i <= last; ++i) {
            TwynRecord* r = At(i);
            const int ci = compare(i, nearest);
            if ((ci == 0 || (nearest && ci < 0)) && table_->HookFilterRecord(r)) {
                L = i;
                c = ci;
                hit = true;
                break;
            }
            if (ci < 0 && !nearest) break;  // past every equal record
        }
        found = hit;
        if (!hit) L = last + 1;
    }
    position = L;
    return c;
}

void TwynIndex::SearchRecord(TwynRecord* record, int& position, bool respectFilter) {
    position = -1;
    if (record == nullptr) return;
    TwynCommon::Guard guard(Store());
    table_->HookProgress(0, mtpcSearch);
    if (Count() == 0) return;
    int start = 0;
    if (Ordered && Count() > 5) {
        if (RowOrder) {
            SearchRecordID(record->RecordID, position);
            if (position >= 0) return;
        } else {
            int p = -1;
            bool f = false;
            BinarySearch(FieldList, 0, Count() - 1, record, false, respectFilter, p, f);
            if (f && p >= 0) start = p;
        }
    }
    SequentialSearchRecordID(start, Count() - 1, record->RecordID, position);
    // A key change not yet reflected can put the record before the binary step's place.
    if (position < 0 && start > 0) SequentialSearchRecordID(0, start - 1, record->RecordID, position);
}

int TwynIndex::LandingOf(int recordId) const {
    TwynCommon::Guard guard(Store());  // as the search it stands in for
    if (landedAt_ < 0 || landedAt_ >= Count()) return -1;
    const TwynRecord* r = references_[static_cast<size_t>(landedAt_)];
    return r != nullptr && r == watched_ && r->RecordID == recordId ? landedAt_ : -1;
}

void TwynIndex::SearchRecordID(int recordId, int& position) {
    position = -1;
    TwynCommon::Guard guard(Store());
    if (Ordered && RowOrder) {
        // Until a middle insert, a delete or a move, a record's row is its id: one look.
        if (const TwynRecord* r = At(recordId); r != nullptr && r->RecordID == recordId) {
            position = recordId;
            return;
        }
        BinarySearchRecordID(0, Count() - 1, recordId, false, position);
        if (position < 0) BinarySearchRecordID(0, Count() - 1, recordId, true, position);
    }
    if (position < 0) SequentialSearchRecordID(0, Count() - 1, recordId, position);
}

void TwynIndex::BinarySearchRecordID(int first, int last, int recordId, bool descending, int& position) {
    position = -1;
    int L = first, R = last;
    while (L <= R) {
        const int M = L + (R - L + 1) / 2;
        int d = recordId - At(M)->RecordID;
        if (d == 0) {
            position = M;
            return;
        }
        if (descending) d = -d;
        if (d < 0)
            R = M - 1;
        else
            L = M + 1;
    }
}

void TwynIndex::SequentialSearchRecordID(int first, int last, int recordId, int& position) {
    position = -1;
    for (int i = first; i <= last; ++i) {
        if (i % 100 == 0 && last >= first) {
            table_->HookProgress(static_cast<int>(static_cast<double>(i - first) / (last - first + 1) * 100),
                                 mtpcSearch);
        }
        if (references_[static_cast<size_t>(i)]->RecordID == recordId) {
            position = i;
            return;
        }
    }
}

int TwynIndex::FindRecordNumber(const TwynRecord* record) const {
    for (int i = 0; i < Count(); ++i) {
        if (references_[static_cast<size_t>(i)] == record) return i;
    }
    return -1;
}

void TwynIndex::ForgetDeletedRowsOfAnEmptyStore() {
    // Unique ids start again once the store is empty: old notes would name new records.
    if (RowOrder && Store().RecordCount() == 0) {
        deletedRows_.clear();
        deletedRowsChecked_ = 0;
    }
}

void TwynIndex::PruneDeletedRows() {
    TwynCommon& store = Store();
    std::erase_if(deletedRows_, [&](const DeletedRow& d) {
        const TwynRecord* r = store.RecordAt(d.recordId);
        return r == nullptr || r->UniqueRecordID != d.uniqueId || r->UpdateStatus != rsDeleted;
    });
    deletedRowsChecked_ = deletedRows_.size();
}

void TwynIndex::NoteDeletedRow(int i) {
    if (!RowOrder || i < 0 || i >= Count()) return;
    // Pruned whenever the notes have doubled, so that they cost what the deleted records do.
    if (deletedRows_.size() >= 2 * deletedRowsChecked_ + 64) PruneDeletedRows();
    const TwynRecord* r = At(i);
    const TwynRecord* next = At(i + 1);
    deletedRows_.push_back({r->RecordID, r->UniqueRecordID, next != nullptr ? next->UniqueRecordID : -1});
}

void TwynIndex::Remap(const std::unordered_map<TwynRecord*, TwynRecord*>& replaced) {
    if (!RowOrder) {
        // A sorted index is loaded again from the store; only the row order has to be kept.
        Clear();
        return;
    }
    // A slot may have gone back several versions: follow the chain to its end.
    auto latest = [&](TwynRecord* r) {
        for (auto it = replaced.find(r); it != replaced.end() && r != nullptr; it = replaced.find(r))
            r = it->second;
        return r;
    };
    // Records whose delete is undone, by unique id, with what each is now (null: it goes, as
    // a record inserted and deleted in the level rolled back does). Every record is still
    // readable here: the store frees the replaced ones only after this.
    std::unordered_map<int32_t, TwynRecord*> undeleted;
    for (const auto& [from, to] : replaced) {
        if (from != nullptr && from->UpdateStatus == rsDeleted) undeleted[from->UniqueRecordID] = latest(from);
    }
    // The order as it stands, records that go included: a record put back may have stood in
    // front of one of them.
    std::list<TwynRecord*> order;
    std::unordered_map<int32_t, std::list<TwynRecord*>::iterator> where;
    std::vector<TwynRecord*> present = references_.ToVector();
    std::vector<TwynRecord*> now(present.size());
    for (size_t i = 0; i < present.size(); ++i) {
        now[i] = latest(present[i]);
        if (undeleted.empty()) continue;
        order.push_back(present[i]);
        where[present[i]->UniqueRecordID] = std::prev(order.end());
    }
    std::unordered_map<const TwynRecord*, TwynRecord*> nowOf;
    if (!undeleted.empty()) {
        for (size_t i = 0; i < present.size(); ++i)
            nowOf[present[i]] = now[i];
        // The newest delete first: its follower stands where it stood right after that delete.
        for (auto note = deletedRows_.rbegin(); note != deletedRows_.rend(); ++note) {
            const auto back = undeleted.find(note->uniqueId);
            if (back == undeleted.end() || where.count(note->uniqueId) != 0) continue;
            const auto follower = where.find(note->nextUniqueId);
            const auto at = order.insert(follower != where.end() ? follower->second : order.end(), back->second);
            where[note->uniqueId] = at;
            nowOf[back->second] = back->second;
        }
        std::erase_if(deletedRows_, [&](const DeletedRow& d) { return undeleted.count(d.uniqueId) != 0; });
    }
    std::vector<TwynRecord*> kept;
    kept.reserve(present.size() + undeleted.size());
    if (undeleted.empty()) {
        for (TwynRecord* r : now)
            if (r != nullptr) kept.push_back(r);
    } else {
        for (TwynRecord* r : order) {
            const auto it = nowOf.find(r);
            TwynRecord* n = it != nowOf.end() ? it->second : r;
            if (n != nullptr) kept.push_back(n);
        }
    }
    references_.Assign(kept);
    Ordered = false;
}
