// Speed of the memory table's periphery against plain C++ doing the same work in the same
// run: a filtered walk and RecordCount under a filter expression, key seeks and a range walk
// on an ordered index at two sizes, and save and load through the tests' text format.
// Ratios (medians of the repetitions each) are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "tests/memtable/test_stream_format.h"

namespace {

constexpr int kRows = 100000;
constexpr int kSeeks = 2000;

struct Row {
    std::string cins;
    double miktar, kdv;
    int sr;
};

Row MakeRow(int i) {
    const auto u = static_cast<unsigned>(i);
    return Row{"Ürün-" + std::to_string((u * 7919u) % 99991u), static_cast<double>(1 + u % 17),
               (u % 3 == 0) ? 8.0 : 18.0, i};
}

struct Table {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table;
    TStringField* cins;
    TFloatField* miktar;
    TFloatField* kdv;
    TIntegerField* sr;
    explicit Table(int rows) {
        table = new TwynMemTable(form.get());
        cins = AddPersistentField<TStringField>(form.get(), table, "Cins", 25);
        miktar = AddPersistentField<TFloatField>(form.get(), table, "Miktar");
        kdv = AddPersistentField<TFloatField>(form.get(), table, "Kdv");
        sr = AddPersistentField<TIntegerField>(form.get(), table, "Sr");
        table->Open();
        table->DisableControls();
        for (int i = 0; i < rows; ++i) {
            const Row r = MakeRow(i);
            table->Append();
            cins->SetAsString(r.cins);
            miktar->SetAsFloat(r.miktar);
            kdv->SetAsFloat(r.kdv);
            sr->SetAsInteger(r.sr);
            table->Post();
        }
        table->EnableControls();
    }
};

std::vector<Row>& Rows() {
    static std::vector<Row> rows = [] {
        std::vector<Row> v;
        for (int i = 0; i < kRows; ++i)
            v.push_back(MakeRow(i));
        return v;
    }();
    return rows;
}

Table& Shared() {
    static Table t(kRows);
    return t;
}

// ---------------------------------------------------------------- filtered walk

// The table keeps a count under a filter until the records change; the vector peer counts
// every round. So that both count every round, the kept count is made stale before each
// (untimed), as any change to the records would make it: the table's count is then the one its
// walk from the first record to the end made on the way, the peer's a second pass.
void ForgetKeptCount(benchmark::State& state, Table& t) {
    state.PauseTiming();
    t.table->Store().Lock();
    t.table->Store().Unlock();
    state.ResumeTiming();
}

void BM_FilteredWalk_MemTable(benchmark::State& state) {
    Table& t = Shared();
    t.table->SetFilter("(Miktar > 8) and (Kdv = 18)");
    t.table->SetFiltered(true);
    for (auto _ : state) {
        ForgetKeptCount(state, t);
        double sum = 0;
        t.table->First();
        while (!t.table->Eof()) {
            sum += t.miktar->AsFloat();
            t.table->Next();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(t.table->RecordCount());
    }
    t.table->SetFiltered(false);
}

// The same walk without a filter: what navigation itself costs.
void BM_PlainWalk_MemTable(benchmark::State& state) {
    Table& t = Shared();
    for (auto _ : state) {
        double sum = 0;
        t.table->First();
        while (!t.table->Eof()) {
            sum += t.miktar->AsFloat();
            t.table->Next();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(t.table->RecordCount());
    }
}

void BM_FilteredWalk_Vector(benchmark::State& state) {
    const std::vector<Row>& rows = Rows();
    for (auto _ : state) {
        double sum = 0;
        for (const Row& r : rows) {
            if (r.miktar > 8 && r.kdv == 18) sum += r.miktar;
        }
        int count = 0;
        for (const Row& r : rows)
            count += (r.miktar > 8 && r.kdv == 18);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(count);
    }
}

// ---------------------------------------------------------------- key seeks and ranges

// A table of n records ordered by Sr, made once per size.
template <int N>
Table& OrderedBySr() {
    static Table t(N);
    static const bool indexed = [] {
        t.table->AddIndex("BySr", "Sr", TIndexOptions{});
        t.table->SetIndexName("BySr");
        return true;
    }();
    (void)indexed;
    return t;
}

template <int N>
void BM_FindKey(benchmark::State& state) {
    Table& t = OrderedBySr<N>();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kSeeks; ++i)
            found += t.table->FindKey({Variant((i * 7919) % N)});
        benchmark::DoNotOptimize(found);
    }
}

void BM_RangeWalk_MemTable(benchmark::State& state) {
    Table& t = OrderedBySr<kRows>();
    for (auto _ : state) {
        double sum = 0;
        for (int start = 0; start < kRows; start += kRows / 20) {
            t.table->SetRange({Variant(start)}, {Variant(start + 99)});
            while (!t.table->Eof()) {
                sum += t.miktar->AsFloat();
                t.table->Next();
            }
        }
        t.table->CancelRange();
        benchmark::DoNotOptimize(sum);
    }
}

// ---------------------------------------------------------------- save and load

const std::string& SavedBytes() {
    static const std::string bytes = [] {
        TestTextFormat format;
        TMemoryStream stream;
        Shared().table->SaveToStreamViaFormat(stream, &format);
        return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
    }();
    return bytes;
}

// Kept out of line so that callgrind can count one round trip alone.
[[gnu::noinline]] int SaveLoadThroughFormat(TwynMemTable* table, TestTextFormat& format) {
    TMemoryStream stream;
    table->SaveToStreamViaFormat(stream, &format);
    Table back(0);
    stream.SetPosition(0);
    back.table->LoadFromStreamViaFormat(stream, &format);
    return back.table->RecordCount();
}

void BM_SaveLoad_MemTable(benchmark::State& state) {
    Table& t = Shared();
    TestTextFormat format;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveLoadThroughFormat(t.table, format));
}

