// The stock windows against plain peers measured side by side in the same run; each ratio is
// the median of three rounds.
// - "Stok Envanter" over 2,000 products x 50 lines (100,000 kvrtm rows), from the show to the
//   filled grid, against fetching the same ordered rows by a raw Connector/C loop (goal: 2x);
//   the process's peak memory is reported.
// - The opening stock opened on 100,000 kvrtm rows, the document browser on 20,000 headers and
//   the stock card scrolled over 100 products, each against its raw fetch (goal: 2x).
#include <benchmark/benchmark.h>

#include "bench/invoicing/firm_bench.h"
#include "bench/invoicing/window_bench.h"

#include <mysql.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/ado_fat.h"
#include "app/firm_schema.h"
#include "production/ev_panel.h"
#include "production/fat_devir.h"
#include "production/stkenvprm.h"
#include "production/stokenvan.h"
#include "production/urpanel.h"
#include "tests/support/db/test_database.h"

namespace {

using windowbench::MedianRatio;
using windowbench::MedianSeconds;
using windowbench::Sample;

// A firm database with 2,000 products of 50 movements each and 20,000 sales headers, the
// stock windows and DM on it, and a raw link beside them.
class Fixture : public windowbench::FirmBenchDatabase {
public:
    Fixture() : FirmBenchDatabase({"kvrtn", "kvrtm", "kvrtl", "kvrtf"}) {
        db.Execute("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01')");
        db.Execute(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat) SELECT CONCAT('P', LPAD(seq,4,'0')), "
            "CONCAT('Ürün ', seq), 'AD', 3, 18, 10 FROM seq_0_to_1999");
        // Per product: an opening, then purchases, sales and returns over the year.
        db.Execute(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,isk,K,DvKur) "
            "SELECT CONCAT('P', LPAD(seq % 2000,4,'0')), '2014-01-01' + INTERVAL (seq DIV 2000) * 7 DAY, "
            "IF(seq < 2000, 0, ELT(1 + seq % 4, 2, 5, 2, 3)), IF(seq < 2000, '', CONCAT('E', seq)), "
            "IF(seq < 2000, 0, 1), 18, 'TL', 1 + seq % 9, 4 + seq % 11, 0, '1', 1 FROM seq_0_to_99999");
        db.Execute(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Referans) SELECT CONCAT('S', seq), 5, "
            "'2014-01-01' + INTERVAL seq % 365 DAY, '120.01', IF(seq % 2, '', 'Sipariş') FROM seq_0_to_19999");

        if (!StokFlt) {
            StokFlt = new TStokFlt(Application);
            StkEnvan = new TStkEnvan(Application);
            FatDevir = new TFatDevir(Application);
            EvPanel = new TEvPanel(Application);
            UrunPanel = new TUrunPanel(Application);
        }
    }


    // Every cell of every row of one query read, as a window reads its fields.
    size_t Fetch(const std::string& sql) {
        mysql_real_query(raw.get(), sql.data(), sql.size());
        MYSQL_RES* result = mysql_store_result(raw.get());
        const unsigned columns = mysql_num_fields(result);
        size_t bytes = 0;
        while (MYSQL_ROW cells = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned c = 0; c < columns; ++c)
                bytes += cells[c] ? std::string(cells[c], lengths[c]).size() : 0;
        }
        mysql_free_result(result);
        benchmark::DoNotOptimize(bytes);
        return bytes;
    }
};

// The process's peak resident memory in megabytes.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}


void ReportRatio(benchmark::State& state, const Sample& ratio) {
    state.counters["x_raw_fetch"] = ratio.median;
    state.counters["x_raw_fetch_low"] = ratio.low;
    state.counters["x_raw_fetch_high"] = ratio.high;
}

