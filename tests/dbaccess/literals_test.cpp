// Values written into SQL text, the column-type table, the row statement builders and the
// latin5 conversion, as tables of cases.
#include <gtest/gtest.h>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include <mysql.h>

#include <string>
#include <vector>

#include "platform/data/decimal_native.h"
#include "app/dbaccess/column_types.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_literals.h"
#include "app/dbaccess/value_codec.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace db = velmo::db;

namespace {

// Escapes as the client library does for a single-byte character set.
void TestEscape(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == '\'' || c == '\\' || c == '"') out += '\\';
        out += c;
    }
}

}  // namespace

// The document windows write their numbers through the same literal: a point whatever the
// locale's decimal sign, the Arabic one included.
TEST(FloatLiteral, NumbersUseAPointWhateverTheLocale) {
    // Each pass sets one locale for the length of that pass only. The same five numbers must give
    // the same text under a comma decimal sign, a point, and the Arabic sign.
    for (const char* locale : {"tr_TR", "en_US", "ar_EG"}) {
        const ScopedFormatSettings settings{std::string(locale)};
        EXPECT_EQ(db::FloatLiteral(1.5), "1.5") << locale;
        EXPECT_EQ(db::FloatLiteral(18), "18") << locale;
        EXPECT_EQ(db::FloatLiteral(0.1234), "0.1234") << locale;
        EXPECT_EQ(db::FloatLiteral(-1234567.25), "-1234567.25") << locale;
        // A third comes out with fifteen significant digits, not the seventeen a double can carry.
        EXPECT_EQ(db::FloatLiteral(1.0 / 3), "0.333333333333333") << locale;
    }
    const ScopedFormatSettings arabic{std::string("ar_EG")};
    // Under ar_EG the locale-aware FloatToStr does use the Arabic decimal separator U+066B. This
    // shows that the literal above ignores the locale and is not simply agreeing with it.
    EXPECT_EQ(FloatToStr(1.5), "1\u066B5");
    // Infinity and NaN have no SQL number form, so both raise EInvalidOp and write no text.
    EXPECT_THROW(db::FloatLiteral(std::numeric_limits<double>::infinity()), EInvalidOp);
    EXPECT_THROW(db::FloatLiteral(std::nan("")), EInvalidOp);
}

TEST(FloatLiteral, ShortestFormWithPointWhateverTheLocale) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    // The Turkish settings use a comma, so every point below comes from the literal itself. 1E-5
    // takes an exponent because it is below 1E-4. 1E15 takes one because it needs a sixteenth
    // digit, while 123456789012345 fits in fifteen and stays whole. 0.1+0.2 is
    // 0.30000000000000004, which rounds to 0.3 at fifteen digits.
    const std::vector<std::pair<double, std::string>> cases = {
        {2.5, "2.5"},
        {0.00001, "1E-5"},
        {0.0001, "0.0001"},
        {-1234.5678, "-1234.5678"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {0, "0"},
        {-0.000012345, "-1.2345E-5"},
        {1e100, "1E100"},
        {100, "100"},
        // Fifteen digits of the largest doubles would overflow: they are written whole.
        {1.7976931348623157e308, "1.7976931348623157E308"},
        {-1.7976931348623157e308, "-1.7976931348623157E308"},
        {1.79769313486231e308, "1.79769313486231E308"},
    };
    // The value is streamed on a mismatch so the failing case can be found.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(db::FloatLiteral(value), text) << value;
}