// A plain program doing the format's work on a vector of rows: the header line, one line per
// row with the text escaped and the numbers written shortest (with the decimal comma), into
// one stream; then the bytes cut into lines and cells, "\N" told from a value, escapes undone
// and the numbers parsed back into a new vector of rows.
void AppendEscapedPlain(std::string& out, std::string_view s) {
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\t' && c != '\n' && c != '\\') continue;
        out.append(s, from, i - from);
        out += c == '\t' ? "\\t" : (c == '\n' ? "\\n" : "\\\\");
        from = i + 1;
    }
    out.append(s, from, std::string_view::npos);
}

template <typename Number>
void AppendNumberPlain(std::string& out, Number value) {
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::replace(buffer, end, '.', ',');
    out.append(buffer, end);
}

// Cells of one line, escapes undone; "\N" stays as written.
size_t SplitPlain(std::string_view line, std::vector<std::string>& cells) {
    size_t count = 0;
    size_t from = 0;
    for (;;) {
        if (cells.size() <= count) cells.emplace_back();
        std::string& cell = cells[count++];
        cell.clear();
        size_t i = from;
        for (; i < line.size() && line[i] != '\t'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] != 'N') {
                cell.append(line.data() + from, i - from);
                const char next = line[++i];
                cell += next == 't' ? '\t' : (next == 'n' ? '\n' : next);
                from = i + 1;
            }
        }
        cell.append(line.data() + from, i - from);
        if (i >= line.size()) return count;
        from = i + 1;
    }
}

template <typename Number>
Number ParseNumberPlain(std::string& cell) {
    std::replace(cell.begin(), cell.end(), ',', '.');
    Number value{};
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
}

void AppendRowPlain(std::string& out, const Row& r) {
    out += "R\t";
    AppendEscapedPlain(out, r.cins);
    out += '\t';
    AppendNumberPlain(out, r.miktar);
    out += '\t';
    AppendNumberPlain(out, r.kdv);
    out += '\t';
    AppendNumberPlain(out, r.sr);
    out += '\n';
}

constexpr const char* kPlainHeader = "F\tCins\tMiktar\tKdv\tSr\n";

// The rows read back are a new vector, made and freed in the round trip as the table's are;
// keep, when given, takes them over.
[[gnu::noinline]] size_t PlainTextRoundTrip(const std::vector<Row>& rows, std::vector<Row>* keep = nullptr) {
    TMemoryStream stream;
    std::string out = kPlainHeader;
    out.reserve((1 << 16) + 4096);
    for (const Row& r : rows) {
        AppendRowPlain(out, r);
        if (out.size() >= (1 << 16)) {
            stream.WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
            out.clear();
        }
    }
    stream.WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
    stream.SetPosition(0);
    std::string all(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(all.data(), static_cast<std::int64_t>(all.size()));
    std::vector<Row> back;
    std::vector<std::string> cells;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const size_t count = SplitPlain(std::string_view(all).substr(start, end - start), cells);
        start = end + 1;
        if (cells[0] != "R" || count < 5) continue;
        Row r{};
        if (cells[1] != "\\N") r.cins = cells[1];
        if (cells[2] != "\\N") r.miktar = ParseNumberPlain<double>(cells[2]);
        if (cells[3] != "\\N") r.kdv = ParseNumberPlain<double>(cells[3]);
        if (cells[4] != "\\N") r.sr = ParseNumberPlain<int>(cells[4]);
        back.push_back(std::move(r));
    }
    const size_t count = back.size();
    if (keep != nullptr) *keep = std::move(back);
    return count;
}

