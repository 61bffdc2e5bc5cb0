// Field values, conversions, text formats, ranges and the field list, with Turkish settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "tests/data/test_dataset.h"

namespace {

// Each TEST_F starts from a fresh LineTable that is open and holds one just-appended record. The
// tests then write to its fields with no Edit call first.
class Fields : public ::testing::Test {
protected:
    // Declared before t, so the Turkish settings are built before the table and outlive it,
    // because members are constructed in declaration order and destroyed in reverse. Under them
    // the tests expect a decimal comma, a dot for grouping and day.month.year dates.
    TurkishSettings turkish;
    LineTable t;

    void SetUp() override {
        t.table->Open();
        t.table->Append();
    }
};

// A record that was only appended has no values yet. Every field reads null with empty text, and
// the typed reads of a null give zero rather than raising.
TEST_F(Fields, NewRecordReadsNullEverywhere) {
    for (TField* f : t.table->Fields) {
        EXPECT_TRUE(f->IsNull()) << f->FieldName();
        EXPECT_EQ(f->AsString(), "") << f->FieldName();
        EXPECT_TRUE(f->Value().IsNull()) << f->FieldName();
    }
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 0);
    EXPECT_EQ(t.adet->AsInteger(), 0);
}

// This test has no fixture because Size has to be set before Open, as SizeCannotChangeWhileOpen
// shows. The cut counts letters, not bytes: six Turkish capitals at Size 5 keep the first five,
// and no letter is split.
TEST(StringField, LongerTextIsCutToSizeCharacters) {
    LineTable t;
    t.kod->SetSize(5);
    t.table->Open();
    t.table->Append();
    t.kod->SetAsString("ĞÜŞİÖÇ");
    EXPECT_EQ(t.kod->AsString(), "ĞÜŞİÖ");
    t.kod->SetAsString("ab");
    EXPECT_EQ(t.kod->AsString(), "ab");
    // Post then Edit checks that the same cut applies when a stored record is edited, and that it
    // survives the post. "ıiIİçÇ" keeps five letters with their case as written.
    t.table->Post();
    t.table->Edit();
    t.kod->SetAsString("ıiIİçÇ");
    t.table->Post();
    EXPECT_EQ(t.kod->AsString(), "ıiIİç");
}

// The buffer keeps a text up to its first NUL: a text holding one is refused on every road
// in, naming the field, and the value stays as it was.
TEST(StringField, ATextWithANulIsRefusedAndTheValueKept) {
    LineTable t;
    t.table->Open();
    t.table->Append();
    t.kod->SetAsString("eski");
    // The texts are built with an explicit length because a plain literal would end at the NUL.
    // The three cases put the NUL in the middle, at the end, and alone.
    for (const std::string& text : {std::string("Ab\0cd", 5), std::string("Ab\0", 3), std::string(1, '\0')}) {
        // The expected refusal starts with the field's DisplayName, so it is built from the field
        // rather than written out.
        const std::string refusal = t.kod->DisplayName() + " içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !";
        // Each text goes through all three ways in: SetAsString, SetText and SetValue with a
        // Variant. Each lambda captures `text` by reference, so it runs with the current loop
        // text.
        for (const auto& set :
             std::vector<std::function<void()>>{[&] { t.kod->SetAsString(text); }, [&] { t.kod->SetText(text); },
                                                [&] { t.kod->SetValue(Variant(text)); }}) {
            try {
                set();
                // ADD_FAILURE is used here, not FAIL, because FAIL returns from the test and would
                // skip the value check and the remaining cases.
                ADD_FAILURE() << "a text with a NUL was taken";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message, refusal);
            }
            // This is checked after every attempt, so a setter that changed the value before
            // raising would be caught.
            EXPECT_EQ(t.kod->AsString(), "eski");
        }
    }
}

// Size is fixed once the dataset is open, so changing it raises a database error with the
// dataset-level message.
TEST_F(Fields, SizeCannotChangeWhileOpen) {
    try {
        t.kod->SetSize(3);
        FAIL() << "changing Size of an open dataset's field did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Cannot perform this operation on an open dataset");
    }
}

