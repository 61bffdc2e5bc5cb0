// TStrings' text forms and name=value access, and TStringList's storage.
#include "platform/rtl/strings.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

// ---- element proxies ----

TStringsItem::operator std::string() const { return owner_->Get(index_); }

// Assignment goes through the owner's virtual Put, so a TStringList's sorted-list check, index
// check and change events all apply. Returning *this allows chained assignment.
TStringsItem& TStringsItem::operator=(const std::string& value) {
    owner_->Put(index_, value);
    return *this;
}

// The name is looked up again on every read, so the proxy follows the line even if an earlier
// write moved it.
TStringsValue::operator std::string() const { return owner_->GetValue(name_); }

// Writing goes through SetValue, so assigning an empty value deletes the name=value line instead
// of storing "name=".
TStringsValue& TStringsValue::operator=(const std::string& value) {
    owner_->SetValue(name_, value);
    return *this;
}

TStringsObject::operator TObject*() const { return owner_->GetObject(index_); }

// The base PutObject does nothing, so the object is kept only by a list that overrides it, such as
// TStringList.
TStringsObject& TStringsObject::operator=(TObject* object) {
    owner_->PutObject(index_, object);
    return *this;
}

// ---- TStrings ----

void TStrings::Error(const std::string& message, int index) const {
    // Always throws; the index goes in parentheses after the message, e.g. "List index out of
    // bounds (5)".
    throw EStringListError(message + " (" + std::to_string(index) + ")");
}

// The object is read before Delete because the line and its slot are gone afterwards. It is then
// reinserted at the same index with the new text.
void TStrings::Put(int index, const std::string& s) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

// The base class stores no objects, so every line reads as null.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b); }

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

