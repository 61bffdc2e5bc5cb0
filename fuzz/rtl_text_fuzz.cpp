// The character-counting text helpers over any bytes: Pos/PosEx find exactly the first
// match that starts on a character, Copy and Utf8Length agree, nothing is lost.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/rtl/text.h"

namespace {

// Byte offsets where characters start, and the end.
std::vector<std::size_t> CharacterStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    const int n = Utf8Length(s);
    for (int i = 1; i <= n + 1; ++i)
        starts.push_back(Utf8ByteOffset(s, i));
    return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int offset = in.ConsumeIntegralInRange<int>(-2, 40);
    const std::string sub = in.ConsumeRandomLengthString(16);
    const std::string s = in.ConsumeRemainingBytesAsString();

    const auto starts = CharacterStarts(s);
    const int length = Utf8Length(s);
    FUZZ_CHECK(static_cast<int>(starts.size()) == length + 1);
    FUZZ_CHECK(starts.back() == s.size());
    std::string joined;
    for (int i = 1; i <= length; ++i)
        joined += Copy(s, i, 1);
    FUZZ_CHECK(joined == s);

    // The expected answer, the slow way: the first character index at or after offset whose
    // bytes begin the needle.
    int expected = 0;
    if (!sub.empty() && offset >= 1) {
        for (int i = offset; i <= length; ++i) {
            if (s.compare(starts[static_cast<std::size_t>(i - 1)], sub.size(), sub) == 0) {
                expected = i;
                break;
            }
        }
    }
    FUZZ_CHECK(PosEx(sub, s, offset) == expected);
    if (offset == 1) FUZZ_CHECK(Pos(sub, s) == expected);
    return 0;
}