// The field is picked through a lambda because each run builds its own table; the case values are
// made before any table exists.
struct TextCase {
    const char* name;
    std::function<TField*(LineTable&)> field;
    std::string input;     // through SetAsString
    std::string asString;  // read back
    double asFloat;
};

class TextRoundTrip : public ::testing::TestWithParam<TextCase> {};

// The text is read back both from the edit buffer and after Post, to check that both give the same
// locale form.
TEST_P(TextRoundTrip, ReadsBackInTheLocalesForm) {
    const TextCase& c = GetParam();
    TurkishSettings turkish;
    LineTable t;
    t.table->Open();
    t.table->Append();
    TField* f = c.field(t);
    f->SetAsString(c.input);
    EXPECT_EQ(f->AsString(), c.asString);
    EXPECT_DOUBLE_EQ(f->AsFloat(), c.asFloat);
    t.table->Post();
    EXPECT_EQ(f->AsString(), c.asString) << "after the post";
}

// Worked cases: "1234,5" reads as 1234.5 because the comma is the decimal separator. 0.1 reads
// back as "0,1", not as a long binary expansion. "0,00001" comes back as "1E-5". A date's AsFloat
// is its EncodeDate serial, and an empty text clears the field to null, so AsFloat reads 0.
INSTANTIATE_TEST_SUITE_P(
    Field, TextRoundTrip,
    ::testing::Values(
        TextCase{"Integer", [](LineTable& t) -> TField* { return t.adet; }, "42", "42", 42},
        TextCase{"NegativeInteger", [](LineTable& t) -> TField* { return t.adet; }, "-7", "-7", -7},
        TextCase{"Float", [](LineTable& t) -> TField* { return t.miktar; }, "1234,5", "1234,5", 1234.5},
        TextCase{"FloatFifteenDigits", [](LineTable& t) -> TField* { return t.miktar; }, "0,1", "0,1", 0.1},
        TextCase{"FloatExponent", [](LineTable& t) -> TField* { return t.miktar; }, "0,00001", "1E-5", 0.00001},
        TextCase{"Date", [](LineTable& t) -> TField* { return t.tarih; }, "15.03.2024", "15.03.2024",
                 EncodeDate(2024, 3, 15)},
        TextCase{"EmptyClears", [](LineTable& t) -> TField* { return t.miktar; }, "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadTextCase {
    const char* name;
    std::function<TField*(LineTable&)> field;
    std::string input;
    std::string message;
};

class BadText : public ::testing::TestWithParam<BadTextCase> {};

// The error is caught as the base Exception, so the test pins the message but not which subclass
// is raised.
TEST_P(BadText, RaisesAConversionErrorAndKeepsTheValue) {
    const BadTextCase& c = GetParam();
    TurkishSettings turkish;
    LineTable t;
    t.table->Open();
    t.table->Append();
    TField* f = c.field(t);
    try {
        f->SetAsString(c.input);
        FAIL() << "bad text was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, c.message);
    }
    // A refused text leaves the field as the new record had it: null.
    EXPECT_TRUE(f->IsNull());
}

// "1x" has trailing letters and "abc" has no digits. "32.13.2024" has both a day and a month that
// do not exist.
INSTANTIATE_TEST_SUITE_P(Field, BadText,
                         ::testing::Values(BadTextCase{"IntegerLetters", [](LineTable& t) -> TField* { return t.adet; },
                                                       "1x", "'1x' is not a valid integer value"},
                                           BadTextCase{"FloatLetters", [](LineTable& t) -> TField* { return t.miktar; },
                                                       "abc", "'abc' is not a valid floating point value"},
                                           BadTextCase{"Date", [](LineTable& t) -> TField* { return t.tarih; },
                                                       "32.13.2024", "'32.13.2024' is not a valid date"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Conversion to integer rounds halves to even: 2.5 gives 2, 3.5 gives 4. The integer field adet,
// given 6.5, also ends up as 6.
TEST_F(Fields, FloatToIntegerRoundsHalvesToEven) {
    t.miktar->SetAsFloat(2.5);
    EXPECT_EQ(t.miktar->AsInteger(), 2);
    t.miktar->SetAsFloat(3.5);
    EXPECT_EQ(t.miktar->AsInteger(), 4);
    t.adet->SetAsFloat(6.5);
    EXPECT_EQ(t.adet->AsInteger(), 6);
}

// NaN, minus infinity and 1e300 fit neither a 32-bit nor a 64-bit integer, so both reads raise
// EInvalidOp. -9007199254740992 (that is, -2^53) is exact in a double and within int64, so
// AsLargeInt returns it unchanged.
TEST_F(Fields, AFloatNoIntegerHoldsRaisesWhenReadAsOne) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1e300}) {
        t.miktar->SetAsFloat(v);
        EXPECT_THROW(t.miktar->AsInteger(), EInvalidOp) << v;
        EXPECT_THROW(t.miktar->AsLargeInt(), EInvalidOp) << v;
    }
    t.miktar->SetAsFloat(-9007199254740992.0);
    EXPECT_EQ(t.miktar->AsLargeInt(), -9007199254740992LL);
}

// Value reports the field's own type, not the type that was written. The text "12" into the
// integer field comes back as varInteger 12, and the integer 3 into the float field comes back as
// varDouble.
TEST_F(Fields, VariantsKeepTheirNaturalType) {
    t.kod->SetValue(Variant("K1"));
    t.adet->SetValue(Variant("12"));
    t.miktar->SetValue(Variant(3));
    t.tarih->SetValue(Variant::FromDateTime(EncodeDate(2023, 1, 2)));
    EXPECT_EQ(t.kod->Value().VarType(), varString);
    EXPECT_EQ(t.adet->Value().VarType(), varInteger);
    EXPECT_EQ(t.adet->Value().AsInteger(), 12);
    EXPECT_EQ(t.miktar->Value().VarType(), varDouble);
    EXPECT_EQ(t.tarih->Value().VarType(), varDate);
    EXPECT_DOUBLE_EQ(t.tarih->AsDateTime(), EncodeDate(2023, 1, 2));
    t.adet->SetValue(Variant::Null());
    EXPECT_TRUE(t.adet->IsNull());
}

// In a format, ',' and '.' are placeholders, printed as the locale's group and decimal separators,
// so 1234.5 shows as "1.234,50". Without an EditFormat, Text uses the DisplayFormat too.
TEST_F(Fields, DisplayAndEditFormats) {
    t.miktar->DisplayFormat = "###,###,##0.00";
    t.miktar->SetAsFloat(1234.5);
    EXPECT_EQ(t.miktar->DisplayText(), "1.234,50");
    EXPECT_EQ(t.miktar->Text(), "1.234,50") << "without an EditFormat the display format edits too";
    // "0.##" drops trailing zeros: 1234.5 edits as "1234,5".
    t.miktar->EditFormat = "0.##";
    EXPECT_EQ(t.miktar->Text(), "1234,5");
    t.miktar->SetAsFloat(0.125);
    // Formatting rounds halves away from zero (0.125 gives "0,13"), unlike the half-to-even
    // conversion to integer tested above.
    EXPECT_EQ(t.miktar->DisplayText(), "0,13") << "halves round away from zero";
    t.adet->DisplayFormat = "#,##0";
    t.adet->SetAsInteger(1234567);
    EXPECT_EQ(t.adet->DisplayText(), "1.234.567");
    EXPECT_EQ(t.adet->AsString(), "1234567");
    // The '/' in a date format prints the locale's date separator, so 5 March 2024 shows as
    // "05.03.2024". AsString ignores DisplayFormat, as the integer case shows with "1234567".
    t.tarih->DisplayFormat = "dd/mm/yyyy";
    t.tarih->SetAsDateTime(EncodeDate(2024, 3, 5));
    EXPECT_EQ(t.tarih->DisplayText(), "05.03.2024");
    t.miktar->Clear();
    EXPECT_EQ(t.miktar->DisplayText(), "");
}

// The dataset and field are built by hand, with form as their owner, and the field is attached
// before Open. DisplayText adds grouping, two decimals and the currency text. Text gives plain
// fixed-point with two decimals, and Value is a currency variant.
TEST(CurrencyField, ShowsMoneyAndEditsPlainFixed) {
    TurkishSettings turkish;
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* tutar = new TCurrencyField(&form);
    tutar->SetFieldName("Tutar");
    tutar->SetDataSet(ds);
    ds->Open();
    ds->Append();
    tutar->SetAsFloat(1234.5);
    EXPECT_EQ(tutar->DisplayText(), "1.234,50 TL");
    EXPECT_EQ(tutar->Text(), "1234,50");
    EXPECT_EQ(tutar->Value().VarType(), varCurrency);
}

TEST_F(Fields, GetTextAndSetTextHandlers) {
    t.kod->OnGetText = [](TField* f, std::string& text, bool display) {
        text = (display ? "[" : "(") + f->AsString() + (display ? "]" : ")");
    };
    t.kod->OnSetText = [](TField* f, const std::string& text) { f->SetAsString(AnsiUpperCase(text)); };
    t.kod->SetText("ıi");
    EXPECT_EQ(t.kod->AsString(), "Iİ");
    EXPECT_EQ(t.kod->DisplayText(), "[Iİ]");
    EXPECT_EQ(t.kod->Text(), "(Iİ)");
}

// Each case runs one write that has to be refused, together with the exact message expected.
struct RangeCase {
    const char* name;
    std::function<void(LineTable&)> act;
    std::string message;
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {};

// The limits are set before Open. miktar gets only a MaxValue, and its message shows a range of 0
// to 100. The refused value is printed in locale form, so 100.5 appears as "100,5".
TEST_P(RangeCheck, RefusesValuesOutsideTheRange) {
    TurkishSettings turkish;
    LineTable t;
    t.adet->MinValue = 1;
    t.adet->MaxValue = 10;
    t.miktar->MaxValue = 100;
    t.table->Open();
    t.table->Append();
    try {
        GetParam().act(t);
        FAIL() << "an out-of-range value was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Field, RangeCheck,
    ::testing::Values(RangeCase{"IntegerAbove", [](LineTable& t) { t.adet->SetAsInteger(11); },
                                "11 is not a valid value for field 'Adet'. The allowed range is 1 to 10"},
                      RangeCase{"IntegerBelowByText", [](LineTable& t) { t.adet->SetAsString("0"); },
                                "0 is not a valid value for field 'Adet'. The allowed range is 1 to 10"},
                      RangeCase{"FloatAbove", [](LineTable& t) { t.miktar->SetAsFloat(100.5); },
                                "100,5 is not a valid value for field 'Miktar'. The allowed range is 0 to 100"}),
    [](const auto& info) { return std::string(info.param.name); });

// No MinValue or MaxValue is set, yet the fields keep to their own ranges: -32768 to 32767 for
// smallint and 0 to 65535 for word. Both end values are taken. 40000 and -1 are refused with the
// range error.
TEST(SmallintField, KeepsToSixteenBits) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* s = new TSmallintField(&form);
    s->SetFieldName("S");
    s->SetDataSet(ds);
    auto* w = new TWordField(&form);
    w->SetFieldName("W");
    w->SetDataSet(ds);
    ds->Open();
    ds->Append();
    s->SetAsInteger(-32768);
    w->SetAsInteger(65535);
    EXPECT_EQ(s->AsInteger(), -32768);
    EXPECT_EQ(w->AsInteger(), 65535);
    try {
        s->SetAsInteger(40000);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767");
    }
    EXPECT_THROW(w->SetAsInteger(-1), EDatabaseError);
}

// Before display values are set, "t" is read as true and AsString gives "True". SetDisplayValues
// takes the true and false texts separated by ';'. From then on a case-blind prefix such as "HAY"
// selects false, and AsString gives the display text. "belki" matches neither text.
TEST(BooleanField, DisplayValuesAndPrefixes) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* b = new TBooleanField(&form);
    b->SetFieldName("Aktif");
    b->SetDataSet(ds);
    ds->Open();
    ds->Append();
    b->SetAsString("t");
    EXPECT_TRUE(b->AsBoolean());
    EXPECT_EQ(b->AsString(), "True");
    b->SetDisplayValues("Evet;Hayır");
    EXPECT_EQ(b->DisplayText(), "Evet");
    b->SetAsString("HAY");
    EXPECT_FALSE(b->AsBoolean());
    EXPECT_EQ(b->AsString(), "Hayır");
    try {
        b->SetAsString("belki");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "'belki' is not a valid boolean value");
    }
}

// Reading a date field as Boolean raises an error that names both the field and the type asked
// for.
TEST_F(Fields, WrongAccessNamesTheFieldAndType) {
    try {
        t.tarih->AsBoolean();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Cannot access field 'Tarih' as type Boolean");
    }
}

// GetData copies the native form into the caller's int32; here it must return true with a value
// present. For 29 February 2024 at 23:59:59.999, the stored int32 is the day serial plus
// DateDelta. The time is dropped, so AsDateTime gives back midnight.
TEST_F(Fields, DatesTravelInNativeFormThroughTheDataset) {
    TDateTime when = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    t.tarih->SetAsDateTime(when);
    std::int32_t native = 0;
    ASSERT_TRUE(t.tarih->GetData(&native));
    EXPECT_EQ(native, static_cast<std::int32_t>(EncodeDate(2024, 2, 29)) + DateDelta);
    EXPECT_DOUBLE_EQ(t.tarih->AsDateTime(), EncodeDate(2024, 2, 29)) << "a date field keeps the day";
}

// NaN, infinity, 1e300, -1e10 and 3.5e6 lie outside the calendar's days. SetAsFloat and a date
// variant both raise EConvertError for them, and the stored 5 February 2014 is kept. Both ends of
// the calendar, 0001-01-01 and 9999-12-31, are accepted, and the year is printed with four digits.
TEST_F(Fields, ADateWithNoDayNumberIsRefusedAndTheStoredOneKept) {
    t.tarih->SetAsDateTime(EncodeDate(2014, 2, 5));
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e10, 3.5e6}) {
        EXPECT_THROW(t.tarih->SetAsFloat(bad), EConvertError) << bad;
        EXPECT_THROW(t.tarih->SetValue(Variant::FromDateTime(bad)), EConvertError) << bad;
        EXPECT_EQ(t.tarih->AsDateTime(), EncodeDate(2014, 2, 5)) << bad;
    }
    t.tarih->SetAsDateTime(EncodeDate(9999, 12, 31));
    EXPECT_EQ(t.tarih->AsString(), "31.12.9999") << "the last day of the calendar still fits";
    t.tarih->SetAsDateTime(EncodeDate(1, 1, 1));
    EXPECT_EQ(t.tarih->AsString(), "01.01.0001");
}

