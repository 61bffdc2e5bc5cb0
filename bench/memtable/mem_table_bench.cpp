// Speed and size of the memory table on invoice-shaped lines, against a plain vector of structs
// and SQLite in memory doing the same work in the same run, at 10,000, 100,000 and 1,000,000
// records so that the growth of each cost shows. Every benchmark runs six times; the table
// that scripts/bench.sh writes drops the first (the warm-up) and takes ratios per repetition.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr int kMaxRows = 1000000;
constexpr int kMiddleInserts = 1000;
constexpr int kLookups = 1000;
constexpr int kPosts = 200;

// ---------------------------------------------------------------- the data

struct Line {
    std::string cins, adi, birim, dvz, aciklama, depo, grup, barkod;
    double miktar, fiyat, kdv, isk, kur, tevkifat, agirlik;
    int sr;
    double tutar, kdvTutar;  // calculated
};

std::string Code(int i) {
    static const char* stems[] = {"Çelik", "Cam", "Dere", "İnce", "Işık", "Şeker", "Ölçü", "Gül", "Bal", "Zeytin"};
    const auto u = static_cast<uint64_t>(i);
    return std::string(stems[(u * 7919) % 10]) + "-" + std::to_string((u * 104729) % 99991);
}

Line MakeLine(int i) {
    Line l;
    l.cins = Code(i);
    l.adi = "Ürün açıklaması " + std::to_string(i);
    l.birim = "Adet";
    l.dvz = "TL";
    l.aciklama = "Sipariş " + std::to_string(i % 977);
    l.depo = "Merkez";
    l.grup = "G" + std::to_string(i % 13);
    l.barkod = "869" + std::to_string(1000000 + i);
    l.miktar = 1 + i % 17;
    l.fiyat = 10.5 + (i % 101) * 0.25;
    l.kdv = 18;
    l.isk = i % 5;
    l.kur = 1;
    l.tevkifat = 0;
    l.agirlik = 0.5 * (i % 9);
    l.sr = i + 1;
    l.tutar = l.kdvTutar = 0;
    return l;
}

void Calculate(Line& l) {
    l.tutar = l.miktar * l.fiyat * (1 - l.isk / 100);
    l.kdvTutar = l.tutar * l.kdv / 100;
}

const std::vector<Line>& Source() {
    static std::vector<Line> lines = [] {
        std::vector<Line> v;
        v.reserve(kMaxRows);
        for (int i = 0; i < kMaxRows; ++i)
            v.push_back(MakeLine(i));
        return v;
    }();
    return lines;
}

// ---------------------------------------------------------------- the memory table

// The same line table over any dataset of the framework: the memory table, or the
// framework's own vector-backed dataset, which shows what the framework itself costs.
template <class DataSetT>
struct LineTableOf {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    DataSetT* table;
    std::vector<TStringField*> texts;
    std::vector<TFloatField*> numbers;
    TIntegerField* sr;
    TFloatField* tutar;
    TFloatField* kdvTutar;

    LineTableOf() {
        table = new DataSetT(form.get());
        table->Name = "MTb";
        const std::pair<const char*, int> textFields[] = {{"Cins", 25}, {"Adi", 50},      {"Birim", 10},
                                                          {"Dvz", 5},   {"Aciklama", 40}, {"Depo", 10},
                                                          {"Grup", 10}, {"Barkod", 20}};
        for (auto [name, size] : textFields) {
            auto* f = new TStringField(form.get());
            f->SetFieldName(name);
            f->SetSize(size);
            f->SetDataSet(table);
            texts.push_back(f);
        }
        for (const char* name : {"Miktar", "Fiyat", "Kdv", "isk", "DvKur", "Tevkifat", "Agirlik"}) {
            auto* f = new TFloatField(form.get());
            f->SetFieldName(name);
            f->SetDataSet(table);
            numbers.push_back(f);
        }
        sr = new TIntegerField(form.get());
        sr->SetFieldName("Sr");
        sr->SetDataSet(table);
        tutar = Calc("Tutar");
        kdvTutar = Calc("KdvTutar");
        table->OnCalcFields = [this](TDataSet*) {
            const double t = numbers[0]->AsFloat() * numbers[1]->AsFloat() * (1 - numbers[3]->AsFloat() / 100);
            tutar->SetAsFloat(t);
            kdvTutar->SetAsFloat(t * numbers[2]->AsFloat() / 100);
        };
        if constexpr (std::is_same_v<DataSetT, TwynMemTable>) table->SetLocaleID(1055);
        table->Open();
    }

