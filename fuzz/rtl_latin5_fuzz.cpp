// The latin5 codec of the database link: every byte string survives latin5 -> UTF-8 ->
// latin5, UTF-8 text becomes one latin5 byte per character, and a text is named as holding a
// character latin5 lacks exactly when the conversion would write a "?" it did not hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/rtl/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = Latin5ToUtf8(bytes);
    FUZZ_CHECK(IsValidUtf8(utf8));
    FUZZ_CHECK(Utf8Length(utf8) == static_cast<int>(size));
    FUZZ_CHECK(Utf8ToLatin5(utf8) == bytes);
    std::string appended = "x";
    AppendLatin5AsUtf8(appended, bytes);
    FUZZ_CHECK(appended == "x" + utf8);

    // The same input read as UTF-8 text: one byte per character, invalid bytes included.
    const std::string latin5 = Utf8ToLatin5(bytes);
    FUZZ_CHECK(static_cast<int>(latin5.size()) == Utf8Length(bytes));
    const auto questionMarks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
    FUZZ_CHECK((FirstCharacterLatin5Lacks(bytes) == 0) == (questionMarks(latin5) == questionMarks(bytes)));
    FUZZ_CHECK(FirstCharacterLatin5Lacks(utf8) == 0);
    for (char32_t c : Utf8ToUtf32(bytes)) {
        const unsigned char b = Latin5Byte(c);
        // A character latin5 holds reads back as itself; the others are "?".
        if (b != '?')
            FUZZ_CHECK(Latin5ToUtf8(std::string(1, static_cast<char>(b))) == CharToUtf8(c) || (c >= 0x80 && c <= 0x9F));
    }
    return 0;
}
