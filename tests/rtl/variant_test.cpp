// Variant kinds, conversions in the class library's manner, arrays and comparison.
#include <gtest/gtest.h>

#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/variant.h"

namespace {

// Each check pins the kind tag that a constructor or factory picks: a float widens to varDouble,
// and an array from VarArrayOf reports varArray combined with varVariant.
TEST(VariantTest, KindsOfConstructedValues) {
    EXPECT_EQ(VarType(Variant()), varEmpty);
    EXPECT_EQ(VarType(Null()), varNull);
    EXPECT_EQ(VarType(Variant(true)), varBoolean);
    EXPECT_EQ(VarType(Variant(short{3})), varSmallint);
    EXPECT_EQ(VarType(Variant(3)), varInteger);
    EXPECT_EQ(VarType(Variant(std::int64_t{3})), varInt64);
    // A std::size_t, though unsigned, still lands in varInt64, and AsInteger reads it back as 4.
    EXPECT_EQ(VarType(Variant(std::vector<int>(4).size())), varInt64);
    EXPECT_EQ(Variant(std::vector<int>(4).size()).AsInteger(), 4);
    EXPECT_EQ(VarType(Variant(1.5f)), varDouble);
    EXPECT_EQ(VarType(Variant(2.5)), varDouble);
    EXPECT_EQ(VarType(Variant::FromCurrency(2.5)), varCurrency);
    EXPECT_EQ(VarType(Variant::FromDateTime(41698)), varDate);
    EXPECT_EQ(VarType(Variant("şeker")), varString);
    EXPECT_EQ(VarType(VarArrayOf({1, "a"})), varArray | varVariant);
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_FALSE(VarIsNull(Variant()));
    // VarIsClear is true for Null as well, though VarIsNull is false for an Empty variant.
    EXPECT_TRUE(VarIsClear(Null()));
}

// Conversions read the format settings in force, which ScopedFormatSettings replaces for the rest
// of the scope; under the Turkish settings the decimal separator is a comma.
TEST(VariantTest, ConversionsFollowTheSettings) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_EQ(Variant(2.5).AsString(), "2,5");
    EXPECT_EQ(Variant("2,5").AsFloat(), 2.5);
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // halves to even
    // Text with a fractional part rounds the same way as a double does: "3,5" gives 4.
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant("3,5").AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsString(), "True");
    // True is -1 as an integer and "True" as text, while the texts "true" and "0" convert back to
    // booleans.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    // Empty converts quietly to "" and 0, whereas Null raises for these targets (see the error
    // cases below).
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_EQ(Variant().AsFloat(), 0);
    EXPECT_EQ(Variant::FromDateTime(41698).AsString(), "28.02.2014");
    EXPECT_EQ(Variant("28.02.2014").AsDateTime(), 41698);
    // Currency text keeps four decimals, so 12.345678 rounds to "12,3457".
    EXPECT_EQ(Variant::FromCurrency(12.345678).AsString(), "12,3457");
    // VarToStr maps Null to "", and VarToStrDef returns the given default instead.
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStrDef(Null(), "yok"), "yok");
    // A nested ScopedFormatSettings takes over from the outer one, and 2.5 then prints with a
    // point.
    ScopedFormatSettings en(FormatSettingsForLocale("en_US"));
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
}

// One failing case: the source value, which As* method to call, and the exact message expected.
struct BadConversion {
    Variant value;
    int target;  // 0 float, 1 integer, 2 string, 3 boolean
    const char* message;
};

class VariantErrorTest : public ::testing::TestWithParam<BadConversion> {};

// A case passes only if the conversion throws an EConvertError whose dynamic type is
// EVariantTypeCastError and whose message matches exactly; any other exception type escapes the
// catch and fails the test through gtest.
TEST_P(VariantErrorTest, RaisesTheClassLibraryMessage) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const BadConversion& c = GetParam();
    try {
        switch (c.target) {
            case 0: c.value.AsFloat(); break;
            case 1: c.value.AsInteger(); break;
            case 2: c.value.AsString(); break;
            // Every target other than 0, 1 and 2 calls AsBoolean.
            default: c.value.AsBoolean(); break;
        }
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, c.message);
        EXPECT_NE(dynamic_cast<const EVariantTypeCastError*>(&e), nullptr);
    }
}

