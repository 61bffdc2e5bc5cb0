// The server's texts into field buffers: strings cut inside their buffer, integers that the
// field cannot hold, TIME values past a day.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/dbaccess/value_codec.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace db = velmo::db;

namespace {

// A field buffer of the native size followed by guard bytes that nothing may touch.
struct GuardedBuffer {
    // used is the byte count NativeDataSize gives for this field type and declared size, so the
    // guard region starts exactly where the codec's own bytes must end.
    GuardedBuffer(TFieldType type, int size) : used(static_cast<std::size_t>(NativeDataSize(type, size))) {
        // 64 extra bytes, all set to one fill value, so a write of up to 64 bytes past the native
        // size changes a guard byte and is caught. The field part starts with the same fill, so
        // the text check below only passes if the codec writes its own terminating zero inside the
        // field.
        bytes.assign(used + 64, '\x5A');
    }
    // Scans the guard region only; any byte there that differs from the fill value means the
    // conversion wrote past the field buffer.
    bool GuardIntact() const {
        for (std::size_t i = used; i < bytes.size(); ++i)
            if (bytes[i] != '\x5A') return false;
        return true;
    }
    std::size_t used;
    std::vector<char> bytes;
};

// One string conversion: field type and declared size, the server's raw bytes, whether they are
// read as latin5, and the zero-terminated text the buffer must hold afterwards.
struct StringCase {
    TFieldType type;
    int size;
    std::string text;
    bool latin5;
    std::string expected;
};

}  // namespace

TEST(ServerTextStrings, NeverWritePastTheFieldBuffer) {
    const std::string eight80(8, '\x80');
    const std::string fourteen80(14, '\x80');
    // Built to the twelve copies the GUID case expects; its input has fourteen bytes, so two
    // characters must be cut.
    std::string euros;
    for (int i = 0; i < 12; ++i)
        euros += "€";
    // The size counts characters, not bytes. For example, size 3 with four characters (the two
    // invalid bytes counting one each) keeps the first three. Size 2 with three latin5 bytes keeps
    // two characters. Size 5 with "ab" keeps both unchanged.
    const std::vector<StringCase> cases = {
        // Invalid bytes count as one character each: one character fits a size-1 field.
        {ftString, 1, "a" + eight80, false, "a"},
        {ftString, 1, eight80, false, "\x80"},
        {ftString, 3,
         "\xC3"
         "ab\xFF",
         false,
         "\xC3"
         "ab"},
        // Each latin5 0x80 is a three-byte "€": the 39-byte buffer of a GUID (end byte
        // included) takes 12.
        {ftGuid, 38, fourteen80, true, euros},
        {ftString, 2, "\xDE\xDD\xDE", true, "Şİ"},
        {ftString, 5, "ab", true, "ab"},
    };
    for (const auto& c : cases) {
        GuardedBuffer buffer(c.type, c.size);
        // ASSERT ends the test at the first case the codec reports as not converted (false), since
        // checking the buffer would mean nothing then.
        ASSERT_TRUE(
            db::ServerTextToNative(c.type, c.size, c.text.data(), c.text.size(), c.latin5, buffer.bytes.data()));
        EXPECT_TRUE(buffer.GuardIntact()) << c.text;
        // std::string stops at the first zero byte, so this one check covers both the characters
        // kept and the terminator written inside the field part.
        EXPECT_EQ(std::string(buffer.bytes.data()), c.expected) << c.text;
    }
}

// converts false means ServerTextToNative must throw EConvertError. expected is read back through
// NativeToInt64 only when the text converts.
struct IntegerCase {
    TFieldType type;
    const char* text;
    bool converts;          // false: the conversion error
    std::int64_t expected;  // when it converts
};