TEST(DateTimeField, KeepsMillisecondsAndDatesBefore1900) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* dt = new TDateTimeField(&form);
    dt->SetFieldName("Zaman");
    dt->SetDataSet(ds);
    auto* tm = new TTimeField(&form);
    tm->SetFieldName("Saat");
    tm->SetDataSet(ds);
    ds->Open();
    ds->Append();
    // The three moments are a recent one with milliseconds, one just before 30 December 1899, and
    // one decades before it. They are compared part by part after decoding, so the serial's
    // rounding does not matter as long as every part survives.
    for (TDateTime v : {EncodeDateTime(2024, 3, 15, 10, 30, 15, 250), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0),
                        EncodeDateTime(1850, 7, 1, 18, 45, 0, 0)}) {
        dt->SetAsDateTime(v);
        int y, m, d, h, n, s, ms;
        DecodeDateTime(dt->AsDateTime(), y, m, d, h, n, s, ms);
        int y2, m2, d2, h2, n2, s2, ms2;
        DecodeDateTime(v, y2, m2, d2, h2, n2, s2, ms2);
        EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({y2, m2, d2, h2, n2, s2, ms2}));
    }
    // A time field stores milliseconds since midnight: 13:05 is (13·3600 + 5·60)·1000 =
    // 47,100,000.
    tm->SetAsDateTime(EncodeTime(13, 5, 0, 0));
    EXPECT_EQ(tm->AsString(), TimeToStr(EncodeTime(13, 5, 0, 0)));
    std::int32_t ms = 0;
    ASSERT_TRUE(tm->GetData(&ms));
    EXPECT_EQ(ms, (13 * 3600 + 5 * 60) * 1000);
}

