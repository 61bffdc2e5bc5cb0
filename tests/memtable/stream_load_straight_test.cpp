// A load that stores its records straight from one insert buffer against the same load through
// Append and Post for every record (forced by a do-nothing AfterInsert handler): the same
// records in the same order with the same values, nulls, blobs and Turkish texts, the same
// bookmarks and update status, the same order of an index kept over the load, the same state,
// position and modified marks afterwards, and the same behaviour on the next append, also
// when a value fails to convert part way. VELMO_STRAIGHT_LOAD_DIFF_ROUNDS sets the number of
// random tables (a longer run by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "tests/support/env_rounds.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "tests/memtable/test_stream_format.h"

namespace {

int Rounds() { return RoundsFromEnv("VELMO_STRAIGHT_LOAD_DIFF_ROUNDS", 30); }

// The format, telling whether the load it last ran stored its records straight.
class WatchedTextFormat : public TestTextFormat {
public:
    using TestTextFormat::TestTextFormat;
    bool wasStraight = false;
    void LoadData(TwynCustomMemTable* table) override {
        try {
            TestTextFormat::LoadData(table);
        } catch (...) {
            wasStraight = LoadedRecordsStoredStraight();
            throw;
        }
        wasStraight = LoadedRecordsStoredStraight();
    }
};

struct Table {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table;
    std::vector<TField*> fields;
    // What a user's load could set up: an index kept over the load, required fields, a
    // calculated field.
    Table(bool indexed, bool required, bool calculated) {
        table = new TwynMemTable(form.get());
        fields.push_back(AddPersistentField<TStringField>(form.get(), table, "Cins", 20));
        fields.push_back(AddPersistentField<TFloatField>(form.get(), table, "Miktar"));
        fields.push_back(AddPersistentField<TIntegerField>(form.get(), table, "Sr"));
        fields.push_back(AddPersistentField<TMemoField>(form.get(), table, "Aciklama"));
        fields.push_back(AddPersistentField<TDateTimeField>(form.get(), table, "Tarih"));
        fields.push_back(AddPersistentField<TBooleanField>(form.get(), table, "Var"));
        fields.push_back(AddPersistentField<TCurrencyField>(form.get(), table, "Tutar"));
        fields.push_back(AddPersistentField<TStringField>(form.get(), table, "Uzun", 300));
        fields[2]->Required = required;
        if (calculated) {
            auto* toplam = AddPersistentField<TFloatField>(form.get(), table, "Toplam");
            toplam->SetFieldKind(fkCalculated);
            table->OnCalcFields = [this, toplam](TDataSet*) {
                if (!this->fields[1]->IsNull()) toplam->SetAsFloat(this->fields[1]->AsFloat() * 2);
            };
        }
        table->Open();
        if (indexed) {
            table->AddIndex("ByCins", "Cins", TIndexOptions{});
            table->SetIndexName("ByCins");
        }
    }
};

const char* const kWords[] = {"",     "İğne", "ışık",        "Çay", "şeker", "ÖZGÜR", "ürün",
                              "a\tb", "x\\y", "satır\nsonu", "\\N", "I",     "i",     "Ğ"};

std::string RandomText(std::mt19937& random, size_t longest) {
    std::string s;
    const int words = static_cast<int>(random() % 4);
    for (int i = 0; i < words; ++i)
        s += kWords[random() % std::size(kWords)];
    if (s.size() > longest) s.resize(longest);
    // Cut back to a whole character.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
        s.pop_back();
    while (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0)
        s.pop_back();
    return s;
}

void Fill(Table& t, std::mt19937& random, int records) {
    const double numbers[] = {0, -0.0, 1, -1, 0.5, 2.675, 1e-5, 123456789.125, -1e20, 0.1 + 0.2, 18, 8};
    for (int r = 0; r < records; ++r) {
        t.table->Append();
        for (size_t i = 0; i < t.fields.size(); ++i) {
            TField* f = t.fields[i];
            if (random() % 5 == 0 && !(i == 2 && f->Required)) continue;  // null
            switch (i) {
                case 0: f->SetAsString(RandomText(random, 20)); break;
                case 1:
                    f->SetAsFloat(numbers[random() % std::size(numbers)] * static_cast<double>(random() % 1000));
                    break;
                case 2: f->SetAsInteger(static_cast<int>(random() % 200000) - 100000); break;
                case 3: f->SetAsString(RandomText(random, 400) + RandomText(random, 400)); break;
                case 4:
                    f->SetAsFloat(36000 + static_cast<double>(random() % 20000) + (random() % 86400) / 86400.0);
                    break;
                case 5: f->SetAsBoolean(random() % 2 == 0); break;
                case 6: f->SetAsFloat(static_cast<double>(static_cast<int>(random() % 2000000) - 1000000) / 100); break;
                default: f->SetAsString(RandomText(random, 300) + RandomText(random, 300)); break;
            }
        }
        t.table->Post();
    }
}

std::string Saved(Table& t) {
    TestTextFormat format;
    TMemoryStream stream;
    t.table->SaveToStreamViaFormat(stream, &format);
    return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

// Loads the bytes; returns the error's text, or "" when the load went through.
std::string Load(Table& t, const std::string& bytes, WatchedTextFormat& format) {
    TMemoryStream stream;
    stream.WriteString(bytes);
    stream.SetPosition(0);
    try {
        t.table->LoadFromStreamViaFormat(stream, &format);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Everything a user can see of the table, in its current order, then where the cursor is.
std::vector<std::string> Everything(Table& t) {
    std::vector<std::string> out;
    TwynMemTable& m = *t.table;
    out.push_back("state " + std::to_string(m.State()) + " count " + std::to_string(m.RecordCount()) + " recno " +
                  std::to_string(m.RecNo()) + " bof " + std::to_string(m.Bof()) + " eof " + std::to_string(m.Eof()) +
                  " modified " + std::to_string(m.Modified()) + " data modified " +
                  std::to_string(m.GetIsDataModified()));
    if (m.State() != dsBrowse) return out;
    const TBookmark here = m.GetBookmark();
    m.DisableControls();
    m.First();
    while (!m.Eof()) {
        std::string row = "record " + std::to_string(m.GetBookmark().RecordId) + " status " +
                          std::to_string(m.UpdateStatus());
        for (TField* f : m.Fields)
            row += "|" + (f->IsNull() ? std::string("<null>") : f->AsString());
        out.push_back(row);
        m.Next();
    }
    if (!here.IsNull()) m.GotoBookmark(here);
    m.EnableControls();
    out.push_back("back at " + std::to_string(m.RecNo()));
    return out;
}

struct LoadSetup {
    bool indexed, required, calculated, preloaded;
};

TEST(StreamLoadStraight, StoresTheRecordsAsAppendAndPost) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::mt19937 random(20261213);
    int straight = 0;
    for (int round = 0; round < Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const LoadSetup setup{round % 3 == 1, round % 4 == 2, round % 7 == 3, round % 5 == 4};
        // The source never requires Sr: where the loading table does, a null there fails the load.
        Table source(false, false, false);
        Fill(source, random, round % 10 == 0 ? 1000 : static_cast<int>(random() % 60));
        std::string bytes = Saved(source);
        // Now and then a value that cannot be read, part way through, and short lines whose
        // missing cells leave their fields as a new record has them.
        const bool broken = round % 6 == 5 && bytes.size() > 200;
        if (broken) bytes.insert(bytes.find("\nR\t", bytes.size() / 2) + 3, "x\t1,2,3\tyok\t");
        if (round % 2 == 1) {
            for (size_t at = bytes.find("\nR\t"); at != std::string::npos; at = bytes.find("\nR\t", at + 8)) {
                if (random() % 4 == 0) bytes.insert(at + 1, "R\tkısa\t5\n");
            }
        }

        Table straightTable(setup.indexed, setup.required, setup.calculated);
        Table general(setup.indexed, setup.required, setup.calculated);
        // A handler that does nothing but keeps the load on Append and Post.
        general.table->AfterInsert = [](TDataSet*) {};
        if (setup.preloaded) {
            std::mt19937 same(round);
            Fill(straightTable, same, 5);
            std::mt19937 again(round);
            Fill(general, again, 5);
        }
        WatchedTextFormat a, b;
        const std::string errorA = Load(straightTable, bytes, a);
        const std::string errorB = Load(general, bytes, b);
        EXPECT_FALSE(b.wasStraight);
        if (bytes.find("\nR") != std::string::npos) {
            EXPECT_EQ(a.wasStraight, !setup.calculated)
                << "only a calculated field keeps this table off the straight way";
        }
        straight += a.wasStraight;
        EXPECT_EQ(errorA, errorB);
        if (!setup.required) {
            EXPECT_EQ(broken, !errorA.empty()) << errorA;
        }
        // A failed load leaves the record it was reading in insert: both are cancelled alike.
        if (straightTable.table->State() == dsInsert) straightTable.table->Cancel();
        if (general.table->State() == dsInsert) general.table->Cancel();
        ASSERT_EQ(Everything(straightTable), Everything(general));

        // The tables go on alike: one more record appended and posted, and one edited.
        for (Table* t : {&straightTable, &general}) {
            t->table->Append();
            t->fields[0]->SetAsString("Sonradan");
            t->fields[2]->SetAsInteger(7);
            t->table->Post();
            t->table->First();
            if (!t->table->Eof()) {
                t->table->Edit();
                t->fields[1]->SetAsFloat(4.5);
                t->table->Post();
            }
        }
        ASSERT_EQ(Everything(straightTable), Everything(general));
        // And a second load into the loaded tables.
        const std::string again = Saved(source);
        EXPECT_EQ(Load(straightTable, again, a), Load(general, again, b));
        ASSERT_EQ(Everything(straightTable), Everything(general));
    }
    EXPECT_GT(straight, Rounds() / 2) << "the straight way was hardly taken";
}

// Whatever a listener could see per record keeps the load on Append and Post.
TEST(StreamLoadStraight, ListenersKeepTheGeneralWay) {
    const std::string bytes = "F\tCins\tSr\nR\tİğne\t1\nR\tışık\t2\n";
    struct Case {
        const char* name;
        std::function<void(Table&)> arrange;
    };
    const std::vector<Case> cases = {
        {"BeforePost", [](Table& t) { t.table->BeforePost = [](TDataSet*) {}; }},
        {"AfterPost", [](Table& t) { t.table->AfterPost = [](TDataSet*) {}; }},
        {"BeforeInsert", [](Table& t) { t.table->BeforeInsert = [](TDataSet*) {}; }},
        {"OnNewRecord", [](Table& t) { t.table->OnNewRecord = [](TDataSet*) {}; }},
        {"AfterScroll", [](Table& t) { t.table->AfterScroll = [](TDataSet*) {}; }},
        {"field OnChange", [](Table& t) { t.fields[0]->OnChange = [](TField*) {}; }},
        {"field OnValidate", [](Table& t) { t.fields[2]->OnValidate = [](TField*) {}; }},
        {"default", [](Table& t) { t.fields[2]->DefaultExpression = "5"; }},
        {"filter",
         [](Table& t) {
             t.table->SetFilter("Sr > 0");
             t.table->SetFiltered(true);
         }},
        {"data source",
         [](Table& t) {
             auto* source = new TDataSource(t.form.get());
             source->SetDataSet(t.table);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(false, false, false);
        c.arrange(t);
        WatchedTextFormat format;
        EXPECT_EQ(Load(t, bytes, format), "");
        EXPECT_FALSE(format.wasStraight);
        EXPECT_EQ(t.table->RecordCount(), 2);
    }
    Table plain(false, false, false);
    WatchedTextFormat format;
    EXPECT_EQ(Load(plain, bytes, format), "");
    EXPECT_TRUE(format.wasStraight);
    EXPECT_EQ(Everything(plain).size(), 4u);
}

}  // namespace
