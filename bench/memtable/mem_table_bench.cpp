// Speed of the memory table on invoice-shaped lines, against a plain vector of structs and
// against SQLite in memory doing the same work in the same run; ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"

namespace {

constexpr int kRows = 100000;
constexpr int kMiddleInserts = 1000;
constexpr int kLookups = 1000;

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
    v.reserve(kRows);
    for (int i = 0; i < kRows; ++i) v.push_back(MakeLine(i));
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
    const std::pair<const char*, int> textFields[] = {{"Cins", 25}, {"Adi", 50}, {"Birim", 10}, {"Dvz", 5},
                                                      {"Aciklama", 40}, {"Depo", 10}, {"Grup", 10}, {"Barkod", 20}};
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
    for (size_t i = 0; i < texts.size(); ++i) texts[i]->SetAsString(*s[i]);
    const double d[] = {l.miktar, l.fiyat, l.kdv, l.isk, l.kur, l.tevkifat, l.agirlik};
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i]->SetAsFloat(d[i]);
    sr->SetAsInteger(l.sr);
  }

  void AppendAll(int n) {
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
    sqlite3_exec(db,
                 "CREATE TABLE lines (cins TEXT, adi TEXT, birim TEXT, dvz TEXT, aciklama TEXT, depo TEXT, grup TEXT,"
                 " barkod TEXT, miktar REAL, fiyat REAL, kdv REAL, isk REAL, kur REAL, tevkifat REAL, agirlik REAL,"
                 " sr INTEGER)",
                 nullptr, nullptr, nullptr);
  }
  ~Sqlite() { sqlite3_close(db); }
  void AppendAll(int n) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO lines VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
      const Line& l = Source()[static_cast<size_t>(i)];
      const std::string* s[] = {&l.cins, &l.adi, &l.birim, &l.dvz, &l.aciklama, &l.depo, &l.grup, &l.barkod};
      for (int k = 0; k < 8; ++k) sqlite3_bind_text(st, k + 1, s[k]->c_str(), static_cast<int>(s[k]->size()), SQLITE_STATIC);
      const double d[] = {l.miktar, l.fiyat, l.kdv, l.isk, l.kur, l.tevkifat, l.agirlik};
      for (int k = 0; k < 7; ++k) sqlite3_bind_double(st, 9 + k, d[k]);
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

bool TurkishLess(const std::string& a, const std::string& b) {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_strcollUTF8(TurkishCollator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                          static_cast<int32_t>(b.size()), &status) == UCOL_LESS;
}

// ---------------------------------------------------------------- append

void BM_Append_MemTable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<LineTable>();
    state.ResumeTiming();
    t->AppendAll(kRows);
    benchmark::DoNotOptimize(t->table->RecordCount());
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
}

void BM_Append_Vector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Line> v;
    for (int i = 0; i < kRows; ++i) {
      v.push_back(Source()[static_cast<size_t>(i)]);
      Calculate(v.back());
    }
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
    db->AppendAll(kRows);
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
    t->AppendAll(kRows);
    benchmark::DoNotOptimize(t->table->RecordCount());
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------- insert in the middle

void BM_InsertMiddle_MemTable(benchmark::State& state) {
  LineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
    for (int i = 0; i < kMiddleInserts; ++i) {
      t.table->SetRecNo(t.table->RecordCount() / 2);
      t.table->Insert();
      t.Write(Source()[static_cast<size_t>(i)]);
      t.table->Post();
    }
  }
}

void BM_InsertMiddle_Vector(benchmark::State& state) {
  std::vector<Line> v(Source().begin(), Source().end());
  for (auto _ : state) {
    for (int i = 0; i < kMiddleInserts; ++i) {
      auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
      at = v.insert(at, Source()[static_cast<size_t>(i)]);
      Calculate(*at);
    }
  }
}

// ---------------------------------------------------------------- walk with calculated fields

void BM_Walk_MemTable(benchmark::State& state) {
  LineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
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
}

void BM_Walk_FrameworkVectorDataSet(benchmark::State& state) {
  FrameworkLineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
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
}