TEST(SqlLiteral, NativeValuesWriteTheLiteralOfTheirVariant) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        TFieldType type;
        int size;
        std::string serverText;
    };
    // Each server text is a boundary or an awkward value: the lowest smallint, integer and
    // largeint, the highest word, a quote and a backslash inside a string, and the first and last
    // dates.
    const std::vector<Case> cases = {
        {ftString, 10, "O'Brien\\"},
        {ftString, 10, ""},
        {ftFixedChar, 3, "TL"},
        {ftSmallint, 0, "-32768"},
        {ftWord, 0, "65535"},
        {ftInteger, 0, "-2147483648"},
        {ftAutoInc, 0, "17"},
        {ftLargeint, 0, "-9223372036854775808"},
        {ftFloat, 0, "10.25"},
        {ftFloat, 0, "0.1"},
        {ftFloat, 0, "-0.000001"},
        {ftCurrency, 0, "1234.5"},
        {ftCurrency, 0, "1234.56234"},
        {ftBCD, 0, "99999999999999.9999"},
        {ftDate, 0, "2014-03-05"},
        {ftTime, 0, "23:59:59"},
        {ftDateTime, 0, "0001-01-01 00:00:00"},
        {ftTimeStamp, 0, "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        // The native buffer is zero filled and one byte larger than NativeDataSize reports for the
        // type and size.
        std::vector<std::uint8_t> native(static_cast<std::size_t>(NativeDataSize(c.type, c.size)) + 1, 0);
        ASSERT_TRUE(
            db::ServerTextToNative(c.type, c.size, c.serverText.data(), c.serverText.size(), false, native.data()))
            << c.serverText;
        // The string starts as "x" so that AppendNativeLiteral is shown to append to it rather
        // than replace it. Its result must equal the literal built through NativeToVariant and
        // SqlLiteral.
        std::string direct = "x";
        ASSERT_TRUE(db::AppendNativeLiteral(direct, c.type, native.data(), TestEscape));
        EXPECT_EQ(direct, "x" + db::SqlLiteral(db::NativeToVariant(c.type, native.data()), c.type, TestEscape))
            << c.serverText;
    }
    // Memos and blobs have no native form: nothing is written and the caller takes the value.
    std::string untouched = "x";
    // An ftMemo has no native form. The call returns false, and the string stays exactly "x".
    EXPECT_FALSE(db::AppendNativeLiteral(untouched, ftMemo, "", TestEscape));
    EXPECT_EQ(untouched, "x");
}

