// Fixed-point decimal, time-stamp and byte fields: conversions, text, ranges and refusals, with
// Turkish settings; and the dataset's block reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "tests/data/test_dataset.h"

namespace {

// A one-column vector dataset in insert state.
struct OneField {
    // Declared first, so the owner exists before the constructor creates the dataset on it.
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TVectorDataSet* set;
    TField* field;
    OneField(TFieldType type, int size, int precision = 0) {
        set = new TVectorDataSet(form.get());
        set->Name = "Tablo";
        // For the decimal types the definition's Size is the number of decimals and Precision is
        // the total number of digits.
        TFieldDef* def = set->FieldDefs.Add("Deger", type, size);
        def->Precision = precision;
        set->Open();
        set->Append();
        // The field is looked up after Open because default fields exist only while the dataset is
        // open.
        field = set->FieldByName("Deger");
    }
};

// Runs the action and returns the what() of any std::exception it raises, or "<no failure>" when
// nothing was raised. This lets a case table compare one string for both outcomes.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST(FieldTypes, EveryStoredTypeHasItsFieldClass) {
    struct Case {
        TFieldType type;
        std::function<bool(TField*)> isClass;
    };
    // The ftBCD check rules out TFMTBCDField, so the plain decimal case cannot pass with the wider
    // class.
    const std::vector<Case> cases = {
        {ftBCD, [](TField* f) { return dynamic_cast<TBCDField*>(f) && !dynamic_cast<TFMTBCDField*>(f); }},
        {ftFMTBcd, [](TField* f) { return dynamic_cast<TFMTBCDField*>(f) != nullptr; }},
        {ftTimeStamp, [](TField* f) { return dynamic_cast<TSQLTimeStampField*>(f) != nullptr; }},
        {ftBytes, [](TField* f) { return dynamic_cast<TBytesField*>(f) != nullptr; }},
        {ftVarBytes, [](TField* f) { return dynamic_cast<TVarBytesField*>(f) != nullptr; }},
    };
    for (const Case& c : cases) {
        // Made with no owner and freed by the unique_ptr. The field's DataSize has to equal the
        // dataset-level NativeDataSize for its type and Size.
        std::unique_ptr<TField> f(CreateFieldOfType(c.type, nullptr));
        ASSERT_NE(f, nullptr) << FieldTypeName(c.type);
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_TRUE(c.isClass(f.get())) << FieldTypeName(c.type);
        EXPECT_EQ(f->DataSize(), NativeDataSize(c.type, f->Size()));
    }
    // A definition gives a decimal field its decimals (Size) and digits (Precision).
    OneField t(ftBCD, 2, 7);
    auto* bcd = dynamic_cast<TBCDField*>(t.field);
    ASSERT_NE(bcd, nullptr);
    EXPECT_EQ(bcd->Size(), 2);
    EXPECT_EQ(bcd->Precision, 7);
}

TEST(BCDField, KeepsItsDecimalsExactlyAndRoundsHalvesAway) {
    TurkishSettings turkish;
    struct Case {
        int decimals;
        const char* text;
        const char* stored;  // AsString after writing text
    };
    // At four decimals "1,23456" rounds to "1,2346". Halves round away from zero on both signs
    // ("±1,005" gives "±1,01"), and "-0,004" gives "0" with no sign. The two big cases are the
    // ends of an int64 count of ten-thousandths: 9223372036854775807 / 10⁴ = 922337203685477,5807.
    // "+7" and "1E3" are taken, and trailing zeros are dropped.
    const std::vector<Case> cases = {
        {4, "1,23456", "1,2346"},
        {4, "0,0001", "0,0001"},
        {2, "1,005", "1,01"},
        {2, "-1,005", "-1,01"},
        {2, "-0,004", "0"},
        {0, "2,5", "3"},
        {4, "+7", "7"},
        {4, "922337203685477,5807", "922337203685477,5807"},
        {4, "-922337203685477,5808", "-922337203685477,5808"},
        {4, "12345678901,2345", "12345678901,2345"},
        {4, "1E3", "1000"},
    };
    for (const Case& c : cases) {
        // Each text goes into both decimal types and is read before and after Post.
        for (TFieldType type : {ftBCD, ftFMTBcd}) {
            OneField t(type, c.decimals);
            t.field->SetAsString(c.text);
            EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
            t.set->Post();
            EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
        }
    }
    // Through a double, a currency and a whole number.
    OneField t(ftBCD, 2);
    // 0.125 is exactly a half, so it rounds up to 0,13, and AsFloat then gives 0.13.
    t.field->SetAsFloat(0.125);
    EXPECT_EQ(t.field->AsString(), "0,13");
    EXPECT_DOUBLE_EQ(t.field->AsFloat(), 0.13);
    t.field->SetAsCurrency(-9223372036854.75);
    EXPECT_EQ(t.field->AsString(), "-9223372036854,75");
    t.field->SetAsLargeInt(922337203685477);
    EXPECT_EQ(t.field->AsString(), "922337203685477");
    EXPECT_EQ(t.field->AsLargeInt(), 922337203685477);
    t.field->SetAsInteger(-3);
    EXPECT_EQ(t.field->AsInteger(), -3);
    // A plain decimal field's variant is of the currency kind.
    EXPECT_EQ(t.field->AsVariant().VarType(), varCurrency);
    EXPECT_DOUBLE_EQ(t.field->AsVariant().AsFloat(), -3);
    // A string variant is parsed in locale form, so "4,5" gives 4.5. An empty text clears the
    // field to null.
    t.field->SetAsVariant(Variant("4,5"));
    EXPECT_EQ(t.field->AsString(), "4,5");
    t.field->SetAsString("");
    EXPECT_TRUE(t.field->IsNull());
    EXPECT_TRUE(t.field->AsVariant().IsNull());
}

