// Byte keys for sorting: each field becomes a segment whose bytewise order is the field's
// order; segments are self-delimiting, so the concatenation orders field by field.
#include "memtable/sort_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "memtable/collation.h"

#include <unicode/ucol.h>

namespace {

void AppendBigEndian(uint64_t v, int bytes, std::string& out) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void AppendSigned(int64_t v, int bytes, std::string& out) {
    const uint64_t bias = uint64_t{1} << (8 * bytes - 1);
    AppendBigEndian(static_cast<uint64_t>(v) + bias, bytes, out);
}

void AppendDouble(double d, std::string& out) {
    if (std::isnan(d)) {  // after every number
        AppendBigEndian(~uint64_t{0}, 8, out);
        return;
    }
    if (d == 0) d = 0;  // -0.0 equals 0.0
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
    AppendBigEndian(bits, 8, out);
}

// The key form of a number, date or flag; false for a type that is none of these.
bool AppendNumberKey(MemFieldType type, const uint8_t* v, std::string& out) {
    switch (type) {
        case MemFieldType::Smallint: AppendSigned(LoadUnaligned<int16_t>(v), 2, out); return true;
        case MemFieldType::Word: AppendBigEndian(LoadUnaligned<uint16_t>(v), 2, out); return true;
        case MemFieldType::Boolean: out.push_back(LoadUnaligned<uint16_t>(v) != 0 ? '\x01' : '\x00'); return true;
        case MemFieldType::Integer:
        case MemFieldType::AutoInc:
        case MemFieldType::Date:
        case MemFieldType::Time: AppendSigned(LoadUnaligned<int32_t>(v), 4, out); return true;
        case MemFieldType::Largeint: AppendSigned(LoadUnaligned<int64_t>(v), 8, out); return true;
        case MemFieldType::Float:
        case MemFieldType::Currency:
        case MemFieldType::DateTime: AppendDouble(LoadUnaligned<double>(v), out); return true;
        default: return false;
    }
}

bool HasKeyForm(MemFieldType t) {
    switch (t) {
        case MemFieldType::String:
        case MemFieldType::FixedChar:
        case MemFieldType::Guid:
        case MemFieldType::WideString:
        case MemFieldType::Smallint:
        case MemFieldType::Integer:
        case MemFieldType::AutoInc:
        case MemFieldType::Date:
        case MemFieldType::Time:
        case MemFieldType::Word:
        case MemFieldType::Boolean:
        case MemFieldType::Float:
        case MemFieldType::Currency:
        case MemFieldType::DateTime:
        case MemFieldType::Largeint: return true;
        default: return false;
    }
}

}  // namespace

bool SortKeysUsable(const TwynFieldList& list) {
    if (list.Count() == 0) return false;
    for (int i = 0; i < list.Count(); ++i) {
        if (!HasKeyForm(list[i].Type)) return false;
        if (list[i].Options & (mtifoPartial | mtifoIgnoreNull)) return false;
    }
    return true;
}

namespace {

// The text of a value ValueOf gave: a stored field's length comes with it (a spilled or
// long text's exceeds the slot), a calculated field's is its slot's.
std::string_view TextOfValue(const TwynFieldListEntry& e, const uint8_t* v, uint32_t length) {
    const size_t max = e.FieldNo > 0 ? length : static_cast<size_t>(e.ValueSize);
    return {reinterpret_cast<const char*>(v), strnlen(reinterpret_cast<const char*>(v), max)};
}

}  // namespace