void BM_Inventory(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    StokFlt->IlkHes->SetText("00");
    StokFlt->SonHes->SetText("ZZZ");
    StokFlt->IlkTar->SetText("01.06.2014");
    StokFlt->SonTar->SetText("31.12.2014");
    int rows = 0;
    const auto inventory = [&] {
        StkEnvan->FormShow(nullptr);
        rows = StkEnvan->Env->RecordCount();
        TCloseAction action = caHide;
        StkEnvan->FormClose(nullptr, action);
    };
    const auto raw = [&] {
        f.Fetch(
            "select kvrtm.* , kvrtl.Adi from kvrtm left join kvrtl on kvrtl.Kodu=kvrtm.Cins where kvrtm.Cins "
            ">='00' and kvrtm.Cins <='ZZZ' and kvrtm.Tarih <='2014-12-31 00:00:00' order by "
            "kvrtm.Cins,kvrtm.Tarih,kvrtm.Ftp");
    };
    Sample ratio, seconds;
    for (auto _ : state) {
        ratio = MedianRatio(raw, inventory);
        seconds = MedianSeconds(inventory);
    }
    ReportRatio(state, ratio);
    state.counters["ms_inventory"] = seconds.median * 1e3;
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_OpeningStock(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    int visible = 0;
    const auto window = [&] {
        FatDevir->FormShow(nullptr);
        visible = FatDevir->TableFtr->RecordCount();
        TCloseAction action = caHide;
        FatDevir->FormClose(nullptr, action);
    };
    Sample ratio, seconds;
    for (auto _ : state) {
        ratio = MedianRatio([&] { f.Fetch("select * from kvrtm"); }, window);
        seconds = MedianSeconds(window);
    }
    ReportRatio(state, ratio);
    state.counters["ms_open"] = seconds.median * 1e3;
    state.counters["rows_visible"] = visible;
}

void BM_DocumentBrowser(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    int listed = 0;
    const auto window = [&] {
        EvPanel->FormShow(nullptr);
        listed = EvPanel->TableFts->RecordCount();
        TCloseAction action = caHide;
        EvPanel->FormClose(nullptr, action);
    };
    const auto raw = [&] {
        f.Fetch(
            "select kvrtn.*, kvrtf.ADI from kvrtn left join kvrtf on kvrtn.Firma = kvrtf.KARTON where "
            "kvrtn.ftp = 5 order by kvrtn.tarih");
    };
    Sample ratio, seconds;
    for (auto _ : state) {
        ratio = MedianRatio(raw, window);
        seconds = MedianSeconds(window);
    }
    ReportRatio(state, ratio);
    state.counters["ms_open"] = seconds.median * 1e3;
    state.counters["headers"] = listed;
}

// The card scrolled over its first 100 products, and its raw peer: each a function of its own,
// which scripts/stock_card_instructions.sh counts by name.
[[gnu::noinline]] void ScrollStockCard() {
    UrunPanel->FormShow(nullptr);
    for (int p = 1; p < 100; ++p)
        UrunPanel->TableHp->Next();
    TCloseAction action = caHide;
    UrunPanel->FormClose(nullptr, action);
}

[[gnu::noinline]] void FetchStockCardRows(Fixture& f) {
    f.Fetch("select * from kvrtl");
    for (int p = 0; p < 100; ++p) {
        char code[8];
        std::snprintf(code, sizeof code, "P%04d", p);
        f.Fetch(std::string("select * from kvrtm where cins='") + code +
                "' and Tarih<='2099-12-31 00:00:00' order by Tarih,Ftp");
    }
}

void BM_StockCardScroll(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const auto card = [&] { ScrollStockCard(); };
    const auto raw = [&] { FetchStockCardRows(f); };
    Sample ratio, seconds;
    for (auto _ : state) {
        ratio = MedianRatio(raw, card);
        seconds = MedianSeconds(card);
    }
    ReportRatio(state, ratio);
    state.counters["ms_100_products"] = seconds.median * 1e3;
}

}  // namespace

BENCHMARK(BM_Inventory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpeningStock)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DocumentBrowser)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockCardScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
