// The memory table's quick ways through appends, fetches and field access give the same
// records, windows and calculated values as the long ways (links, filters, old values).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "line_table.h"
#include "platform/data/datasource.h"

namespace {

std::string CodeOf(int i) {
    std::string digits = std::to_string(i);
    return "K" + std::string(4 - digits.size(), '0') + digits;
}

// Long enough to be kept outside the record, with Turkish letters in it.
std::string LongNameOf(int i) { return "Çeşitli ürün açıklaması " + std::to_string(i); }

void AppendNumbered(LineTable& t, int count) {
    for (int i = 0; i < count; ++i) {
        t.table->Append();
        t.cins->SetAsString(CodeOf(i));
        t.adi->SetAsString(LongNameOf(i));
        t.miktar->SetAsFloat(i % 7 + 1);
        t.fiyat->SetAsFloat(2.5);
        t.table->Post();
    }
}

// The rows a link shows, read through the link's own window as a grid draws them.
std::vector<std::string> RowsOf(TDataLink& link, TField* field) {
    std::vector<std::string> rows;
    const int saved = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.SetActiveRecord(i);
        rows.push_back(field->AsString());
    }
    link.SetActiveRecord(saved);
    return rows;
}

TEST(MemTableFastPaths, AGridAttachedAfterAThousandAppendsSeesTheLastRecords) {
    LineTable t;
    t.table->Open();
    AppendNumbered(t, 1000);
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    TDataLink grid;
    grid.SetBufferCount(20);
    grid.SetDataSource(&source);
    ASSERT_EQ(grid.RecordCount(), 20);
    std::vector<std::string> expected;
    for (int i = 980; i < 1000; ++i)
        expected.push_back(CodeOf(i));
    EXPECT_EQ(RowsOf(grid, t.cins), expected);
    EXPECT_EQ(grid.ActiveRecord(), 19);
    EXPECT_EQ(t.cins->AsString(), "K0999");
    EXPECT_EQ(t.adi->AsString(), LongNameOf(999));
    // Appending with the grid attached keeps the window on the newest records.
    t.table->Append();
    t.cins->SetAsString("K1000");
    t.adi->SetAsString(LongNameOf(1000));
    t.table->Post();
    expected.erase(expected.begin());
    expected.push_back("K1000");
    EXPECT_EQ(RowsOf(grid, t.cins), expected);
    // And a jump to the top shows the first twenty.
    t.table->First();
    expected.clear();
    for (int i = 0; i < 20; ++i)
        expected.push_back(CodeOf(i));
    EXPECT_EQ(RowsOf(grid, t.cins), expected);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    grid.SetDataSource(nullptr);
}

TEST(MemTableFastPaths, LongValuesSurviveAppendsWalksAndEdits) {
    LineTable t;
    t.table->Open();
    AppendNumbered(t, 1000);
    ASSERT_EQ(t.table->RecordCount(), 1000);
    int i = 0;
    t.table->First();
    while (!t.table->Eof()) {
        ASSERT_EQ(t.cins->AsString(), CodeOf(i)) << i;
        ASSERT_EQ(t.adi->AsString(), LongNameOf(i)) << i;
        ASSERT_DOUBLE_EQ(t.tutar->AsFloat(), (i % 7 + 1) * 2.5) << i;
        t.table->Next();
        ++i;
    }
    EXPECT_EQ(i, 1000);
    // A cancelled insert leaves no trace; an edit of a long value replaces it.
    t.table->SetRecNo(500);
    t.table->Insert();
    t.adi->SetAsString("Vazgeçilen satırın uzun açıklaması");
    t.table->Cancel();
    EXPECT_EQ(t.table->RecordCount(), 1000);
    EXPECT_EQ(t.adi->AsString(), LongNameOf(499));
    t.table->Edit();
    t.adi->SetAsString("Değiştirilmiş uzun açıklama ğüşıöç");
    t.table->Post();
    t.table->First();
    t.table->SetRecNo(500);
    EXPECT_EQ(t.cins->AsString(), CodeOf(499));
    EXPECT_EQ(t.adi->AsString(), "Değiştirilmiş uzun açıklama ğüşıöç");
    t.table->Next();
    EXPECT_EQ(t.adi->AsString(), LongNameOf(500));
}

