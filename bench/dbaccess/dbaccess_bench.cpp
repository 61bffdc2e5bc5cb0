// Fetching 100,000 document lines through TDbReadOnlyQuery against a plain Connector/C
// loop of the same query, 1,000 single-row posts against 1,000 plain INSERTs, and sorting
// 100,000 rows by a text column in Turkish order. Ratios appear as counters.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/datasets.h"
#include "platform/rtl/locale.h"
#include "tests/support/db/test_database.h"

namespace {

constexpr int FetchRows = 100000;
constexpr int Posts = 1000;
const char* const FetchQuery = "SELECT * FROM kvrtm";

const char* const KvrtmTable =
    "CREATE TABLE kvrtm(Cins char(25) NOT NULL, Tarih datetime NOT NULL, Ftp int NOT NULL, FatNo char(14) NOT NULL, "
    "Sr int NOT NULL, Kdv decimal(4,2) NULL, Dvz char(3) NULL, Miktar decimal(18,4) NULL, Fiyat decimal(14,6) NULL, "
    "Firma char(12) NULL, isk decimal(10,4) NULL, Blg char(10) NULL, Rf decimal(18, 0) NULL, Irsaliye char(10) NULL, "
    "EkBilgi char(40) NULL, Y char(1) NULL, K char(1) NULL, DvKur decimal(12,4) NULL, "
    "tvk_a smallint(4) NULL DEFAULT '0', tvk_b smallint(4) NULL DEFAULT '0', PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr)"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5";

// One database with the rows, shared by every benchmark of the run.
struct Fixture {
    velmo::testdb::TestDatabase db;
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TDbConnection* conn = nullptr;

    Fixture() {
        db.Execute(KvrtmTable);
        db.Execute(
            "INSERT INTO kvrtm SELECT CONCAT(ELT(1 + seq % 6, 'Çelik', 'Cam', 'Dere', 'Işık', 'İnci', 'Şeker'), seq), "
            "'2014-03-05' + INTERVAL seq % 365 DAY, 5, CONCAT('F', seq DIV 10), seq % 10, 18, 'TL', seq / 7, "
            "seq * 1.25, 'Firma', 0, NULL, NULL, NULL, 'Ek bilgi ığüşöç', '0', '0', 1, 0, 0 FROM seq_1_to_100000");
        db.Execute("CREATE TABLE posts LIKE kvrtm");
        conn = new TDbConnection(owner.get());
        const auto& s = db.Settings();
        conn->HostName = s.host;
        conn->Port = s.port;
        conn->User = s.user;
        conn->Password = s.password;
        conn->Database = db.Name();
        conn->Properties = {"codepage=latin5"};
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

MYSQL* RawLink() {
    static MYSQL* link = [] {
        auto& f = Shared();
        MYSQL* m = mysql_init(nullptr);
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin5");
        const auto& s = f.db.Settings();
        if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), f.db.Name().c_str(),
                                static_cast<unsigned>(s.port), nullptr, 0))
            throw std::runtime_error(mysql_error(m));
        return m;
    }();
    return link;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The plain loop: send, store, touch every row's lengths.
std::size_t RawFetch() {
    MYSQL* m = RawLink();
    if (mysql_query(m, FetchQuery) != 0) throw std::runtime_error(mysql_error(m));
    MYSQL_RES* res = mysql_store_result(m);
    std::size_t bytes = 0;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i) bytes += row[i] ? lengths[i] : 0;
    }
    mysql_free_result(res);
    return bytes;
}

// The same rows through the dataset: open, walk every row, read two fields.
double DatasetFetch(TDbReadOnlyQuery* q) {
    q->Open();
    double sum = 0;
    TField* amount = q->FieldByName("Miktar");
    TField* code = q->FieldByName("Cins");
    while (!q->Eof()) {
        sum += amount->AsFloat() + static_cast<double>(code->AsString().size());
        q->Next();
    }
    q->Close();
    return sum;
}

void BM_FetchRawLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RawFetch());
    state.SetItemsProcessed(state.iterations() * FetchRows);
}
BENCHMARK(BM_FetchRawLoop)->Unit(benchmark::kMillisecond);

void BM_FetchDataset(benchmark::State& state) {
    auto& f = Shared();
    auto* q = new TDbReadOnlyQuery(f.owner.get());
    q->SetConnection(f.conn);
    q->SQL.SetText(FetchQuery);
    for (auto _ : state) benchmark::DoNotOptimize(DatasetFetch(q));
    state.SetItemsProcessed(state.iterations() * FetchRows);
    delete q;
}
BENCHMARK(BM_FetchDataset)->Unit(benchmark::kMillisecond);

