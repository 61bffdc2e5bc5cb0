// Saving and loading through stream formats: the refusals, a round trip field for field, the
// base format's empty output, filters around a save, comma text, all data, the persistent file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"
#include "tests/memtable/test_stream_format.h"

namespace {

using Codes = std::vector<std::string>;

// Walks from First to Eof and joins each field's text with "|", writing "<null>" for null fields.
// Two tables therefore compare equal only if every record matches field for field, nulls included.
// The cursor is left at Eof.
std::vector<std::string> Everything(LineTable& t) {
    std::vector<std::string> out;
    t.table->First();
    while (!t.table->Eof()) {
        std::string row;
        for (TField* f : t.table->Fields)
            row += (f->IsNull() ? std::string("<null>") : f->AsString()) + "|";
        out.push_back(row);
        t.table->Next();
    }
    return out;
}

// Opens the table and appends three records. The second holds a tab, a newline and a backslash in
// its text fields plus a date. The third sets only Cins, so a format must carry unset fields
// through.
void FillSample(LineTable& t) {
    t.table->Open();
    t.AppendLine("ŞEKER", 1.5, 2.25);
    t.table->Append();
    t.cins->SetAsString("İğne\tiplik");
    t.adi->SetAsString("satır\nsonu \\ ters");
    t.tarih->SetAsDateTime(45000);
    t.table->Post();
    t.table->Append();
    t.cins->SetAsString("boş");
    t.table->Post();
}

// The path joins the process id with this object's address, so two live TempDir objects in one
// process get different directories. The destructor removes the directory and everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("velmo-mt-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // The file names are sorted so that comparisons do not depend on directory iteration order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(MemTableStream, NoFormatIsRefusedBeforeAnythingIsEmptied) {
    LineTable t;
    FillSample(t);
    TMemoryStream stream;
    // No format is set for any of these five calls. Each must throw the same error while the three
    // records and the browse state stay as they were, so the refusal comes before the table is
    // emptied or changed.
    for (auto call : std::vector<std::function<void()>>{
             [&] { t.table->SaveToStream(stream); }, [&] { t.table->LoadFromStream(stream); },
             [&] { t.table->SetCommaText("x"); }, [&] { t.table->SetAllData(VarArrayOf({Variant(1)})); },
             [&] { t.table->CommaText(); }}) {
        EXPECT_EQ(MessageOf<EMemTableError>(call), "No format specified.");
        EXPECT_EQ(t.table->RecordCount(), 3);
        EXPECT_EQ(t.table->TableState(), mtstBrowse);
    }
    // A null AllData changes nothing either.
    t.table->SetAllData(Variant::Null());
    EXPECT_EQ(t.table->RecordCount(), 3);
}

TEST(MemTableStream, LoadIntoATableWithoutFieldsIsRefused) {
    TComponent form(nullptr);
    // The form is passed as the table's owner, and the test does not delete the table.
    auto* t = new TwynMemTable(&form);
    TestTextFormat format;
    TMemoryStream stream;
    // The stream holds data, but the table has no field definitions, so the load cannot tell how
    // many fields to read.
    stream.WriteString("F\n");
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t->LoadFromStreamViaFormat(stream, &format); }),
              "Couldnt determine field count for load.");
    // The store was given back: the table can be used.
    t->FieldDefs.Add("Kodu", ftString, 5);
    t->Open();
    t->AppendRecord({Variant("a")});
    EXPECT_EQ(t->RecordCount(), 1);
    t->AllDataFormat = &format;
    LineTable empty;
    empty.table->AllDataFormat = &format;
    TComponent form2(nullptr);
    // A table with a format but no fields refuses SetAllData with the same message as the stream
    // load.
    auto* bare = new TwynMemTable(&form2);
    bare->AllDataFormat = &format;
    EXPECT_EQ(MessageOf<EMemTableError>([&] { bare->SetAllData(VarArrayOf({Variant(70)})); }),
              "Couldnt determine field count for load.");
}

