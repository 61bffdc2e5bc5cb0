// The product picker open on 100,000 products: one keystroke in its search box that matches
// no code (the whole list is searched), keys with Turkish first letters among them, against a
// scan of the same codes held in a std::vector under the same Turkish case rule; the goal is
// at most 5 ms per keystroke. Also
// what opening the picker's table costs a caller.
#include <benchmark/benchmark.h>

#include "bench/invoicing/window_bench.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "platform/ui/forms.h"
#include "tests/support/db/test_database.h"

namespace {

constexpr int Products = 100000;

const char* const KvrtlTable =
    "CREATE TABLE kvrtl(Kodu char(25) NOT NULL, Adi char(50) NULL, Simge char(3) NULL, HesTipi int NULL, "
    "KDV decimal(12,4) NULL, Fiyat decimal(18,4) NULL, Lira char(4) NULL, Ltipi int NULL, Rsm char(8) NULL, "
    "Firma char(12) NULL, Detay1 char(50) NULL, Detay2 char(50) NULL, Detay3 char(29) NULL, PRIMARY KEY (Kodu)"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5";

// Pairs of keys that begin no code, typed in turn so that every keystroke searches: the
// search walks every row and stays where it was. Turkish first letters, and a plain one.
const char* const MissingKeys[][2] = {{"ŞEKER-X", "ŞEKER-Y"}, {"İNCİ-X", "İNCİ-Y"}, {"Q", "QW"}};

struct Fixture {
    velmo::testdb::TestDatabase db;
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TDbConnection* conn = nullptr;
    TUrunPlan* picker = nullptr;

    Fixture() {
        db.Execute(KvrtlTable);
        db.Execute(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) "
            "SELECT CONCAT(ELT(1 + seq % 6, 'ÇELİK', 'CAM', 'DERE', 'IŞIK', 'İNCİ', 'ŞEKER'), '-', seq), "
            "CONCAT('Ürün adı ', seq), 'ad', seq % 6, 18, seq * 1.25, 'TL' FROM seq_1_to_100000");
        conn = new TDbConnection(owner.get());
        const auto& s = db.Settings();
        conn->HostName = s.host;
        conn->Port = s.port;
        conn->User = s.user;
        conn->Password = s.password;
        conn->Database = db.Name();
        conn->Properties = {"codepage=latin5"};
        picker = new TUrunPlan(Application);
        picker->TableU->SetConnection(conn);
        picker->TableU->Open();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PickerKeystroke(benchmark::State& state) {
    Fixture& f = Shared();
    if (f.picker->TableU->RecordCount() != Products) {
        state.SkipWithError("product table not filled");
        return;
    }
    const auto& keys = MissingKeys[state.range(0)];
    const std::string before = f.picker->TableUKodu->AsString();
    size_t i = 0;
    for (auto _ : state) {
        f.picker->Edit1->SetText(keys[i++ % 2]);
        benchmark::DoNotOptimize(f.picker->TableUKodu->AsString());
    }
    if (f.picker->TableUKodu->AsString() != before) state.SkipWithError("the search moved although nothing matched");
}

// What a caller pays once per pick: reading the whole table and the picker's list of codes.
void BM_PickerOpen(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.picker->TableU->Close();
        f.picker->TableU->Open();
    }
    state.counters["rows"] = f.picker->TableU->RecordCount();
}

// Baseline: the same codes in memory with the same Turkish case-blind rule, the codes
// upper-cased once as they are loaded and the key once per keystroke.
void BM_VectorScanTurkish(benchmark::State& state) {
    std::vector<std::string> codes;
    codes.reserve(Products);
    const char* const stems[] = {"ÇELİK", "CAM", "DERE", "IŞIK", "İNCİ", "ŞEKER"};
    for (int seq = 1; seq <= Products; ++seq)
        codes.push_back(AnsiUpperCase(std::string(stems[seq % 6]) + "-" + std::to_string(seq)));
    const auto& keys = MissingKeys[state.range(0)];
    size_t i = 0;
    for (auto _ : state) {
        const std::string key = AnsiUpperCase(keys[i++ % 2]);
        size_t found = codes.size();
        for (size_t r = 0; r < codes.size() && found == codes.size(); ++r) {
            if (codes[r].compare(0, key.size(), key) == 0) found = r;
        }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(BM_VectorScanTurkish)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