void AppendSortKey(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record, std::string& out) {
    for (int i = 0; i < list.Count(); ++i) {
        const TwynFieldListEntry& e = list[i];
        const size_t start = out.size();
        uint32_t length = 0;
        const uint8_t* v = store.ValueOf(record, e.Offset, e.FieldNo, &length);
        if (v == nullptr) {
            out.push_back('\x00');  // null: before every value
        } else {
            out.push_back('\x01');
            switch (e.Type) {
                case MemFieldType::String:
                case MemFieldType::FixedChar:
                case MemFieldType::Guid:
                case MemFieldType::WideString: {
                    const std::string_view text = TextOfValue(e, v, length);
                    const bool ci = (e.Options & mtifoCaseInsensitive) != 0;
                    if (e.Options & mtifoIgnoreLocale) {
                        // Byte order (with a-z folded): UTF-8 holds no zero byte, so a zero ends it.
                        for (char c : text)
                            out.push_back((ci && c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
                        out.push_back('\x00');
                    } else {
                        AppendCollationSortKey(store.GetLocaleID(), ci, text, out);
                    }
                    break;
                }
                default: AppendNumberKey(e.Type, v, out); break;
            }
        }
        if (e.Options & mtifoDescending) {
            for (size_t k = start; k < out.size(); ++k)
                out[k] = static_cast<char>(~static_cast<unsigned char>(out[k]));
        }
    }
}

namespace {

// A head's 16 bytes read as its two big-endian words.
inline TwynKeyHead Finish(const unsigned char* bytes) {
    TwynKeyHead h;
    std::memcpy(&h.High, bytes, 8);
    std::memcpy(&h.Low, bytes + 8, 8);
    h.High = __builtin_bswap64(h.High);
    h.Low = __builtin_bswap64(h.Low);
    return h;
}

// Up to 16 head bytes; a byte that does not fit is refused.
class HeadWriter {
public:
    bool Put(unsigned char b) {
        if (size_ == 16) return false;
        bytes_[size_++] = b;
        return true;
    }
    bool PutAll(const std::string& bytes) {
        for (char c : bytes) {
            if (!Put(static_cast<unsigned char>(c))) return false;
        }
        return true;
    }
    TwynKeyHead Head() const { return Finish(bytes_); }

private:
    unsigned char bytes_[16] = {};
    int size_ = 0;
};

// The next code point of UTF-8 text, or 0 (no rank) for a malformed or overlong sequence.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    const int more = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) return 0;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    return c < kLeast[more] ? 0 : c;
}

// Writes a text's head bytes; true when the whole text and its closing byte went in.
bool PutText(HeadWriter& w, std::string_view text, const TwynPrimaryRanks* ranksOfLocale, TwynifoOptions options) {
    const bool ci = (options & mtifoCaseInsensitive) != 0;
    if (options & mtifoIgnoreLocale) {
        // Byte order, a-z folded when case-blind; shifted by one so that 1 closes the text.
        for (char ch : text) {
            auto b = static_cast<unsigned char>(ch);
            if (ci && b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
            if (b == 0xFF || !w.Put(static_cast<unsigned char>(b + 1))) return false;
        }
        return w.Put(1);
    }
    const TwynPrimaryRanks& ranks = *ranksOfLocale;
    // A character's rank holds only when the next one has a rank too: an unranked one after
    // it may join it in a contraction ("I" and a combining dot above make "İ").
    size_t i = 0;
    auto rankAt = [&]() -> uint8_t {
        if (i == text.size()) return 1;  // the end: the closing byte
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            return ranks.Rank[b];
        }
        return ranks.Of(NextCodePoint(text, i));
    };
    uint8_t rank = rankAt();
    while (rank > 1) {
        const uint8_t next = rankAt();
        if (next == 0 || !w.Put(rank)) return false;
        rank = next;
    }
    return rank == 1 && w.Put(1);
}

}  // namespace

TwynKeyHead KeyHeadOf(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record) {
    return TwynKeyHeadMaker(store, list).Of(record);
}

TwynKeyHead KeyHeadOfByCharacter(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record) {
    HeadWriter w;
    std::string number;
    const TwynPrimaryRanks* ranks = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        const TwynFieldListEntry& e = list[i];
        if (e.Options & mtifoDescending) break;
        uint32_t length = 0;
        const uint8_t* v = store.ValueOf(record, e.Offset, e.FieldNo, &length);
        if (v == nullptr) break;
        number.clear();
        bool whole = true;
        switch (e.Type) {
            case MemFieldType::String:
            case MemFieldType::FixedChar:
            case MemFieldType::Guid:
            case MemFieldType::WideString: {
                const std::string_view text = TextOfValue(e, v, length);
                if (ranks == nullptr && !(e.Options & mtifoIgnoreLocale)) {
                    ranks = &PrimaryRanksFor(store.GetLocaleID(), (e.Options & mtifoCaseInsensitive) != 0);
                }
                whole = PutText(w, text, ranks, e.Options);
                // Equal ranks are equal primary weights only: accents and case may still tell the
                // texts apart, so no later field can speak for the pair.
                if (!(e.Options & mtifoIgnoreLocale)) whole = false;
                break;
            }
            default: whole = AppendNumberKey(e.Type, v, number) && w.PutAll(number); break;
        }
        if (!whole) break;
    }
    return w.Head();
}