// A memo's DisplayText shows only its kind: "(Memo)" while null and "(MEMO)" once it holds text. A
// text of 5000 bytes plus Turkish letters survives the post whole. Writing an empty text makes the
// field null again.
TEST(MemoField, StoresLongTextAndShowsItsKind) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* kod = new TStringField(&form);
    kod->SetFieldName("Kod");
    kod->SetDataSet(ds);
    auto* memo = new TMemoField(&form);
    memo->SetFieldName("Aciklama");
    memo->SetDataSet(ds);
    ds->Open();
    ds->Append();
    EXPECT_TRUE(memo->IsNull());
    EXPECT_EQ(memo->DisplayText(), "(Memo)");
    std::string text(5000, 'x');
    text += "ğüşiöç";
    memo->SetAsString(text);
    ds->Post();
    EXPECT_EQ(memo->AsString(), text);
    EXPECT_EQ(memo->DisplayText(), "(MEMO)");
    ds->Edit();
    memo->SetAsString("");
    ds->Post();
    EXPECT_TRUE(memo->IsNull());
}

// After Post and Edit, OldValue gives the stored "A" while Value gives the edit buffer's "Z".
TEST_F(Fields, OldValueIsTheStoredOne) {
    t.kod->SetAsString("A");
    t.table->Post();
    t.table->Edit();
    t.kod->SetAsString("Z");
    EXPECT_EQ(t.kod->OldValue().AsString(), "A");
    EXPECT_EQ(t.kod->Value().AsString(), "Z");
}