    TFloatField* Calc(const char* name) {
        auto* f = new TFloatField(form.get());
        f->SetFieldName(name);
        f->SetFieldKind(fkCalculated);
        f->SetDataSet(table);
        return f;
    }

    void Write(const Line& l) {
        const std::string* s[] = {&l.cins, &l.adi, &l.birim, &l.dvz, &l.aciklama, &l.depo, &l.grup, &l.barkod};
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->SetAsString(*s[i]);
        const double d[] = {l.miktar, l.fiyat, l.kdv, l.isk, l.kur, l.tevkifat, l.agirlik};
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i]->SetAsFloat(d[i]);
        sr->SetAsInteger(l.sr);
    }

    [[gnu::noinline]] void AppendAll(int n) {
        table->DisableControls();
        for (int i = 0; i < n; ++i) {
            table->Append();
            Write(Source()[static_cast<size_t>(i)]);
            table->Post();
        }
        table->EnableControls();
    }
};

using LineTable = LineTableOf<TwynMemTable>;
using FrameworkLineTable = LineTableOf<TVectorDataSet>;

// ---------------------------------------------------------------- SQLite

struct Sqlite {
    sqlite3* db = nullptr;
    Sqlite() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(
            db,
            "CREATE TABLE lines (cins TEXT, adi TEXT, birim TEXT, dvz TEXT, aciklama TEXT, depo TEXT, grup TEXT,"
            " barkod TEXT, miktar REAL, fiyat REAL, kdv REAL, isk REAL, kur REAL, tevkifat REAL, agirlik REAL,"
            " sr INTEGER)",
            nullptr, nullptr, nullptr);
    }
    ~Sqlite() { sqlite3_close(db); }
    [[gnu::noinline]] void AppendAll(int n) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO lines VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < n; ++i) {
            const Line& l = Source()[static_cast<size_t>(i)];
            const std::string* s[] = {&l.cins, &l.adi, &l.birim, &l.dvz, &l.aciklama, &l.depo, &l.grup, &l.barkod};
            for (int k = 0; k < 8; ++k)
                sqlite3_bind_text(st, k + 1, s[k]->c_str(), static_cast<int>(s[k]->size()), SQLITE_STATIC);
            const double d[] = {l.miktar, l.fiyat, l.kdv, l.isk, l.kur, l.tevkifat, l.agirlik};
            for (int k = 0; k < 7; ++k)
                sqlite3_bind_double(st, 9 + k, d[k]);
            sqlite3_bind_int(st, 16, l.sr);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

UCollator* TurkishCollator() {
    static UCollator* c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* coll = ucol_open("tr_TR", &status);
        ucol_setStrength(coll, UCOL_TERTIARY);
        return coll;
    }();
    return c;
}

// Heap bytes in use, for the size of a record: the same allocator serves all three.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // large blocks are mapped on their own
}