// A decimal goes to the server with its exact digits, from a variant and from its native form
// alike, never through a double.
TEST(SqlLiteral, DecimalsKeepEveryDigit) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        Variant value;
        TFieldType type;
        std::string literal;
    };
    // Variant texts are read with the Turkish comma. The 30-digit value, 1,5E20 expanded to 21
    // digits, and 9007199254740993 (2^53+1, which no double holds) only come out right if no
    // double is used on the way. " 12,50\n" loses its spaces and its trailing zero.
    const std::vector<Case> cases = {
        {Variant("1234567890123456789,0123456789"), ftFMTBcd, "1234567890123456789.0123456789"},
        {Variant("-0,0000000001"), ftFMTBcd, "-0.0000000001"},
        {Variant(" 12,50\n"), ftBCD, "12.5"},
        {Variant("1,5E20"), ftFMTBcd, "150000000000000000000"},
        {Variant(static_cast<long long>(9007199254740993LL)), ftFMTBcd, "9007199254740993"},
        {Variant(-42), ftBCD, "-42"},
        {Variant(2.5), ftFMTBcd, "2.5"},
        {Variant::FromCurrency(-12.3456), ftBCD, "-12.3456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::SqlLiteral(c.value, c.type, TestEscape), c.literal) << c.literal;
    // A text that is no number is refused as the float reading refuses it.
    EXPECT_THROW(db::SqlLiteral(Variant("on iki"), ftFMTBcd, TestEscape), Exception);

    struct NativeCase {
        TFieldType type;
        int size;
        std::string serverText, literal, variantText;
    };
    // ftBCD of size 4 holds at most 922337203685477.5807, the largest 64-bit integer scaled by
    // 10^4. "-42.0000000000" loses its zeros, becoming "-42". With size 2, "0.125" is rounded to
    // two decimals and gives "0.13".
    const std::vector<NativeCase> natives = {
        {ftFMTBcd, 10, "1234567890123456789.0123456789", "1234567890123456789.0123456789",
         "1234567890123456789,0123456789"},
        {ftFMTBcd, 10, "-42.0000000000", "-42", "-42"},
        {ftFMTBcd, 0, "12345678901234567890123456789012345678", "12345678901234567890123456789012345678",
         "12345678901234567890123456789012345678"},
        {ftBCD, 4, "922337203685477.5807", "922337203685477.5807", "922337203685477,5807"},
        {ftBCD, 2, "0.125", "0.13", "0,13"},
    };
    for (const auto& c : natives) {
        // This time the buffer is exactly NativeDataSize bytes, with no spare byte.
        std::vector<std::uint8_t> native(static_cast<std::size_t>(NativeDataSize(c.type, c.size)), 0);
        ASSERT_TRUE(
            db::ServerTextToNative(c.type, c.size, c.serverText.data(), c.serverText.size(), false, native.data()))
            << c.serverText;
        std::string direct;
        ASSERT_TRUE(db::AppendNativeLiteral(direct, c.type, native.data(), TestEscape));
        EXPECT_EQ(direct, c.literal) << c.serverText;
        // The same native value is taken through a variant as well. VarToStr shows the Turkish
        // comma, yet SqlLiteral of that variant must still give the point literal written
        // directly.
        const Variant v = db::NativeToVariant(c.type, native.data());
        EXPECT_EQ(VarToStr(v), c.variantText) << c.serverText;
        EXPECT_EQ(db::SqlLiteral(v, c.type, TestEscape), c.literal) << c.serverText;
    }
    // Past what the field holds is a conversion error, as a float past a double's range.
    std::vector<std::uint8_t> native(kDecimalNativeSize, 0);
    // This is one unit past the ftBCD size 4 maximum above. Parsing it fails with EConvertError
    // instead of wrapping or rounding.
    const std::string tooWide = "922337203685477.5808";
    EXPECT_THROW(db::ServerTextToNative(ftBCD, 4, tooWide.data(), tooWide.size(), false, native.data()), EConvertError);
}

TEST(SqlLiteral, EachTypeWritesItsForm) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const TDateTime day = EncodeDate(2014, 3, 5);
    const TDateTime moment = EncodeDateTime(2014, 3, 5, 14, 7, 9, 0);
    struct Case {
        Variant value;
        TFieldType type;
        std::string literal;
    };
    // Both a null and an empty variant are written as NULL. An empty string is written '', but an
    // empty memo is written NULL. Booleans become 'Y' and 'N', and a blob is written as hex, so
    // "ab" becomes X'6162'. A pure date given to a datetime column gets 00:00:00.
    const std::vector<Case> cases = {
        {Variant::Null(), ftString, "NULL"},
        {Variant(), ftInteger, "NULL"},
        {Variant(true), ftBoolean, "'Y'"},
        {Variant(false), ftBoolean, "'N'"},
        {Variant(-42), ftInteger, "-42"},
        {Variant(static_cast<long long>(9007199254740993LL)), ftLargeint, "9007199254740993"},
        {Variant(2.5), ftFloat, "2.5"},
        {Variant("2,5"), ftFloat, "2.5"},
        {Variant("O'Ne\\il"), ftString, "'O\\'Ne\\\\il'"},
        {Variant(""), ftString, "''"},
        {Variant(""), ftMemo, "NULL"},
        {Variant("ab"), ftBlob, "X'6162'"},
        {Variant::FromDateTime(day), ftDate, "'2014-03-05'"},
        {Variant::FromDateTime(day), ftDateTime, "'2014-03-05 00:00:00'"},
        {Variant::FromDateTime(moment), ftDateTime, "'2014-03-05 14:07:09'"},
        {Variant::FromDateTime(moment), ftTime, "'14:07:09'"},
        {Variant(32767), ftSmallint, "32767"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::SqlLiteral(c.value, c.type, TestEscape), c.literal) << c.literal;
}

TEST(SqlLiteral, SmallintOutsideItsRangeFails) {
    // A smallint holds -32768 to 32767. Both 40000 and -32769 are outside that range and raise
    // ERangeError instead of being cut to 16 bits.
    EXPECT_THROW(db::SqlLiteral(Variant(40000), ftSmallint, TestEscape), ERangeError);
    EXPECT_THROW(db::SqlLiteral(Variant(-32769), ftSmallint, TestEscape), ERangeError);
}

TEST(FieldTypeOfValue, FirstValueGivesTheType) {
    // The value's own kind picks the field type. An int gives ftInteger, a long long gives
    // ftLargeint, and only a variant made with FromSmallint gives ftSmallint.
    EXPECT_EQ(db::FieldTypeOfValue(Variant("x")), ftString);
    EXPECT_EQ(db::FieldTypeOfValue(Variant(3)), ftInteger);
    EXPECT_EQ(db::FieldTypeOfValue(Variant::FromSmallint(3)), ftSmallint);
    EXPECT_EQ(db::FieldTypeOfValue(Variant(static_cast<long long>(3))), ftLargeint);
    EXPECT_EQ(db::FieldTypeOfValue(Variant(3.5)), ftFloat);
    EXPECT_EQ(db::FieldTypeOfValue(Variant::FromDateTime(1000)), ftDateTime);
    EXPECT_EQ(db::FieldTypeOfValue(Variant(true)), ftBoolean);
}

TEST(ColumnKinds, TheServersDescriptionDecidesTheField) {
    struct Case {
        enum_field_types type;
        unsigned flags;
        unsigned long length;
        unsigned decimals;
        bool binary;
        TFieldType kind;
        int size;
    };
    // An unsigned column moves up a kind when its range outgrows the signed one. An unsigned SHORT
    // becomes ftInteger, and an unsigned LONGLONG becomes ftFloat. A DECIMAL with decimals reads
    // as ftFloat; with none, a length of 10 gives ftInteger and 19 gives ftLargeint. VAR_STRING
    // stays ftString up to 8192 and becomes ftMemo at 8193.
    const std::vector<Case> cases = {
        {MYSQL_TYPE_TINY, 0, 4, 0, false, ftSmallint, 0},
        {MYSQL_TYPE_TINY, UNSIGNED_FLAG, 3, 0, false, ftSmallint, 0},
        {MYSQL_TYPE_SHORT, 0, 4, 0, false, ftSmallint, 0},
        {MYSQL_TYPE_SHORT, UNSIGNED_FLAG, 5, 0, false, ftInteger, 0},
        {MYSQL_TYPE_YEAR, UNSIGNED_FLAG, 4, 0, false, ftInteger, 0},
        {MYSQL_TYPE_LONG, 0, 11, 0, false, ftInteger, 0},
        {MYSQL_TYPE_INT24, UNSIGNED_FLAG, 8, 0, false, ftLargeint, 0},
        {MYSQL_TYPE_LONGLONG, 0, 20, 0, false, ftLargeint, 0},
        {MYSQL_TYPE_LONGLONG, UNSIGNED_FLAG, 20, 0, false, ftFloat, 0},
        {MYSQL_TYPE_NEWDECIMAL, 0, 14, 4, false, ftFloat, 0},
        {MYSQL_TYPE_NEWDECIMAL, 0, 10, 0, false, ftInteger, 0},
        {MYSQL_TYPE_NEWDECIMAL, 0, 19, 0, false, ftLargeint, 0},
        {MYSQL_TYPE_FLOAT, 0, 12, 31, false, ftFloat, 0},
        {MYSQL_TYPE_DOUBLE, 0, 22, 31, false, ftFloat, 0},
        {MYSQL_TYPE_DATE, 0, 10, 0, false, ftDate, 0},
        {MYSQL_TYPE_TIME, 0, 10, 0, false, ftTime, 0},
        {MYSQL_TYPE_DATETIME, 0, 19, 0, false, ftDateTime, 0},
        {MYSQL_TYPE_TIMESTAMP, 0, 19, 0, false, ftDateTime, 0},
        {MYSQL_TYPE_STRING, 0, 25, 0, false, ftString, 25},
        {MYSQL_TYPE_VAR_STRING, 0, 8192, 0, false, ftString, 8192},
        {MYSQL_TYPE_VAR_STRING, 0, 8193, 0, false, ftMemo, 0},
        {MYSQL_TYPE_NULL, 0, 0, 0, false, ftString, 1},
        {MYSQL_TYPE_BLOB, 0, 65535, 0, false, ftMemo, 0},
        {MYSQL_TYPE_BLOB, BINARY_FLAG, 65535, 0, true, ftBlob, 0},
        {MYSQL_TYPE_BIT, 0, 1, 0, true, ftBlob, 0},
    };
    for (const auto& c : cases) {
        db::ColumnDescription d{c.type, c.flags, c.length, c.decimals, c.binary};
        const auto kind = db::ColumnKindOf(d);
        EXPECT_EQ(kind.type, c.kind) << "type " << c.type << " length " << c.length;
        EXPECT_EQ(kind.size, c.size) << "type " << c.type << " length " << c.length;
    }
    // A JSON column has no case, so ColumnKindOf raises EDatabaseError with this exact message.
    try {
        db::ColumnKindOf(db::ColumnDescription{MYSQL_TYPE_JSON, 0, 0, 0, false});
        ADD_FAILURE() << "JSON has no field kind";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Unknown MySQL data type!");
    }
}

TEST(ColumnKinds, PersistentFieldsAreAcceptedWithinTheirGroup) {
    // A persistent field is accepted for a column when both types fall in one group. ftInteger and
    // ftLargeint are in different groups, as are ftMemo and ftString.
    EXPECT_TRUE(db::SameFieldTypeGroup(ftSmallint, ftInteger));
    EXPECT_TRUE(db::SameFieldTypeGroup(ftDate, ftDateTime));
    EXPECT_TRUE(db::SameFieldTypeGroup(ftCurrency, ftFloat));
    EXPECT_TRUE(db::SameFieldTypeGroup(ftFixedChar, ftString));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftInteger, ftLargeint));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftString, ftInteger));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftFloat, ftInteger));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftMemo, ftString));
    // The fixed-point, time-stamp and in-record byte fields match no column kind of the server.
    EXPECT_FALSE(db::SameFieldTypeGroup(ftBytes, ftBlob));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftVarBytes, ftBlob));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftBCD, ftFloat));
    EXPECT_FALSE(db::SameFieldTypeGroup(ftTimeStamp, ftDateTime));
}