// Both look-ups ignore case. FindField returns nullptr for a missing name, while FieldByName
// raises. LineTable has five fields with tarih at index 3. Moving tarih to index 0 pushes kod,
// which was first, to index 1.
TEST(FieldList, FindByNameIgnoresCaseAndReportsTheMissing) {
    LineTable t;
    EXPECT_EQ(t.table->FieldByName("kod"), t.kod);
    EXPECT_EQ(t.table->FindField("MIKTAR"), t.miktar);
    EXPECT_EQ(t.table->FindField("Yok"), nullptr);
    try {
        t.table->FieldByName("Yok");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Field 'Yok' not found");
    }
    EXPECT_EQ(t.table->FieldCount(), 5);
    EXPECT_EQ(t.tarih->Index(), 3);
    t.tarih->SetIndex(0);
    EXPECT_EQ(t.table->Fields[0], t.tarih);
    EXPECT_EQ(t.kod->Index(), 1);
}

// "KOD" differs from "Kod" only in case, so SetDataSet refuses it and the count stays at five.
TEST(FieldList, DuplicateNamesAreRefused) {
    LineTable t;
    auto* again = new TStringField(t.form.get());
    again->SetFieldName("KOD");
    try {
        again->SetDataSet(t.table);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Duplicate field name 'KOD'");
    }
    EXPECT_EQ(t.table->FieldCount(), 5);
}