// Uses the index that Add returns, which for a sorted TStringList is the sorted position rather
// than the end. With dupIgnore and an existing equal line, the object goes onto that existing
// line.
int TStrings::AddObject(const std::string& s, TObject* object) {
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

// The update bracket makes listeners see one OnChanging/OnChange pair instead of one per line. The
// catch ends the update before rethrowing, so a failed Add does not leave the update count raised.
void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    try {
        for (int i = 0; i < other.Count(); ++i)
            AddObject(other.Get(i), other.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const std::vector<std::string>& lines) {
    BeginUpdate();
    try {
        for (const auto& line : lines)
            Add(line);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The self-check matters because Clear would empty the source before it is copied. The five
// TStrings format settings are copied; the list's own sorting and duplicate settings are left as
// they are. AddStrings nests its own BeginUpdate, so events fire once, at the outer EndUpdate.
void TStrings::Assign(const TStrings& other) {
    if (&other == this) return;
    BeginUpdate();
    try {
        Clear();
        LineBreak = other.LineBreak;
        Delimiter = other.Delimiter;
        QuoteChar = other.QuoteChar;
        NameValueSeparator = other.NameValueSeparator;
        StrictDelimiter = other.StrictDelimiter;
        AddStrings(other);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Linear scan using CompareStrings, which is locale-ordered and case-blind unless overridden.
// Returns the first match, or -1.
int TStrings::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// The name is the text before the first separator, so "a=b=c" has the name "a". Lines without a
// separator never match.
int TStrings::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string line = Get(i);
        const size_t at = line.find(NameValueSeparator);
        if (at != std::string::npos && CompareStrings(line.substr(0, at), name) == 0) return i;
    }
    return -1;
}

// Matches by pointer identity only.
int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// `to` is an index into the list after the removal. For A,B,C, Move(0,2) deletes A to give B,C,
// then inserts at 2 to give B,C,A.
void TStrings::Move(int from, int to) {
    if (from == to) return;
    BeginUpdate();
    try {
        const std::string s = Get(from);
        TObject* object = GetObject(from);
        Delete(from);
        InsertObject(to, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The default works through four Put/PutObject writes inside one update bracket; TStringList
// overrides it with a direct swap.
void TStrings::Exchange(int a, int b) {
    BeginUpdate();
    try {
        const std::string sa = Get(a);
        TObject* oa = GetObject(a);
        Put(a, Get(b));
        PutObject(a, GetObject(b));
        Put(b, sa);
        PutObject(b, oa);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares bytes with !=, not CompareStrings, and ignores the attached objects.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// LineBreak follows every line, including the last, so an empty list gives "" and a list holding
// only "a" gives "a\r\n".
std::string TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += LineBreak;
    }
    return out;
}

// A final break adds no empty line: "a\r\nb\n" gives "a","b", while "a\n\nb" gives "a","","b".
void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        size_t start = 0;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '\r' || text[i] == '\n') {
                Add(std::string(text.substr(start, i - start)));
                // CR followed by LF is consumed as a single break, not two.
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = ++i;
            } else {
                ++i;
            }
        }
        // Text after the last break becomes the final line.
        if (start < text.size()) Add(std::string(text.substr(start)));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::DelimitedText() const { return JoinDelimited(Delimiter, QuoteChar, StrictDelimiter); }

void TStrings::SetDelimitedText(std::string_view text) { SplitDelimited(text, Delimiter, QuoteChar, StrictDelimiter); }

// CommaText is always "," and '"', whatever the list's own delimiter and quote are.
std::string TStrings::CommaText() const { return JoinDelimited(',', '"', false); }

void TStrings::SetCommaText(std::string_view text) { SplitDelimited(text, ',', '"', false); }

std::string TStrings::JoinDelimited(char delimiter, char quoteChar, bool strict) const {
    // A lone empty line becomes two quote characters, which SplitDelimited reads back as one empty
    // item; an empty list gives "".
    if (Count() == 1 && Get(0).empty()) return std::string(2, quoteChar);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string s = Get(i);
        bool quote = false;
        for (char c : s) {
            const auto u = static_cast<unsigned char>(c);
            // Without strict, any control byte or space forces quoting; with strict, only NUL
            // does. The delimiter or quote character always forces it, and bytes of 0x80 and above
            // never do. With the defaults, "a b" becomes "\"a b\"".
            if ((!strict && u <= ' ') || (strict && u == 0) || c == quoteChar || c == delimiter) {
                quote = true;
                break;
            }
        }
        if (i > 0) out += delimiter;
        out += quote ? AnsiQuotedStr(s, quoteChar) : s;
    }
    return out;
}

void TStrings::SplitDelimited(std::string_view text, char delimiter, char quoteChar, bool strict) {
    // NUL is excluded from the blanks, so it never ends an item.
    auto isBlank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        size_t p = 0;
        // Without strict, an unquoted item ends at a blank as well as at the delimiter. So "a b,c"
        // gives "a","b","c": after "a", the blank is skipped and "b" starts a new item.
        if (!strict)
            while (p < text.size() && isBlank(text[p]))
                ++p;
        while (p < text.size()) {
            std::string item;
            if (text[p] == quoteChar) {
                // A quoted item; a doubled quote stands for one, an unclosed quote runs to the end.
                ++p;
                while (p < text.size()) {
                    if (text[p] == quoteChar) {
                        if (p + 1 < text.size() && text[p + 1] == quoteChar) {
                            item += quoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text[p++];
                }
            } else {
                const size_t start = p;
                while (p < text.size() && text[p] != delimiter && (strict || !isBlank(text[p])))
                    ++p;
                item = std::string(text.substr(start, p - start));
            }
            // After a quoted item, any text up to the next delimiter is read as a separate item.
            Add(item);
            if (!strict)
                while (p < text.size() && isBlank(text[p]))
                    ++p;
            if (p < text.size() && text[p] == delimiter) {
                // A delimiter that ends the text adds an empty last item, e.g. "a," gives "a","".
                // An empty middle item, as in "a,,b", comes from the unquoted branch stopping at
                // once.
                if (p + 1 == text.size()) Add("");
                ++p;
                if (!strict)
                    while (p < text.size() && isBlank(text[p]))
                        ++p;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::Names(int index) const {
    const std::string line = Get(index);
    const size_t at = line.find(NameValueSeparator);
    // Lines without the separator have an empty name.
    return at == std::string::npos ? std::string() : line.substr(0, at);
}

std::string TStrings::ValueFromIndex(int index) const {
    // A negative index yields "", so GetValue of a missing name returns "" without raising the
    // index error.
    if (index < 0) return {};
    const std::string line = Get(index);
    const size_t at = line.find(NameValueSeparator);
    // Everything after the first separator is the value, so "a=b=c" has the value "b=c".
    return at == std::string::npos ? std::string() : line.substr(at + 1);
}

std::string TStrings::GetValue(const std::string& name) const { return ValueFromIndex(IndexOfName(name)); }

void TStrings::SetValue(const std::string& name, const std::string& value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // The line uses the name as passed, not as stored. Because IndexOfName is case-blind, with
    // "Key=1" present, SetValue("KEY","2") replaces that line with "KEY=2".
    const std::string line = name + NameValueSeparator + value;
    if (index >= 0)
        Put(index, line);
    else
        Add(line);
}

void TStrings::BeginUpdate() {
    // Only the outermost call (count going from 0 to 1) reaches SetUpdateState; nested calls just
    // count.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An unmatched EndUpdate at zero does nothing; only the drop back to zero calls
    // SetUpdateState(false).
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const std::string& fileName) {
    // Other writers are denied while the file is read; the stream is closed when `file` leaves
    // scope.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

void TStrings::LoadFromStream(TStream& stream) {
    std::string bytes = stream.ReadAll();
    // With the byte-order mark, the rest is taken as UTF-8 without checking. Otherwise a single
    // invalid sequence sends the whole content through the latin5 conversion, including any valid
    // multi-byte UTF-8 in it.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    else if (!IsValidUtf8(bytes))
        bytes = Latin5ToUtf8(bytes);
    SetText(bytes);
}

// Writes Text() as stored: no byte-order mark, and LineBreak after every line.
void TStrings::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        out.push_back(Get(i));
    return out;
}

// ---- TStringList ----

TStringList::~TStringList() {
    // The handlers are dropped before the owned objects are deleted.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (OwnsObjects)
        for (Item& item : items_)
            delete item.object;
}

void TStringList::CheckIndex(int index) const {
    // The valid range is 0..Count()-1; Error always throws.
    if (index < 0 || index >= Count()) Error("List index out of bounds", index);
}

std::string TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
    // Sorted lists refuse in-place text changes, since a new text could break the order. This
    // check comes before the index check.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    TObject*& slot = items_[static_cast<size_t>(index)].object;
    // When owning, the old object is deleted unless the same pointer is put back, which keeps it
    // alive.
    if (OwnsObjects && slot != object) delete slot;
    slot = object;
    Changed();
}

// No checks are made here: Insert validates the index and Add computes it. Changing fires before
// the vector changes and Changed after.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const std::string& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    // Count() itself is accepted, which appends.
    if (index < 0 || index > Count()) Error("List index out of bounds", index);
    InsertItem(index, s, nullptr);
}

int TStringList::Add(const std::string& s) {
    if (!sorted_) {
        const int index = Count();
        InsertItem(index, s, nullptr);
        return index;
    }
    int index;
    // Find sets index to a matching line or to the insert position. dupIgnore returns the existing
    // line's index without adding; dupAccept falls through and inserts at index.
    if (Find(s, index)) {
        if (Duplicates == dupIgnore) return index;
        if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, s, nullptr);
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    // The object is read before the erase and deleted after the line is gone, but before Changed.
    TObject* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    if (OwnsObjects) delete object;
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The swap empties items_ before any owned object is deleted, so the list already reads as
    // empty while their destructors run.
    old.swap(items_);
    if (OwnsObjects)
        for (Item& item : old)
            delete item.object;
    Changed();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Assumes items_ is ordered by CompareStrings. For "a","b","d", Find("c") moves low to 2 on "b",
// then high to 1 on "d", and returns false with index 2.
bool TStringList::Find(const std::string& s, int& index) const {
    int low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // With dupAccept the search keeps narrowing left, so index ends on the first equal
                // line. Otherwise setting low to mid, with high already at mid-1, ends the loop on
                // this match.
                if (Duplicates != dupAccept) low = mid;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(const std::string& s) const {
    // Sorted lists use the binary search; others use the base class's linear scan.
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    Changing();
    // Text and object move together and ownership is unchanged. There is no sorted check, so this
    // can reorder a sorted list.
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    Changed();
}

void TStringList::Sort() {
    Changing();
    // A stable sort keeps equal-comparing lines in their current order. Events fire even when
    // nothing moves.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

// compare receives indices into the unchanged items_, and a negative result puts the first index
// earlier. OnChanging fires only after all comparisons have run.
void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare) {
    // Sorting a permutation keeps the comparison's view of the list stable while it runs.
    std::vector<int> order(static_cast<size_t>(Count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(items_[static_cast<size_t>(i)]);
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // The sort runs before the flag is set. Clearing the flag keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    // The flag is set first so that Sort already uses the new comparison.
    caseSensitive_ = caseSensitive;
    if (sorted_) Sort();
}

void TStringList::SetUpdateState(bool updating) {
    // Called with the update count already raised (or just back to zero).
    if (updating) {
        if (OnChanging) OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

void TStringList::Changing() {
    // Inside an update the per-change events are held back; SetUpdateState reports the whole
    // update instead.
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}