TEST(MemTableFastPaths, CalculatedValuesFollowEveryWriteAndEveryFetch) {
    LineTable t;
    t.table->Open();
    t.table->Append();
    t.calcCount = 0;
    t.miktar->SetAsFloat(3);
    EXPECT_EQ(t.calcCount, 1);
    EXPECT_TRUE(t.tutar->IsNull() || t.tutar->AsFloat() == 0);
    t.fiyat->SetAsFloat(4.5);
    EXPECT_EQ(t.calcCount, 2);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 13.5);
    t.table->Post();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 13.5);
    t.AppendLine("B", 2, 10);
    t.calcCount = 0;
    t.table->First();
    EXPECT_EQ(t.calcCount, 1);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 13.5);
    t.table->Next();
    EXPECT_EQ(t.calcCount, 2);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 20.0);
}

TEST(MemTableFastPaths, AFilterAndTheOldValueReadTheirOwnRecords) {
    LineTable t;
    t.table->Open();
    for (int i = 0; i < 10; ++i)
        t.AppendLine(CodeOf(i), i, 1);
    // The filter reads each stored record, not the window's active one.
    std::vector<double> seen;
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) {
        seen.push_back(t.miktar->AsFloat());
        accept = static_cast<int>(t.miktar->AsFloat()) % 3 == 0;
    });
    t.table->SetFiltered(true);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K0000", "K0003", "K0006", "K0009"}));
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.front(), 0.0);
    t.table->SetFiltered(false);
    // While editing, the old value is the stored one and the new one is the buffer's.
    t.GoTo("K0004");
    t.table->Edit();
    t.miktar->SetAsFloat(40);
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 40.0);
    EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 4.0);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 40.0);
    t.table->Post();
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 40.0);
}

// The short way of a write into the record being inserted or edited (no validation) and the
// general way (a field with OnValidate) store the same thing for every sequence of texts,
// empty texts, nulls and texts too long to stay in the record; nothing of an earlier value
// survives a null.
TEST(MemTableFastPaths, WritesIntoTheEditedRecordMatchTheGeneralWay) {
    // Twenty-five characters (the field's size) of two bytes each: more than the record keeps in place.
    const std::string longText = "ÇĞÜŞİÖçğüşıöÇĞÜŞİÖçğüşıöç";
    using Writes = std::vector<std::optional<std::string>>;
    const std::vector<Writes> sequences = {
        {"a", std::nullopt}, {"a", ""},          {longText, std::nullopt},      {longText, "b"},
        {std::nullopt},      {"", std::nullopt}, {longText, std::nullopt, "c"}, {"b", longText},
        {std::nullopt, ""}};
    for (bool editing : {false, true}) {
        for (const Writes& writes : sequences) {
            std::vector<std::pair<bool, std::string>> results;
            for (bool general : {false, true}) {
                LineTable t;
                t.table->Open();
                if (general) t.cins->OnValidate = [](TField*) {};
                if (editing) {
                    t.AppendLine(longText);
                    t.table->Edit();
                } else {
                    t.table->Append();
                }
                for (const auto& w : writes) {
                    if (w)
                        t.cins->SetAsString(*w);
                    else
                        t.cins->Clear();
                }
                t.table->Post();
                t.table->First();
                results.emplace_back(t.cins->IsNull(), t.cins->AsString());
            }
            const std::optional<std::string>& last = writes.back();
            const std::string where = std::string(editing ? "edit" : "insert") + ", last " + last.value_or("<null>");
            EXPECT_EQ(results[0], results[1]) << where;
            EXPECT_EQ(results[0].first, !last.has_value()) << where;
            EXPECT_EQ(results[0].second, last.value_or("")) << where;
        }
    }
}

}  // namespace
