// Byte keys for sorting: each field becomes a segment whose bytewise order is the field's
// order; segments are self-delimiting, so the concatenation orders field by field.
#include "memtable/sort_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "memtable/collation.h"

namespace {

void AppendBigEndian(uint64_t v, int bytes, std::string& out) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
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
    case MemFieldType::Integer: case MemFieldType::AutoInc: case MemFieldType::Date: case MemFieldType::Time:
      AppendSigned(LoadUnaligned<int32_t>(v), 4, out);
      return true;
    case MemFieldType::Largeint: AppendSigned(LoadUnaligned<int64_t>(v), 8, out); return true;
    case MemFieldType::Float: case MemFieldType::Currency: case MemFieldType::DateTime:
      AppendDouble(LoadUnaligned<double>(v), out);
      return true;
    default:
      return false;
  }
}

bool HasKeyForm(MemFieldType t) {
  switch (t) {
    case MemFieldType::String: case MemFieldType::FixedChar: case MemFieldType::Guid:
    case MemFieldType::WideString: case MemFieldType::Smallint: case MemFieldType::Integer:
    case MemFieldType::AutoInc: case MemFieldType::Date: case MemFieldType::Time:
    case MemFieldType::Word: case MemFieldType::Boolean: case MemFieldType::Float:
    case MemFieldType::Currency: case MemFieldType::DateTime: case MemFieldType::Largeint:
      return true;
    default:
      return false;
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

void AppendSortKey(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record,
                   std::string& out) {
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
        case MemFieldType::String: case MemFieldType::FixedChar: case MemFieldType::Guid:
        case MemFieldType::WideString: {
          const std::string_view text = TextOfValue(e, v, length);
          const bool ci = (e.Options & mtifoCaseInsensitive) != 0;
          if (e.Options & mtifoIgnoreLocale) {
            // Byte order (with a-z folded): UTF-8 holds no zero byte, so a zero ends it.
            for (char c : text) out.push_back((ci && c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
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
      for (size_t k = start; k < out.size(); ++k) out[k] = static_cast<char>(~static_cast<unsigned char>(out[k]));
    }
  }
}

namespace {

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
  TwynKeyHead Head() const {
    TwynKeyHead h;
    std::memcpy(&h.High, bytes_, 8);
    std::memcpy(&h.Low, bytes_ + 8, 8);
    h.High = __builtin_bswap64(h.High);
    h.Low = __builtin_bswap64(h.Low);
    return h;
  }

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
bool PutText(HeadWriter& w, std::string_view text, const TwynPrimaryRanks* ranksOfLocale,
             TwynifoOptions options) {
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

TwynKeyHead TwynKeyHeadMaker::Of(const TwynRecord* record) const {
  const TwynCommon& store = store_;
  const TwynFieldList& list = list_;
  HeadWriter w;
  std::string number;
  for (int i = 0; i < list.Count(); ++i) {
    const TwynFieldListEntry& e = list[i];
    if (e.Options & mtifoDescending) break;
    uint32_t length = 0;
    const uint8_t* v = store.ValueOf(record, e.Offset, e.FieldNo, &length);
    if (v == nullptr) break;
    number.clear();
    bool whole = true;
    switch (e.Type) {
      case MemFieldType::String: case MemFieldType::FixedChar: case MemFieldType::Guid:
      case MemFieldType::WideString: {
        const std::string_view text = TextOfValue(e, v, length);
        if (ranks_ == nullptr && !(e.Options & mtifoIgnoreLocale)) {
          ranks_ = &PrimaryRanksFor(store.GetLocaleID(), (e.Options & mtifoCaseInsensitive) != 0);
        }
        whole = PutText(w, text, ranks_, e.Options);
        // Equal ranks are equal primary weights only: accents and case may still tell the
        // texts apart, so no later field can speak for the pair.
        if (!(e.Options & mtifoIgnoreLocale)) whole = false;
        break;
      }
      default:
        whole = AppendNumberKey(e.Type, v, number) && w.PutAll(number);
        break;
    }
    if (!whole) break;
  }
  return w.Head();
}
