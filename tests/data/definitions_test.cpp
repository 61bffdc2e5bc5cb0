// Field and index definitions, name lists and statement parameters.
#include <gtest/gtest.h>

#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/rtl/component.h"

namespace {

// FieldNo is 1-based and follows position, so deleting the first definition renumbers Miktar from
// 2 to 1. Name lookups ignore case.
TEST(FieldDefs, NumberInOrderAndRenumberAfterADelete) {
    TFieldDefs defs(nullptr);
    defs.Add("Cins", ftString, 25);
    defs.Add("Miktar", ftFloat);
    // The fourth argument marks the definition Required, as the Find check below shows.
    defs.Add("Tarih", ftDateTime, 0, true);
    EXPECT_EQ(defs.Count(), 3);
    EXPECT_EQ(defs[1]->FieldNo(), 2);
    EXPECT_EQ(defs.IndexOf("tarih"), 2);
    EXPECT_TRUE(defs.Find("TARIH")->Required);
    defs.Delete(0);
    EXPECT_EQ(defs[0]->Name, "Miktar");
    EXPECT_EQ(defs[0]->FieldNo(), 1);
    EXPECT_EQ(defs.IndexOf("Cins"), -1);
    // Find raises where IndexOf returns -1. With no owner, the message has no component prefix.
    try {
        defs.Find("Cins");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Field 'Cins' not found");
    }
    EXPECT_THROW(defs[5], EListError);
}

// Assign replaces b's own Eski definition instead of appending to it, leaving two definitions.
TEST(FieldDefs, AssignCopiesEveryDefinition) {
    TFieldDefs a(nullptr);
    a.Add("Kodu", ftString, 15, true)->Attributes.Include(faFixed);
    a.Add("Fiyat", ftFloat);
    TFieldDefs b(nullptr);
    b.Add("Eski", ftInteger);
    b.Assign(a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b[0]->Name, "Kodu");
    EXPECT_EQ(b[0]->Size, 15);
    EXPECT_TRUE(b[0]->Required);
    EXPECT_TRUE(b[0]->Attributes.Contains(faFixed));
    EXPECT_EQ(b[1]->DataType, ftFloat);
}

TEST(IndexDefs, FindByNameAndByLeadingFields) {
    TIndexDefs defs;
    defs.Add("PK", "Cins;Tarih;Ftp", {ixPrimary, ixUnique});
    defs.Add("ByAd", "Adi", {ixCaseInsensitive});
    EXPECT_EQ(defs.FindIndexDef("pk")->Fields, "Cins;Tarih;Ftp");
    EXPECT_TRUE(defs.Find("PK")->Options.Contains(ixUnique));
    EXPECT_FALSE(defs.Find("PK")->Options.Contains(ixDescending));
    // A match needs the given names to be the leading fields of an index, with case ignored:
    // cins;tarih matches PK, but Tarih alone is not leading. With true as the second argument,
    // only ByAd, the case-insensitive index, matches Adi.
    EXPECT_EQ(defs.GetIndexForFields("cins;tarih", false), defs.Find("PK"));
    EXPECT_EQ(defs.GetIndexForFields("Tarih", false), nullptr);
    EXPECT_EQ(defs.GetIndexForFields("Adi", true), defs.Find("ByAd"));
    EXPECT_EQ(defs.GetIndexForFields("Adi", false), nullptr);
    try {
        defs.Find("Yok");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Index 'Yok' not found");
    }
}

// Empty pieces from ;; and surrounding blanks are dropped, so all-blank input yields an empty
// list.
TEST(SplitFieldNames, AcceptsSemicolonsCommasAndBlanks) {
    EXPECT_EQ(SplitFieldNames("A;B; C ,D;;"), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(SplitFieldNames("  ").empty());
}

struct ParamTypeCase {
    const char* name;
    Variant value;
    TFieldType type;
};

class ParamTypeFromValue : public ::testing::TestWithParam<ParamTypeCase> {};

// A parameter with no declared type takes its DataType from the first value's Variant type, and
// becomes Bound and non-null.
TEST_P(ParamTypeFromValue, FirstValueGivesTheType) {
    TParams params;
    TParam* p = params.AddParam("P");
    p->SetValue(GetParam().value);
    EXPECT_EQ(p->DataType, GetParam().type);
    EXPECT_TRUE(p->Bound);
    EXPECT_FALSE(p->IsNull());
}

// Smallint, currency and date values use named constructors, since their Variant types differ from
// plain int and double.
INSTANTIATE_TEST_SUITE_P(Params, ParamTypeFromValue,
                         ::testing::Values(ParamTypeCase{"Text", Variant("x"), ftString},
                                           ParamTypeCase{"Smallint", Variant::FromSmallint(3), ftSmallint},
                                           ParamTypeCase{"Integer", Variant(3), ftInteger},
                                           ParamTypeCase{"Int64", Variant(3LL), ftLargeint},
                                           ParamTypeCase{"Float", Variant(2.5), ftFloat},
                                           ParamTypeCase{"Currency", Variant::FromCurrency(2.5), ftCurrency},
                                           ParamTypeCase{"Date", Variant::FromDateTime(45000), ftDateTime},
                                           ParamTypeCase{"Boolean", Variant(true), ftBoolean}),
                         [](const auto& info) { return std::string(info.param.name); });

// A type given to CreateParam survives later SetValue calls, even with a string. A typed setter
// such as SetAsInteger replaces the type.
TEST(Params, DeclaredTypeStaysForLaterValues) {
    TParams params;
    TParam* p = params.CreateParam(ftDate, "FTar1", ptInput);
    p->SetValue(Variant::FromDateTime(45000.5));
    EXPECT_EQ(p->DataType, ftDate);
    p->SetValue(Variant("metin"));
    EXPECT_EQ(p->DataType, ftDate);
    TParam* q = params.AddParam("Q");
    q->SetAsDate(45000);
    EXPECT_EQ(q->DataType, ftDate);
    q->SetAsInteger(4);
    EXPECT_EQ(q->DataType, ftInteger) << "a typed setter sets the type";
}

// FindParam returns null for an unknown name, while ParamByName raises with the owner's Name as
// prefix.
TEST(Params, NeverGivenIsNullAndNamesIgnoreCase) {
    TComponent owner(nullptr);
    owner.Name = "QRap";
    TParams params(&owner);
    params.AddParam("FTar1");
    EXPECT_TRUE(params.ParamByName("ftar1")->IsNull());
    EXPECT_FALSE(params.ParamByName("FTAR1")->Bound);
    EXPECT_EQ(params.FindParam("Yok"), nullptr);
    try {
        params.ParamByName("Yok");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "QRap: Parameter 'Yok' not found");
    }
}

// AssignValues matches names ignoring case, so b takes B's date type and value. C has no match in
// old and stays null.
TEST(Params, AssignValuesKeepsValuesOfNamesThatStay) {
    TParams old;
    old.AddParam("A")->SetAsString("eski");
    old.CreateParam(ftDate, "B", ptInput)->SetValue(Variant::FromDateTime(45000));
    TParams fresh;
    fresh.AddParam("b");
    fresh.AddParam("C");
    fresh.AssignValues(old);
    EXPECT_EQ(fresh[0]->DataType, ftDate);
    EXPECT_DOUBLE_EQ(fresh[0]->AsDateTime(), 45000);
    EXPECT_TRUE(fresh[1]->IsNull());
    // Naming several parameters returns their values as an array in the order given.
    Variant both = fresh.ParamValues("b;C");
    ASSERT_TRUE(both.IsArray());
    EXPECT_TRUE(both[1].IsNull());
}

// A null parameter reads as an empty string and as zero. AsInteger parses a string value. Clear
// nulls the value but leaves Bound set.
TEST(Params, TypedReadsOfANullParameterAreEmpty) {
    TParam p;
    EXPECT_EQ(p.AsString(), "");
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_DOUBLE_EQ(p.AsFloat(), 0);
    p.SetAsString("12");
    EXPECT_EQ(p.AsInteger(), 12);
    p.Clear();
    EXPECT_TRUE(p.IsNull());
    EXPECT_TRUE(p.Bound);
}

}  // namespace
