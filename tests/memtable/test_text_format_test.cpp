// The tests' text format against the way it first wrote and read (a line per record written
// to the stream as made, every line cut into new strings): the same bytes from random tables
// (nulls, empty, Turkish and escaped texts, extreme numbers, dates), also when a save fails
// part way, the same records from the same bytes, odd lines included, and a round trip.
// VELMO_TEXT_FORMAT_DIFF_ROUNDS sets the number of random tables (a longer run by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/test_stream_format.h"

namespace {

// The format as it was: the reference the faster one must match byte for byte.
class RecordByRecordFormat : public TwynCustomStreamFormat {
public:
    using TwynCustomStreamFormat::TwynCustomStreamFormat;
    // Fails the save with a write error after this many records (negative: never).
    int FailAfterRecords = -1;

    // Writes the header line: "F" followed by the tab-separated names of the fields whose
    // SaveFields entry is not negative, in field order. A negative entry leaves that field out of
    // the header and out of every record.
    void SaveDef(TwynCustomMemTable* table) override {
        std::string line = "F";
        for (size_t i = 0; i < SaveFields().size(); ++i) {
            if (SaveFields()[i] >= 0) line += "\t" + table->Fields[static_cast<int>(i)]->FieldName();
        }
        Put(line);
    }
    void SaveData(TwynCustomMemTable* table) override {
        int written = 0;
        table->First();
        while (!table->Eof()) {
            // The check runs before the record is built, so FailAfterRecords n leaves the F line
            // and n records in the stream. With n at or above the record count, the loop reaches
            // Eof first and nothing is thrown.
            if (FailAfterRecords >= 0 && written == FailAfterRecords) throw EWriteError("Stream write error");
            std::string line = "R";
            for (size_t i = 0; i < SaveFields().size(); ++i) {
                if (SaveFields()[i] < 0) continue;
                TField* f = table->Fields[static_cast<int>(i)];
                // A null is written as a bare \N. A text "\N" is escaped to \\N, which Split reads
                // back as \N, and LoadData then takes it for null.
                line += "\t" + (f->IsNull() ? std::string("\\N") : Escape(f->AsString()));
            }
            Put(line);
            ++written;
            table->Next();
        }
    }
    void LoadDef(TwynCustomMemTable*) override {
        lines_.clear();
        header_.clear();
        std::string all;
        char buffer[4096];
        // Reads the whole stream into memory first, then cuts it at each '\n'. A final newline
        // adds no empty line, because the loop stops once start reaches the end. "\n\n" gives two
        // lines of one empty cell each.
        for (std::int64_t n; (n = WorkStream()->Read(buffer, sizeof buffer)) > 0;)
            all.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            lines_.push_back(Split(all.substr(start, end - start)));
            start = end + 1;
        }
        // Only a first line whose first cell is exactly "F" supplies the header. Otherwise header_
        // stays empty and no field is matched.
        if (!lines_.empty() && !lines_[0].empty() && lines_[0][0] == "F") {
            header_.assign(lines_[0].begin() + 1, lines_[0].end());
        }
    }
    void DetermineLoadFieldIDs(TwynCustomMemTable* table, std::vector<std::string>& ids,
                               TwynDetermineLoadFieldsSituation situation) override {
        // The dlfBeforeLoad situation is left to the base class; every other situation takes the
        // names from the F line.
        if (situation == dlfBeforeLoad) return TwynCustomStreamFormat::DetermineLoadFieldIDs(table, ids, situation);
        ids = header_;
    }
    void DetermineLoadFieldIndex(TwynCustomMemTable* table, const std::string& id, int, int, int& fieldIndex,
                                 TwynDetermineLoadFieldsSituation) override {
        // A name with no matching field leaves fieldIndex as the caller passed it in.
        if (TField* f = table->FindField(id)) fieldIndex = f->Index();
    }
    void LoadData(TwynCustomMemTable* table) override {
        if (!table->Active()) table->Open();
        for (const auto& cells : lines_) {
            // Lines whose first cell is not exactly "R" are skipped: empty lines, "RR" and the F
            // line. A line starting with \R unescapes to "R" and therefore counts as a record.
            if (cells.empty() || cells[0] != "R") continue;
            table->Append();
            // Cell 0 is the R tag, so cell i+1 goes to LoadFields()[i]. A short line leaves the
            // later fields unset, and cells beyond LoadFields are dropped. For example, "R\t8"
            // under the header Miktar, Yok, Cins sets only Miktar.
            for (size_t i = 0; i + 1 < cells.size() && i < LoadFields().size(); ++i) {
                const int to = LoadFields()[i];
                if (to < 0) continue;
                TField* f = table->Fields[to];
                if (cells[i + 1] == "\\N")
                    f->Clear();
                else
                    f->SetAsString(cells[i + 1]);
            }
            table->Post();
        }
    }

private:
    void Put(const std::string& line) { WorkStream()->WriteString(line + "\n"); }
    static std::string Escape(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\\')
                out += "\\\\";
            else
                out += c;
        }
        return out;
    }
    static std::vector<std::string> Split(const std::string& line) {
        // Starts with one empty cell, so an empty line yields a single empty cell; each tab opens
        // the next cell.
        std::vector<std::string> cells(1);
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                cells.emplace_back();
            } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] != 'N') {
                const char next = line[++i];
                cells.back() += next == 't' ? '\t' : (next == 'n' ? '\n' : next);
            } else {
                cells.back() += line[i];
            }
        }
        return cells;
    }
    std::vector<std::vector<std::string>> lines_;
    std::vector<std::string> header_;
};