TEST(RowStatements, InsertUpdateDeleteTexts) {
    // A null key value is written as IS NULL followed by a space, which the expected text keeps,
    // also before AND. An empty SET list gives an empty statement.
    EXPECT_EQ(db::InsertStatement("kvrtf", {{"ADI", "'A'"}, {"KARTON", "NULL"}}),
              "INSERT INTO kvrtf (ADI,KARTON) VALUES ('A',NULL)");
    EXPECT_EQ(db::UpdateStatement("kvrtf", {{"KARTON", "'120'"}, {"SEHIR", "'Van'"}}, {{"ADI", "'A'"}}),
              "UPDATE kvrtf SET KARTON='120',SEHIR='Van' WHERE ADI='A'");
    EXPECT_EQ(db::UpdateStatement("kvrta", {{"FIRMAADI", "'B'"}},
                                  {{"FIRMAADI", "'A'"}, {"ADRES1", std::nullopt}, {"KSTUT", "2"}}),
              "UPDATE kvrta SET FIRMAADI='B' WHERE FIRMAADI='A' AND ADRES1 IS NULL  AND KSTUT=2");
    EXPECT_EQ(db::UpdateStatement("kvrtf", {}, {{"ADI", "'A'"}}), "");
    EXPECT_EQ(db::DeleteStatement("kvrtm", {{"Cins", "'X'"}, {"Sr", "1"}}),
              "DELETE FROM kvrtm WHERE Cins='X' AND Sr=1");
}