TEST(BCDField, RefusesWhatItCannotHoldAndKeepsTheOldValue) {
    TurkishSettings turkish;
    struct Case {
        int decimals, precision;
        double minValue, maxValue;
        std::function<void(TField*)> write;
        const char* message;
    };
    // With MinValue and MaxValue both 0, the range is the type's own. Precision 5 with 2 decimals
    // leaves three whole digits, a range of ±999,99. "-999,995" rounds to -1000 before the range
    // check, so the message shows "-1000". The last case is not a number at all.
    const std::vector<Case> cases = {
        {4, 0, 0, 0, [](TField* f) { f->SetAsString("922337203685477,5808"); },
         "922337203685477,5808 is not a valid value for field 'Deger'. The allowed range is "
         "-922337203685477,5808 to 922337203685477,5807"},
        {4, 0, 0, 0, [](TField* f) { f->SetAsFloat(1e15); },
         "1E15 is not a valid value for field 'Deger'. The allowed range is -922337203685477,5808 to "
         "922337203685477,5807"},
        {2, 5, 0, 0, [](TField* f) { f->SetAsString("1000"); },
         "1000 is not a valid value for field 'Deger'. The allowed range is -999,99 to 999,99"},
        {2, 5, 0, 0, [](TField* f) { f->SetAsString("-999,995"); },
         "-1000 is not a valid value for field 'Deger'. The allowed range is -999,99 to 999,99"},
        {2, 0, 0, 100, [](TField* f) { f->SetAsFloat(100.01); },
         "100,01 is not a valid value for field 'Deger'. The allowed range is 0 to 100"},
        {2, 0, 0, 0, [](TField* f) { f->SetAsString("on iki"); }, "'on iki' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        OneField t(ftBCD, c.decimals, c.precision);
        auto* bcd = dynamic_cast<TBCDField*>(t.field);
        bcd->MinValue = c.minValue;
        bcd->MaxValue = c.maxValue;
        // Each case first stores 42. A refused write has to leave that 42 in place.
        t.field->SetAsString("42");
        EXPECT_EQ(MessageOf([&] { c.write(t.field); }), c.message);
        EXPECT_EQ(t.field->AsString(), "42");
    }
    // Within Precision's digits a value is taken.
    OneField t(ftBCD, 2, 5);
    t.field->SetAsString("-999,99");
    EXPECT_EQ(t.field->AsString(), "-999,99");
}

// With no format, the display is "1234,5": no grouping and no trailing zeros. DisplayFormat adds
// grouping and two decimals, and without an EditFormat Text follows it. "0.000" then edits as
// "1234,500".
TEST(BCDField, TextFollowsItsFormats) {
    TurkishSettings turkish;
    OneField t(ftBCD, 4);
    auto* bcd = dynamic_cast<TBCDField*>(t.field);
    t.field->SetAsString("1234,5");
    EXPECT_EQ(t.field->DisplayText(), "1234,5");
    bcd->DisplayFormat = "#,##0.00";
    EXPECT_EQ(t.field->DisplayText(), "1.234,50");
    EXPECT_EQ(t.field->Text(), "1.234,50");
    bcd->EditFormat = "0.000";
    EXPECT_EQ(t.field->Text(), "1234,500");
    t.field->Clear();
    EXPECT_EQ(t.field->DisplayText(), "");
}

// An FMTBcd of Size above 4 keeps every decimal of its Size: read back as text exactly, as a
// number the nearest double, rounded to its decimals halves away from zero.
TEST(FMTBCDField, KeepsEveryDecimalOfItsSize) {
    TurkishSettings turkish;
    struct Case {
        int size;
        const char* text;
        const char* stored;  // AsString after writing text
        double number;       // AsFloat
    };
    // "1,1234565" rounds up to "1,123457", but "1,1234564999" gives "1,123456" because every digit
    // is weighed. "-0,0000004" gives "0" with no sign. " +7 " is trimmed. The two 20-digit cases
    // hold more digits than a double, and only their text is exact.
    const std::vector<Case> cases = {
        {6, "1,123456", "1,123456", 1.123456},
        {6, "-1,123456", "-1,123456", -1.123456},
        {6, "1,1234565", "1,123457", 1.123457},
        {6, "-1,1234565", "-1,123457", -1.123457},
        {6, "1,1234564999", "1,123456", 1.123456},
        {6, "0,000001", "0,000001", 0.000001},
        {6, "-0,0000004", "0", 0},
        {6, "12345678901234,123457", "12345678901234,123457", 12345678901234.123457},
        {6, "12345678901234,123456", "12345678901234,123456", 12345678901234.123456},
        {6, " +7 ", "7", 7},
        {6, "1E-6", "0,000001", 0.000001},
        {8, "3,14159265", "3,14159265", 3.14159265},
        {10, "-0,0000000001", "-0,0000000001", -0.0000000001},
        {5, "99999999999999999999999999999999,99999", "99999999999999999999999999999999,99999", 1e32},
        {32, "-123456,12345678901234567890123456789012", "-123456,12345678901234567890123456789012",
         -123456.12345678901234567890123456789012},
        {38, "0,12345678901234567890123456789012345678", "0,12345678901234567890123456789012345678",
         0.12345678901234567890123456789012345678},
        // Four decimals or fewer: today's form, rounded as ever.
        {4, "1,123456", "1,1235", 1.1235},
        {2, "-1,005", "-1,01", -1.01},
    };
    for (const Case& c : cases) {
        OneField t(ftFMTBcd, c.size);
        t.field->SetAsString(c.text);
        EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
        EXPECT_DOUBLE_EQ(t.field->AsFloat(), c.number) << c.text;
        t.set->Post();
        EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
        EXPECT_EQ(t.field->DisplayText(), c.stored) << c.text;
        // A number variant beyond four decimals is a double: a currency would cut it. A value of
        // more digits than a double holds is its exact text.
        const Variant v = t.field->AsVariant();
        const std::string stored = c.stored;
        // Significant digits are counted from the first nonzero digit, skipping the sign and
        // comma. "0,000001" counts 1 and "12345678901234,123457" counts 20. For "0" the search
        // finds nothing and the count is 0.
        const size_t first = std::min(stored.find_first_of("123456789"), stored.size());
        const auto significant = static_cast<size_t>(std::count_if(stored.begin() + static_cast<std::ptrdiff_t>(first),
                                                                   stored.end(),
                                                                   [](char d) { return d >= '0' && d <= '9'; }));
        // More than 15 significant digits gives a string variant holding the exact text. Otherwise
        // Size above 4 gives a double and Size 4 or less gives a currency.
        EXPECT_EQ(v.VarType(), significant > 15 ? varString : (c.size > 4 ? varDouble : varCurrency)) << c.text;
        if (significant > 15) {
            EXPECT_EQ(VarToStr(v), c.stored) << c.text;
        }
        EXPECT_DOUBLE_EQ(v.AsFloat(), c.number) << c.text;
    }
    // A double is rounded on its exact value: 1.0000005 is 1.00000050000000007…, 0.1234565 is
    // 0.12345649999999999….
    struct FloatCase {
        double value;
        const char* stored;
    };
    // A double is rounded on its exact binary value. -123.4567895 gives "-123,456789", so its
    // exact value lies below the half. 1e15 has no decimals to show.
    for (const FloatCase& c : std::vector<FloatCase>{{1.0000005, "1,000001"},
                                                     {0.1234565, "0,123456"},
                                                     {-123.4567895, "-123,456789"},
                                                     {0.000001, "0,000001"},
                                                     {1e15, "1000000000000000"}}) {
        OneField t(ftFMTBcd, 6);
        t.field->SetAsFloat(c.value);
        EXPECT_EQ(t.field->AsString(), c.stored) << c.value;
    }
    OneField t(ftFMTBcd, 6);
    // A whole number beyond any double's exact range is kept digit for digit. Both a string and a
    // double variant are taken at six decimals.
    t.field->SetAsLargeInt(-922337203685477580);
    EXPECT_EQ(t.field->AsString(), "-922337203685477580");
    t.field->SetAsVariant(Variant("2,000002"));
    EXPECT_EQ(t.field->AsString(), "2,000002");
    t.field->SetAsVariant(Variant(2.000003));
    EXPECT_EQ(t.field->AsString(), "2,000003");
    // An ftBCD field stays of the currency kind whatever its Size: four decimals.
    OneField currency(ftBCD, 6);
    currency.field->SetAsString("1,123456");
    EXPECT_EQ(currency.field->AsString(), "1,1235");
}

TEST(FMTBCDField, PrecisionCountsWithItsOwnSize) {
    TurkishSettings turkish;
    struct Case {
        int size, precision;
        std::function<void(TField*)> write;
        const char* message;  // empty: taken, and read back as the text below
        const char* stored;
    };
    // Size 6 with Precision 12 leaves six whole digits. Precision 0 gives the widest field, 32
    // whole digits plus the 6 decimals.
    const std::string sixDigits = "The allowed range is -999999,999999 to 999999,999999";
    const std::string widest =
        "The allowed range is -99999999999999999999999999999999,999999 to 99999999999999999999999999999999,999999";
    // "999,999,9999995" in locale form rounds up to 1000000 before the check, so it is refused
    // with that value. "999999,9999994" rounds down and is taken. 1e40 shows in the message as
    // "1E40".
    const std::vector<Case> cases = {
        {6, 12, [](TField* f) { f->SetAsString("1234567,12"); }, "1234567,12", ""},
        {6, 12, [](TField* f) { f->SetAsString("999999,9999995"); }, "1000000", ""},
        {6, 12, [](TField* f) { f->SetAsString("-1000000"); }, "-1000000", ""},
        {6, 12, [](TField* f) { f->SetAsFloat(1e6); }, "1000000", ""},
        {6, 12, [](TField* f) { f->SetAsLargeInt(1000000); }, "1000000", ""},
        {6, 12, [](TField* f) { f->SetAsString("999999,999999"); }, "", "999999,999999"},
        {6, 12, [](TField* f) { f->SetAsString("-999999,999999"); }, "", "-999999,999999"},
        {6, 12, [](TField* f) { f->SetAsString("999999,9999994"); }, "", "999999,999999"},
        {6, 0, [](TField* f) { f->SetAsString("100000000000000000000000000000000"); },
         "100000000000000000000000000000000", ""},
        {6, 0, [](TField* f) { f->SetAsFloat(1e40); }, "1E40", ""},
        {6, 0, [](TField* f) { f->SetAsString("99999999999999999999999999999999,999999"); }, "",
         "99999999999999999999999999999999,999999"},
        {6, 0, [](TField* f) { f->SetAsString("bir virgül iki"); },
         "'bir virgül iki' is not a valid floating point value", ""},
    };
    for (const Case& c : cases) {
        OneField t(ftFMTBcd, c.size, c.precision);
        t.field->SetAsString("42");
        const std::string message = MessageOf([&] { c.write(t.field); });
        if (std::string(c.message).empty()) {
            EXPECT_EQ(message, "<no failure>");
            EXPECT_EQ(t.field->AsString(), c.stored);
            continue;
        }
        // An entry with a space is a whole message. Otherwise it is the refused value, and the
        // range sentence for its Precision is appended. For example, "1000000" becomes "1000000 is
        // not a valid value for field 'Deger'. The allowed range is -999999,999999 to
        // 999999,999999".
        const std::string expected = std::string(c.message).find(' ') != std::string::npos
                                         ? std::string(c.message)
                                         : std::string(c.message) + " is not a valid value for field 'Deger'. " +
                                               (c.precision > 0 ? sixDigits : widest);
        EXPECT_EQ(message, expected);
        EXPECT_EQ(t.field->AsString(), "42") << c.message;
    }
}

// Values of four decimals or fewer keep the bytes they have always had, so that what was
// stored reads as before; wider ones are told apart by their form byte.
TEST(FMTBCDField, NativeFormsAndTheirExactOrder) {
    TurkishSettings turkish;
    // At Size 4, -12,5 is stored as an int64 of ten-thousandths in the first eight bytes:
    // -12.5·10⁴ = -125000. It is read here in the machine's byte order. The form byte is 1 and the
    // rest are zero.
    OneField legacy(ftFMTBcd, 4);
    legacy.field->SetAsString("-12,5");
    std::uint8_t bytes[kDecimalNativeSize] = {};
    ASSERT_TRUE(legacy.field->GetData(bytes));
    std::int64_t units = 0;
    std::memcpy(&units, bytes, sizeof units);
    EXPECT_EQ(units, -125000);
    EXPECT_EQ(bytes[8], 1);
    for (int i = 9; i < kDecimalNativeSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // At Size 6, the same -12,5 is read back at scale 6 as -12.5·10⁶ = -12500000, and the form
    // byte is 2.
    OneField scaled(ftFMTBcd, 6);
    scaled.field->SetAsString("-12,5");
    ASSERT_TRUE(scaled.field->GetData(bytes));
    TNativeDecimal read;
    ASSERT_TRUE(ReadNativeDecimal(bytes, read));
    EXPECT_EQ(read.scale, 6);
    EXPECT_TRUE(read.units == -12500000);
    EXPECT_EQ(bytes[8], 2);

    struct Case {
        TNativeDecimal a, b;
        int order;
    };
    const TDecimalUnits big = static_cast<TDecimalUnits>(DecimalPow10(38) - 1);
    // Values at different scales are compared by worth: {12345,4} = 1,2345 equals {1234500,6}, and
    // {-1,4} equals {-100,6}. {500000001,8} = 5,00000001 is above {5000000,6} = 5. big is 10³⁸ −
    // 1, the widest count. The last case sets INT64_MIN against -INT64_MAX.
    const std::vector<Case> cases = {
        {{12345, 4}, {1234500, 6}, 0},
        {{12345, 4}, {1234501, 6}, -1},
        {{-1, 6}, {0, 4}, -1},
        {{-1, 4}, {-100, 6}, 0},
        {{-1234501, 6}, {-12345, 4}, -1},
        {{1, 38}, {0, 6}, 1},
        {{500000001, 8}, {5000000, 6}, 1},
        {{-500000001, 8}, {-5000000, 6}, -1},
        {{big, 6}, {big - 1, 6}, 1},
        {{-big, 6}, {-big, 38}, -1},
        {{INT64_MIN, 4}, {-9223372036854775807, 4}, -1},
    };
    for (const Case& c : cases) {
        std::uint8_t a[kDecimalNativeSize], b[kDecimalNativeSize];
        WriteNativeDecimal(a, c.a);
        WriteNativeDecimal(b, c.b);
        EXPECT_EQ(CompareNativeDecimals(a, b), c.order) << static_cast<long long>(c.a.units) << "@" << c.a.scale;
        // Every pair is also compared in reverse, and the order has to flip sign.
        EXPECT_EQ(CompareNativeDecimals(b, a), -c.order) << static_cast<long long>(c.a.units) << "@" << c.a.scale;
    }
    // Bytes of neither form (nothing writes them) are no value to order.
    std::uint8_t none[kDecimalNativeSize] = {}, one[kDecimalNativeSize];
    WriteNativeDecimal(one, TNativeDecimal{1, 6});
    EXPECT_EQ(CompareNativeDecimals(none, one), 0);
}

// An FMTBcd of four decimals or fewer holds every digit its Precision names, up to 38, and
// refuses only what passes them; what an int64 of ten-thousandths holds keeps its old bytes.
TEST(FMTBCDField, HoldsEveryDigitOfItsPrecisionAtFourDecimalsOrFewer) {
    TurkishSettings turkish;
    struct Case {
        int size, precision;
        const char* text;
        const char* stored;  // empty: refused with the range error of `limit`
        const char* limit;
    };
    // Precision 38 at Size 0 takes ±38 nines and refuses 10³⁸. At Precision 20,
    // "-922337203685477,5808" rounds to 0 decimals as "-922337203685478". Size 2 with Precision 18
    // leaves sixteen whole digits. With Precision 0 at Size 4, 34 whole digits remain, so "1E33"
    // is taken and "1E34" is refused.
    const std::vector<Case> cases = {
        {0, 38, "12345678901234567890123456789012345678", "12345678901234567890123456789012345678", ""},
        {0, 38, "-99999999999999999999999999999999999999", "-99999999999999999999999999999999999999", ""},
        {0, 38, "100000000000000000000000000000000000000", "", "99999999999999999999999999999999999999"},
        {0, 20, "99999999999999999999", "99999999999999999999", ""},
        {0, 20, "-922337203685477,5808", "-922337203685478", ""},
        {0, 20, "100000000000000000000", "", "99999999999999999999"},
        {2, 18, "9999999999999999,99", "9999999999999999,99", ""},
        {2, 18, "-1234567890123456,785", "-1234567890123456,79", ""},
        {2, 18, "10000000000000000", "", "9999999999999999,99"},
        {4, 0, "9223372036854775808,1234", "9223372036854775808,1234", ""},
        {4, 0, "1E33", "1000000000000000000000000000000000", ""},
        {4, 0, "1E34", "", "9999999999999999999999999999999999,9999"},
    };
    for (const Case& c : cases) {
        OneField t(ftFMTBcd, c.size, c.precision);
        t.field->SetAsString("42");
        const std::string message = MessageOf([&] { t.field->SetAsString(c.text); });
        if (std::string(c.stored).empty()) {
            EXPECT_EQ(message, std::string(c.text) + " is not a valid value for field 'Deger'. The allowed range is -" +
                                   c.limit + " to " + c.limit);
            EXPECT_EQ(t.field->AsString(), "42") << c.text;
            continue;
        }
        EXPECT_EQ(message, "<no failure>") << c.text;
        t.set->Post();
        EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
        t.set->Edit();
    }
    // A double and a whole number take the same digits.
    OneField wide(ftFMTBcd, 0, 38);
    // 1e37 as a double is the integer 9999999999999999538762658202121142272, and every digit of it
    // is kept. INT64_MIN is kept exactly.
    wide.field->SetAsFloat(1e37);
    EXPECT_EQ(wide.field->AsString(), "9999999999999999538762658202121142272");
    wide.field->SetAsLargeInt(INT64_MIN);
    EXPECT_EQ(wide.field->AsString(), "-9223372036854775808");
}

// A value of more digits than a double holds converts from its exact decimal form: whole
// numbers round on it, the variant carries its text, and a variant written back gives it again.
TEST(FMTBCDField, ConvertsFromItsExactDigits) {
    TurkishSettings turkish;
    struct Case {
        int size, precision;
        const char* text;
        std::int64_t whole;   // AsLargeInt: halves to even
        const char* variant;  // VarToStr(AsVariant)
        TVarType variantType;
    };
    // AsLargeInt rounds halves to even, working on the exact digits: "-1234567890123456788,5"
    // gives …788 and "-9007199254740993,5" gives …994. 9007199254740993 lies above 2⁵³, so no
    // double holds it. Each variant is written back after Clear and has to give the original text
    // again.
    const std::vector<Case> cases = {
        {10, 32, "1234567890123456789,0123456789", 1234567890123456789, "1234567890123456789,0123456789", varString},
        {10, 32, "-1234567890123456788,5", -1234567890123456788, "-1234567890123456788,5", varString},
        {1, 18, "9007199254740993,4", 9007199254740993, "9007199254740993,4", varString},
        {2, 20, "-9007199254740993,5", -9007199254740994, "-9007199254740993,5", varString},
        {0, 20, "9223372036854775807", INT64_MAX, "9223372036854775807", varString},
        {6, 12, "2,5", 2, "2,5", varDouble},
        {6, 12, "3,5", 4, "3,5", varDouble},
        {2, 10, "-12,75", -13, "-12,75", varCurrency},
    };
    for (const Case& c : cases) {
        OneField t(ftFMTBcd, c.size, c.precision);
        t.field->SetAsString(c.text);
        t.set->Post();
        EXPECT_EQ(t.field->AsLargeInt(), c.whole) << c.text;
        const Variant v = t.field->AsVariant();
        EXPECT_EQ(v.VarType(), c.variantType) << c.text;
        EXPECT_EQ(VarToStr(v), c.variant) << c.text;
        t.set->Edit();
        t.field->Clear();
        t.field->SetAsVariant(v);
        EXPECT_EQ(t.field->AsString(), c.text) << c.text;
    }
    // AsInteger also rounds halves to even: "123456789,5" gives 123456790, and "-2147483647,5"
    // gives -2147483648, which is INT32_MIN.
    OneField small(ftFMTBcd, 1, 12);
    small.field->SetAsString("123456789,5");
    EXPECT_EQ(small.field->AsInteger(), 123456790);
    small.field->SetAsString("-2147483647,5");
    EXPECT_EQ(small.field->AsInteger(), INT32_MIN);
    // 9223372036854775808 is one past INT64_MAX, so reading it as a whole number raises.
    OneField past(ftFMTBcd, 0, 0);
    past.field->SetAsString("9223372036854775808");
    EXPECT_EQ(MessageOf([&] { (void)past.field->AsLargeInt(); }), "Invalid floating point operation");
}

// Every text takes one way in: surrounding blanks and control characters (a trailing line
// break, a NUL) change nothing, every number is rounded to the field's decimals, and what is
// no number is refused as one.
TEST(BCDField, EveryTextTakesOneWayIn) {
    TurkishSettings turkish;
    struct Case {
        TFieldType type;
        int size;
        std::string text;
        const char* stored;  // empty: refused as no number
    };
    using namespace std::string_literals;
    // The "s" literals keep a trailing NUL in the text. "922337203685477,58074" rounds to four
    // decimals and then fits. At ten decimals, 0,01234567895 rounds to 0,0123456790, and the
    // trailing zero is dropped to give "…,012345679". "1E-400" underflows to "0". Under Turkish
    // settings "1.5" is refused because '.' is not the decimal separator, and "12,5\nx" is refused
    // because the control character is not at the end.
    const std::vector<Case> cases = {
        {ftBCD, 1, "3559355999994,85\n", "3559355999994,9"},
        {ftBCD, 1, "3559355999994,85\0"s, "3559355999994,9"},
        {ftBCD, 1, "\t3559355999994,85\r\n", "3559355999994,9"},
        {ftBCD, 4, "922337203685477,58074\n", "922337203685477,5807"},
        {ftBCD, 2, "-1,005\n", "-1,01"},
        {ftBCD, 4, "1,23456789012345678E14\n", "123456789012345,678"},
        {ftFMTBcd, 1, "3559355999994,85\0"s, "3559355999994,9"},
        {ftFMTBcd, 10, "1234567890123456789,01234567895\n", "1234567890123456789,012345679"},
        {ftFMTBcd, 10, "1,2345678901234567890123456789E18\n", "1234567890123456789,0123456789"},
        {ftFMTBcd, 6, "-1,5E-6\n", "-0,000002"},
        {ftFMTBcd, 0, "1E-400\n", "0"},
        {ftBCD, 2, "12,5x", ""},
        {ftBCD, 2, "12,5\nx", ""},
        {ftFMTBcd, 6, "1E", ""},
        {ftFMTBcd, 6, ",", ""},
        {ftFMTBcd, 6, "1.5", ""},
    };
    for (const Case& c : cases) {
        OneField t(c.type, c.size);
        t.field->SetAsString("42");
        const std::string message = MessageOf([&] { t.field->SetAsString(c.text); });
        if (std::string(c.stored).empty()) {
            // The refusal quotes the text exactly as written, control characters included.
            EXPECT_EQ(message, "'" + c.text + "' is not a valid floating point value");
            EXPECT_EQ(t.field->AsString(), "42");
            continue;
        }
        EXPECT_EQ(message, "<no failure>") << c.text;
        EXPECT_EQ(t.field->AsString(), c.stored) << c.text;
    }
}

// One rule for a double at every Size: its exact binary value rounded to the field's
// decimals, halves away from zero; and AsFloat is the nearest double to the exact value.
TEST(BCDField, DoublesGoInByTheirValueAndComeOutNearest) {
    TurkishSettings turkish;
    struct Case {
        TFieldType type;
        int size;
        double value;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {ftBCD, 4, 1.81755, "1,8175"},  // 1.81754999999999999893…
        {ftFMTBcd, 4, 1.81755, "1,8175"},
        {ftFMTBcd, 6, 1.0000005, "1,000001"},  // 1.00000050000000006989…
        {ftFMTBcd, 6, 0.1234565, "0,123456"},  // 0.12345649999999999679…
        {ftBCD, 2, 0.285, "0,28"},             // 0.28499999999999997557…
        {ftFMTBcd, 2, 0.285, "0,28"},
        {ftBCD, 2, 0.125, "0,13"},  // exactly a half
        {ftFMTBcd, 2, -0.125, "-0,13"},
        {ftBCD, 0, 2.5, "3"},
        {ftFMTBcd, 20, 0.1, "0,10000000000000000555"},
        {ftBCD, 4, 3559355999994.85, "3559355999994,8501"},  // 3559355999994.85009765625
        {ftFMTBcd, 1, 3559355999994.85, "3559355999994,9"},
    };
    for (const Case& c : cases) {
        OneField t(c.type, c.size);
        t.field->SetAsFloat(c.value);
        EXPECT_EQ(t.field->AsString(), c.stored) << c.value << " " << FieldTypeName(c.type) << " " << c.size;
    }
    // Ten-thousandths read as the nearest double, not through a second rounding of a division.
    struct Nearest {
        const char* text;
        double value;
    };
    for (const Nearest& c : std::vector<Nearest>{{"601403092320572,1641", 601403092320572.1},
                                                 {"488885478356049,8592", 488885478356049.9},
                                                 {"342928847185833,599", 342928847185833.6},
                                                 {"94064782526527,3192", 94064782526527.31}}) {
        for (TFieldType type : {ftBCD, ftFMTBcd}) {
            OneField t(type, 4);
            t.field->SetAsString(c.text);
            // EXPECT_EQ is used, not EXPECT_DOUBLE_EQ, because the latter accepts results a few
            // units in the last place away and would pass a doubly rounded division.
            EXPECT_EQ(t.field->AsFloat(), c.value) << c.text;
        }
    }
}

TEST(SQLTimeStampField, KeepsEveryPartAndReadsItsOwnText) {
    TurkishSettings turkish;
    struct Case {
        TSQLTimeStamp value;
        const char* text;
    };
    // AsString leaves out the parts that are zero. With milliseconds of 0 no fraction is shown,
    // and with an all-zero time only the date is shown. Milliseconds print as three digits, so 5
    // shows as ".005". The dates include one from 1453, the last moment of 30 December 1899, and a
    // leap day.
    const std::vector<Case> cases = {
        {{2026, 12, 13, 14, 5, 9, 123}, "13.12.2026 14:05:09.123"},
        {{2026, 12, 13, 14, 5, 9, 0}, "13.12.2026 14:05:09"},
        {{2026, 12, 13, 0, 0, 0, 0}, "13.12.2026"},
        {{2026, 12, 13, 0, 0, 0, 5}, "13.12.2026 00:00:00.005"},
        {{1899, 12, 30, 23, 59, 59, 999}, "30.12.1899 23:59:59.999"},
        {{1453, 5, 29, 6, 0, 0, 0}, "29.05.1453 06:00:00"},
        {{2024, 2, 29, 12, 0, 0, 1}, "29.02.2024 12:00:00.001"},
    };
    for (const Case& c : cases) {
        OneField t(ftTimeStamp, 0);
        auto* f = dynamic_cast<TSQLTimeStampField*>(t.field);
        f->SetAsSQLTimeStamp(c.value);
        t.set->Post();
        EXPECT_EQ(f->AsString(), c.text);
        EXPECT_TRUE(f->AsSQLTimeStamp() == c.value) << c.text;
        // Back from its text, its date-time and its variant.
        t.set->Edit();
        f->SetAsString(c.text);
        EXPECT_TRUE(f->AsSQLTimeStamp() == c.value) << c.text;
        const TDateTime moment = f->AsDateTime();
        // The field is cleared before each write back, so a write that stored nothing would show
        // up as a null rather than as the old value.
        f->Clear();
        f->SetAsDateTime(moment);
        EXPECT_TRUE(f->AsSQLTimeStamp() == c.value) << c.text;
        const Variant v = f->AsVariant();
        // A timestamp's variant is a date variant, and writing it back gives every part again,
        // milliseconds included.
        EXPECT_EQ(v.VarType(), varDate);
        f->Clear();
        f->SetAsVariant(v);
        EXPECT_TRUE(f->AsSQLTimeStamp() == c.value) << c.text;
    }
}

TEST(SQLTimeStampField, RefusesAnImpossibleMomentAndShowsItsDisplayFormat) {
    TurkishSettings turkish;
    OneField t(ftTimeStamp, 0);
    auto* f = dynamic_cast<TSQLTimeStampField*>(t.field);
    f->SetAsString("13.12.2026 14:05:09.120");
    // 29 February 2026 is not a leap day, and hour 24, 1000 milliseconds and year 0 are all out of
    // range. The message shows the raw parts, unpadded, as year-month-day
    // hour:minute:second.fraction, and the earlier value stays.
    const std::vector<std::pair<TSQLTimeStamp, std::string>> bad = {
        {{2026, 2, 29, 0, 0, 0, 0}, "'2026-2-29 0:0:0.0' is not a valid date and time"},
        {{2026, 1, 1, 24, 0, 0, 0}, "'2026-1-1 24:0:0.0' is not a valid date and time"},
        {{2026, 1, 1, 0, 0, 0, 1000}, "'2026-1-1 0:0:0.1000' is not a valid date and time"},
        {{0, 1, 1, 0, 0, 0, 0}, "'0-1-1 0:0:0.0' is not a valid date and time"},
    };
    for (const auto& [value, message] : bad) {
        EXPECT_EQ(MessageOf([&] { f->SetAsSQLTimeStamp(value); }), message);
        EXPECT_EQ(f->AsString(), "13.12.2026 14:05:09.120");
    }
    // "31.02.2026 10:00:00" is refused because that day does not exist.
    EXPECT_THROW(f->SetAsString("31.02.2026 10:00:00"), Exception);
    f->DisplayFormat = "yyyy-mm-dd hh:nn:ss.zzz";
    EXPECT_EQ(f->DisplayText(), "2026-12-13 14:05:09.120");
    // Unlike the float fields above, Text keeps the default form here and does not follow the
    // DisplayFormat.
    EXPECT_EQ(f->Text(), "13.12.2026 14:05:09.120");
    // A blank text clears the timestamp to null.
    f->SetAsString(" ");
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(f->DisplayText(), "");
}

TEST(BytesFields, KeepRawBytesShowHexAndRefuseTooMany) {
    struct Case {
        TFieldType type;
        const char* written;  // hexadecimal, through SetText
        std::string stored;   // AsString afterwards
        const char* text;
    };
    // ftBytes is fixed at Size bytes and pads with zero bytes, so "00FF" is stored as 00 FF 00 00.
    // ftVarBytes keeps the length written. The hex input takes blanks and lowercase, and its
    // output is uppercase.
    const std::vector<Case> cases = {
        {ftBytes, "00FF", std::string("\x00\xFF\x00\x00", 4), "00FF0000"},
        {ftBytes, "0a 1b 2c 3d", "\x0A\x1B\x2C\x3D", "0A1B2C3D"},
        {ftVarBytes, "00FF", std::string("\x00\xFF", 2), "00FF"},
        {ftVarBytes, "41424344", "ABCD", "41424344"},
    };
    for (const Case& c : cases) {
        OneField t(c.type, 4);
        t.field->SetText(c.written);
        t.set->Post();
        EXPECT_EQ(t.field->AsString(), c.stored) << c.written;
        EXPECT_EQ(t.field->Text(), c.text);
        EXPECT_EQ(t.field->DisplayText(), c.text);
        EXPECT_EQ(t.field->AsVariant().AsString(), c.stored);
        t.set->Edit();
        // Five bytes exceed Size 4. "0G" has a digit that is not hex, and "ABC" has an odd number
        // of digits.
        EXPECT_EQ(MessageOf([&] { t.field->SetAsString("ABCDE"); }), "Field 'Deger' holds at most 4 bytes");
        EXPECT_EQ(MessageOf([&] { t.field->SetText("0G"); }), "'0G' is not a valid hexadecimal value");
        EXPECT_EQ(MessageOf([&] { t.field->SetText("ABC"); }), "'ABC' is not a valid hexadecimal value");
        EXPECT_EQ(t.field->AsString(), c.stored);
        // A byte array, as a stream's variant holds it.
        t.field->SetAsVariant(VarArrayOf({1, 2, 255}));
        // Only the first three bytes are compared because ftBytes pads the rest.
        EXPECT_EQ(t.field->AsString().substr(0, 3), "\x01\x02\xFF");
        t.field->SetAsString("");
        EXPECT_TRUE(t.field->IsNull());
    }
}

TEST(BlockRead, WalksPastTheControlsUntilItEnds) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    // Scrolls, data changes and record changes add to `changes`, while edit-state changes add to
    // `states`. This lets the test count what the links were told.
    class Counting : public TDataLink {
    public:
        int changes = 0, states = 0;

    protected:
        void DataSetChanged() override { ++changes; }
        void DataSetScrolled(int) override { ++changes; }
        void RecordChanged(TField*) override { ++changes; }
        void EditingChanged() override { ++states; }
    } link;
    link.SetDataSource(&source);
    // Block reading can only start on an open dataset.
    EXPECT_EQ(MessageOf([&] { t.table->SetBlockReadSize(5); }),
              "MTb: Cannot perform this operation on a closed dataset");
    t.table->Open();
    t.Fill(4);
    t.table->First();
    // The counter is reset after Fill and First, so only what follows is counted.
    link.changes = 0;
    t.table->SetBlockReadSize(5);
    EXPECT_EQ(t.table->State(), dsBlockRead);
    EXPECT_EQ(t.table->BlockReadSize(), 5);
    std::vector<std::string> codes;
    while (!t.table->Eof()) {
        codes.push_back(t.kod->AsString());
        t.table->Next();
    }
    // All four rows are walked in dsBlockRead state without a single notice to the link.
    EXPECT_EQ(codes.size(), 4u);
    EXPECT_EQ(link.changes, 0);
    t.table->SetBlockReadSize(0);
    EXPECT_EQ(t.table->State(), dsBrowse);
    // Its end shows the links where the walk stopped.
    EXPECT_EQ(link.changes, 1);
    t.table->Prior();
    EXPECT_EQ(link.changes, 2);
    // Another state ends it.
    t.table->SetBlockReadSize(3);
    // Entering edit state ends block reading on its own: the state becomes dsEdit and the size
    // reads 0. Cancel then returns the dataset to browsing.
    t.table->Edit();
    EXPECT_EQ(t.table->State(), dsEdit);
    EXPECT_EQ(t.table->BlockReadSize(), 0);
    t.table->Cancel();
}

}  // namespace