// Turns each record into its field values in field order, each followed by "|", with a null shown
// as "<null>". Two loads can then be compared as plain string vectors.
std::vector<std::string> Everything(LineTable& t) {
    std::vector<std::string> out;
    for (t.table->First(); !t.table->Eof(); t.table->Next()) {
        std::string row;
        for (TField* f : t.table->Fields)
            row += (f->IsNull() ? std::string("<null>") : f->AsString()) + "|";
        out.push_back(row);
    }
    return out;
}

// backslashN: whether a text may be "\N", which this format reads back as null.
void FillRandomly(LineTable& t, std::mt19937& random, int records, bool backslashN) {
    // below(n) is random() modulo n, so it needs n above zero.
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<std::string> texts = {
        "",   "Şeker", "İĞÜŞÖÇ ığüşöç", "a\tb",  "satır\nsonu",       "ters \\ bölü", "\\N",
        "\\", "R",     "F\tx",          "x\\tN", std::string(25, 'y')};
    const std::vector<double> floats = {
        0, -0.0, 1.5, 0.1, 1e308, -1e308, 5e-324, 123456789012345.0, 1.0000000000000002, 2.5e-10, -7};
    if (!backslashN) texts.erase(std::find(texts.begin(), texts.end(), "\\N"));
    for (int i = 0; i < records; ++i) {
        t.table->Append();
        auto orNull = [&](TField* f, auto set) {
            // On average one field in four is left null.
            if (below(4) == 0)
                f->Clear();
            else
                set();
        };
        orNull(t.cins, [&] { t.cins->SetAsString(texts[below(texts.size())]); });
        orNull(t.adi, [&] { t.adi->SetAsString(texts[below(texts.size())]); });
        orNull(t.miktar, [&] { t.miktar->SetAsFloat(floats[below(floats.size())]); });
        orNull(t.fiyat, [&] { t.fiyat->SetAsFloat(floats[below(floats.size())]); });
        orNull(t.sr, [&] {
            // Half the values are INT_MIN, INT_MIN+1 or INT_MIN+2. The other half are random()'s
            // 32-bit result cast to int.
            t.sr->SetAsInteger(below(2) == 0 ? std::numeric_limits<int>::min() + static_cast<int>(below(3))
                                             : static_cast<int>(random()));
        });
        // Dates are day numbers from 2 to 80001.
        orNull(t.tarih, [&] { t.tarih->SetAsDateTime(2 + static_cast<double>(below(80000))); });
        t.table->Post();
    }
}

