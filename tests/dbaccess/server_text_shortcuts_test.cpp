// The short ways of reading the server's text against the general ones they stand for:
// latin5 texts written straight into the field buffer against the same text read as UTF-8,
// and plain integers and decimals read digit by digit against the general reading (which a
// leading blank selects: it reads the same number). Random texts, Turkish letters, empty
// texts and the edges of every kind included. VELMO_CODEC_DIFF_ROUNDS sets a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/dbaccess/value_codec.h"
#include "tests/support/env_rounds.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace db = velmo::db;

namespace {

// The count of random rounds each test below runs: whatever RoundsFromEnv reads from
// VELMO_CODEC_DIFF_ROUNDS, with byDefault passed as the fallback.
int Rounds(int byDefault) { return RoundsFromEnv("VELMO_CODEC_DIFF_ROUNDS", byDefault); }

// The bytes a conversion wrote (up to the field's size, or as far as it may write), whether
// it read a value, or the error it raised.
struct Outcome {
    // True when ServerTextToNative threw EConvertError; any other exception leaves Convert and
    // fails the test.
    bool raised = false;
    // The call's return: whether the text was read as a value. It stays false when the call
    // raised.
    bool present = false;
    // The whole buffer after the call, including the bytes the call never touched, which still
    // hold the 0x5A fill.
    std::vector<char> bytes;
    // The defaulted comparison makes two conversions agree only when error, presence and every
    // buffer byte match.
    bool operator==(const Outcome&) const = default;
};

// Fills a buffer of the given length with 0x5A before converting, so a byte written where it
// should not be, or left unwritten, shows up in the comparison. The latin5 flag is passed through
// unchanged, so one call can take the short path and the other the general one. The field size
// also passes straight through.
Outcome Convert(TFieldType type, int size, const std::string& text, bool latin5, std::size_t bytes) {
    Outcome out;
    out.bytes.assign(bytes, '\x5A');
    try {
        out.present = db::ServerTextToNative(type, size, text.data(), text.size(), latin5, out.bytes.data());
    } catch (const EConvertError&) {
        out.raised = true;
    }
    return out;
}

// Renders a text readably in failure messages: printable ASCII stays as it is, and every other
// byte becomes \xHH. For example, byte 0xDE gives hex[13] and hex[14], which is "\xDE".
std::string Describe(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        static const char* hex = "0123456789ABCDEF";
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                     : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

}  // namespace

// Each round builds a random text of 0 to 29 characters. It converts that text once as latin5, the
// short way, and once as its UTF-8 reading, the general way. Both results must match byte for
// byte, and nothing may be written past the field's data size.
TEST(ServerTextShortcuts, Latin5TextsAsTheirUtf8Reading) {
    std::mt19937 random(1905);
    const std::string turkish = "\xD0\xDD\xDE\xF0\xFD\xFE\xC7\xE7\xD6\xF6\xDC\xFC";  // ĞİŞğışÇçÖöÜü
    for (int round = 0, rounds = Rounds(20000); round < rounds; ++round) {
        std::string text;
        // n runs from 0 to 29, so one round in thirty converts an empty text.
        for (int n = static_cast<int>(random() % 30); n > 0; --n) {
            // One pick in four takes a Turkish latin5 letter and one in four takes any byte at
            // all. The other half take a lowercase ASCII letter.
            switch (random() % 4) {
                case 0: text += turkish[random() % turkish.size()]; break;
                case 1: text += static_cast<char>(random() % 256); break;
                default: text += static_cast<char>('a' + random() % 26); break;
            }
        }
        // One round in five converts to ftGuid at its fixed size of 38. The rest convert to
        // ftString with a size from 0 to 31.
        const TFieldType type = random() % 5 == 0 ? ftGuid : ftString;
        const int size = type == ftGuid ? 38 : static_cast<int>(random() % 32);
        // Size 0 cuts nothing: room for every character at its longest.
        const std::size_t bytes = size > 0 ? static_cast<std::size_t>(NativeDataSize(type, size)) : text.size() * 3 + 1;
        // Both conversions get 16 bytes beyond the field's data, which serve as a guard zone.
        const Outcome shortWay = Convert(type, size, text, true, bytes + 16);
        // The general way gets the text already turned into UTF-8 and is told it is not latin5.
        const Outcome general = Convert(type, size, Latin5ToUtf8(text), false, bytes + 16);
        ASSERT_EQ(shortWay, general) << Describe(text) << " size " << size;
        // Both outcomes are already equal at this point, so checking the guard bytes of one checks
        // both.
        for (std::size_t i = bytes; i < bytes + 16; ++i)
            ASSERT_EQ(shortWay.bytes[i], '\x5A') << Describe(text);
    }
}

// Each round picks a text and a numeric kind. The text read as it stands, the short way, must give
// the same 8 bytes, presence and error as the same text with a leading blank, which takes the
// general reading.
TEST(ServerTextShortcuts, PlainNumbersAsTheGeneralReading) {
    std::mt19937 random(2014);
    // These edges are the signed 16-, 32- and 64-bit limits, the 16-bit unsigned limit and one
    // past each of them. They also cover a lone sign, an empty text, a point at either end, an
    // exponent, trailing zeros after a point, and 15- to 17-digit values.
    const std::vector<std::string> edges = {"0",
                                            "-0",
                                            "00",
                                            "-",
                                            "",
                                            "32767",
                                            "32768",
                                            "-32768",
                                            "-32769",
                                            "65535",
                                            "65536",
                                            "2147483647",
                                            "2147483648",
                                            "-2147483648",
                                            "-2147483649",
                                            "999999999999999999",
                                            "-999999999999999999",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775808",
                                            "0.5",
                                            "5.",
                                            ".5",
                                            "-.5",
                                            "1e3",
                                            "12.000000",
                                            "999999999999999",
                                            "9999999999999999",
                                            "0.1",
                                            "123456789012345.6",
                                            "12345678901234.56",
                                            "4.94065645841247E-324"};
    const std::vector<TFieldType> kinds = {ftSmallint, ftBoolean, ftWord, ftInteger, ftLargeint, ftFloat, ftCurrency};
    for (int round = 0, rounds = Rounds(20000); round < rounds; ++round) {
        std::string text;
        // One round in eight uses an edge text. The others build a random number.
        if (random() % 8 == 0) {
            text = edges[random() % edges.size()];
        } else {
            // One random number in three is negative.
            if (random() % 3 == 0) text += '-';
            const int digits = 1 + static_cast<int>(random() % 20);
            // point is -1 in half the rounds, and then no point is written. Otherwise it is an
            // index below digits. Because the check at 219 skips index 0, a point never leads the
            // number. For example, digits=3 and point=1 give "d.dd", while point=0 gives no point
            // at all.
            const int point = random() % 2 == 0 ? -1 : static_cast<int>(random() % static_cast<unsigned>(digits));
            for (int i = 0; i < digits; ++i) {
                if (i == point && i > 0) text += '.';
                // One digit in four is forced to 0, on top of the usual one in ten. This makes
                // leading zeros and runs of zeros common.
                text += static_cast<char>('0' + (random() % 4 == 0 ? 0 : random() % 10));
            }
        }
        const TFieldType type = kinds[random() % kinds.size()];
        // Size 0 and an 8-byte buffer for every kind. The whole buffer is compared, so bytes a
        // kind leaves unwritten must match as well.
        const Outcome shortWay = Convert(type, 0, text, true, 8);
        const Outcome general = Convert(type, 0, " " + text, true, 8);
        ASSERT_EQ(shortWay, general) << text << " as " << FieldTypeName(type);
    }
}

// For the date kinds, every text that IsZeroDateText calls a zero date must convert to no value.
// Texts that are not zero dates are converted but not checked here.
TEST(ServerTextShortcuts, EveryZeroDateReadsAsNull) {
    std::mt19937 random(1899);
    for (int round = 0, rounds = Rounds(20000); round < rounds; ++round) {
        // Mostly zeros, so that zero dates and zero months and days come often.
        std::string text = "0000-00-00 00:00:00";
        // Each digit is replaced by a random one with a chance of one in five. The dashes, colons
        // and blank stay where they are.
        for (char& c : text) {
            if (c >= '0' && c <= '9' && random() % 5 == 0) c = static_cast<char>('0' + random() % 10);
        }
        // Half the rounds keep only the date part, the first 10 characters.
        if (random() % 2 == 0) text.resize(10);
        for (const TFieldType type : {ftDate, ftDateTime}) {
            double stamp = 0;
            const bool present = db::ServerTextToNative(type, 0, text.data(), text.size(), true, &stamp);
            if (db::IsZeroDateText(text)) {
                ASSERT_FALSE(present) << text;
            }
        }
    }
}

// A row conversion must equal converting each slot on its own. Each slot's data bytes follow a
// flag byte that holds 1 for a value and 0 for NULL or no value.
TEST(ServerTextShortcuts, ARowsCellsConvertAsTheGeneralConversion) {
    // Random rows of every kind the row loop converts, in random order and with cells shared
    // by two slots: each slot as its own conversion reads the cell; a row with a cell that
    // raises raises the same error, with the slots before it converted.
    std::mt19937 random(1453);
    // These sample cells include empty texts, integer and decimal edges, an exponent, a leading
    // blank and letters. They also include valid, zero and impossible dates, times past 24 hours
    // and negative ones, latin5 words, and non-text bytes.
    const std::vector<std::string> samples = {"",
                                              "0",
                                              "-1",
                                              "32768",
                                              "70000",
                                              "-2147483649",
                                              "9223372036854775808",
                                              "12.5",
                                              "-0.000001",
                                              "1e3",
                                              " 7",
                                              "abc",
                                              "2014-03-05",
                                              "2014-03-05 14:07:09",
                                              "0000-00-00 00:00:00",
                                              "2014-02-30",
                                              "838:59:59",
                                              "-01:00:00",
                                              "\xDE"
                                              "eker \xFD\xF0\xFC",
                                              "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",
                                              "\xC7"
                                              "elik1234567890",
                                              "Ek bilgi \xFD\xF0\xFC\xFE\xF6\xE7",
                                              "14285.7143",
                                              "125000.000000"};
    const std::vector<TFieldType> kinds = {ftString, ftFixedChar, ftWideString, ftGuid,     ftSmallint, ftBoolean,
                                           ftWord,   ftInteger,   ftAutoInc,    ftLargeint, ftFloat,    ftCurrency,
                                           ftBCD,    ftFMTBcd,    ftDate,       ftTime,     ftDateTime, ftTimeStamp};
    // Each of the 18 kinds listed above is one that ConvertsLatin5Cell accepts. Memo, blob, byte
    // and unknown kinds are refused.
    for (const TFieldType type : kinds)
        EXPECT_TRUE(db::ConvertsLatin5Cell(type)) << FieldTypeName(type);
    for (const TFieldType type : {ftMemo, ftBlob, ftBytes, ftVarBytes, ftUnknown})
        EXPECT_FALSE(db::ConvertsLatin5Cell(type));
    for (int round = 0, rounds = Rounds(3000); round < rounds; ++round) {
        // A row has 1 to 8 columns.
        const int columns = 1 + static_cast<int>(random() % 8);
        std::vector<std::string> texts(static_cast<std::size_t>(columns));
        std::vector<const char*> cells(texts.size());
        std::vector<std::uint32_t> lengths(texts.size());
        for (std::size_t c = 0; c < texts.size(); ++c) {
            texts[c] = samples[random() % samples.size()];
            // One cell in three gets an extra digit appended, which pushes samples past their
            // edges or into malformed forms.
            if (random() % 3 == 0) texts[c] += static_cast<char>('0' + random() % 10);
            // One cell in six is a null pointer, which stands for SQL NULL. Its length is still
            // set to the length of the text.
            cells[c] = random() % 6 == 0 ? nullptr : texts[c].c_str();
            lengths[c] = static_cast<std::uint32_t>(texts[c].size());
        }
        std::vector<db::CellConversion> plan;
        std::size_t offset = 0;
        // The row has 1 to 10 slots. Each slot takes a random kind, a size from 1 to 12 and a
        // random column, so a column can feed several slots or none. Slots are laid out back to
        // back: one flag byte plus the larger of the data size and 8. For example, a data size of
        // 4 still takes 1+8 = 9 bytes.
        for (int n = 1 + static_cast<int>(random() % 10); n > 0; --n) {
            const TFieldType type = kinds[random() % kinds.size()];
            const int size = 1 + static_cast<int>(random() % 12);
            plan.push_back(db::CellConversionFor(
                type, size, static_cast<int>(random() % static_cast<unsigned>(columns)), static_cast<int>(offset)));
            offset += 1 + static_cast<std::size_t>(std::max(NativeDataSize(type, size), 8));
        }
        // The row gets 16 spare bytes after the last slot. Every byte starts as 0x5A, so bytes
        // left unwritten remain recognisable.
        std::vector<std::uint8_t> row(offset + 16, 0x5A);
        bool rowRaised = false;
        try {
            db::ConvertLatin5Cells(plan.data(), plan.size(), cells.data(), lengths.data(), row.data());
        } catch (const EConvertError&) {
            rowRaised = true;
        }
        // The expected row is rebuilt slot by slot through the general conversion, starting from
        // the same fill.
        std::vector<std::uint8_t> expected(row.size(), 0x5A);
        bool raised = false;
        for (const db::CellConversion& c : plan) {
            std::uint8_t* p = expected.data() + c.offset;
            const char* text = cells[static_cast<std::size_t>(c.column)];
            try {
                // A null cell short-circuits, so ServerTextToNative is not called and the flag is
                // 0. When the call raises, p[0] is never assigned, so the slot keeps its fill.
                p[0] = text && db::ServerTextToNative(c.type, c.size, text, lengths[static_cast<std::size_t>(c.column)],
                                                      true, p + 1)
                           ? 1
                           : 0;
            } catch (const EConvertError&) {
                raised = true;
                // Slots after the first raising one are not converted, which matches what the row
                // conversion is expected to leave.
                break;
            }
        }
        ASSERT_EQ(rowRaised, raised) << "round " << round;
        // After an error the raising slot and those after it are left as they were.
        ASSERT_EQ(row, expected) << "round " << round;
    }
}

// A date-time with no fraction, which takes the short path, must read like the same text with
// ".000000" appended, which takes the general path. This holds for both ftDateTime and
// ftTimeStamp.
TEST(ServerTextShortcuts, PlainDateTimesAsTheGeneralReading) {
    // A fraction of zeros means the same time and sends the text the general way.
    std::mt19937 random(1071);
    // Returns a random number from 0 to most, zero-padded to n digits. For example, digits(2, 13)
    // gives "00" through "13". The tops used below (month 13, day 32, hour 25, minute and second
    // 61) make out-of-range fields common.
    const auto digits = [&](int n, int most) {
        std::string out = std::to_string(static_cast<int>(random() % static_cast<unsigned>(most + 1)));
        while (static_cast<int>(out.size()) < n)
            out = "0" + out;
        return out;
    };
    // The calendar's edges: the first and last day, leap days of the centuries, short months.
    const std::vector<std::string> days = {"0000-01-01", "0001-01-01", "0001-12-31", "9999-12-31", "1600-02-29",
                                           "1700-02-29", "1900-02-29", "2000-02-29", "2100-02-29", "2400-02-29",
                                           "2004-02-29", "2003-02-29", "2014-04-31", "2014-04-30", "2014-12-32",
                                           "1899-12-30", "1899-12-31", "1970-01-01", "2014-03-00", "2014-00-05"};
    for (int round = 0, rounds = Rounds(20000); round < rounds; ++round) {
        // One round in four draws a year up to 9999. The rest draw a year up to 2100.
        std::string text = digits(4, random() % 4 == 0 ? 9999 : 2100) + "-" + digits(2, 13) + "-" + digits(2, 32) +
                           " " + digits(2, 25) + ":" + digits(2, 61) + ":" + digits(2, 61);
        // One round in five swaps in one of the calendar edges above as the date part.
        if (random() % 5 == 0) text.replace(0, 10, days[random() % days.size()]);
        // One round in ten overwrites a random position with one of the characters "x0 :-/",
        // breaking the text's form.
        if (random() % 10 == 0) text[random() % text.size()] = static_cast<char>("x0 :-/"[random() % 6]);
        for (const TFieldType type : {ftDateTime, ftTimeStamp}) {
            ASSERT_EQ(Convert(type, 0, text, true, 8), Convert(type, 0, text + ".000000", true, 8)) << text;
        }
    }
}