TEST(MemTableStream, SaveThenLoadGivesTheSameRecordsFieldForField) {
    LineTable t;
    FillSample(t);
    TestTextFormat format;
    // SaveToStream and LoadFromStream take DefaultFormat when no format is passed.
    t.table->DefaultFormat = &format;
    TMemoryStream stream;
    t.table->SaveToStream(stream);
    EXPECT_GT(stream.Size(), 0);
    LineTable u;
    u.table->DefaultFormat = &format;
    u.table->Open();
    // Saving leaves the stream position at its end, so it must be rewound before the load reads
    // it.
    stream.SetPosition(0);
    u.table->LoadFromStream(stream);
    EXPECT_EQ(Everything(u), Everything(t));
    EXPECT_EQ(u.table->TableState(), mtstBrowse);
    // The load leaves indexes enabled and the table in browse state.
    EXPECT_TRUE(u.table->EnableIndexes);
    // Through a file, and as all data.
    TempDir dir;
    t.table->SaveToFile(dir.File("tablo.txt"));
    LineTable v;
    v.table->DefaultFormat = &format;
    // v is not opened first, and the load leaves it holding the same records as t.
    v.table->LoadFromFile(dir.File("tablo.txt"));
    EXPECT_EQ(Everything(v), Everything(t));
    t.table->AllDataFormat = &format;
    v.table->AllDataFormat = &format;
    // GetAllData passes t's records as a single value, and SetAllData loads that value into v
    // through its own AllDataFormat.
    v.table->SetAllData(t.table->GetAllData());
    EXPECT_EQ(Everything(v), Everything(t));
}

TEST(MemTableStream, TheBaseFormatWritesAndReadsNothing) {
    LineTable t;
    FillSample(t);
    TwynCustomStreamFormat base;
    TMemoryStream stream;
    stream.WriteString("eski");
    // The stream already holds four bytes. The base format writes nothing, and this save empties
    // the stream, leaving size 0.
    t.table->SaveToStreamViaFormat(stream, &base);
    EXPECT_EQ(stream.Size(), 0);
    // With sfSaveAppend the save keeps what the stream holds, so its four bytes remain.
    base.sfAppend = sfSaveAppend;
    stream.WriteString("eski");
    t.table->SaveToStreamViaFormat(stream, &base);
    EXPECT_EQ(stream.Size(), 4);
    // Loading through the base format reads nothing and leaves the three records in place.
    t.table->LoadFromStreamViaFormat(stream, &base);
    EXPECT_EQ(t.table->RecordCount(), 3);
}

TEST(MemTableStream, ASaveIncludesFilteredRecordsAndTheFilterStays) {
    LineTable t;
    FillSample(t);
    t.table->SetFilter("Cins = 'boş'");
    t.table->SetFiltered(true);
    EXPECT_EQ(t.table->RecordCount(), 1);
    TestTextFormat format;
    t.table->CommaTextFormat = &format;
    // The filter hides "ŞEKER", yet the text contains it, so the save covers every record.
    // Afterwards the filter is still on and shows one record.
    const std::string text = t.table->CommaText();
    EXPECT_NE(text.find("ŞEKER"), std::string::npos);
    EXPECT_TRUE(t.table->Filtered());
    EXPECT_EQ(t.table->RecordCount(), 1);
    LineTable u;
    u.table->CommaTextFormat = &format;
    u.table->Open();
    u.AppendLine("silinir");
    // Setting the text replaces the existing record "silinir" with the three saved ones, in saved
    // order, with the tab inside a code kept.
    u.table->SetCommaText(text);
    EXPECT_EQ(u.table->RecordCount(), 3);
    EXPECT_EQ(u.Codes(), (Codes{"ŞEKER", "İğne\tiplik", "boş"}));
}

