// Memo values and blob streams over a memory table's current record, and the thread data set.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

struct MemoTable : LineTable {
    TMemoField* notlar;
    MemoTable() {
        notlar = new TMemoField(form.get());
        notlar->SetFieldName("Notlar");
        notlar->SetDataSet(table);
        table->Open();
        AppendLine("A");
    }
    std::string Stored() {
        std::string bytes;
        return table->GetBlobFieldData(notlar, bytes) ? bytes : std::string("<null>");
    }
};

void WriteBlob(TwynCustomMemTable* table, TField* field, const std::string& bytes, TBlobStreamMode mode = bmWrite) {
    auto stream = table->CreateBlobStream(field, mode);
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

TEST(MemTableBlob, WrittenBytesAreStoredAtPost) {
    MemoTable t;
    t.table->Edit();
    WriteBlob(t.table, t.notlar, "abc");
    EXPECT_EQ(t.notlar->AsString(), "abc");
    EXPECT_TRUE(t.table->Modified());
    t.table->Post();
    EXPECT_EQ(t.Stored(), "abc");
    // Reading in browse state gives the stored bytes.
    auto reader = t.table->CreateBlobStream(t.notlar, bmRead);
    EXPECT_EQ(reader->Size(), 3);
    std::string back(3, '\0');
    reader->ReadBuffer(back.data(), 3);
    EXPECT_EQ(back, "abc");
}

TEST(MemTableBlob, NothingWrittenLeavesNull) {
    MemoTable t;
    t.table->Edit();
    WriteBlob(t.table, t.notlar, "eski");
    t.table->Post();
    // A write stream that receives nothing empties the value: null, not an empty value.
    t.table->Edit();
    WriteBlob(t.table, t.notlar, "");
    t.table->Post();
    EXPECT_TRUE(t.notlar->IsNull());
    EXPECT_EQ(t.Stored(), "<null>");
    // In insert state before anything was written the stream is empty.
    t.table->Append();
    EXPECT_EQ(t.table->CreateBlobStream(t.notlar, bmRead)->Size(), 0);
    t.table->Cancel();
}

TEST(MemTableBlob, WritingNeedsAnEditAndAWritableField) {
    MemoTable t;
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->CreateBlobStream(t.notlar, bmWrite); }),
              "MTb: Dataset is not in edit mode.");
    EXPECT_EQ(t.table->CreateBlobStream(t.notlar, bmRead)->Size(), 0);
    t.notlar->ReadOnly = true;
    t.table->Edit();
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->CreateBlobStream(t.notlar, bmReadWrite); }),
              "Field Notlar is read only");
    t.table->Cancel();
    EXPECT_THROW(t.table->CreateBlobStream(t.cins, bmRead), EDatabaseError);
}

TEST(MemTableBlob, AStreamOutlivingItsEditWritesNothingBack) {
    MemoTable t;
    t.table->Edit();
    auto stream = t.table->CreateBlobStream(t.notlar, bmReadWrite);
    stream->WriteBuffer("late", 4);
    t.table->Cancel();
    t.table->Next();
    stream.reset();
    EXPECT_EQ(t.Stored(), "<null>");
    EXPECT_EQ(t.table->State(), dsBrowse);
}

// A stream kept after its table (and perhaps its field) was destroyed touches neither when it
// reads, writes or ends; the sanitizer build sees any read of the freed table.
TEST(MemTableBlob, AStreamOutlivingItsTableReadsAndWritesNothing) {
    struct Case {
        const char* name;
        TBlobStreamMode mode;
        bool wholeForm;  // the fields go with the table, else they stay on the form
        bool usedAfter;  // the stream is read and written again before it ends
    };
    for (const Case& c : std::vector<Case>{{"write, table alone", bmWrite, false, true},
                                           {"read-write, table alone", bmReadWrite, false, true},
                                           {"write, with its fields", bmWrite, true, true},
                                           {"read-write, with its fields", bmReadWrite, true, true},
                                           {"write, table alone, only ended", bmWrite, false, false},
                                           {"read-write, with its fields, only ended", bmReadWrite, true, false}}) {
        auto t = std::make_unique<MemoTable>();
        t->table->Edit();
        WriteBlob(t->table, t->notlar, "önce");
        std::unique_ptr<TwynBlobStream> stream = t->table->CreateBlobStream(t->notlar, c.mode);
        stream->Seek(0, soEnd);
        stream->WriteBuffer("sonra", 5);
        const std::int64_t held = stream->Size();
        if (c.wholeForm) {
            t.reset();
        } else {
            delete t->table;
            t->table = nullptr;
        }
        if (c.usedAfter) {
            // Reading again finds no record: the stream is empty. What is written stays in it.
            stream->ReadBlobData();
            EXPECT_EQ(stream->Size(), 0) << c.name;
            stream->WriteBuffer("yine", 4);
            EXPECT_EQ(stream->Size(), 4) << c.name;
            stream->WriteBlobData();
            stream->Truncate();
            stream->WriteBuffer("son", 3);
        }
        stream.reset();
        EXPECT_EQ(held, c.mode == bmWrite ? 5 : static_cast<std::int64_t>(std::string("önce").size()) + 5) << c.name;
    }
}