int Rows(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

const Line& LineAt(int i) { return Source()[static_cast<size_t>(i)]; }

// One filled table of each kind at a time, shared by the benchmarks of one size (they are
// registered size by size), so a million records are appended once and not per benchmark.
template <class T>
T& Filled(int rows) {
    static std::unique_ptr<T> held;
    static int heldRows = -1;
    if (heldRows != rows) {
        held.reset();
        held = std::make_unique<T>();
        held->AppendAll(rows);
        heldRows = rows;
    }
    return *held;
}

std::vector<Line>& FilledVector(int rows) {
    static std::vector<Line> v;
    if (static_cast<int>(v.size()) != rows) v.assign(Source().begin(), Source().begin() + rows);
    return v;
}

// ---------------------------------------------------------------- append

void AppendToANewTable(benchmark::State& state, bool autoCalcFields) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<LineTable>();
        t->table->AutoCalcFields = autoCalcFields;
        state.ResumeTiming();
        t->AppendAll(Rows(state));
        benchmark::DoNotOptimize(t->table->RecordCount());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

void BM_Append_MemTable(benchmark::State& state) { AppendToANewTable(state, true); }

// The same append with AutoCalcFields off: OnCalcFields runs once per record (at the fetch
// after the post) instead of after every field write as well. The difference to the append
// above is what the framework's calculation rule costs, not the table.
void BM_Append_MemTable_CalcOnFetchOnly(benchmark::State& state) { AppendToANewTable(state, false); }

[[gnu::noinline]] void AppendToVector(std::vector<Line>& v, int n) {
    for (int i = 0; i < n; ++i) {
        v.push_back(LineAt(i));
        Calculate(v.back());
    }
}

void BM_Append_Vector(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Line> v;
        AppendToVector(v, Rows(state));
        benchmark::DoNotOptimize(v.data());
        state.PauseTiming();
        v = {};
        state.ResumeTiming();
    }
}

void BM_Append_SQLite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Sqlite>();
        state.ResumeTiming();
        db->AppendAll(Rows(state));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

void BM_Append_FrameworkVectorDataSet(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<FrameworkLineTable>();
        state.ResumeTiming();
        t->AppendAll(Rows(state));
        benchmark::DoNotOptimize(t->table->RecordCount());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- bytes per record

template <class Fill>
void MeasureBytes(benchmark::State& state, Fill fill) {
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto held = fill();
        const size_t after = HeapInUse();
        state.counters["bytes_per_record"] = static_cast<double>(after - before) / Rows(state);
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
}

void BM_Memory_MemTable(benchmark::State& state) {
    MeasureBytes(state, [&] {
        auto t = std::make_unique<LineTable>();
        t->AppendAll(Rows(state));
        return t;
    });
}

void BM_Memory_Vector(benchmark::State& state) {
    MeasureBytes(state, [&] {
        auto v = std::make_unique<std::vector<Line>>(Source().begin(), Source().begin() + Rows(state));
        for (Line& l : *v)
            Calculate(l);
        return v;
    });
}

void BM_Memory_SQLite(benchmark::State& state) {
    MeasureBytes(state, [&] {
        auto db = std::make_unique<Sqlite>();
        db->AppendAll(Rows(state));
        return db;
    });
}

// ---------------------------------------------------------------- insert in the middle

void BM_InsertMiddle_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    // The order its peers keep and nothing more: the shared table may carry the indexes of the
    // Locate and sort benchmarks (a sort order stays kept up after SortOn("")), and each would
    // take every insert as well.
    if (t.table->IndexDefs.IndexOf("ByCins") >= 0) t.table->DeleteIndex("ByCins");
    t.table->SortFields.clear();
    t.table->Sort(0);
    for (auto _ : state) {
        for (int i = 0; i < kMiddleInserts; ++i) {
            t.table->SetRecNo(t.table->RecordCount() / 2);
            t.table->Insert();
            t.Write(LineAt(i));
            t.table->Post();
        }
        state.PauseTiming();
        // Back to the size the benchmark names, so that every repetition does the same work.
        for (int i = 0; i < kMiddleInserts; ++i) {
            t.table->SetRecNo(t.table->RecordCount() / 2);
            t.table->Delete();
        }
        state.ResumeTiming();
    }
}