// Deleting a field object takes it out of the dataset's list, so both the count and the name
// look-up change.
TEST(FieldList, DeletingAFieldTakesItOutOfTheList) {
    LineTable t;
    delete t.tarih;
    EXPECT_EQ(t.table->FieldCount(), 4);
    EXPECT_EQ(t.table->FindField("Tarih"), nullptr);
}

// The look-up by name against a plain walk of the list, through a long mixed run of adds (some
// of a name the list holds already, which only a direct Add lets in), removals, deletions,
// renames, moves and clears, looking names up between the steps so that each step meets a
// look-up that is already made.
TEST(FieldList, FindByNameFollowsEveryChangeAsAWalkOfTheListWould) {
    // The list mixes case variants, an empty name, and "Şube"/"şube". Those two differ outside
    // ASCII, so the walk treats them as different names, and FindField has to agree.
    const std::vector<std::string> names = {"Kod", "KOD", "kod", "Tarih", "TARIH", "Miktar", "", "Şube", "şube", "Yok"};
    // The first field whose name equals `name` with ASCII letters of either case.
    const auto walk = [](TDataSet& ds, const std::string& name) -> TField* {
        // Only a–z are folded: 'a' (97) minus 32 gives 'A' (65). Every other byte, including those
        // of non-ASCII letters, is compared as it is.
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        for (TField* f : ds.Fields) {
            const std::string& has = f->FieldName();
            // The sizes are compared first because std::equal with three iterators reads as many
            // characters from `name` as `has` holds.
            if (has.size() == name.size() &&
                std::equal(has.begin(), has.end(), name.begin(), [&](char a, char b) { return up(a) == up(b); }))
                return f;
        }
        return nullptr;
    };
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    ds->Name = "Q";
    // The fixed seed makes every run take the same 3000 steps, so a failure can be reproduced.
    // next takes a linear congruential step and uses bits 16 and up, modulo n.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        const int count = ds->FieldCount();
        const std::string& name = names[next(static_cast<std::uint32_t>(names.size()))];
        // With no fields, only the two add cases can be drawn, because every other case takes a
        // draw modulo count and would divide by zero.
        switch (next(count == 0 ? 2 : 8)) {
            case 0: {  // a field of its own through SetDataSet, refused on a name the list has
                auto* f = new TStringField(&form);
                f->SetFieldName(name);
                try {
                    f->SetDataSet(ds);
                } catch (const EDatabaseError&) {
                    // A refusal is only correct if a field of that name, in either ASCII case, is
                    // already in the list. The refused field is then deleted here.
                    EXPECT_NE(walk(*ds, name), nullptr) << name;
                    delete f;
                }
                break;
            }
            case 1: {  // a direct Add, which lets an equal name in behind the first
                auto* f = new TIntegerField(&form);
                f->SetFieldName(name);
                // Fields.Add skips the name check, so duplicates build up, and FindField then has
                // to return the first one, as the walk does.
                ds->Fields.Add(f);
                break;
            }
            case 2:
            case 3: delete ds->Fields[static_cast<int>(next(static_cast<std::uint32_t>(count)))]; break;
            // This detaches the field without deleting it; it stays created on form.
            case 4: ds->Fields[static_cast<int>(next(static_cast<std::uint32_t>(count)))]->SetDataSet(nullptr); break;
            case 5: {
                TField* f = ds->Fields[static_cast<int>(next(static_cast<std::uint32_t>(count)))];
                try {
                    // A rename that is taken reads back exactly as given, case included. A rename
                    // that is refused must not leave f found under the new name.
                    f->SetFieldName(name);
                    EXPECT_EQ(f->FieldName(), name);
                } catch (const EDatabaseError&) {
                    EXPECT_NE(walk(*ds, name), f) << name;
                }
                break;
            }
            case 6:
                ds->Fields[static_cast<int>(next(static_cast<std::uint32_t>(count)))]->SetIndex(
                    static_cast<int>(next(static_cast<std::uint32_t>(count))));
                break;
            case 7:
                // The list is cleared on only one in twenty of these draws, so it usually grows
                // long between clears.
                if (next(20) == 0) ds->Fields.Clear();
                break;
        }
        for (const std::string& n : names)
            ASSERT_EQ(ds->FindField(n), walk(*ds, n)) << "step " << step << ", name '" << n << "'";
    }
}

