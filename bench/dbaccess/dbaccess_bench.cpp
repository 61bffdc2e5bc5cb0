// Fetching 100,000 document lines through TDbReadOnlyQuery against a plain Connector/C loop of
// the same query converting the same values (two columns, or all twenty), 1,000 single-row
// posts against 1,000 plain INSERTs, and sorting 100,000 rows by a text column in Turkish
// order. Ratios appear as counters.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// ---- the plain loop's own conversions, as a program without the layer would write them

int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// "YYYY-MM-DD[ HH:MM:SS]" as days since 30.12.1899 with the time as the fraction.
double DecodeDateTime(const char* p, unsigned long length) {
    if (length < 10) return 0;
    int y = Digits(p, 4);
    const int m = Digits(p + 5, 2), d = Digits(p + 8, 2);
    // Days from the civil date (proleptic Gregorian), shifted to the 1899-12-30 epoch.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    double days = era * 146097.0 + doe - 693899.0;  // 693899: 1899-12-30 counted from 0000-03-01
    if (length >= 19) days += (Digits(p + 11, 2) * 3600 + Digits(p + 14, 2) * 60 + Digits(p + 17, 2)) / 86400.0;
    return days;
}

// latin5 (ISO-8859-9) into UTF-8: latin-1 but for six Turkish letters.
void Latin5ToUtf8Plain(const char* p, unsigned long length, std::string& out) {
    out.clear();
    for (unsigned long i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        unsigned c = b;
        switch (b) {
            case 0xD0: c = 0x011E; break;
            case 0xDD: c = 0x0130; break;
            case 0xDE: c = 0x015E; break;
            case 0xF0: c = 0x011F; break;
            case 0xFD: c = 0x0131; break;
            case 0xFE: c = 0x015F; break;
            default: break;
        }
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

enum class Kind { Integer, Number, DateTime, Text };

Kind KindOf(const MYSQL_FIELD& f) {
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR: return Kind::Integer;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return Kind::Number;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return Kind::DateTime;
        default: return Kind::Text;
    }
}

// The plain loop: send, store, and convert every value of every row into what the program
// holds (numbers parsed, dates decoded, latin5 texts turned into UTF-8), as the dataset does;
// with onlyCodeAndAmount, only the two columns a window reads (Cins and Miktar).
// The fetch loops are kept out of line whatever the build type: scripts/fetch_instructions.sh
// counts the instructions inside each by its name.
[[gnu::noinline]] std::size_t RawFetch(bool onlyCodeAndAmount = false) {
    MYSQL* m = RawLink();
    if (mysql_query(m, FetchQuery) != 0) throw std::runtime_error(mysql_error(m));
    MYSQL_RES* res = mysql_store_result(m);
    const unsigned n = mysql_num_fields(res);
    std::vector<Kind> kinds(n);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    std::vector<unsigned> read;
    for (unsigned i = 0; i < n; ++i) {
        kinds[i] = KindOf(fields[i]);
        const std::string name = fields[i].name;
        if (!onlyCodeAndAmount || name == "Cins" || name == "Miktar") read.push_back(i);
    }
    std::vector<double> numbers(n);
    std::vector<std::string> texts(n);
    std::size_t check = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (const unsigned i : read) {
            if (row[i] == nullptr) {
                numbers[i] = 0;
                texts[i].clear();
                continue;
            }
            const char* p = row[i];
            switch (kinds[i]) {
                case Kind::Integer: {
                    long long v = 0;
                    std::from_chars(p, p + lengths[i], v);
                    numbers[i] = static_cast<double>(v);
                    break;
                }
                case Kind::Number: std::from_chars(p, p + lengths[i], numbers[i]); break;
                case Kind::DateTime: numbers[i] = DecodeDateTime(p, lengths[i]); break;
                case Kind::Text: Latin5ToUtf8Plain(p, lengths[i], texts[i]); break;
            }
        }
        check += texts[0].size() + static_cast<std::size_t>(numbers[7]);
    }
    mysql_free_result(res);
    return check;
}

// The same rows through the dataset: open, walk every row, read two fields.
[[gnu::noinline]] double DatasetFetch(TDbReadOnlyQuery* q) {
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

// The same rows through the dataset, reading every field as what it holds.
[[gnu::noinline]] double DatasetFetchAll(TDbReadOnlyQuery* q) {
    q->Open();
    double sum = 0;
    std::vector<TField*> fields;
    for (int i = 0; i < q->Fields.Count(); ++i)
        fields.push_back(q->Fields[i]);
    while (!q->Eof()) {
        for (TField* f : fields) {
            switch (f->DataType()) {
                case ftString:
                case ftFixedChar:
                case ftWideString:
                case ftMemo: sum += static_cast<double>(f->AsString().size()); break;
                case ftDate:
                case ftTime:
                case ftDateTime:
                case ftTimeStamp: sum += f->AsDateTime(); break;
                default: sum += f->AsFloat(); break;
            }
        }
        q->Next();
    }
    q->Close();
    return sum;
}

// The dataset's time over a raw loop's, both in the same iteration so that the ratio compares
// like with like.
template <class Raw, class Dataset>
void FetchRatio(benchmark::State& state, Raw raw, Dataset dataset) {
    auto& f = Shared();
    auto* q = new TDbReadOnlyQuery(f.owner.get());
    q->SetConnection(f.conn);
    q->SQL.SetText(FetchQuery);
    double rawSeconds = 0, datasetSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw());
        rawSeconds += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dataset(q));
        datasetSeconds += Seconds(t0);
    }
    state.counters["raw_ms"] = rawSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["dataset_ms"] = datasetSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = datasetSeconds / rawSeconds;
    delete q;
}

// Two of the twenty columns read: against the raw loop converting the same two.
void BM_FetchTwoOfTwentyRatio(benchmark::State& state) {
    FetchRatio(
        state, [] { return RawFetch(true); }, DatasetFetch);
}
BENCHMARK(BM_FetchTwoOfTwentyRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every column read: against the raw loop converting every value.
void BM_FetchAllColumnsRatio(benchmark::State& state) {
    FetchRatio(
        state, [] { return RawFetch(); }, DatasetFetchAll);
}
BENCHMARK(BM_FetchAllColumnsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FetchRawLoop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RawFetch());
    state.SetItemsProcessed(state.iterations() * FetchRows);
}
BENCHMARK(BM_FetchRawLoop)->Unit(benchmark::kMillisecond);

void BM_FetchDataset(benchmark::State& state) {
    auto& f = Shared();
    auto* q = new TDbReadOnlyQuery(f.owner.get());
    q->SetConnection(f.conn);
    q->SQL.SetText(FetchQuery);
    for (auto _ : state)
        benchmark::DoNotOptimize(DatasetFetch(q));
    state.SetItemsProcessed(state.iterations() * FetchRows);
    delete q;
}
BENCHMARK(BM_FetchDataset)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PostIntoOpenTable)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