// The same work buffer serves the next edit after a cancel: a stream of the cancelled edit,
// destroyed during the next one, must not write into it.
TEST(MemTableBlob, AStreamOfACancelledEditWritesNothingIntoTheNextOne) {
    struct Case {
        const char* name;
        bool insert;       // the cancelled edit and the next are inserts, else edits of "A"
        bool writeInNext;  // the next edit writes a value of its own first
    };
    for (const Case& c : std::vector<Case>{{"insert", true, false},
                                           {"edit", false, false},
                                           {"insert, written", true, true},
                                           {"edit, written", false, true}}) {
        MemoTable t;
        auto begin = [&] { c.insert ? t.table->Insert() : t.table->Edit(); };
        begin();
        auto stream = t.table->CreateBlobStream(t.notlar, bmWrite);
        stream->WriteBuffer("leak", 4);
        t.table->Cancel();
        begin();
        if (c.writeInNext) WriteBlob(t.table, t.notlar, "own");
        if (c.insert) t.cins->SetAsString("B");
        stream.reset();
        EXPECT_EQ(t.table->State(), c.insert ? dsInsert : dsEdit) << c.name;
        EXPECT_EQ(t.notlar->IsNull() ? std::string("<null>") : t.notlar->AsString(), c.writeInNext ? "own" : "<null>")
            << c.name;
        t.table->Post();
        EXPECT_EQ(t.Stored(), c.writeInNext ? "own" : "<null>") << c.name;
        EXPECT_EQ(t.table->RecordCount(), c.insert ? 2 : 1) << c.name;
    }
}

// Cancelling an insert drops what its streams wrote into the buffer at once.
TEST(MemTableBlob, CloseBlobDropsAnInsertedValueButLeavesAStoredRecordsOwn) {
    MemoTable t;
    t.table->Edit();
    WriteBlob(t.table, t.notlar, "kayıtlı");
    t.table->Post();
    t.table->Append();
    WriteBlob(t.table, t.notlar, "yeni");
    EXPECT_EQ(t.notlar->AsString(), "yeni");
    t.table->CloseBlob(t.notlar);
    EXPECT_TRUE(t.notlar->IsNull());
    t.table->Cancel();
    EXPECT_EQ(t.notlar->AsString(), "kayıtlı");
    // Editing the stored record: its value stays.
    t.table->Edit();
    t.table->CloseBlob(t.notlar);
    EXPECT_EQ(t.notlar->AsString(), "kayıtlı");
    t.table->Cancel();
    EXPECT_EQ(t.Stored(), "kayıtlı");
}

TEST(MemTableBlob, ReadWriteAppendsToTheValue) {
    MemoTable t;
    t.table->Edit();
    WriteBlob(t.table, t.notlar, "ab");
    t.table->Post();
    t.table->Edit();
    {
        auto stream = t.table->CreateBlobStream(t.notlar, bmReadWrite);
        stream->Seek(0, soEnd);
        stream->WriteBuffer("\xFD", 1);  // a latin5 byte in memo text
    }
    t.table->Post();
    EXPECT_EQ(t.Stored(), "abı");
}

TEST(MemTableMore, MemoValuesLiveInHeapBlocks) {
    LineTable t;
    auto* memo = new TMemoField(t.form.get());
    memo->SetFieldName("Notlar");
    memo->SetDataSet(t.table);
    t.table->Open();
    const std::string text(5000, 'x');
    t.table->Append();
    t.cins->SetAsString("A");
    memo->SetAsString("Teslimat: Çarşamba\n" + text);
    t.table->Post();
    t.AppendLine("B");
    t.table->First();
    EXPECT_EQ(memo->AsString(), "Teslimat: Çarşamba\n" + text);
    t.table->Edit();
    memo->SetAsString("kısa");
    t.table->Cancel();
    EXPECT_EQ(memo->AsString(), "Teslimat: Çarşamba\n" + text);
    t.table->Next();
    EXPECT_EQ(memo->AsString(), "");
    EXPECT_TRUE(memo->IsNull());
}

TEST(MemTableThreadDataSet, OneHolderAtATime) {
    LineTable t;
    TwynThreadDataSet guard(nullptr);
    guard.SetDataset(t.table);
    EXPECT_EQ(guard.Lock(), t.table);
    EXPECT_TRUE(guard.IsLocked());
    EXPECT_EQ(MessageOf<EMemTableError>([&] { guard.SetDataset(nullptr); }), "Dataset is locked and cant be changed.");
    EXPECT_EQ(guard.Dataset(), t.table);
    std::atomic<bool> got{true};
    int countSeen = -1;
    std::thread other([&] {
        got = guard.TryLock(0) != nullptr;
        countSeen = guard.LockCount();
    });
    other.join();
    EXPECT_FALSE(got);
    EXPECT_EQ(countSeen, 1);
    guard.Unlock();
    EXPECT_FALSE(guard.IsLocked());
    // Unlocking what nobody holds changes nothing, and the next lock still waits its turn.
    guard.Unlock();
    EXPECT_EQ(guard.LockCount(), 0);
    std::thread taker([&] { got = guard.TryLock(1000) != nullptr; });
    taker.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(guard.TryLock(0), nullptr);
    guard.Unlock();
    guard.SetDataset(nullptr);
    EXPECT_EQ(guard.Dataset(), nullptr);
}

TEST(MemTableThreadDataSet, DatasetDestroyedWhileLockedIsReported) {
    std::vector<std::string> reported;
    SetMemTableExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    TwynThreadDataSet guard(nullptr);
    {
        LineTable t;
        guard.SetDataset(t.table);
        guard.Lock();
    }
    SetMemTableExceptionHandler(nullptr);
    EXPECT_EQ(guard.Dataset(), nullptr);
    EXPECT_FALSE(guard.IsLocked());
    EXPECT_EQ(reported, std::vector<std::string>{"Dataset being removed while locked."});
}

}  // namespace