// The peer is only fair while it writes exactly the format's bytes and reads every row back.
bool PlainPeerIsFair() {
    std::string out = kPlainHeader;
    for (const Row& r : Rows())
        AppendRowPlain(out, r);
    if (out != SavedBytes()) return false;
    std::vector<Row> back;
    PlainTextRoundTrip(Rows(), &back);
    if (back.size() != Rows().size()) return false;
    for (size_t i = 0; i < back.size(); ++i) {
        const Row& a = Rows()[i];
        if (back[i].cins != a.cins || back[i].miktar != a.miktar || back[i].kdv != a.kdv || back[i].sr != a.sr)
            return false;
    }
    return true;
}

void BM_SaveLoad_PlainText(benchmark::State& state) {
    const std::vector<Row>& rows = Rows();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainTextRoundTrip(rows));
}

void BM_SaveLoad_RawBytes(benchmark::State& state) {
    const std::string bytes = SavedBytes();
    for (auto _ : state) {
        TMemoryStream stream;
        stream.WriteString(bytes);
        stream.SetPosition(0);
        std::string back(bytes.size(), '\0');
        stream.ReadBuffer(back.data(), static_cast<std::int64_t>(back.size()));
        benchmark::DoNotOptimize(back.data());
    }
}

// The repetitions are the command line's (scripts/bench.sh runs the compared ones in rounds).
#define VELMO_BENCH(...) BENCHMARK(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Iterations(1)
VELMO_BENCH(BM_FilteredWalk_MemTable);
VELMO_BENCH(BM_FilteredWalk_Vector);
VELMO_BENCH(BM_PlainWalk_MemTable);
VELMO_BENCH(BM_FindKey<10000>);
VELMO_BENCH(BM_FindKey<100000>);
VELMO_BENCH(BM_RangeWalk_MemTable);
VELMO_BENCH(BM_SaveLoad_MemTable);
VELMO_BENCH(BM_SaveLoad_RawBytes);
VELMO_BENCH(BM_SaveLoad_PlainText);

// Keeps the median of each benchmark's repetitions (one run when it ran once).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) all[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        }
    }
    std::map<std::string, double> Medians() const {
        std::map<std::string, double> m;
        for (auto [name, v] : all) {
            std::sort(v.begin(), v.end());
            m[name] = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        }
        return m;
    }
    std::map<std::string, std::vector<double>> all;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rows();
    Shared();
    if (!PlainPeerIsFair()) {
        std::fprintf(stderr, "the plain save/load peer does not write the format's bytes or read them back\n");
        return 1;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto m = reporter.Medians();
    auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
        if (m.count(a) && m.count(b) && m.at(b) > 0) std::printf("  %-48s %8.2fx\n", label, m.at(a) / m.at(b));
    };
    std::printf("\nRatios (median of the repetitions):\n");
    ratio("filtered walk + RecordCount / vector predicate", "BM_FilteredWalk_MemTable", "BM_FilteredWalk_Vector");
    ratio("filtered walk / the same walk unfiltered", "BM_FilteredWalk_MemTable", "BM_PlainWalk_MemTable");
    ratio("FindKey at 100,000 / at 10,000 (10 would be linear)", "BM_FindKey<100000>", "BM_FindKey<10000>");
    ratio("save + load / the same bytes raw", "BM_SaveLoad_MemTable", "BM_SaveLoad_RawBytes");
    ratio("save + load / a plain program, the same text", "BM_SaveLoad_MemTable", "BM_SaveLoad_PlainText");
    if (m.count("BM_RangeWalk_MemTable"))
        std::printf("  20 ranges of 100 on 100,000 records: %.2f ms\n", m.at("BM_RangeWalk_MemTable"));
    benchmark::Shutdown();
    return 0;
}