// The vector's peer of a table's row order: the records stay where they are and an order
// vector of their positions takes the insert.
void BM_InsertMiddle_OrderVector(benchmark::State& state) {
    std::vector<Line> records(Source().begin(), Source().begin() + Rows(state));
    std::vector<uint32_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    for (auto _ : state) {
        for (int i = 0; i < kMiddleInserts; ++i) {
            records.push_back(LineAt(i));
            Calculate(records.back());
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2),
                         static_cast<uint32_t>(records.size() - 1));
        }
        state.PauseTiming();
        records.resize(static_cast<size_t>(Rows(state)));
        order.resize(records.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<uint32_t>(i);
        state.ResumeTiming();
    }
}

// SQLite keeps an order by an indexed key: a middle insert takes a key between two others.
void BM_InsertMiddle_SQLite(benchmark::State& state) {
    Sqlite db;
    db.AppendAll(Rows(state));
    sqlite3_exec(db.db, "ALTER TABLE lines ADD COLUMN ord REAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db.db, "UPDATE lines SET ord = rowid", nullptr, nullptr, nullptr);
    sqlite3_exec(db.db, "CREATE INDEX ix_ord ON lines (ord)", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "INSERT INTO lines VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    const double middle = Rows(state) / 2.0;
    for (auto _ : state) {
        sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kMiddleInserts; ++i) {
            const Line& l = LineAt(i);
            const std::string* s[] = {&l.cins, &l.adi, &l.birim, &l.dvz, &l.aciklama, &l.depo, &l.grup, &l.barkod};
            for (int k = 0; k < 8; ++k)
                sqlite3_bind_text(st, k + 1, s[k]->c_str(), static_cast<int>(s[k]->size()), SQLITE_STATIC);
            const double d[] = {l.miktar, l.fiyat, l.kdv, l.isk, l.kur, l.tevkifat, l.agirlik};
            for (int k = 0; k < 7; ++k)
                sqlite3_bind_double(st, 9 + k, d[k]);
            sqlite3_bind_int(st, 16, l.sr);
            sqlite3_bind_double(st, 17, middle + 0.5 - 1.0 / (i + 2));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db.db, "DELETE FROM lines WHERE ord <> CAST(ord AS INTEGER)", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
}

// ---------------------------------------------------------------- post into an ordered table

void PostLines(LineTable& t, int rows) {
    for (int i = 0; i < kPosts; ++i) {
        t.table->Append();
        t.Write(LineAt((i * 7717) % rows));
        t.table->Post();
    }
}

// Per post, in an open table of the given size, its order set by IndexFieldNames.
void BM_PostSorted_MemTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<LineTable>();
        t->AppendAll(Rows(state));
        t->table->SetIndexFieldNames("Cins");
        state.ResumeTiming();
        PostLines(*t, Rows(state));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["posts"] = kPosts;
}

void BM_PostUnsorted_MemTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<LineTable>();
        t->AppendAll(Rows(state));
        state.ResumeTiming();
        PostLines(*t, Rows(state));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["posts"] = kPosts;
}

// ---------------------------------------------------------------- walk with calculated fields

// One pass out of line, so that scripts/memtable_instructions.sh can count the walk alone.
template <class T>
[[gnu::noinline]] void WalkOnce(T& t) {
    double sum = 0;
    size_t chars = 0;
    t.table->First();
    while (!t.table->Eof()) {
        sum += t.tutar->AsFloat() + t.kdvTutar->AsFloat();
        chars += t.texts[0]->AsString().size();
        t.table->Next();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

template <class T>
void WalkTable(benchmark::State& state, T& t) {
    for (auto _ : state)
        WalkOnce(t);
}

void BM_Walk_MemTable(benchmark::State& state) { WalkTable(state, Filled<LineTable>(Rows(state))); }

void BM_Walk_FrameworkVectorDataSet(benchmark::State& state) {
    WalkTable(state, Filled<FrameworkLineTable>(Rows(state)));
}

[[gnu::noinline]] void WalkVectorOnce(std::vector<Line>& v) {
    double sum = 0;
    size_t chars = 0;
    for (Line& l : v) {
        Calculate(l);
        sum += l.tutar + l.kdvTutar;
        std::string cins = l.cins;
        chars += cins.size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

void BM_Walk_Vector(benchmark::State& state) {
    std::vector<Line>& v = FilledVector(Rows(state));
    for (auto _ : state)
        WalkVectorOnce(v);
}

Sqlite& FilledSqlite(int rows) {
    static std::unique_ptr<Sqlite> held;
    static int heldRows = -1;
    if (heldRows != rows) {
        held.reset();
        held = std::make_unique<Sqlite>();
        held->AppendAll(rows);
        sqlite3_exec(held->db, "CREATE INDEX ix_cins ON lines (cins)", nullptr, nullptr, nullptr);
        heldRows = rows;
    }
    return *held;
}

void BM_Walk_SQLite(benchmark::State& state) {
    Sqlite& db = FilledSqlite(Rows(state));
    for (auto _ : state) {
        double sum = 0;
        size_t chars = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.db, "SELECT cins, miktar, fiyat, isk, kdv FROM lines", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string cins(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const double t = sqlite3_column_double(st, 1) * sqlite3_column_double(st, 2) *
                             (1 - sqlite3_column_double(st, 3) / 100);
            sum += t + t * sqlite3_column_double(st, 4) / 100;
            chars += cins.size();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
}

// ---------------------------------------------------------------- sort

void BM_SortTurkish_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        t.table->SortOn("Cins", 0);
        state.PauseTiming();
        t.table->SortOn("", 0);
        state.ResumeTiming();
    }
}

// The peers of the table's sorts do the table's work plainly: an order of references to the
// records, sorted by a byte key made once per record into one block (no string per record),
// ties kept in record order. Each reference carries its key's first 16 bytes, as a competent
// plain sort of a million keys does, so that most comparisons stay in the array being sorted.
struct KeyedOrder {
    struct Ref {
        uint64_t high, low;  // key bytes 0-15, zero padded, big-endian
        uint32_t start, length;
        uint32_t record;
    };
    std::string keys;        // every record's key, one after the other
    std::vector<Ref> order;  // the references, sorted
};

uint64_t BigEndianPrefix(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | (i < n ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

template <class MakeKey>
[[gnu::noinline]] void SortReferencesByKeys(int rows, KeyedOrder& k, MakeKey makeKey) {
    k.keys.clear();
    k.order.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const size_t start = k.keys.size();
        makeKey(LineAt(i).cins, k.keys);
        k.order[static_cast<size_t>(i)] = {0, 0, static_cast<uint32_t>(start),
                                           static_cast<uint32_t>(k.keys.size() - start), static_cast<uint32_t>(i)};
    }
    const char* base = k.keys.data();
    for (KeyedOrder::Ref& r : k.order) {
        r.high = BigEndianPrefix(base + r.start, r.length);
        r.low = r.length > 8 ? BigEndianPrefix(base + r.start + 8, r.length - 8) : 0;
    }
    std::sort(k.order.begin(), k.order.end(), [base](const KeyedOrder::Ref& a, const KeyedOrder::Ref& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        const uint32_t common = std::min(a.length, b.length);
        if (common > 16) {
            const int c = std::memcmp(base + a.start + 16, base + b.start + 16, common - 16);
            if (c != 0) return c < 0;
        }
        return a.length != b.length ? a.length < b.length : a.record < b.record;
    });
}

// ICU's sort key of a text, appended: the text goes through UTF-16 as the table's does.
void AppendTurkishSortKey(const std::string& s, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    UChar units[256];
    int32_t length = 0;
    u_strFromUTF8(units, 256, &length, s.data(), static_cast<int32_t>(s.size()), &status);
    if (U_FAILURE(status)) return;  // the codes are short
    uint8_t key[512];
    const int32_t n = ucol_getSortKey(TurkishCollator(), units, length, key, static_cast<int32_t>(sizeof key));
    out.append(reinterpret_cast<const char*>(key), static_cast<size_t>(n));
}

// Allocated per round, as the table's sort allocates its own.
void BM_SortTurkish_Vector(benchmark::State& state) {
    for (auto _ : state) {
        KeyedOrder k;
        SortReferencesByKeys(Rows(state), k, AppendTurkishSortKey);
        benchmark::DoNotOptimize(k.order.data());
    }
}

void BM_SortOrdinal_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        t.table->SortOn("Cins", mtcoIgnoreLocale);
        state.PauseTiming();
        t.table->SortOn("", 0);
        state.ResumeTiming();
    }
}

void BM_SortOrdinal_Vector(benchmark::State& state) {
    for (auto _ : state) {
        KeyedOrder k;
        SortReferencesByKeys(Rows(state), k, [](const std::string& s, std::string& out) {
            out += s;
            out.push_back('\0');
        });
        benchmark::DoNotOptimize(k.order.data());
    }
}

// Unindexed: SQLite sorts the rows it reads (the shared table's index is on cins, so order
// by an expression of it to keep the index out).
void BM_SortOrdinal_SQLite(benchmark::State& state) {
    Sqlite& db = FilledSqlite(Rows(state));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.db, "SELECT rowid FROM lines ORDER BY cins || ''", -1, &st, nullptr);
        int64_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            n += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
}

// ---------------------------------------------------------------- Locate on codes with Turkish first letters

const std::string& LookupKey(int rows, int i) { return LineAt((i * 97) % rows).cins; }

// Warm: the index made before the first round. That first round (the warm-up the table
// drops) is the first search after AddIndex at this size, and at the first size the first of
// the process as well, which builds what is made once per process: first_round_ms keeps it.
void BM_LocateIndexed_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    if (t.table->IndexDefs.IndexOf("ByCins") < 0) t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    static std::map<int, double> firstRound;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        int hits = 0;
        for (int i = 0; i < kLookups; ++i)
            hits += t.table->Locate("Cins", Variant(LookupKey(Rows(state), i)), TLocateOptions{});
        firstRound.emplace(Rows(state),
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
        if (hits != kLookups) state.SkipWithError("lookups missed");
    }
    state.counters["lookups"] = kLookups;
    state.counters["first_round_ms"] = firstRound[Rows(state)];
}

// The first 1,000 Locate after AddIndex: what the first search pays for building what the
// index's searches keep (key heads). The index is made anew, untimed, every round. The list of
// keys looked up is then read once, untimed: AddIndex's pass over the records pushes it out of
// the cache, and the warm figure reads it from there, so without this the cold figure would
// count the benchmark's own list, not the index.
void BM_LocateIndexedCold_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        state.PauseTiming();
        if (t.table->IndexDefs.IndexOf("ByCins") >= 0) t.table->DeleteIndex("ByCins");
        t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
        std::size_t keyBytes = 0;
        for (int i = 0; i < kLookups; ++i)
            keyBytes += LookupKey(Rows(state), i).size();
        benchmark::DoNotOptimize(keyBytes);
        state.ResumeTiming();
        int hits = 0;
        for (int i = 0; i < kLookups; ++i)
            hits += t.table->Locate("Cins", Variant(LookupKey(Rows(state), i)), TLocateOptions{});
        if (hits != kLookups) state.SkipWithError("lookups missed");
    }
    state.counters["lookups"] = kLookups;
}

