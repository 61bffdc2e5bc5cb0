// Property and garbage-input tests: digit generation agrees with an independent exact
// conversion, numbers survive the text round trip, and no input makes a parser misbehave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text.h"

namespace {

double RandomDouble(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::bernoulli_distribution negative(0.3);
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    return negative(rng) ? -v : v;
}

TEST(DigitGenerationTest, FifteenDigitsAgreeWithTheCLibraryExceptOnExactTies) {
    ScopedFormatSettings en(FormatSettingsForLocale("en_US"));
    std::mt19937_64 rng(20261212);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = RandomDouble(rng);
        char exact[80];
        std::snprintf(exact, sizeof exact, "%.40e", std::fabs(x));
        // Digits 16.. of the exact value: "5" then zeros is a tie, which the C library rounds
        // to even and we round away from zero.
        const char* tail = exact + 16;
        // Here exact reads "d.ddd…e±xx", so tail points at the sixteenth significant digit; strspn
        // counts the zeros after it and strcspn the distance to 'e', and equal counts mean only
        // zeros lie between the 5 and the exponent, e.g. "…45000…0e+03".
        if (tail[0] == '5' && std::strspn(tail + 1, "0") == std::strcspn(tail + 1, "e")) continue;
        char reference[40];
        // %.14E writes one digit before the point and fourteen after, fifteen significant digits
        // to match precision 15; the sign is kept here, unlike in exact, so the mantissa
        // comparison checks the minus too.
        std::snprintf(reference, sizeof reference, "%.14E", x);
        // This runs under the en_US settings scoped above, which lets the mantissa be compared as
        // text with the C library's point.
        std::string ours = FloatToStrF(x, ffExponent, 15, 2);
        // Both are "-d.ddddddddddddddE+xx"; only the exponent's width may differ.
        const std::string refMantissa(reference, std::strchr(reference, 'E'));
        const std::string ourMantissa = ours.substr(0, ours.find('E'));
        ASSERT_EQ(ourMantissa, refMantissa) << x;
        // Both exponents are parsed as integers so that "+05" and "+5" compare equal.
        ASSERT_EQ(std::stoi(ours.substr(ours.find('E') + 1)), std::atoi(std::strchr(reference, 'E') + 1)) << x;
        ++compared;
    }
    // Exact ties should be rare, so this bound keeps the skip condition from quietly swallowing
    // ordinary values and leaving the comparison empty.
    EXPECT_GT(compared, 19000);
}

TEST(DigitGenerationTest, SeventeenDigitsReadBackToTheSameDouble) {
    std::mt19937_64 rng(7);
    // The draw is uniform over all 64-bit patterns, copied bit for bit into a double, so
    // subnormals, both zeros and every exponent appear; NaNs and infinities are skipped below.
    std::uniform_int_distribution<std::uint64_t> bits;
    for (const TFormatSettings& fs : {TurkishFormatSettings(), FormatSettingsForLocale("en_US")}) {
        ScopedFormatSettings guard(fs);
        for (int i = 0; i < 5000; ++i) {
            double x;
            const std::uint64_t b = bits(rng);
            std::memcpy(&x, &b, sizeof x);
            if (!std::isfinite(x)) continue;
            // Seventeen significant digits single out any finite double, so StrToFloat has to
            // return the very same value.
            const std::string text = FloatToStrF(x, ffExponent, 17, 0);
            ASSERT_EQ(StrToFloat(text), x) << text;
            // ffGeneral may pick fixed or exponent notation, and whichever it picks must also read
            // back.
            ASSERT_EQ(StrToFloat(FloatToStrF(x, ffGeneral, 17, 0)), x);
        }
    }
}

TEST(DigitGenerationTest, RoundFixedNeverMovesMoreThanHalfAUnit) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> amount(-1e9, 1e9);
    for (int i = 0; i < 20000; ++i) {
        const double x = amount(rng);
        const double r = RoundFixed(x, 2);
        // The extra 1e-6 covers binary error near 1e9, where one unit in the last place is 2^-23,
        // about 1.2e-7, on top of half a cent.
        ASSERT_LE(std::fabs(r - x), 0.005 + 1e-6) << x;
        // A value already on the two-decimal grid must come back unchanged, so no drift can build
        // up from rounding again.
        ASSERT_EQ(RoundFixed(r, 2), r) << x;  // rounding twice changes nothing
    }
}