template <typename Format>
std::string Saved(LineTable& t, int failAfter = -1) {
    Format format;
    format.FailAfterRecords = failAfter;
    TMemoryStream stream;
    // The write error raised by FailAfterRecords is swallowed, so the bytes written before it are
    // still returned and compared.
    try {
        t.table->SaveToStreamViaFormat(stream, &format);
    } catch (const EWriteError&) {
    }
    return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

template <typename Format>
std::vector<std::string> Loaded(const std::string& bytes) {
    LineTable back;
    Format format;
    TMemoryStream stream;
    stream.WriteString(bytes);
    stream.SetPosition(0);
    back.table->LoadFromStreamViaFormat(stream, &format);
    return Everything(back);
}

TEST(TestTextFormat, WritesAndReadsAsRecordByRecord) {
    const int rounds = RoundsFromEnv("VELMO_TEXT_FORMAT_DIFF_ROUNDS", 25);
    std::mt19937 random(123);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LineTable t;
        t.table->Open();
        // Now and then more records than one block of the writer holds.
        const int records = round % 5 == 0 ? 2500 : static_cast<int>(random() % 40);
        const bool backslashN = round % 2 == 1;
        FillRandomly(t, random, records, backslashN);
        const std::string bytes = Saved<RecordByRecordFormat>(t);
        // Compared as a whole (a difference would print megabytes).
        ASSERT_TRUE(Saved<TestTextFormat>(t) == bytes);
        // failAfter runs from 0 to records+1, and values of records or more let the save finish,
        // so both cut saves and whole ones are compared. For example, with 3 records it picks
        // among 0 to 4, and only 0 to 2 cut the save.
        const int failAfter = static_cast<int>(random() % static_cast<unsigned>(records + 2));
        EXPECT_TRUE(Saved<TestTextFormat>(t, failAfter) == Saved<RecordByRecordFormat>(t, failAfter)) << failAfter;

        const std::vector<std::string> loaded = Loaded<TestTextFormat>(bytes);
        EXPECT_TRUE(loaded == Loaded<RecordByRecordFormat>(bytes));
        // Every record is written as a line starting with R, so the count holds even for records
        // made only of nulls or empty texts.
        EXPECT_EQ(loaded.size(), static_cast<size_t>(records));
        // The round trip: the loaded table saves the same bytes again (a text "\N" would come
        // back as null).
        if (backslashN) continue;
        LineTable back;
        {
            TestTextFormat format;
            TMemoryStream stream;
            stream.WriteString(bytes);
            stream.SetPosition(0);
            back.table->LoadFromStreamViaFormat(stream, &format);
        }
        EXPECT_TRUE(Saved<TestTextFormat>(back) == bytes);
    }
}

TEST(TestTextFormat, OddLinesReadAsRecordByRecord) {
    // The streams include a last line with no newline, blank lines, a \R line read as a record,
    // a\\N read as the text a\N, a header name C\ins unescaped to Cins, lines shorter and longer
    // than the header, and a first line tagged X, which gives no header.
    const std::vector<std::string> streams = {
        "",
        "\n\n",
        "F\tCins\tMiktar\nR\tabc\t1,5\n",
        "F\tCins\tMiktar\nR\tabc\t1,5",
        "F\tCins\tMiktar\n\nR\n\\R\tx\t2\nRR\ty\t3\nR\t\\N\t\\N\nR\ta\\\\N\t4\nR\tson\\",
        "F\tMiktar\tYok\tCins\nR\t7\tz\tİç\\tdış\nR\t8\nR\t9\tq\tr\tfazla\n",
        "F\tC\\ins\tSr\nR\tx\t5\n",
        "X\tCins\nR\tabc\n",
    };
    for (const std::string& bytes : streams) {
        SCOPED_TRACE(bytes);
        std::string expected, got;
        std::vector<std::string> a, b;
        // Each format runs on its own and keeps the message of any exception it throws. A throw on
        // one side only then shows up as differing messages, rows, or both.
        try {
            a = Loaded<RecordByRecordFormat>(bytes);
        } catch (const std::exception& e) {
            expected = e.what();
        }
        try {
            b = Loaded<TestTextFormat>(bytes);
        } catch (const std::exception& e) {
            got = e.what();
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(b, a);
    }
}

}  // namespace
