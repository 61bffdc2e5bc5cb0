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
          const size_t max = store.IsVarLengthField(e.FieldNo) ? length : static_cast<size_t>(e.ValueSize);
          std::string_view text(reinterpret_cast<const char*>(v), strnlen(reinterpret_cast<const char*>(v), max));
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
        case MemFieldType::Smallint: AppendSigned(LoadUnaligned<int16_t>(v), 2, out); break;
        case MemFieldType::Word: AppendBigEndian(LoadUnaligned<uint16_t>(v), 2, out); break;
        case MemFieldType::Boolean: out.push_back(LoadUnaligned<uint16_t>(v) != 0 ? '\x01' : '\x00'); break;
        case MemFieldType::Integer: case MemFieldType::AutoInc: case MemFieldType::Date:
        case MemFieldType::Time:
          AppendSigned(LoadUnaligned<int32_t>(v), 4, out);
          break;
        case MemFieldType::Largeint: AppendSigned(LoadUnaligned<int64_t>(v), 8, out); break;
        default: AppendDouble(LoadUnaligned<double>(v), out); break;
      }
    }
    if (e.Options & mtifoDescending) {
      for (size_t k = start; k < out.size(); ++k) out[k] = static_cast<char>(~static_cast<unsigned char>(out[k]));
    }
  }
}

namespace {

uint64_t BigEndianWord(std::string_view bytes, size_t from) {
  unsigned char word[8] = {};
  if (from < bytes.size()) std::memcpy(word, bytes.data() + from, std::min<size_t>(8, bytes.size() - from));
  uint64_t v = 0;
  for (unsigned char b : word) v = (v << 8) | b;
  return v;
}

// Ones in the first n bytes (of 8) of a big-endian word.
uint64_t LeadingBytesMask(size_t n) { return n >= 8 ? ~uint64_t{0} : (n == 0 ? 0 : ~uint64_t{0} << (8 * (8 - n))); }

}  // namespace

TwynKeyHead KeyHeadOf(std::string_view key) { return {BigEndianWord(key, 0), BigEndianWord(key, 8)}; }

TwynKeyHeadProbe::TwynKeyHeadProbe(std::string_view key) : head_(KeyHeadOf(key)) {
  // Bytes a short search key does not have must not count: a stored key that goes on past
  // the search key's end begins with equal fields, which is the records' call.
  mask_ = {LeadingBytesMask(key.size()), LeadingBytesMask(key.size() > 8 ? key.size() - 8 : 0)};
}