TEST(ServerTextIntegers, OutOfRangeRaisesTheConversionErrorAndNothingWraps) {
    // Each width is probed at its edges: the exact limits convert and one past them raises. For
    // ftLargeint, exponent and fraction forms convert by truncation, e.g. "12.75" gives 12 and
    // "1e3" gives 1000, while "nan", "inf" and a huge exponent raise.
    const std::vector<IntegerCase> cases = {
        {ftLargeint, "99999999999999999999", false, 0},
        {ftLargeint, "-99999999999999999999", false, 0},
        {ftLargeint, ".657e77", false, 0},
        {ftLargeint, "nan", false, 0},
        {ftLargeint, "inf", false, 0},
        {ftLargeint, "9223372036854775807", true, INT64_MAX},
        {ftLargeint, "-9223372036854775808", true, INT64_MIN},
        {ftLargeint, "1e3", true, 1000},
        {ftLargeint, "12.75", true, 12},
        {ftSmallint, "70000", false, 0},
        {ftSmallint, "-32769", false, 0},
        {ftSmallint, "-32768", true, -32768},
        {ftWord, "-1", false, 0},
        {ftWord, "65536", false, 0},
        {ftWord, "65535", true, 65535},
        {ftInteger, "2147483648", false, 0},
        {ftInteger, "-2147483648", true, INT32_MIN},
    };
    for (const auto& c : cases) {
        // Zeroed before each case, with room beyond one 64-bit value, so no value is left over
        // from the case before.
        std::int64_t buffer[2] = {0, 0};
        // The length is passed explicitly alongside the pointer.
        const std::size_t length = std::strlen(c.text);
        if (!c.converts) {
            try {
                db::ServerTextToNative(c.type, 0, c.text, length, true, buffer);
                // Reached only if no exception was thrown, which counts as a failure for an
                // out-of-range text.
                ADD_FAILURE() << c.text << " read as a number";
            } catch (const EConvertError& e) {
                // The message quotes the input exactly, so this also shows that the whole text
                // reached the error.
                EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid integer value");
            }
            continue;
        }
        // true means a value was written; false would mean NULL, which none of the converting
        // cases expects.
        ASSERT_TRUE(db::ServerTextToNative(c.type, 0, c.text, length, true, buffer)) << c.text;
        std::int64_t value = 0;
        // Reads back through the codec's own NativeToInt64, so the test does not depend on the
        // buffer layout of each integer width.
        ASSERT_TRUE(db::NativeToInt64(c.type, buffer, value));
        EXPECT_EQ(value, c.expected) << c.text;
    }
    // Text that holds no number is NULL, as before.
    std::int64_t buffer = 0;
    // Unlike the out-of-range texts above, text with no number in it raises nothing and returns
    // false, so the field is NULL.
    EXPECT_FALSE(db::ServerTextToNative(ftLargeint, 0, "abc", 3, true, &buffer));
}

TEST(ServerTextTimes, HoursCountModuloADay) {
    // Hours wrap into one day. 100 hours is 4 days and 4 hours, so 04:00:00. 838:59:59 is 34 days
    // plus 22:59:59. Negative times wrap forward, so -01:00:00 becomes 23:00:00 and -24:00:00
    // becomes midnight.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100:00:00", "04:00:00.000"}, {"25:00:00", "01:00:00.000"},     {"99:59:59", "03:59:59.000"},
        {"838:59:59", "22:59:59.000"}, {"23:59:59", "23:59:59.000"},     {"-01:00:00", "23:00:00.000"},
        {"-24:00:00", "00:00:00.000"}, {"12:34:56.789", "12:34:56.789"}, {"00:00:00", "00:00:00.000"},
    };
    for (const auto& [text, expected] : cases) {
        // Starts at -1, so a conversion that writes nothing would not pass as midnight.
        std::int32_t ms = -1;
        ASSERT_TRUE(db::ServerTextToNative(ftTime, 0, text.data(), text.size(), true, &ms)) << text;
        // The zzz part shows milliseconds, so the .789 fraction must survive the conversion.
        EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", db::NativeToDouble(ftTime, &ms)), expected) << text;
    }
    // Each malformed text returns false (NULL) and throws nothing: the empty string, too few
    // parts, minutes over 59, or letters.
    for (const std::string bad : {"", "1:2", "12:60:00", "ab:00:00", "12:00"}) {
        std::int32_t ms = 0;
        EXPECT_FALSE(db::ServerTextToNative(ftTime, 0, bad.data(), bad.size(), true, &ms)) << bad;
    }
}

TEST(ServerTextFloats, OnlyFiniteNumbersRead) {
    // 1e-400 underflows to 0 and is accepted. The smallest denormal keeps its exact value.
    const std::vector<std::pair<std::string, double>> numbers = {
        {"1234.5678", 1234.5678},
        {"-0.1", -0.1},
        {"1e-400", 0},
        {"4.94065645841247E-324", 4.94065645841247E-324},
    };
    for (const auto& [text, expected] : numbers) {
        double value = -1;
        ASSERT_TRUE(db::ServerTextToNative(ftFloat, 0, text.data(), text.size(), true, &value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Infinities, NaN, letters and empty text give false, so the field is NULL, not an error.
    for (const std::string none : {"inf", "-inf", "nan", "abc", ""}) {
        double value = 0;
        EXPECT_FALSE(db::ServerTextToNative(ftFloat, 0, none.data(), none.size(), true, &value)) << none;
    }
    double value = 0;
    // A text whose value overflows a double raises EConvertError instead of reading as NULL.
    try {
        db::ServerTextToNative(ftFloat, 0, "1e400", 5, true, &value);
        ADD_FAILURE() << "1e400 read as " << value;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'1e400' is not a valid floating point value");
    }
}