// What AddIndex itself costs, and AddIndex with the first 1,000 Locate after it: a build moved
// from the first search into AddIndex shows here, not in the cold figure above.
void BM_AddIndex_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        state.PauseTiming();
        if (t.table->IndexDefs.IndexOf("ByCins") >= 0) t.table->DeleteIndex("ByCins");
        state.ResumeTiming();
        t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    }
}

void BM_AddIndexThenLocate_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        state.PauseTiming();
        if (t.table->IndexDefs.IndexOf("ByCins") >= 0) t.table->DeleteIndex("ByCins");
        state.ResumeTiming();
        t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
        int hits = 0;
        for (int i = 0; i < kLookups; ++i)
            hits += t.table->Locate("Cins", Variant(LookupKey(Rows(state), i)), TLocateOptions{});
        if (hits != kLookups) state.SkipWithError("lookups missed");
    }
    state.counters["lookups"] = kLookups;
}

void BM_LocateIndexed_SortedVector(benchmark::State& state) {
    std::vector<std::pair<std::string, int>> keys;
    for (int i = 0; i < Rows(state); ++i)
        keys.emplace_back(LineAt(i).cins, i);
    std::sort(keys.begin(), keys.end());
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kLookups; ++i) {
            const std::string& key = LookupKey(Rows(state), i);
            auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key, -1));
            hits += it != keys.end() && it->first == key;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["lookups"] = kLookups;
}

