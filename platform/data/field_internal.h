// What the field files share and no one else needs: the direct-slot reads every typed getter
// inlines, the text length in a slot, and the rounding of floats becoming whole numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/numbers.h"

// Every typed read of a field with a direct slot starts here: inlined into each of them, in
// whichever field file the getter lives.
[[gnu::always_inline]] inline const std::uint8_t* TField::DirectValueSlot() const {
    if (readSlot_ < 0) return nullptr;
    const std::uint8_t* record = dataSet_->DirectAccessBuffer();
    if (record == nullptr) return nullptr;
    const std::uint8_t* slot = record + readSlot_;
    return slot[0] <= kDirectSlotInPlaceMax ? slot : nullptr;
}

[[gnu::always_inline]] inline std::uint8_t* TField::DirectCalcSlot() const {
    if (directSlot_ < 0 || directText_ || fieldKind_ != fkCalculated || OnValidate) return nullptr;
    std::uint8_t* record = dataSet_->DirectCalcBuffer();
    return record != nullptr ? record + directSlot_ : nullptr;
}

namespace field_detail {

// Round half to even, as the class library's Round does for floats becoming integers; a value
// no 64-bit integer holds (NaN, infinite, huge) raises "Invalid floating point operation".
inline std::int64_t RoundToInt64(double value) { return Round(value); }

// The length of a text in its direct slot: the bytes before its end mark, at most `room`. Most
// texts end within the first sixteen bytes, found in one compare instead of a library call.
inline size_t SlotTextLength(const char* text, size_t room) {
#if defined(__SSE2__)
    if (room >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (ends != 0) return static_cast<size_t>(__builtin_ctz(ends));
        return 16 + strnlen(text + 16, room - 16);
    }
#endif
    return strnlen(text, room);
}

}  // namespace field_detail