// With definitions and no fields of its own, Open makes one field per definition, of the matching
// class. The string length 30 becomes Size, and FieldNo counts definitions from 1, so Tutar is 3.
// Close drops every made field.
TEST(DefaultFields, AreMadeFromTheDefinitionsAndDroppedAtClose) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    ds->Name = "Q";
    ds->FieldDefs.Add("Ad", ftString, 30);
    ds->FieldDefs.Add("Sayi", ftSmallint);
    ds->FieldDefs.Add("Tutar", ftFloat);
    ds->FieldDefs.Add("Tarih", ftDateTime);
    ds->FieldDefs.Add("Not", ftMemo);
    ds->Open();
    ASSERT_EQ(ds->FieldCount(), 5);
    EXPECT_TRUE(ds->DefaultFields());
    EXPECT_NE(dynamic_cast<TStringField*>(ds->FieldByName("Ad")), nullptr);
    EXPECT_EQ(ds->FieldByName("Ad")->Size(), 30);
    EXPECT_NE(dynamic_cast<TSmallintField*>(ds->FieldByName("Sayi")), nullptr);
    EXPECT_NE(dynamic_cast<TFloatField*>(ds->FieldByName("Tutar")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeField*>(ds->FieldByName("Tarih")), nullptr);
    EXPECT_NE(dynamic_cast<TMemoField*>(ds->FieldByName("Not")), nullptr);
    EXPECT_EQ(ds->FieldByName("Tutar")->FieldNo(), 3);
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 0);
}