namespace {

// The head under construction: bytes go straight into a zeroed 16-byte buffer.
struct HeadBytes {
    unsigned char bytes[24] = {};  // 16 and room for one rank past them
    int size = 0;
};


// Puts the low `bytes` bytes of v, most significant first, as far as they fit; true when all did.
inline bool PutBigEndian(HeadBytes& h, uint64_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) {
        if (h.size == 16) return false;
        h.bytes[h.size++] = static_cast<unsigned char>(v >> (8 * k));
    }
    return true;
}

// A number's key form (as AppendNumberKey makes it) put straight into the head.
inline bool PutNumber(HeadBytes& h, MemFieldType type, const uint8_t* v) {
    switch (type) {
        case MemFieldType::Smallint:
            return PutBigEndian(h, static_cast<uint64_t>(static_cast<int64_t>(LoadUnaligned<int16_t>(v))) + 0x8000u, 2);
        case MemFieldType::Word: return PutBigEndian(h, LoadUnaligned<uint16_t>(v), 2);
        case MemFieldType::Boolean: return PutBigEndian(h, LoadUnaligned<uint16_t>(v) != 0 ? 1 : 0, 1);
        case MemFieldType::Integer:
        case MemFieldType::AutoInc:
        case MemFieldType::Date:
        case MemFieldType::Time:
            return PutBigEndian(h, static_cast<uint64_t>(static_cast<int64_t>(LoadUnaligned<int32_t>(v))) + 0x80000000u,
                                4);
        case MemFieldType::Largeint:
            return PutBigEndian(h, static_cast<uint64_t>(LoadUnaligned<int64_t>(v)) + (uint64_t{1} << 63), 8);
        case MemFieldType::Float:
        case MemFieldType::Currency:
        case MemFieldType::DateTime: {
            double d = LoadUnaligned<double>(v);
            if (std::isnan(d)) return PutBigEndian(h, ~uint64_t{0}, 8);
            if (d == 0) d = 0;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
            return PutBigEndian(h, bits, 8);
        }
        default: return false;
    }
}