TEST(RowStatements, ManyRowsNameTheirColumnsOnce) {
    // The head once, each row's values, as a caller that cuts long lists joins them.
    EXPECT_EQ(db::InsertRowsHead("kvrtd2099abc.kvrtm", {"Cins", "Sr"}),
              "INSERT INTO kvrtd2099abc.kvrtm (Cins,Sr) VALUES ");
    // The head and the value rows joined give the same text as InsertStatement for one row.
    EXPECT_EQ(db::InsertRowsHead("t", {"a.b"}) + db::InsertRowValues({{"a.b", "1"}}),
              "INSERT INTO t (`a.b`) VALUES (1)");
    EXPECT_EQ(db::InsertRowValues({{"Cins", "'A'"}, {"Sr", "1"}, {"Dvz", "NULL"}}), "('A',1,NULL)");
    EXPECT_EQ(db::InsertRowsHead("t", {"a", "b"}) + db::InsertRowValues({{"a", "1"}, {"b", "2"}}),
              db::InsertStatement("t", {{"a", "1"}, {"b", "2"}}));
}

TEST(RowStatements, ManyRowsMustNameTheSameColumnsInTheSameOrder) {
    const std::vector<std::pair<std::vector<db::ColumnLiteral>, std::vector<std::string>>> bad = {
        {{{"b", "2"}, {"a", "1"}}, {"a", "b"}},
        {{{"a", "1"}}, {"a", "b"}},
        {{{"a", "1"}, {"b", "2"}}, {"a"}},
        {{{"A", "1"}}, {"a"}},
    };
    // The row must name exactly the given columns: the same count, the same order, and the same
    // case, so "A" does not match "a". Only the values may differ, NULL included.
    for (const auto& [row, columns] : bad)
        EXPECT_FALSE(db::RowNamesColumns(row, columns));
    EXPECT_TRUE(db::RowNamesColumns({{"a", "1"}, {"b", "NULL"}}, {"a", "b"}));
}

