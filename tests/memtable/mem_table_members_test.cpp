// The memory table's smaller members: whether a save wrote everything, block reading, a
// var-length value put straight into a record, and default fields handed to the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/streams.h"
#include "tests/memtable/test_stream_format.h"
#include "tests/memtable/messages.h"

namespace {

class RecordTable : public TwynMemTable {
public:
    using TwynMemTable::TwynMemTable;
    TwynRecord* StoredAt(int position) { return CurrentIndex()->At(position); }
};

struct Table {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    RecordTable* table;
    explicit Table(TwynPerformance performance = mtpfFast) {
        table = new RecordTable(form.get());
        table->Name = "MTb";
        table->SetPerformance(performance);
        table->FieldDefs.Add("No", ftInteger);
        table->FieldDefs.Add("Adi", ftString, 20);
        table->FieldDefs.Add("Notu", ftMemo);
    }
    void Fill(int rows) {
        if (!table->Active()) table->Open();
        for (int i = 1; i <= rows; ++i) {
            table->Append();
            table->FieldByName("No")->SetAsInteger(i);
            table->FieldByName("Adi")->SetAsString("Satır " + std::to_string(i));
            table->Post();
        }
    }
    std::vector<int> Numbers() {
        std::vector<int> out;
        table->First();
        while (!table->Eof()) {
            out.push_back(table->FieldByName("No")->AsInteger());
            table->Next();
        }
        return out;
    }
};


TEST(SavedCompletely, SaysWhetherTheLastSaveWroteEveryRecord) {
    Table t;
    EXPECT_FALSE(t.table->SavedCompletely());
    t.Fill(4);
    TestTextFormat format;
    struct Case {
        const char* what;
        std::function<void()> save;
        bool completely;
    };
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    auto* plain = new TVectorDataSet(form.get());
    plain->FieldDefs.Add("No", ftInteger);
    const std::vector<Case> cases = {
        {"stream", [&] { t.table->SaveToStreamViaFormat(*std::make_unique<TMemoryStream>(), &format); }, true},
        {"stream, limit 4 of 4",
         [&] {
             t.table->SaveLimit = 4;
             t.table->SaveToStreamViaFormat(*std::make_unique<TMemoryStream>(), &format);
         },
         true},
        {"stream, limit 2 of 4",
         [&] {
             t.table->SaveLimit = 2;
             t.table->SaveToStreamViaFormat(*std::make_unique<TMemoryStream>(), &format);
         },
         false},
        {"dataset", [&] { t.table->SaveToDataSet(plain, 0); }, true},
        {"dataset, limit 3 of 4",
         [&] {
             t.table->SaveLimit = 3;
             t.table->SaveToDataSet(plain, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        t.table->SaveLimit = -1;
        // Each case starts from the other answer, so that the save itself must set it.
        if (c.completely) {
            TestTextFormat failing;
            failing.FailAfterRecords = 1;
            EXPECT_ANY_THROW(t.table->SaveToStreamViaFormat(*std::make_unique<TMemoryStream>(), &failing));
            EXPECT_FALSE(t.table->SavedCompletely()) << "a failed save";
        } else {
            t.table->SaveToStreamViaFormat(*std::make_unique<TMemoryStream>(), &format);
            EXPECT_TRUE(t.table->SavedCompletely());
        }
        c.save();
        EXPECT_EQ(t.table->SavedCompletely(), c.completely) << c.what;
    }
}

TEST(BlockReadSize, StartsWithAStepEndsWithTheWindowReadAgain) {
    Table t;
    // Ending a block read on a closed table has no window to read again.
    t.table->SetBlockReadSize(-1);
    EXPECT_EQ(t.table->BlockReadSize(), 0);
    t.Fill(5);
    t.table->First();
    t.table->SetBlockReadSize(10);
    EXPECT_EQ(t.table->State(), dsBlockRead);
    // Setting it steps on to the next record.
    EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 2);
    t.table->Next();
    EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 3);
    t.table->SetBlockReadSize(10);  // the same size: no step
    EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 3);
    for (int end : {0, -1}) {
        t.table->SetBlockReadSize(4);
        t.table->SetBlockReadSize(end);
        EXPECT_EQ(t.table->BlockReadSize(), 0);
        EXPECT_EQ(t.table->State(), dsBrowse);
        t.table->Next();
        t.table->Prior();
        EXPECT_EQ(t.table->RecNo(), t.table->FieldByName("No")->AsInteger());
    }
    EXPECT_EQ(t.Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(PopulateVarLength, PutsBytesIntoTheRecordsOwnBlock) {
    for (TwynPerformance p : {mtpfBalanced, mtpfSmall}) {
        Table t(p);
        t.Fill(2);
        TField* adi = t.table->FieldByName("Adi");
        TField* notu = t.table->FieldByName("Notu");
        TwynRecord* second = t.table->StoredAt(1);
        const std::string text = "Öncelikli sipariş";
        t.table->PopulateVarLength(second, adi, text.data(), static_cast<int>(text.size()));
        t.table->PopulateVarLength(second, notu, "not", 3);
        t.table->Refresh();
        t.table->Last();
        EXPECT_EQ(adi->AsString(), text) << p;
        EXPECT_EQ(notu->AsString(), "not") << p;
        // No bytes: the value is null.
        t.table->PopulateVarLength(second, adi, nullptr, 0);
        t.table->Refresh();
        t.table->Last();
        EXPECT_TRUE(adi->IsNull()) << p;
        t.table->First();
        EXPECT_EQ(adi->AsString(), "Satır 1") << p;
        // A field kept inside the record has no block to replace.
        EXPECT_EQ(MessageOf<Exception>([&] { t.table->PopulateVarLength(second, t.table->FieldByName("No"), "x", 1); }),
                  "Field 'No' is not a var-length field");
    }
    // Under the default performance only the memo keeps a block.
    Table fast;
    fast.Fill(1);
    EXPECT_EQ(MessageOf<Exception>([&] {
                  fast.table->PopulateVarLength(fast.table->StoredAt(0), fast.table->FieldByName("Adi"), "x", 1);
              }),
              "Field 'Adi' is not a var-length field");
}

TEST(UpdateFieldVariables, HandsDefaultFieldsToTheWindowByName) {
    Table t;
    auto* taken = new TComponent(t.form.get());
    taken->Name = "MTbAdi";  // the window already has a component of this name
    t.table->Open();
    t.table->UpdateFieldVariables();
    TField* no = t.table->FieldByName("No");
    EXPECT_EQ(t.form->FindComponent("MTbNo"), no);
    EXPECT_EQ(no->Owner(), t.form.get());
    EXPECT_EQ(t.form->FindComponent("MTbNotu"), t.table->FieldByName("Notu"));
    EXPECT_EQ(t.form->FindComponent("MTbAdi"), taken);
    EXPECT_EQ(t.table->FieldByName("Adi")->Owner(), nullptr);
    // The handed-over field works as before.
    t.table->Append();
    no->SetAsInteger(7);
    t.table->Post();
    EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 7);

    // Kept up to date after every open when asked; at once when the table is open.
    Table a;
    a.table->SetAutoUpdateFieldVariables(true);
    EXPECT_EQ(a.form->FindComponent("MTbNo"), nullptr);
    a.table->Open();
    EXPECT_EQ(a.form->FindComponent("MTbNo"), a.table->FieldByName("No"));
    Table b;
    b.table->Open();
    b.table->SetAutoUpdateFieldVariables(true);
    EXPECT_EQ(b.form->FindComponent("MTbAdi"), b.table->FieldByName("Adi"));

    // A table of no window keeps its fields.
    RecordTable alone(nullptr);
    alone.Name = "MTb";
    alone.FieldDefs.Add("No", ftInteger);
    alone.Open();
    alone.UpdateFieldVariables();
    EXPECT_EQ(alone.FieldByName("No")->Owner(), nullptr);
}

}  // namespace