// The rank of the code point at p (not ASCII), p moved past it; text ends at end.
uint8_t RankOfSequence(const unsigned char*& p, const unsigned char* end, const TwynPrimaryRanks& ranks) {
    // Two bytes, as every ranked letter beyond ASCII takes: decoded here as NextCodePoint would.
    if ((p[0] & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        const char32_t c = (static_cast<char32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return c < 0x80 ? 0 : ranks.Of(c);
    }
    const std::string_view rest(reinterpret_cast<const char*>(p), std::min<size_t>(4, static_cast<size_t>(end - p)));
    size_t i = 0;
    const uint8_t r = ranks.Of(NextCodePoint(rest, i));
    p += i;
    return r;
}

// A text's head bytes, as PutText writes them, reading the text up to its zero byte or `max`
// bytes. True when the whole text and its closing byte went in.
inline bool PutTextFast(HeadBytes& h, const unsigned char* p, size_t max, const TwynPrimaryRanks* ranksOfLocale,
                        TwynifoOptions options) {
    const unsigned char* end = p + max;
    unsigned char* out = h.bytes + h.size;
    unsigned char* const full = h.bytes + 16;
    if (options & mtifoIgnoreLocale) {
        const bool ci = (options & mtifoCaseInsensitive) != 0;
        for (; p != end && *p != 0; ++p) {
            unsigned char b = *p;
            if (ci && b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
            if (b == 0xFF || out == full) break;
            *out++ = static_cast<unsigned char>(b + 1);
        }
        const bool whole = (p == end || *p == 0) && out != full;
        if (whole) *out++ = 1;
        h.size = static_cast<int>(out - h.bytes);
        return whole;
    }
    // A character's rank goes in only once the next one has a rank too (see PutText). So the
    // ranks are written as they come, up to one past the 16 bytes, the end or the first
    // character without a rank; then the rank before that character is taken back.
    const uint8_t* const rank = ranksOfLocale->Rank;
    unsigned char* const over = full + 1;
    bool unranked = false;
    while (out != over) {
        // A run of ASCII bytes: one rank per byte, no sequence or end check on the way.
        const unsigned char* const stop = p + std::min<size_t>(static_cast<size_t>(over - out),
                                                               static_cast<size_t>(end - p));
        while (p != stop && *p < 0x80 && rank[*p] != 0)
            *out++ = rank[*p++];
        if (p == end || out == over) break;
        if (*p == 0) {  // the text's end within its slot
            end = p;
            break;
        }
        if (p == stop) continue;
        const uint8_t r = *p < 0x80 ? 0 : RankOfSequence(p, end, *ranksOfLocale);
        if (r == 0) {
            unranked = true;
            break;
        }
        *out++ = r;
    }
    if (unranked && out != h.bytes + h.size) *--out = 0;
    const bool whole = !unranked && out < full && p == end;
    if (whole) *out++ = 1;
    h.size = static_cast<int>(std::min(out, full) - h.bytes);
    return whole;
}

}  // namespace

TwynKeyHead TwynKeyHeadMaker::Of(const TwynRecord* record) const {
    HeadBytes h;
    const int count = list_.Count();
    for (int i = 0; i < count && h.size < 16; ++i) {
        const TwynFieldListEntry& e = list_[i];
        if (e.Options & mtifoDescending) break;
        uint32_t length = 0;
        const uint8_t* v = store_.ValueOf(record, e.Offset, e.FieldNo, &length);
        if (v == nullptr) break;
        switch (e.Type) {
            case MemFieldType::String:
            case MemFieldType::FixedChar:
            case MemFieldType::Guid:
            case MemFieldType::WideString: {
                const size_t max = e.FieldNo > 0 ? length : static_cast<size_t>(e.ValueSize);
                if (e.Options & mtifoIgnoreLocale) {
                    if (!PutTextFast(h, v, max, nullptr, e.Options)) return Finish(h.bytes);
                    continue;
                }
                if (ranks_ == nullptr) {
                    ranks_ = &PrimaryRanksFor(store_.GetLocaleID(), (e.Options & mtifoCaseInsensitive) != 0);
                }
                // Equal ranks are equal primary weights only: no later field can speak for the pair.
                PutTextFast(h, v, max, ranks_, e.Options);
                return Finish(h.bytes);
            }
            default:
                if (!PutNumber(h, e.Type, v)) return Finish(h.bytes);
                break;
        }
    }
    return Finish(h.bytes);
}

namespace {

bool IsText(MemFieldType t) {
    return t == MemFieldType::String || t == MemFieldType::FixedChar || t == MemFieldType::Guid ||
           t == MemFieldType::WideString;
}

}  // namespace

TwynSortKeyMaker::TwynSortKeyMaker(const TwynCommon& store, const TwynFieldList& list, bool heads)
    : store_(store),
      list_(list),
      heads_(heads),
      oneText_(list.Count() == 1 && IsText(list[0].Type) && !(list[0].Options & (mtifoIgnoreLocale | mtifoDescending))),
      headMaker_(store, list) {}

TwynKeyHead TwynSortKeyMaker::Append(const TwynRecord* record, std::string& out) {
    if (oneText_) {
        const TwynFieldListEntry& e = list_[0];
        uint32_t length = 0;
        const uint8_t* v = store_.ValueOf(record, e.Offset, e.FieldNo, &length);
        if (v == nullptr) {
            out.push_back('\x00');  // null: before every value, and no head
            return {};
        }
        TwynKeyHead head;
        if (AppendOneText(v, e.FieldNo > 0 ? length : static_cast<size_t>(e.ValueSize), out, head)) return head;
    }
    AppendSortKey(store_, list_, record, out);
    return heads_ ? headMaker_.Of(record) : TwynKeyHead{};
}

// The text's key and head in one pass, as AppendCollationSortKey (through ICU's lenient UTF-8
// reading, which for ASCII and well-formed two-byte sequences is the plain one) and PutTextFast
// make them; false, with out untouched, for a text it leaves to them.
bool TwynSortKeyMaker::AppendOneText(const uint8_t* p, size_t max, std::string& out, TwynKeyHead& head) {
    const bool ci = (list_[0].Options & mtifoCaseInsensitive) != 0;
    if (collator_ == nullptr) {
        collator_ = CollatorForLocaleId(store_.GetLocaleID(), ci);
        // Without heads the ranks are not read: a locale whose table is not at hand is not built.
        static const TwynPrimaryRanks kNone;
        ranks_ = heads_ ? &PrimaryRanksFor(store_.GetLocaleID(), ci) : &kNone;
    }
    constexpr size_t kUnits = 256;  // AppendCollationSortKey's own buffer
    UChar units[kUnits];
    size_t n = 0;
    const uint8_t* const end = p + max;
    constexpr uint64_t kHigh = 0x8080808080808080u, kOnes = 0x0101010101010101u;
    while (p != end && *p != 0) {
        // Eight ASCII bytes, none of them zero, at a time while the slot and the buffer allow.
        if (end - p >= 8 && kUnits - n >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & kHigh) == 0 && ((w - kOnes) & ~w & kHigh) == 0) {
                for (int k = 0; k < 8; ++k)
                    units[n + k] = p[k];
                n += 8;
                p += 8;
                continue;
            }
        }
        if (n == kUnits) return false;
        if (*p < 0x80) {
            units[n++] = *p++;
        } else if (*p >= 0xC2 && *p <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            units[n++] = static_cast<UChar>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            return false;
        }
    }
    // The null mark of a value, then the collator's key, as AppendSortKey writes them.
    uint8_t key[513];
    key[0] = 1;
    const int32_t need = ucol_getSortKey(collator_, units, static_cast<int32_t>(n), key + 1,
                                         static_cast<int32_t>(sizeof key - 1));
    if (need <= 0 || need > static_cast<int32_t>(sizeof key - 1)) return false;
    out.append(reinterpret_cast<const char*>(key), static_cast<size_t>(need) + 1);
    if (!heads_) return true;
    // The ranks of the characters up to the first without one, as far as a head can use them
    // (every unit here is a whole character). A rank counts only when the next character has
    // one too; a whole text is closed by 1.
    uint8_t ranks[24] = {};
    const size_t look = std::min<size_t>(n, 17);
    size_t ranked = 0;
    for (uint8_t r; ranked < look && (r = ranks_->Of(units[ranked])) != 0;)
        ranks[ranked++] = r;
    size_t put;
    if (ranked < look) {
        put = ranked > 0 ? ranked - 1 : 0;
    } else {
        ranks[ranked] = 1;
        put = ranked + 1;
    }
    head = Finish(ranks);
    // Only the first `put` bytes stand (the rank before an unranked character is taken back).
    if (put < 16) {
        if (put <= 8) {
            head.High = put == 0 ? 0 : head.High & (~uint64_t{0} << (8 * (8 - put)));
            head.Low = 0;
        } else {
            head.Low &= ~uint64_t{0} << (8 * (16 - put));
        }
    }
    return true;
}