TEST(RowStatements, NamesNeedingQuotesGetBackquotes) {
    // Plain names stay bare, and a dotted name such as kvrtd2099abc.kvrtm stays bare as a
    // qualified table name. A leading digit, a space, or a non-ASCII letter gets backquotes, and a
    // backquote inside a name is doubled.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kvrtm", "kvrtm"},     {"tvk_a", "tvk_a"},      {"1abc", "`1abc`"},
        {"my col", "`my col`"}, {"we`ird", "`we``ird`"}, {"kvrtd2099abc.kvrtm", "kvrtd2099abc.kvrtm"},
        {"Şube", "`Şube`"},
    };
    for (const auto& [name, written] : cases)
        EXPECT_EQ(db::SqlName(name), written);
}

TEST(ServerText, ValuesAsReadWhateverTheLocale) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    double d = 0;
    // The server writes a point, and it is read as one under the Turkish comma settings.
    ASSERT_TRUE(db::ServerTextToNative(ftFloat, 0, "1234.5678", 9, true, &d));
    EXPECT_DOUBLE_EQ(d, 1234.5678);
    std::int64_t big = 0;
    ASSERT_TRUE(db::ServerTextToNative(ftLargeint, 0, "123456789012345678", 18, true, &big));
    EXPECT_EQ(big, 123456789012345678LL);
    double stamp = 0;
    // Zero dates return false instead of storing a value.
    EXPECT_FALSE(db::ServerTextToNative(ftDateTime, 0, "0000-00-00 00:00:00", 19, true, &stamp));
    EXPECT_FALSE(db::ServerTextToNative(ftDate, 0, "0000-00-00", 10, true, &stamp));
    ASSERT_TRUE(db::ServerTextToNative(ftDateTime, 0, "2014-03-05 14:07:09", 19, true, &stamp));
    EXPECT_DOUBLE_EQ(db::NativeToDouble(ftDateTime, &stamp), EncodeDateTime(2014, 3, 5, 14, 7, 9, 0));
    char text[4 * 5 + 1];
    // The field has size 3, so of the five latin5 bytes only the first three are kept and "LI" is
    // dropped. They come back in UTF-8 as ŞİŞ.
    ASSERT_TRUE(db::ServerTextToNative(ftString, 3,
                                       "\xDE\xDD\xDE"
                                       "LI",
                                       5, true, text));
    EXPECT_STREQ(text, "ŞİŞ");
}