// Both in the same iteration, so that the ratio compares like with like.
void BM_FetchRatio(benchmark::State& state) {
    auto& f = Shared();
    auto* q = new TDbReadOnlyQuery(f.owner.get());
    q->SetConnection(f.conn);
    q->SQL.SetText(FetchQuery);
    double raw = 0, dataset = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RawFetch());
        raw += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DatasetFetch(q));
        dataset += Seconds(t0);
    }
    state.counters["raw_ms"] = raw * 1000 / static_cast<double>(state.iterations());
    state.counters["dataset_ms"] = dataset * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = dataset / raw;  // goal: at most 2
    delete q;
}
BENCHMARK(BM_FetchRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PostRatio(benchmark::State& state) {
    auto& f = Shared();
    auto* t = new TDbTable(f.owner.get());
    t->SetConnection(f.conn);
    t->SetTableName("posts");
    MYSQL* m = RawLink();
    double raw = 0, dataset = 0;
    int round = 0;
    for (auto _ : state) {
        f.db.Execute("DELETE FROM posts");
        ++round;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < Posts; ++i) {
            const std::string sql = "INSERT INTO posts (Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,tvk_a,tvk_b) VALUES ('R" +
                                    std::to_string(i) + "','2014-03-05 00:00:00',5,'" + std::to_string(round) +
                                    "',1,2.5,10.25,0,0)";
            if (mysql_query(m, sql.c_str()) != 0) throw std::runtime_error(mysql_error(m));
        }
        raw += Seconds(t0);
        t->Open();
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < Posts; ++i) {
            t->Append();
            t->FieldByName("Cins")->SetAsString("D" + std::to_string(i));
            t->FieldByName("Tarih")->SetAsDateTime(EncodeDate(2014, 3, 5));
            t->FieldByName("Ftp")->SetAsInteger(5);
            t->FieldByName("FatNo")->SetAsString(std::to_string(round));
            t->FieldByName("Sr")->SetAsInteger(1);
            t->FieldByName("Miktar")->SetAsFloat(2.5);
            t->FieldByName("Fiyat")->SetAsFloat(10.25);
            t->Post();
        }
        dataset += Seconds(t0);
        t->Close();
    }
    state.counters["raw_ms"] = raw * 1000 / static_cast<double>(state.iterations());
    state.counters["dataset_ms"] = dataset * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = dataset / raw;
    delete t;
}
BENCHMARK(BM_PostRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sorting the open rows by a text column; goal: under 0.5 s.
void BM_SortTurkishText(benchmark::State& state) {
    auto& f = Shared();
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto* q = new TDbReadOnlyQuery(f.owner.get());
    q->SetConnection(f.conn);
    q->SQL.SetText(FetchQuery);
    q->Open();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        q->SetIndexFieldNames(descending ? "Cins Desc" : "Cins");
    }
    state.SetItemsProcessed(state.iterations() * FetchRows);
    delete q;
}
BENCHMARK(BM_SortTurkishText)->Unit(benchmark::kMillisecond);

// 100 posts into an open table of 10,000 or 100,000 rows, its order set by IndexFieldNames
// (second argument 1) or not (0); the goal is at most twice the unsorted post at every size.
void BM_PostIntoOpenTable(benchmark::State& state) {
    auto& f = Shared();
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const auto rows = state.range(0);
    const bool sorted = state.range(1) != 0;
    const std::string table = "open" + std::to_string(rows);
    static std::set<std::string> made;
    if (made.insert(table).second) {
        f.db.Execute("CREATE TABLE " + table + " LIKE kvrtm");
        f.db.Execute("INSERT INTO " + table + " SELECT * FROM kvrtm LIMIT " + std::to_string(rows));
    }
    auto* t = new TDbTable(f.owner.get());
    t->SetConnection(f.conn);
    t->SetTableName(table);
    t->Open();
    if (sorted) t->SetIndexFieldNames("Cins");
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 100; ++i) {
            t->Append();
            t->FieldByName("Cins")->SetAsString("Şeker-" + std::to_string(round) + "-" + std::to_string(i));
            t->FieldByName("Tarih")->SetAsDateTime(EncodeDate(2014, 3, 5));
            t->FieldByName("Ftp")->SetAsInteger(sorted ? 7 : 6);
            t->FieldByName("FatNo")->SetAsString("P");
            t->FieldByName("Sr")->SetAsInteger(i);
            t->Post();
        }
    }
    delete t;
    f.db.Execute("DELETE FROM " + table + " WHERE FatNo = 'P'");
}
BENCHMARK(BM_PostIntoOpenTable)->Args({10000, 0})->Args({10000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