// Null fails for the Double, Integer and String targets, and "" fails as an Integer; "2.5" fails
// as a Double because the Turkish settings expect a comma, 1e300 does not fit an Integer, and
// "evet" is not an accepted boolean text.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantErrorTest,
    ::testing::Values(
        BadConversion{Null(), 0, "Could not convert variant of type (Null) into type (Double)"},
        BadConversion{Null(), 1, "Could not convert variant of type (Null) into type (Integer)"},
        BadConversion{Null(), 2, "Could not convert variant of type (Null) into type (String)"},
        BadConversion{Variant("abc"), 0, "Could not convert variant of type (String) into type (Double)"},
        BadConversion{Variant(""), 1, "Could not convert variant of type (String) into type (Integer)"},
        BadConversion{Variant("2.5"), 0, "Could not convert variant of type (String) into type (Double)"},
        BadConversion{Variant(1e300), 1, "Could not convert variant of type (Double) into type (Integer)"},
        BadConversion{Variant("evet"), 3, "Could not convert variant of type (String) into type (Boolean)"}));

// VarArrayOf builds a zero-based array whose items may be Null; after a copy, writing copy[1] must
// leave key[1] unchanged.
TEST(VariantTest, ArraysHoldKeysAndCopyOnWrite) {
    Variant key = VarArrayOf({"ABC", 12, Null()});
    EXPECT_EQ(key.ArrayCount(), 3);
    EXPECT_EQ(VarArrayLowBound(key), 0);
    EXPECT_EQ(VarArrayHighBound(key), 2);
    EXPECT_EQ(key[0].AsString(), "ABC");
    EXPECT_EQ(key[1].AsInteger(), 12);
    EXPECT_TRUE(key[2].IsNull());
    Variant copy = key;
    copy[1] = 13;
    EXPECT_EQ(key[1].AsInteger(), 12);
    EXPECT_EQ(copy[1].AsInteger(), 13);
    // Indexes outside 0..2 raise ERangeError through both the mutable and the const operator[],
    // and indexing a non-array raises EVariantError.
    EXPECT_THROW(key[3], ERangeError);
    EXPECT_THROW(key[-1], ERangeError);
    EXPECT_THROW(std::as_const(key)[3], ERangeError);
    EXPECT_THROW(Variant(1)[0], EVariantError);
    EXPECT_THROW(std::as_const(copy)[-1], ERangeError);
    EXPECT_EQ(copy[1].AsInteger(), 13) << "a refused index leaves the items alone";
    // A whole array has no string form, so AsString raises the cast error.
    EXPECT_THROW(key.AsString(), EVariantTypeCastError);
}

struct EqualityCase {
    Variant a;
    Variant b;
    bool equal;
};

class VariantEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

// Each case is checked both ways round, so each one also requires == to be symmetric.
TEST_P(VariantEqualityTest, ComparesAsLocateNeeds) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const EqualityCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
}

// Numbers compare across kinds, numeric text compares as a number read with the Turkish comma, and
// case matters between strings. Null equals only Null and Empty equals only Empty. Arrays compare
// item by item and never equal a scalar, a date equals its number, and two int64 values one apart
// must stay unequal.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantEqualityTest,
    ::testing::Values(EqualityCase{1, 1.0, true}, EqualityCase{short{5}, std::int64_t{5}, true},
                      EqualityCase{"5", 5, true}, EqualityCase{"5,5", 5.5, true}, EqualityCase{"abc", 5, false},
                      EqualityCase{"abc", "abc", true}, EqualityCase{"abc", "ABC", false},
                      EqualityCase{Null(), Null(), true}, EqualityCase{Null(), 0, false},
                      EqualityCase{Variant(), Variant(), true}, EqualityCase{Variant(), Null(), false},
                      EqualityCase{Null(), "", false}, EqualityCase{VarArrayOf({1, "a"}), VarArrayOf({1, "a"}), true},
                      EqualityCase{VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), false},
                      EqualityCase{VarArrayOf({1}), 1, false}, EqualityCase{Variant::FromDateTime(41698), 41698, true},
                      EqualityCase{std::int64_t{9007199254740993}, std::int64_t{9007199254740992}, false}));

// VarCompareValue orders values it can compare, but a Null against a number yields vrNotEqual
// rather than an order.
TEST(VariantTest, OrderOfValues) {
    EXPECT_EQ(VarCompareValue(1, 2), vrLessThan);
    EXPECT_EQ(VarCompareValue("b", "a"), vrGreaterThan);
    EXPECT_EQ(VarCompareValue(Null(), 1), vrNotEqual);
    EXPECT_EQ(VarCompareValue(2.5, 2.5), vrEqual);
}

}  // namespace