TEST(RowStatements, AColumnNameWithADotIsOneQuotedName) {
    // A column name with a dot is one quoted name. A dotted table name stays bare.
    EXPECT_EQ(db::InsertStatement("t", {{"a.b", "1"}, {"c", "2"}}), "INSERT INTO t (`a.b`,c) VALUES (1,2)");
    EXPECT_EQ(db::UpdateStatement("t", {{"a.b", "3"}}, {{"a.b", "1"}, {"x.y", std::nullopt}}),
              "UPDATE t SET `a.b`=3 WHERE `a.b`=1 AND `x.y` IS NULL ");
    EXPECT_EQ(db::DeleteStatement("kvrtd2099abc.t", {{"a.b", "1"}}), "DELETE FROM kvrtd2099abc.t WHERE `a.b`=1");
}

TEST(DateLiterals, OnlyTheYearsOneToNineThousandNineHundredNinetyNine) {
    const TDateTime first = EncodeDate(1, 1, 1);
    const TDateTime last = EncodeDateTime(9999, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(db::DateLiteral(first), "'0001-01-01'");
    EXPECT_EQ(db::DateTimeLiteral(last), "'9999-12-31 23:59:59'");
    // These values fall just before year 1, just after 9999-12-31 23:59:59, and far below both.
    // Each of them fails in both date types with the date-encode EConvertError.
    const std::vector<TDateTime> impossible = {first - 1, last + 1, -800000.0, EncodeDate(1, 1, 1) - 112000.0};
    for (TDateTime value : impossible) {
        for (TFieldType type : {ftDate, ftDateTime}) {
            try {
                db::SqlLiteral(Variant::FromDateTime(value), type, TestEscape);
                ADD_FAILURE() << value << " was written";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message, "Invalid argument to date encode");
            }
        }
    }
}

// The literal's digits are printf's %.15G digits, on amounts, thirds, tiny and huge values
// and random bit patterns: the exponent's look is the only difference.
TEST(FloatLiteral, DigitsAreThoseOfTheFifteenDigitGeneralFormat) {
    // The fixed seed makes every run check the same 60000-odd values.
    std::mt19937_64 rng(20261212);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::vector<double> values = {0.1, 1.0 / 3, 2.5, 1e15, 1e-5, 123456789012345.6, 9.999999999999995e14};
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        // Random bit patterns are kept only when finite and below 1e300. Near the top of the range
        // the literal writes every digit, as the case table shows, and would not match %.15G.
        if (std::isfinite(v) && std::fabs(v) < 1e300) values.push_back(v);
        // Amounts with two decimals up to 10^9.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(b % 100000000000)) / 100);
        // Amounts of every few decimals and size, small ones included (1E-6 has an exponent).
        static const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        // A whole number below 10^15 is shifted right by 0 to 39 bits, giving sizes from one digit
        // to fifteen. It is then signed by the lowest bit and divided by a power of ten from 10^0
        // to 10^9, chosen from bits 50 and up.
        const double whole = static_cast<double>(static_cast<std::int64_t>(b % 1000000000000000) >> (b % 40));
        values.push_back((b & 1 ? -whole : whole) / scales[(b >> 50) % 10]);
    }
    for (double v : {1e-6, 1.5e-5, 0.0001, 0.000123, 999999999.5, 1e9, 0.1 + 0.7, 1e-4 * 3, 273397708.79})
        values.push_back(v);
    for (double v : values) {
        // Zero and negative zero are skipped here. Plain zero is checked in the case table, where
        // it is written "0".
        if (v == 0) continue;
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.15G", v);
        std::string want = expected;
        if (const auto e = want.find('E'); e != std::string::npos) {
            // printf writes E+05 and E-07; the literal E5 and E-7.
            std::string exponent = want.substr(e + 1);
            const std::string sign = exponent[0] == '-' ? "-" : "";
            exponent.erase(0, 1);
            // The sign is taken off first, then leading zeros, keeping at least one digit. 1e-5
            // prints as 1E-05, which becomes 1E-5, and 1e15 prints as 1E+15, which becomes 1E15.
            while (exponent.size() > 1 && exponent[0] == '0')
                exponent.erase(0, 1);
            want = want.substr(0, e) + "E" + sign + exponent;
        }
        // ASSERT stops at the first mismatch, and hexfloat shows that value's exact bits.
        ASSERT_EQ(db::FloatLiteral(v), want) << std::hexfloat << v;
    }
}