void BM_LocateIndexed_SQLite(benchmark::State& state) {
    Sqlite& db = FilledSqlite(Rows(state));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT rowid FROM lines WHERE cins = ? LIMIT 1", -1, &st, nullptr);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kLookups; ++i) {
            const std::string& key = LookupKey(Rows(state), i);
            sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
            hits += sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(hits);
    }
    sqlite3_finalize(st);
    state.counters["lookups"] = kLookups;
}

// Unindexed: a full scan per lookup, on the barcode (the shared SQLite table indexes cins).
constexpr int kScans = 20;
const std::string& ScanKey(int rows, int i) { return LineAt((i * 997 + rows / 2) % rows).barkod; }

void BM_LocateUnindexed_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kScans; ++i)
            hits += t.table->Locate("Barkod", Variant(ScanKey(Rows(state), i)), TLocateOptions{});
        if (hits != kScans) state.SkipWithError("lookups missed");
    }
}

void BM_LocateUnindexed_Vector(benchmark::State& state) {
    std::vector<Line>& v = FilledVector(Rows(state));
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kScans; ++i) {
            const std::string& key = ScanKey(Rows(state), i);
            hits += std::find_if(v.begin(), v.end(), [&](const Line& l) { return l.barkod == key; }) != v.end();
        }
        benchmark::DoNotOptimize(hits);
    }
}