// AppendRecord fills only the first column, the code. "K2" finds "Somun" in the product table, and
// "K9" matches no row, so the lookup field is null.
TEST(LookupField, ShowsTheValueOfTheOtherDataset) {
    TComponent form(nullptr);
    TVectorDataSet* urun = MakeProductTable(&form, {{"K1", "Vida"}, {"K2", "Somun"}});
    LineTable t;
    TStringField* adi = AddProductNameLookup(t, urun);
    t.table->Open();
    t.table->AppendRecord({Variant("K2")});
    EXPECT_EQ(adi->AsString(), "Somun");
    t.table->AppendRecord({Variant("K9")});
    EXPECT_TRUE(adi->IsNull());
}

// The product list may be destroyed while a table still shows names from it: the table's
// lookup field then reads empty as its rows move, and never reaches into the freed list.
TEST(LookupField, ReadsEmptyOnceItsDatasetIsDestroyed) {
    // The owner is held in a unique_ptr so that reset can destroy the product table in the middle
    // of the test.
    auto form = std::make_unique<TComponent>(nullptr);
    TVectorDataSet* urun = MakeProductTable(form.get(), {{"K1", "Vida"}, {"K2", "Somun"}});
    LineTable t;
    TStringField* adi = AddProductNameLookup(t, urun);
    t.table->Open();
    t.table->AppendRecord({Variant("K1")});
    t.table->AppendRecord({Variant("K2")});
    EXPECT_EQ(adi->AsString(), "Somun");
    form.reset();
    // After the destruction the field's LookupDataSet reads nullptr.
    EXPECT_EQ(static_cast<TDataSet*>(adi->LookupDataSet), nullptr);
    // Moving to another row makes the field read again. It reads null and empty text on both rows.
    t.table->First();
    EXPECT_TRUE(adi->IsNull());
    EXPECT_EQ(adi->AsString(), "");
    t.table->Next();
    EXPECT_TRUE(adi->IsNull());
    // Pointed at a new list, the field reads from it.
    TComponent other(nullptr);
    adi->LookupDataSet = MakeProductTable(&other, {{"K2", "Pul"}});
    // Refresh rereads the current row, which is the second one with code "K2", so the name now
    // comes from the new table: "Pul".
    t.table->Refresh();
    EXPECT_EQ(adi->AsString(), "Pul");
}

}  // namespace
