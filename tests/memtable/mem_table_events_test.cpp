// Events, progress, update status and modified flags of the memory table, long values in
// heap blocks and packed through its events, and a grid-sized window of buffers over the table.
#include <gtest/gtest.h>

#include "platform/data/datasource.h"
#include "tests/memtable/line_table.h"

namespace {

// Each case pairs a readable name with an action run on a table whose cursor sits on the first of
// two posted lines. It also holds the event names that action must add to the journal, in firing
// order.
struct EventCase {
    const char* name;
    std::function<void(LineTable&)> action;
    std::vector<std::string> expected;
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

// Lines A and B are posted and the cursor is moved to the first record before Journal() is called.
// No case expects the setup's insert or post events, so only what the action fires is compared.
TEST_P(EventOrder, FiresTheFrameworkEventsInOrder) {
    const EventCase& c = GetParam();
    LineTable t;
    t.table->Open();
    for (const char* code : {"A", "B"})
        t.AppendLine(code);
    t.table->First();
    t.Journal();
    c.action(t);
    EXPECT_EQ(t.journal, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    MemTableEvents, EventOrder,
    ::testing::Values(EventCase{"append and post",
                                [](LineTable& t) {
                                    // OnNewRecord is expected between BeforeInsert and
                                    // AfterInsert, and Post adds only its own Before/After pair.
                                    t.table->Append();
                                    t.cins->SetAsString("C");
                                    t.table->Post();
                                },
                                {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}},
                      EventCase{"insert and cancel",
                                [](LineTable& t) {
                                    // Insert gives the same opening sequence as Append, and Cancel
                                    // closes it with the cancel pair instead of a post.
                                    t.table->Insert();
                                    t.table->Cancel();
                                },
                                {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"}},
                      EventCase{"edit and post",
                                [](LineTable& t) {
                                    t.table->Edit();
                                    // Setting a value during an edit fires no journalled event, so
                                    // only Edit's pair and Post's pair appear.
                                    t.miktar->SetAsFloat(3);
                                    t.table->Post();
                                },
                                {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
                      EventCase{"delete", [](LineTable& t) { t.table->Delete(); }, {"BeforeDelete", "AfterDelete"}},
                      EventCase{"delete while inserting cancels",
                                [](LineTable& t) {
                                    // A record that was appended but never posted has nothing
                                    // stored to delete. Delete is expected to fire the cancel pair
                                    // and neither delete event.
                                    t.table->Append();
                                    t.table->Delete();
                                },
                                {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"}},
                      EventCase{"close while editing cancels",
                                [](LineTable& t) {
                                    t.table->Edit();
                                    t.miktar->SetAsFloat(3);
                                    // Closing with unposted changes is expected to cancel them
                                    // rather than post them.
                                    t.table->Close();
                                },
                                {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}}),
    [](const ::testing::TestParamInfo<EventCase>& info) {
        // Test names may hold only letters, digits and underscores, so each space in the case name
        // becomes an underscore; "insert and cancel" gives "insert_and_cancel".
        std::string n = info.param.name;
        for (char& ch : n) {
            if (ch == ' ') ch = '_';
        }
        return n;
    });

TEST(MemTableEvents, ProgressReportsOnlyTheAskedCodes) {
    LineTable t;
    std::vector<std::pair<int, TwynProgressCode>> seen;
    // Each report is kept as its percent and code, so the order of the reports is checked as well
    // as their count.
    t.table->OnProgress = [&](TDataSet*, int percent, TwynProgressCode code) { seen.emplace_back(percent, code); };
    t.table->Open();
    t.AppendLine("A");
    t.table->EmptyTable();
    EXPECT_TRUE(seen.empty());  // mtpcEmpty is not among the default codes
    // OR-ing in the two bits keeps the codes already set and adds emptying and sorting. Each such
    // operation is then expected to report exactly 0 and then 100.
    t.table->ProgressFlags |= ProgressBit(mtpcEmpty) | ProgressBit(mtpcSort);
    t.AppendLine("B");
    t.AppendLine("A");
    t.table->EmptyTable();
    EXPECT_EQ(seen, (std::vector<std::pair<int, TwynProgressCode>>{{0, mtpcEmpty}, {100, mtpcEmpty}}));
    // Cleared so the sort's reports are checked apart from the emptying's.
    seen.clear();
    // B is appended before A so the SortOn below has records to reorder.
    t.AppendLine("B");
    t.AppendLine("A");
    t.table->SortOn("Cins", 0);
    EXPECT_EQ(seen, (std::vector<std::pair<int, TwynProgressCode>>{{0, mtpcSort}, {100, mtpcSort}}));
    // After sorting, the table is back in browse state.
    EXPECT_EQ(t.table->TableState(), mtstBrowse);
}

TEST(MemTableEvents, UpdateStatusAndModifiedFlags) {
    LineTable t;
    t.table->Open();
    t.AppendLine("A");
    // A freshly posted record counts as unmodified, and so does an edit posted without any change.
    EXPECT_EQ(t.table->UpdateStatus(), usUnmodified);
    t.table->Edit();
    t.table->Post();
    EXPECT_EQ(t.table->UpdateStatus(), usUnmodified);
    t.table->Edit();
    // GetModifiedFlags takes a field index. Index 2 turns true once miktar is set, while index 0
    // stays false.
    EXPECT_FALSE(t.table->GetModifiedFlags(2));
    t.miktar->SetAsFloat(5);
    EXPECT_TRUE(t.table->GetModifiedFlags(2));
    EXPECT_FALSE(t.table->GetModifiedFlags(0));
    t.table->Post();
    // Posting a changed edit makes the record modified and resets the per-field flags. The
    // table-wide flag stays set until ClearModified.
    EXPECT_EQ(t.table->UpdateStatus(), usModified);
    EXPECT_FALSE(t.table->GetModifiedFlags(2));
    EXPECT_TRUE(t.table->GetIsDataModified());
    t.table->ClearModified();
    EXPECT_FALSE(t.table->GetIsDataModified());
    // An index past the table's fields throws ERangeError rather than returning false.
    EXPECT_THROW(t.table->GetModifiedFlags(6), ERangeError);
    EXPECT_EQ(t.table->Version(), "4.08b");
}

TEST(MemTableEvents, LongValuesLiveInHeapBlocksUnderBalancedPerformance) {
    LineTable t;
    // Performance is set before Open, and the assertion confirms that under mtpfBalanced Adi is
    // stored as a variable-length field.
    t.table->SetPerformance(mtpfBalanced);
    t.table->Open();
    ASSERT_TRUE(t.table->Store().IsVarLengthField(t.adi->FieldNo()));
    // Multi-byte letters make the byte length of this value larger than its character count.
    const std::string name = "Çok uzun bir ürün adı, İstanbul şubesi";
    t.table->Append();
    t.cins->SetAsString("A");
    t.adi->SetAsString(name);
    t.table->Post();
    // A second record lets First, below, read record A back from the store.
    t.AppendLine("B");
    t.table->First();
    EXPECT_EQ(t.adi->AsString(), name);
    t.table->Edit();
    t.adi->SetAsString("kısa");
    // Cancel must drop the shorter replacement and bring back the stored long value.
    t.table->Cancel();
    EXPECT_EQ(t.adi->AsString(), name);
    t.table->Edit();
    t.adi->SetAsString("kısa ad");
    t.table->Post();
    // Last then First makes the record be fetched again, so the check reads what was stored rather
    // than the edit buffer.
    t.table->Last();
    t.table->First();
    EXPECT_EQ(t.adi->AsString(), "kısa ad");
    t.table->Edit();
    // Clear stores a null for the long value. Record B never had Adi set, so it is null as well.
    t.adi->Clear();
    t.table->Post();
    EXPECT_TRUE(t.adi->IsNull());
    t.table->Next();
    EXPECT_TRUE(t.adi->IsNull());
}

TEST(MemTableMore, CompressedLongValuesGoThroughTheTablesEvents) {
    LineTable t;
    t.table->SetPerformance(mtpfSmall);
    // The packer prefixes one marker byte and XORs every byte with a fixed mask; the unpacker
    // skips that first byte and XORs back. The two are inverse, and stored bytes that differ from
    // the plain text show the handlers were used.
    auto scramble = [](const std::string& in) {
        std::string out = "Z";
        for (char c : in)
            out.push_back(static_cast<char>(c ^ 0x5A));
        return out;
    };
    int packed = 0, unpacked = 0;
    // Each call is counted, so the test can tell how many values were packed and whether reads
    // unpacked any.
    t.table->OnCompressField = [&](TDataSet*, TField*, const std::string& in, std::string& out) {
        ++packed;
        out = scramble(in);
    };
    t.table->OnDecompressField = [&](TDataSet*, TField*, const std::string& in, std::string& out) {
        ++unpacked;
        out.clear();
        for (size_t i = 1; i < in.size(); ++i)
            out.push_back(static_cast<char>(in[i] ^ 0x5A));
    };
    t.table->Open();
    // Under mtpfSmall, the assertion requires Adi to carry the compressed flag.
    ASSERT_TRUE(t.table->Store().FieldFlags(t.adi->FieldNo()) & kFieldFlagCompressed);
    const std::vector<std::string> names = {"Şeftali kutusu büyük", "Armut sandığı orta boy", "Çilek kasası küçük"};
    for (size_t i = 0; i < names.size(); ++i) {
        t.table->Append();
        t.cins->SetAsString("K" + std::to_string(i));
        t.adi->SetAsString(names[i]);
        t.table->Post();
    }
    EXPECT_EQ(packed, 6);  // Cins (25) and Adi (50) are both long enough to be packed
    // The store keeps the packed bytes.
    TwynRecord* first = t.table->StoredAt(0);
    // The slot at Adi's data offset in the first stored record points to a block whose payload
    // starts four bytes in, and BlockLength gives the payload's length. The payload equals the
    // scrambled name plus a terminating zero byte, so the packer received the text with its
    // terminator.
    const uint8_t* block = TwynCommon::SlotBlock(first->Data + t.table->Store().FieldDataOffset(t.adi->FieldNo(), 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 4), TwynCommon::BlockLength(block)),
              scramble(names[0] + std::string(1, '\0')));
    t.table->First();
    EXPECT_EQ(t.adi->AsString(), names[0]);
    // Reading the field back went through OnDecompressField at least once.
    EXPECT_GT(unpacked, 0);
    t.table->SetLocaleID(1055);
    t.table->SortOn("Adi", 0);
    // The expected order follows the names' first letters A, Ç and Ş, which shows the sort
    // compares the unpacked texts, not the scrambled bytes.
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K1", "K2", "K0"}));
    // Locate also matches against the unpacked values.
    EXPECT_TRUE(t.table->Locate("Adi", Variant(names[2]), TLocateOptions{}));
    EXPECT_EQ(t.cins->AsString(), "K2");
}

// A grid's link keeps several buffers; inserting, deleting and walking must keep them right.
class GridLink : public TDataLink {
public:
    // Counts the DataSetChanged notifications this link receives.
    int changes = 0;

protected:
    void DataSetChanged() override { ++changes; }
};

TEST(MemTableEvents, AGridSizedWindowFollowsEdits) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid;
    grid.SetDataSource(&source);
    // Five buffers make the link hold a window of rows, as a grid does, instead of only the
    // current record.
    grid.SetBufferCount(5);
    t.table->Open();
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G"})
        t.AppendLine(c);
    t.GoTo("D");
    // Inserting while on D puts the new record before D, so X takes position 4 and D moves to 5.
    t.table->Insert();
    t.cins->SetAsString("X");
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), "X");
    t.table->Next();
    EXPECT_EQ(t.cins->AsString(), "D");
    // Deleting D leaves the cursor on the record that followed it, E.
    t.table->Delete();
    EXPECT_EQ(t.cins->AsString(), "E");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "B", "C", "X", "E", "F", "G"}));
    t.table->Last();
    // One record inserted and one deleted leaves the count at seven, so the last record is number
    // 7.
    EXPECT_EQ(t.table->RecNo(), 7);
    EXPECT_GT(grid.changes, 0);
    grid.SetDataSource(nullptr);
}

}  // namespace