void BM_LocateUnindexed_SQLite(benchmark::State& state) {
    Sqlite& db = FilledSqlite(Rows(state));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT rowid FROM lines WHERE barkod = ? LIMIT 1", -1, &st, nullptr);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kScans; ++i) {
            const std::string& key = ScanKey(Rows(state), i);
            sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
            hits += sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(hits);
    }
    sqlite3_finalize(st);
}

// ---------------------------------------------------------------- EmptyTable

void BM_Empty_MemTable(benchmark::State& state) {
    LineTable t;
    for (auto _ : state) {
        state.PauseTiming();
        t.AppendAll(Rows(state));
        state.ResumeTiming();
        t.table->EmptyTable();
    }
}

void BM_Empty_Vector(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Line> v(Source().begin(), Source().begin() + Rows(state));
        state.ResumeTiming();
        v.clear();
        v.shrink_to_fit();
    }
}

// ---------------------------------------------------------------- jumps

// What a grid does when its user jumps about: 1,000 RecNo jumps to scattered records, each
// bookmarked, then back to every bookmark, in row order and in an index order.
void BM_RecNoBookmark_MemTable(benchmark::State& state) {
    LineTable& t = Filled<LineTable>(Rows(state));
    if (t.table->IndexDefs.IndexOf("ByCins") < 0) t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    const auto n = static_cast<uint64_t>(Rows(state));
    std::vector<TBookmark> marks;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const char* order : {"ByCins", ""}) {
            t.table->SetIndexName(order);
            marks.clear();
            for (int i = 0; i < kLookups; ++i) {
                t.table->SetRecNo(1 + static_cast<int>((static_cast<uint64_t>(i) * 7919 * 104729 + 13) % n));
                sum += t.table->RecNo();
                marks.push_back(t.table->GetBookmark());
            }
            for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                t.table->GotoBookmark(*it);
                sum += t.table->RecNo();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["moves"] = 4 * kLookups;
}

// ---------------------------------------------------------------- the invoice pattern