void BM_Walk_Vector(benchmark::State& state) {
  std::vector<Line> v(Source().begin(), Source().end());
  for (auto _ : state) {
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
}

void BM_Walk_SQLite(benchmark::State& state) {
  Sqlite db;
  db.AppendAll(kRows);
  for (auto _ : state) {
    double sum = 0;
    size_t chars = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT cins, miktar, fiyat, isk, kdv FROM lines", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string cins(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      const double t = sqlite3_column_double(st, 1) * sqlite3_column_double(st, 2) * (1 - sqlite3_column_double(st, 3) / 100);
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
  LineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
    t.table->SortOn("Cins", 0);
    state.PauseTiming();
    t.table->SortOn("", 0);
    state.ResumeTiming();
  }
}

void BM_SortTurkish_Vector(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Line> v(Source().begin(), Source().end());
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const Line& a, const Line& b) { return TurkishLess(a.cins, b.cins); });
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_SortOrdinal_MemTable(benchmark::State& state) {
  LineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
    t.table->SortOn("Cins", mtcoIgnoreLocale);
    state.PauseTiming();
    t.table->SortOn("", 0);
    state.ResumeTiming();
  }
}

void BM_SortOrdinal_Vector(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Line> v(Source().begin(), Source().end());
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const Line& a, const Line& b) { return a.cins < b.cins; });
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_SortOrdinal_SQLite(benchmark::State& state) {
  Sqlite db;
  db.AppendAll(kRows);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT rowid FROM lines ORDER BY cins", -1, &st, nullptr);
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n);
  }
}

// ---------------------------------------------------------------- Locate

void BM_LocateIndexed_MemTable(benchmark::State& state) {
  LineTable t;
  t.AppendAll(kRows);
  t.table->AddIndex("ByBarkod", "Barkod", TIndexOptions{});
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kLookups; ++i) {
      hits += t.table->Locate("Barkod", Variant(Source()[static_cast<size_t>((i * 97) % kRows)].barkod), TLocateOptions{});
    }
    if (hits != kLookups) state.SkipWithError("lookups missed");
  }
}

void BM_LocateUnindexed_MemTable(benchmark::State& state) {
  LineTable t;
  t.AppendAll(kRows);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kLookups / 10; ++i) {
      hits += t.table->Locate("Barkod", Variant(Source()[static_cast<size_t>((i * 997) % kRows)].barkod), TLocateOptions{});
    }
    if (hits != kLookups / 10) state.SkipWithError("lookups missed");
  }
}

void BM_LocateUnindexed_Vector(benchmark::State& state) {
  std::vector<Line> v(Source().begin(), Source().end());
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kLookups / 10; ++i) {
      const std::string& key = Source()[static_cast<size_t>((i * 997) % kRows)].barkod;
      hits += std::find_if(v.begin(), v.end(), [&](const Line& l) { return l.barkod == key; }) != v.end();
    }
    benchmark::DoNotOptimize(hits);
  }
}

void BM_LocateIndexed_Vector(benchmark::State& state) {
  // The vector's "index": a sorted copy of the keys with positions, searched by bisection.
  std::vector<std::pair<std::string, int>> keys;
  for (int i = 0; i < kRows; ++i) keys.emplace_back(Source()[static_cast<size_t>(i)].barkod, i);
  std::sort(keys.begin(), keys.end());
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kLookups; ++i) {
      const std::string& key = Source()[static_cast<size_t>((i * 97) % kRows)].barkod;
      auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key, -1));
      hits += it != keys.end() && it->first == key;
    }
    benchmark::DoNotOptimize(hits);
  }
}

void BM_LocateIndexed_SQLite(benchmark::State& state) {
  Sqlite db;
  db.AppendAll(kRows);
  sqlite3_exec(db.db, "CREATE INDEX ix_barkod ON lines (barkod)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.db, "SELECT rowid FROM lines WHERE barkod = ?", -1, &st, nullptr);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kLookups; ++i) {
      const std::string& key = Source()[static_cast<size_t>((i * 97) % kRows)].barkod;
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
    t.AppendAll(kRows);
    state.ResumeTiming();
    t.table->EmptyTable();
  }
}

