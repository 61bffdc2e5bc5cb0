// Format over any format text and arguments: a result or the conversion error, never a
// crash, and never a text wider than its widths allow (100000 characters per specifier).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TFormatSettings turkish = TurkishFormatSettings();
    FuzzedDataProvider in(data, size);
    std::vector<Variant> args;
    const int count = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < count; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: args.emplace_back(in.ConsumeIntegral<int>()); break;
            case 1: args.emplace_back(static_cast<long long>(in.ConsumeIntegral<std::int64_t>())); break;
            case 2: args.emplace_back(in.ConsumeFloatingPoint<double>()); break;
            case 3: args.emplace_back(in.ConsumeRandomLengthString(32)); break;
            default: args.push_back(Variant::Null()); break;
        }
    }
    const std::string format = in.ConsumeRemainingBytesAsString();
    std::size_t specifiers = 0;
    for (char c : format)
        specifiers += c == '%';
    try {
        const std::string out = Format(format, args, turkish);
        FUZZ_CHECK(out.size() <= format.size() + specifiers * (100000 + 512));
    } catch (const EConvertError&) {
        // A bad specifier or a wrong argument.
    }
    return 0;
}