std::string RandomText(std::mt19937_64& rng) {
    // The pieces are separators, signs, exponent letters, format and quote characters, multibyte
    // Turkish letters, bytes that cannot stand alone in UTF-8, line breaks, a twenty-digit
    // overflow, date parts and an embedded NUL.
    static const std::vector<std::string> pieces = {"0",
                                                    "1",
                                                    "9",
                                                    ",",
                                                    ".",
                                                    "-",
                                                    "+",
                                                    "e",
                                                    "E",
                                                    " ",
                                                    "#",
                                                    ";",
                                                    "\"",
                                                    "'",
                                                    "%",
                                                    "d",
                                                    "s",
                                                    "n",
                                                    "*",
                                                    ":",
                                                    "ş",
                                                    "İ",
                                                    "\xFF",
                                                    "\xC3",
                                                    "\n",
                                                    "\r",
                                                    "$",
                                                    "x",
                                                    "12345678901234567890",
                                                    "/",
                                                    "31",
                                                    "02",
                                                    "2014",
                                                    std::string(1, '\0')};
    // A count of zero is possible, so the empty string is among the inputs.
    std::uniform_int_distribution<size_t> count(0, 12);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string out;
    for (size_t n = count(rng); n > 0; --n)
        out += pieces[pick(rng)];
    return out;
}

TEST(GarbageInputTest, ParsersEitherAnswerOrRaiseTheirDocumentedError) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomText(rng);
        // The starting values are sentinels: a failed Try call must leave its output exactly as it
        // was.
        double d = 1.25;
        if (!TryStrToFloat(text, d)) {
            ASSERT_EQ(d, 1.25) << text;
        } else {
            // A successful parse may never give infinity or NaN, even for chains of twenty-digit
            // pieces and exponent letters.
            ASSERT_TRUE(std::isfinite(d)) << text;
        }
        int n = 5;
        if (!TryStrToInt(text, n)) {
            ASSERT_EQ(n, 5);
        }
        TDateTime t = 3;
        if (!TryStrToDateTime(text, t)) {
            ASSERT_EQ(t, 3);
        }
        // StrToFloatDef must equal the parsed value when TryStrToFloat succeeds and the default
        // otherwise; the second Try call writes into d again.
        ASSERT_EQ(StrToFloatDef(text, 2.5), TryStrToFloat(text, d) ? d : 2.5);
        try {
            (void)StrToDate(text);
        } catch (const EConvertError& e) {
            // The message holds the input verbatim between single quotes, even when it has NUL or
            // broken bytes.
            ASSERT_EQ(e.Message, "'" + text + "' is not a valid date");
        }
        // Only EConvertError is tolerated here; any other exception escapes and gtest counts the
        // test as failed.
        try {
            (void)Format(text, {1, "a", 2.5});
        } catch (const EConvertError&) {
        }
        (void)FormatFloat(text, 1234.5);
        (void)FormatFloat(text, -0.001);
        TStringList list;
        list.SetCommaText(text);
        TStringList back;
        // Whatever items the first parse made from stray quotes and blanks, writing them as
        // CommaText must read back to the same list.
        back.SetCommaText(list.CommaText());
        ASSERT_EQ(back.ToVector(), list.ToVector()) << text;
        // Both functions count an invalid byte as one character, so the counts agree on broken
        // text too.
        ASSERT_EQ(Utf8Length(text), static_cast<int>(Utf8ToUtf32(text).size()));
        // One output byte per character holds because a character latin5 lacks becomes a single
        // '?'.
        ASSERT_EQ(static_cast<int>(Utf8ToLatin5(text).size()), Utf8Length(text));  // one byte per character
        // Upper-casing may not break valid UTF-8; input that is already invalid is exempt.
        ASSERT_TRUE(IsValidUtf8(AnsiUpperCase(text)) || !IsValidUtf8(text));
    }
}

TEST(GarbageInputTest, HugePatternsAndWidthsStayBounded) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // A pattern of 1000 zeros asks for 1000 digit positions, so 5 is padded with 999 leading
    // zeros.
    EXPECT_EQ(FormatFloat(std::string(1000, '0'), 5), std::string(999, '0') + "5");
    // The expected size shows the cap: 100000 characters for the padded result.
    EXPECT_EQ(Format("%999999999d", {1}).size(), 100000u);  // the width is capped, not obeyed blindly
    // Even with precision and digits both 1000, only eighteen decimals come out after the Turkish
    // comma.
    EXPECT_EQ(FloatToStrF(1.5, ffFixed, 1000, 1000), "1,500000000000000000");
}

}  // namespace
