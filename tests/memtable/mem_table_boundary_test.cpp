// What crosses the table's edges: its errors as dataset errors (error events, callers that
// catch the framework's errors), and text that arrives as bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memtable/line_table.h"

namespace {

void AddUniqueCinsIndex(LineTable& t) {
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{ixUnique});
    t.table->SetIndexName("ByCins");
}

TEST(MemTableErrors, DuplicateKeyIsADatasetErrorThatPostErrorSees) {
    LineTable t;
    t.table->Open();
    AddUniqueCinsIndex(t);
    t.AppendLine("A");
    std::vector<std::string> seen;
    t.table->OnPostError = [&](TDataSet* ds, EDatabaseError& e, TDataAction& action) {
        seen.push_back(ds->Name + "|" + e.Message);
        action = daFail;
    };
    t.table->Append();
    t.cins->SetAsString("A");
    try {
        t.table->Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Duplicate index value. Operation aborted.");
        EXPECT_NE(dynamic_cast<const EMemTableDupKey*>(&e), nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"MTb|Duplicate index value. Operation aborted."}));
    // The insert is still pending: the handler may mend the value and post again.
    EXPECT_EQ(t.table->State(), dsInsert);
    t.cins->SetAsString("B");
    t.table->Post();
    EXPECT_EQ(t.table->RecordCount(), 2);
}

TEST(MemTableErrors, PostErrorCanAbortSilently) {
    LineTable t;
    t.table->Open();
    AddUniqueCinsIndex(t);
    t.AppendLine("A");
    t.table->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; };
    t.table->Append();
    t.cins->SetAsString("A");
    EXPECT_THROW(t.table->Post(), EAbort);
    EXPECT_EQ(t.table->Store().RecordCount(), 1);
}

TEST(MemTableErrors, EveryErrorOfTheFamilyIsADatasetError) {
    const std::vector<std::function<void()>> raisers = {
        [] { throw EMemTableError("x"); },         [] { throw EMemTableFatalError("x"); },
        [] { throw EMemTableInvalidRecord("x"); }, [] { throw EMemTableIndexError("x"); },
        [] { throw EMemTableDupKey("x"); },        [] { throw EMemTableFilterError("x"); },
        [] { throw EMemTableLocaleError("x"); },   [] { throw EMemTableInvalidLocale("x"); },
    };
    for (size_t i = 0; i < raisers.size(); ++i) {
        EXPECT_THROW(raisers[i](), EDatabaseError) << i;
    }
}

// Bytes that are not UTF-8 (a latin5 file read as it is, a cut multi-byte character, an
// overlong form, a lone continuation byte) with ordinary text around them.
// clang-format off
const std::vector<std::string> kBrokenTexts = {
    "\xFD",         "a\xFD" "b",   "\xDE" "EKER", "\xC3",        "\xC3(",   "\x80x",
    "\xC0\xAF",     "\xED\xA0\x80", "\xF4\x90\x80\x80", "ZZ\xF0\x9F", "I\xDD",   "\xE7" "ay",
};
// clang-format on

// Each stray byte is read as the database link reads latin5 (0x80 is the euro sign there).
TEST(MemTableText, InvalidBytesBecomeTheirLatin5Characters) {
    struct Case {
        std::string in;
        std::string stored;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"\xFD", "ı"},        {"a\xFD" "b", "aıb"},   {"\xDE" "EKER", "ŞEKER"},
        {"\xC3", "Ã"},        {"\xC3(", "Ã("},        {"\xE7" "ay", "çay"},
        {"ğüş", "ğüş"},       {"\xC0\xAF", "À¯"},    {"I\xDD", "Iİ"},
        {"\xF4\x90\x80\x80", "ô\u0090€€"}, {"\xED\xA0\x80", "í\u00A0€"},
    };
    // clang-format on
    LineTable t;
    t.table->Open();
    for (const Case& c : cases) {
        t.table->Append();
        t.cins->SetAsString(c.in);
        EXPECT_EQ(t.cins->AsString(), c.stored) << c.stored;
        t.table->Post();
        EXPECT_EQ(t.cins->AsString(), c.stored) << c.stored;
    }
}

TEST(MemTableText, ExactLocateFindsEveryRowWhateverBytesItArrivedAs) {
    LineTable t;
    t.table->Open();
    // Enough rows for the index to be sorted at once by sort keys, and searched by halving.
    std::vector<std::string> keys;
    for (int i = 0; i < 80; ++i)
        keys.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i));
    for (const std::string& b : kBrokenTexts)
        keys.push_back(b);
    for (const std::string& b : kBrokenTexts)
        keys.push_back("M" + b);
    for (const std::string& k : keys)
        t.AppendLine(k);
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    t.table->SetIndexName("ByCins");
    for (const std::string& k : keys) {
        ASSERT_TRUE(t.table->Locate("Cins", Variant(k), TLocateOptions{})) << k;
        // The stored text and the key took the same repair.
        t.table->Edit();
        const std::string stored = t.cins->AsString();
        t.table->Cancel();
        EXPECT_TRUE(t.table->Locate("Cins", Variant(stored), TLocateOptions{})) << stored;
    }
    // The index order agrees with the comparison a search makes: no row is out of place.
    std::vector<std::string> shown = t.Codes();
    ASSERT_EQ(shown.size(), keys.size());
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_TRUE(t.table->Locate("Cins", Variant(shown[i]), TLocateOptions{})) << shown[i];
    }
}

}  // namespace
