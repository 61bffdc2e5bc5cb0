// Text lengths at and beyond what the field's stack room covers, and calculated and lookup
// fields after the field list changes between opens.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/text.h"
#include "tests/data/test_dataset.h"
#include "tests/support/lookup_field.h"

namespace {

// Concatenates piece times times; zero or fewer gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// size is the field Size in characters. read is what the field must hold after written is set.
struct TextCase {
    const char* name;
    int size;
    std::string written;
    std::string read;
};

class TextLength : public ::testing::TestWithParam<TextCase> {};

// Size counts UTF-8 characters. Text is cut to size characters as soon as it is set, before Post,
// and stays that way after the post.
TEST_P(TextLength, KeepsSizeCharactersWhateverTheirBytes) {
    const TextCase& c = GetParam();
    LineTable t;
    t.kod->SetSize(c.size);
    t.table->Open();
    t.table->Append();
    t.kod->SetAsString(c.written);
    EXPECT_EQ(t.kod->AsString(), c.read);
    t.table->Post();
    EXPECT_EQ(t.kod->AsString(), c.read);
    EXPECT_LE(Utf8Length(t.kod->AsString()), c.size);
}

// ÇĞİÖŞÜ is 12 bytes but 6 characters, so Size 6 keeps it whole. The wide cases hold 300 two-byte
// characters, 600 bytes, at Size 300.
INSTANTIATE_TEST_SUITE_P(Fields, TextLength,
                         ::testing::Values(TextCase{"ShortAscii", 5, "abc", "abc"},
                                           TextCase{"ExactAscii", 5, "abcde", "abcde"},
                                           TextCase{"LongAscii", 5, "abcdefgh", "abcde"},
                                           // More bytes than Size, but no more characters: kept whole.
                                           TextCase{"TurkishFitsInCharacters", 6, "ÇĞİÖŞÜ", "ÇĞİÖŞÜ"},
                                           TextCase{"TurkishOneTooMany", 6, "ÇĞİÖŞÜx", "ÇĞİÖŞÜ"},
                                           TextCase{"MixedAtTheEdge", 4, "aşbç", "aşbç"},
                                           // Fields wider than the stack room of a value.
                                           TextCase{"WideFieldFull", 300, Repeat("ş", 300), Repeat("ş", 300)},
                                           TextCase{"WideFieldCut", 300, Repeat("ğ", 301), Repeat("ğ", 300)},
                                           TextCase{"WideFieldShort", 400, Repeat("İ", 7) + "x", Repeat("İ", 7) + "x"}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A calculated field added while the dataset is closed takes part after reopening. OnCalcFields
// runs and the new row gets Iki = 4 * 2 = 8.
TEST(FieldListChanges, ACalculatedFieldAddedBetweenOpensIsCalculated) {
    TComponent form(nullptr);
    auto* ds = new TVectorDataSet(&form);
    auto* miktar = new TFloatField(&form);
    miktar->SetFieldName("Miktar");
    miktar->SetDataSet(ds);
    ds->Open();
    ds->AppendRecord({Variant(3.0)});
    ds->Close();
    auto* iki = new TFloatField(&form);
    iki->SetFieldName("Iki");
    iki->SetFieldKind(fkCalculated);
    iki->SetDataSet(ds);
    int calls = 0;
    ds->OnCalcFields = [&](TDataSet*) {
        ++calls;
        iki->SetAsFloat(miktar->AsFloat() * 2);
    };
    ds->Open();
    ds->AppendRecord({Variant(4.0)});
    EXPECT_GT(calls, 0);
    EXPECT_DOUBLE_EQ(iki->AsFloat(), 8.0);
}

TEST(FieldListChanges, ALookupFieldDeletedBetweenOpensIsNoLongerLookedUp) {
    TComponent form(nullptr);
    TVectorDataSet* urun = MakeProductTable(&form, {{"K1", "Vida"}});
    LineTable t;
    TStringField* adi = AddProductNameLookup(t, urun);
    t.table->Open();
    t.table->AppendRecord({Variant("K1")});
    EXPECT_EQ(adi->AsString(), "Vida");
    t.table->Close();
    // Deleting the field while the dataset is closed removes it from the field list before the
    // next Open, as the FindField check shows.
    delete adi;
    // A lookup made a data field instead: the value is whatever is stored, never looked up.
    auto* second = AddLookupField(t.form.get(), t.table, "Kod2", 10, urun, "Kod", "Kodu", "Kodu");
    // Turned into a calculated field with no OnCalcFields handler, Kod2 reads null after the
    // append.
    second->SetFieldKind(fkCalculated);
    t.table->Open();
    t.table->AppendRecord({Variant("K1")});
    EXPECT_EQ(t.table->FindField("UrunAdi"), nullptr);
    EXPECT_TRUE(second->IsNull());
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 0.0);
}

}  // namespace