// 1,000 lines, each post re-totalling every line in AfterPost (walk and come back).
void BM_InvoiceRetotal1000_MemTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<LineTable>();
        double total = 0;
        t->table->AfterPost = [&](TDataSet* ds) {
            ScopedDisableControls quiet(ds);
            const TBookmark here = ds->GetBookmark();
            total = 0;
            ds->First();
            while (!ds->Eof()) {
                total += t->tutar->AsFloat();
                ds->Next();
            }
            ds->GotoBookmark(here);
        };
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            t->table->Append();
            t->Write(LineAt(i));
            t->table->Post();
        }
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Source();
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> perSize[] = {
        {"BM_Append_MemTable", BM_Append_MemTable},
        {"BM_Append_Vector", BM_Append_Vector},
        {"BM_Append_SQLite", BM_Append_SQLite},
        {"BM_Append_MemTable_CalcOnFetchOnly", BM_Append_MemTable_CalcOnFetchOnly},
        {"BM_Memory_MemTable", BM_Memory_MemTable},
        {"BM_Memory_Vector", BM_Memory_Vector},
        {"BM_Memory_SQLite", BM_Memory_SQLite},
        {"BM_Walk_MemTable", BM_Walk_MemTable},
        {"BM_Walk_Vector", BM_Walk_Vector},
        {"BM_Walk_SQLite", BM_Walk_SQLite},
        {"BM_RecNoBookmark_MemTable", BM_RecNoBookmark_MemTable},
        {"BM_LocateIndexed_MemTable", BM_LocateIndexed_MemTable},
        {"BM_LocateIndexedCold_MemTable", BM_LocateIndexedCold_MemTable},
        {"BM_AddIndex_MemTable", BM_AddIndex_MemTable},
        {"BM_AddIndexThenLocate_MemTable", BM_AddIndexThenLocate_MemTable},
        {"BM_LocateIndexed_SortedVector", BM_LocateIndexed_SortedVector},
        {"BM_LocateIndexed_SQLite", BM_LocateIndexed_SQLite},
        {"BM_LocateUnindexed_MemTable", BM_LocateUnindexed_MemTable},
        {"BM_LocateUnindexed_Vector", BM_LocateUnindexed_Vector},
        {"BM_LocateUnindexed_SQLite", BM_LocateUnindexed_SQLite},
        {"BM_SortTurkish_MemTable", BM_SortTurkish_MemTable},
        {"BM_SortTurkish_Vector", BM_SortTurkish_Vector},
        {"BM_SortOrdinal_MemTable", BM_SortOrdinal_MemTable},
        {"BM_SortOrdinal_Vector", BM_SortOrdinal_Vector},
        {"BM_SortOrdinal_SQLite", BM_SortOrdinal_SQLite},
        {"BM_InsertMiddle_MemTable", BM_InsertMiddle_MemTable},
        {"BM_InsertMiddle_OrderVector", BM_InsertMiddle_OrderVector},
        {"BM_InsertMiddle_SQLite", BM_InsertMiddle_SQLite},
        {"BM_Empty_MemTable", BM_Empty_MemTable},
        {"BM_Empty_Vector", BM_Empty_Vector},
    };
    // Size by size, so that the shared filled tables are built once per size.
    for (int rows : kSizes) {
        for (const auto& [name, fn] : perSize) {
            benchmark::RegisterBenchmark(name, fn)->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(1);
        }
        if (rows <= 100000) {
            benchmark::RegisterBenchmark("BM_Append_FrameworkVectorDataSet", BM_Append_FrameworkVectorDataSet)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_Walk_FrameworkVectorDataSet", BM_Walk_FrameworkVectorDataSet)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_PostSorted_MemTable", BM_PostSorted_MemTable)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_PostUnsorted_MemTable", BM_PostUnsorted_MemTable)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    benchmark::RegisterBenchmark("BM_InvoiceRetotal1000_MemTable", BM_InvoiceRetotal1000_MemTable)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