void BM_Empty_Vector(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Line> v(Source().begin(), Source().end());
    state.ResumeTiming();
    v.clear();
    v.shrink_to_fit();
  }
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
      t->Write(Source()[static_cast<size_t>(i)]);
      t->table->Post();
    }
    benchmark::DoNotOptimize(total);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
}

#define VELMO_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(3)
VELMO_BENCH(BM_Append_MemTable);
VELMO_BENCH(BM_Append_Vector);
VELMO_BENCH(BM_Append_SQLite);
VELMO_BENCH(BM_Append_FrameworkVectorDataSet);
VELMO_BENCH(BM_InsertMiddle_MemTable);
VELMO_BENCH(BM_InsertMiddle_Vector);
VELMO_BENCH(BM_Walk_MemTable);
VELMO_BENCH(BM_Walk_Vector);
VELMO_BENCH(BM_Walk_SQLite);
VELMO_BENCH(BM_Walk_FrameworkVectorDataSet);
VELMO_BENCH(BM_SortTurkish_MemTable);
VELMO_BENCH(BM_SortTurkish_Vector);
VELMO_BENCH(BM_SortOrdinal_MemTable);
VELMO_BENCH(BM_SortOrdinal_Vector);
VELMO_BENCH(BM_SortOrdinal_SQLite);
VELMO_BENCH(BM_LocateIndexed_MemTable);
VELMO_BENCH(BM_LocateIndexed_Vector);
VELMO_BENCH(BM_LocateIndexed_SQLite);
VELMO_BENCH(BM_LocateUnindexed_MemTable);
VELMO_BENCH(BM_LocateUnindexed_Vector);
VELMO_BENCH(BM_Empty_MemTable);
VELMO_BENCH(BM_Empty_Vector);
VELMO_BENCH(BM_InvoiceRetotal1000_MemTable);

// Collects the time of each benchmark so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

double Find(const std::map<std::string, double>& m, const std::string& prefix) {
  for (const auto& [k, v] : m) {
    if (k.rfind(prefix, 0) == 0) return v;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Source();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const char* pairs[][3] = {
      {"append", "BM_Append_MemTable", "BM_Append_Vector"},
      {"append vs SQLite", "BM_Append_MemTable", "BM_Append_SQLite"},
      {"append vs framework vector set", "BM_Append_MemTable", "BM_Append_FrameworkVectorDataSet"},
      {"insert in the middle", "BM_InsertMiddle_MemTable", "BM_InsertMiddle_Vector"},
      {"walk with calculated fields", "BM_Walk_MemTable", "BM_Walk_Vector"},
      {"walk vs SQLite", "BM_Walk_MemTable", "BM_Walk_SQLite"},
      {"walk vs framework vector set", "BM_Walk_MemTable", "BM_Walk_FrameworkVectorDataSet"},
      {"sort, Turkish collation", "BM_SortTurkish_MemTable", "BM_SortTurkish_Vector"},
      {"sort, ordinal", "BM_SortOrdinal_MemTable", "BM_SortOrdinal_Vector"},
      {"sort vs SQLite (ordinal)", "BM_SortOrdinal_MemTable", "BM_SortOrdinal_SQLite"},
      {"indexed Locate", "BM_LocateIndexed_MemTable", "BM_LocateIndexed_Vector"},
      {"indexed Locate vs SQLite", "BM_LocateIndexed_MemTable", "BM_LocateIndexed_SQLite"},
      {"unindexed Locate", "BM_LocateUnindexed_MemTable", "BM_LocateUnindexed_Vector"},
      {"EmptyTable", "BM_Empty_MemTable", "BM_Empty_Vector"},
  };
  std::printf("\nRatios (memory table time / baseline time, lower is better):\n");
  for (auto& p : pairs) {
    const double a = Find(reporter.times, p[1]), b = Find(reporter.times, p[2]);
    if (a > 0 && b > 0) std::printf("  %-30s %8.2fx\n", p[0], a / b);
  }
  const double invoice = Find(reporter.times, "BM_InvoiceRetotal1000_MemTable");
  if (invoice > 0) std::printf("  1,000-line invoice, re-total on every post: %.1f ms\n", invoice);
  benchmark::Shutdown();
  return 0;
}