TEST(MemTableStream, PersistentFileKeepsABackupAndNoTemporaryFile) {
    TempDir dir;
    TestTextFormat format;
    const std::string file = dir.File("kalici.txt");
    // A new table names no backup extension, so even with PersistentBackup it keeps none.
    EXPECT_EQ(LineTable().table->PersistentBackupExt, "");
    struct Case {
        bool backup;
        const char* ext;
        Codes files;
    };
    // Without backup, only the file remains. With backup and an extension, a copy of the old file
    // is kept under the same base name with that extension. An empty extension keeps no copy.
    const std::vector<Case> cases = {
        {false, ".bak", {"kalici.txt"}},
        {true, ".bak", {"kalici.bak", "kalici.txt"}},
        {true, ".yedek", {"kalici.txt", "kalici.yedek"}},
        {true, "", {"kalici.txt"}},
    };
    for (const Case& c : cases) {
        const bool backup = c.backup;
        // Each case starts from a directory that holds only the old file.
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        WriteFileAtomically(file, "eski içerik");
        LineTable t;
        t.table->PersistentFormat = &format;
        t.table->PersistentFile = file;
        t.table->PersistentBackup = backup;
        t.table->PersistentBackupExt = c.ext;
        t.table->Open();
        t.table->Persistent = true;  // after the open: the old file is no table to load
        t.AppendLine("A");
        t.table->SavePersistent();
        // The directory holds exactly the listed names, so the save leaves no temporary file
        // behind.
        EXPECT_EQ(dir.Names(), c.files) << backup << c.ext;
        if (c.files.size() == 2) {
            // The backup, whichever name it has, holds the content from before the save.
            EXPECT_EQ(ReadWholeFile(dir.File(c.files[0] == "kalici.txt" ? c.files[1] : c.files[0])), "eski içerik");
        }
        EXPECT_NE(ReadWholeFile(file), "eski içerik") << c.ext;
        // Once per opening: a second call writes nothing.
        t.AppendLine("B");
        t.table->SavePersistent();
        EXPECT_EQ(ReadWholeFile(file).find("\tB\t"), std::string::npos);
    }
    // Persistent: saved at close, loaded at open.
    LineTable p;
    p.table->PersistentFormat = &format;
    p.table->PersistentFile = file;
    p.table->Persistent = true;
    p.table->Open();
    // The file holds what the last case saved, just "A", and Open loads it.
    EXPECT_EQ(p.Codes(), Codes{"A"});
    p.AppendLine("C");
    // Close saves "C" with "A", and the next Open reads both back.
    p.table->Close();
    p.table->Open();
    EXPECT_EQ(p.Codes(), (Codes{"A", "C"}));
    EXPECT_TRUE(p.table->Exists());
}

TEST(MemTableStream, AnInterruptedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string file = dir.File("kalici.txt");
    WriteFileAtomically(file, "eski içerik");
    TestTextFormat format;
    // The format fails after one record, so SavePersistent throws EWriteError partway through
    // writing.
    format.FailAfterRecords = 1;
    LineTable t;
    t.table->PersistentFormat = &format;
    t.table->PersistentFile = file;
    t.table->PersistentBackup = true;
    FillSample(t);
    t.table->Persistent = true;
    EXPECT_THROW(t.table->SavePersistent(), EWriteError);
    // After the failed save there is no backup and no temporary file, and the old content is
    // whole.
    EXPECT_EQ(dir.Names(), Codes{"kalici.txt"});
    EXPECT_EQ(ReadWholeFile(file), "eski içerik");
    // The table was given back: unlocked, browsing, usable.
    EXPECT_EQ(t.table->TableState(), mtstBrowse);
    EXPECT_FALSE(t.table->ControlsDisabled());
    t.AppendLine("D");
    // The three sample records plus "D" make four.
    EXPECT_EQ(t.table->RecordCount(), 4);
    t.table->Persistent = false;
}

// A format destroyed while a table refers to it is forgotten: the table says it has no
// format instead of using freed memory, and the persistent save at close writes nothing.
TEST(MemTableStream, ADestroyedFormatIsForgotten) {
    TempDir dir;
    // member names the case in failure messages, link selects which format member of the table is
    // tested, and use runs an operation that goes through that member.
    struct Case {
        const char* member;
        TwynFormatLink TwynCustomMemTable::*link;
        std::function<void(LineTable&)> use;
    };
    const std::vector<Case> cases = {
        {"DefaultFormat", &TwynCustomMemTable::DefaultFormat,
         [](LineTable& t) {
             TMemoryStream stream;
             t.table->SaveToStream(stream);
         }},
        {"CommaTextFormat", &TwynCustomMemTable::CommaTextFormat, [](LineTable& t) { t.table->CommaText(); }},
        {"AllDataFormat", &TwynCustomMemTable::AllDataFormat, [](LineTable& t) { t.table->GetAllData(); }},
        {"PersistentFormat", &TwynCustomMemTable::PersistentFormat,
         [](LineTable& t) {
             TMemoryStream stream;
             t.table->SaveToStreamViaFormat(stream, t.table->PersistentFormat);
         }},
        {"FormFormat", &TwynCustomMemTable::FormFormat,
         [](LineTable& t) {
             TMemoryStream stream;
             t.table->SaveToStreamViaFormat(stream, t.table->FormFormat);
         }},
    };
    for (const Case& c : cases) {
        // The format is tried both owned by the form and without an owner. It is deleted
        // explicitly in both cases.
        for (bool ownedByTheForm : {false, true}) {
            LineTable t;
            FillSample(t);
            auto* format = new TestTextFormat(ownedByTheForm ? t.form.get() : nullptr);
            t.table->*c.link = format;
            EXPECT_EQ(static_cast<TwynCustomStreamFormat*>(t.table->*c.link), format);
            // It works while it lives.
            EXPECT_NO_THROW(c.use(t)) << c.member;
            delete format;
            // Deleting the format clears the link, which then reads null.
            EXPECT_EQ(static_cast<TwynCustomStreamFormat*>(t.table->*c.link), nullptr) << c.member;
            // The same operation is then refused as if no format had ever been set.
            EXPECT_EQ(MessageOf<EMemTableError>([&] { c.use(t); }), "No format specified.") << c.member;
        }
    }
    // The persistent file is not written through a destroyed format.
    LineTable p;
    auto* format = new TestTextFormat(nullptr);
    p.table->PersistentFormat = format;
    p.table->PersistentFile = dir.File("kalici.txt");
    p.table->Open();
    p.table->Persistent = true;
    p.AppendLine("A");
    delete format;
    // The format was deleted before Close, so the persistent save at close throws nothing and
    // writes no file.
    EXPECT_NO_THROW(p.table->Close());
    EXPECT_EQ(dir.Names(), Codes{});
    // One format in several members and tables: each forgets it; a table destroyed first
    // leaves nothing behind in the format.
    TestTextFormat* shared = new TestTextFormat(nullptr);
    {
        LineTable gone;
        // This table is destroyed while shared is still alive, so deleting shared later must not
        // reach it.
        gone.table->DefaultFormat = shared;
    }
    LineTable a, b;
    a.table->DefaultFormat = shared;
    a.table->AllDataFormat = shared;
    b.table->CommaTextFormat = shared;
    // One delete clears every link that referred to the format, across both tables and both
    // members.
    delete shared;
    EXPECT_EQ(static_cast<TwynCustomStreamFormat*>(a.table->DefaultFormat), nullptr);
    EXPECT_EQ(static_cast<TwynCustomStreamFormat*>(a.table->AllDataFormat), nullptr);
    EXPECT_EQ(static_cast<TwynCustomStreamFormat*>(b.table->CommaTextFormat), nullptr);
}

}  // namespace
