// The invoice window against plain peers measured side by side in the same run; each counter
// is the median of three rounds of the ratio.
// - Opening a stored invoice of 1,000 lines with its totals and words, against fetching the
//   same lines with a raw Connector/C loop and totalling them once in plain C++ (goal: within
//   3x; scripts/invoice_open_instructions.sh counts the client instructions of both); and
//   3,000 lines against 1,000 (goal: at most 3.3x, the cost grows with the lines).
// - "Kaydet" of a stored invoice of 10 lines and of 1,000 lines on the firm's InnoDB tables (one
//   transaction, one log flush), against the same save on MyISAM tables, as every firm had them
//   before (goal: within 2x); the milliseconds per save are reported beside the ratio.
// - "Maliyet Al" on 100 lines whose products have 20,000 stored movements in all, against the
//   same history rows fetched by raw Connector/C queries (goal: within 2x).
#include <benchmark/benchmark.h>

#include "bench/invoicing/firm_bench.h"
#include "bench/invoicing/window_bench.h"

#include <QApplication>

#include <mysql.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ado_fat.h"
#include "app/firm_schema.h"
#include "invoicing/fat_gir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "tests/support/db/test_database.h"

namespace {

using windowbench::MedianRatio;
using windowbench::MedianSeconds;
using windowbench::Sample;

// A firm database with its tables, the window and DM on it, and a raw link beside them.
class Fixture : public windowbench::FirmBenchDatabase {
public:
    Fixture() : FirmBenchDatabase({"kvrtn", "kvrtm", "kvrtl", "kvrtf", "kvrte", "kvrtz"}) {
        std::string layout;
        for (const std::string& line : LayoutRowInsertLines(5))
            layout += line;
        db.Execute(layout);
        db.Execute("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01')");
        db.Execute(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat) SELECT CONCAT('P', LPAD(seq,4,'0')), "
            "CONCAT('Ürün ', seq), 'AD', seq % 4, ELT(1 + seq % 3, 1, 8, 18), 10 + seq % 50 "
            "FROM seq_0_to_2999");

        if (!FatGir) FatGir = new TFatGir(Application);
        FatGir->FormShow(nullptr);
    }

    ~Fixture() { FatGir->MTb->Close(); }

    // Rows of one query, every cell read as the window reads its fields.
    template <class Row>
    void Fetch(const std::string& sql, const Row& row) {
        mysql_real_query(raw.get(), sql.data(), sql.size());
        MYSQL_RES* result = mysql_store_result(raw.get());
        while (MYSQL_ROW cells = mysql_fetch_row(result))
            row(cells);
        mysql_free_result(result);
    }
};

double Number(const char* cell) { return cell ? std::strtod(cell, nullptr) : 0.0; }

void StoreInvoice(Fixture& f, const std::string& number, int lines) {
    f.db.Execute("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,K,Dvz,DvKur) VALUES ('" + number +
                 "',2,'2014-03-05','120.01','0','TL',1)");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,EkBilgi,K) "
        "SELECT CONCAT('P', LPAD(seq % 3000,4,'0')), '2014-03-05', 2, '" +
        number +
        "', seq + 1, ELT(1 + seq % 3, 1, 8, 18), 'TL', 1 + seq % 9, 10 + seq % 50, '120.01', seq % 5, '', '0' "
        "FROM seq_0_to_" +
        std::to_string(lines - 1));
}

// Kept out of line, so that scripts/invoice_open_instructions.sh can count inside them.
[[gnu::noinline]] void OpenInvoice(const std::string& number) {
    FatGir->Ev_Nosu->SetText(number);
    FatGir->CurFtp = 2;
    FatGir->ClearDocument();
    FatGir->LoadDocument();
}

// The same lines fetched raw and totalled once: per rate, amounts less discounts, VAT.
[[gnu::noinline]] void RawInvoice(Fixture& f, const std::string& number) {
    std::array<double, 100> sums{};
    std::array<double, 100> discounts{};
    f.Fetch("select kvrtm.*, kvrtl.* from kvrtm left join kvrtl on kvrtl.kodu=kvrtm.cins where kvrtm.fatno='" + number +
                "' and kvrtm.ftp=2 order by kvrtm.sr",
            [&](MYSQL_ROW row) {
                // Kdv 5, Miktar 7, Fiyat 8, isk 10.
                const double amount = Number(row[7]) * Number(row[8]);
                const auto rate = static_cast<size_t>(Number(row[5]));
                sums[rate] += amount;
                discounts[rate] += amount * Number(row[10]) * 0.01;
            });
    double total = 0;
    for (size_t r = 0; r < 100; ++r)
        total += (sums[r] - discounts[r]) * (1 + r * 0.01);
    benchmark::DoNotOptimize(total);
}

void BM_OpenStoredInvoice(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    StoreInvoice(f, "B-1000", 1000);
    StoreInvoice(f, "B-3000", 3000);
    Sample ratio;
    Sample thousand;
    Sample threeThousand;
    for (auto _ : state) {
        ratio = MedianRatio([&] { RawInvoice(f, "B-1000"); }, [] { OpenInvoice("B-1000"); });
        thousand = MedianSeconds([] { OpenInvoice("B-1000"); });
        threeThousand = MedianSeconds([] { OpenInvoice("B-3000"); });
    }
    state.counters["x_raw_1000"] = ratio.median;
    state.counters["x_raw_1000_low"] = ratio.low;
    state.counters["x_raw_1000_high"] = ratio.high;
    state.counters["ms_1000"] = thousand.median * 1e3;
    state.counters["ms_3000"] = threeThousand.median * 1e3;
    state.counters["x_3000_over_1000"] = threeThousand.median / thousand.median;
    state.counters["lines_loaded"] = FatGir->MTb->RecordCount();
}

// The whole "Kaydet" of the open document as the user presses it (the lock, the look at what
// another user may have stored meanwhile, the save, the read-back), its success box answered.
[[gnu::noinline]] void ClickSave() { FatGir->But_KaydetClick(nullptr); }

void SetDocumentEngine(Fixture& f, const char* engine) {
    f.db.Execute(std::string("ALTER TABLE kvrtn ENGINE=") + engine);
    f.db.Execute(std::string("ALTER TABLE kvrtm ENGINE=") + engine);
}

// Saving on the firm's InnoDB tables, one transaction and its log flush, against the same save
// on the MyISAM tables every firm had before (there each statement takes effect as it runs and
// nothing is flushed): three rounds, each switching the tables' engine between its two halves.
struct EngineSample {
    Sample ratio;
    double innodbMs = 0;
    double myisamMs = 0;
};

EngineSample SaveOnBothEngines(Fixture& f, const std::string& number) {
    std::vector<double> ratios;
    std::vector<double> innodb;
    std::vector<double> myisam;
    for (int round = 0; round < 3; ++round) {
        SetDocumentEngine(f, "InnoDB");
        OpenInvoice(number);
        innodb.push_back(MedianSeconds(ClickSave).median);
        SetDocumentEngine(f, "MyISAM");
        OpenInvoice(number);
        myisam.push_back(MedianSeconds(ClickSave).median);
        ratios.push_back(innodb.back() / myisam.back());
    }
    SetDocumentEngine(f, "InnoDB");
    return {windowbench::MedianOf(ratios), windowbench::MedianOf(innodb).median * 1e3,
            windowbench::MedianOf(myisam).median * 1e3};
}

void BM_SaveInvoice(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    StoreInvoice(f, "B-10", 10);
    StoreInvoice(f, "B-1000", 1000);
    FatGir->Ev_Tip->SetText("Alış Faturası");
    const MessageBoxHook previous = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    EngineSample ten;
    EngineSample thousand;
    for (auto _ : state) {
        ten = SaveOnBothEngines(f, "B-10");
        thousand = SaveOnBothEngines(f, "B-1000");
    }
    SetMessageBoxHook(previous);
    state.counters["x_myisam_10"] = ten.ratio.median;
    state.counters["x_myisam_10_low"] = ten.ratio.low;
    state.counters["x_myisam_10_high"] = ten.ratio.high;
    state.counters["ms_save_10"] = ten.innodbMs;
    state.counters["ms_save_10_myisam"] = ten.myisamMs;
    state.counters["x_myisam_1000"] = thousand.ratio.median;
    state.counters["ms_save_1000"] = thousand.innodbMs;
    state.counters["ms_save_1000_myisam"] = thousand.myisamMs;
}

void BM_MaliyetAl(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    // 100 products with 200 movements each before the sale's date: purchases, sales, returns.
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,isk) "
        "SELECT CONCAT('P', LPAD(seq % 100,4,'0')), '2014-01-01' + INTERVAL (seq DIV 100) DAY, "
        "ELT(1 + seq % 4, 2, 2, 5, 3), CONCAT('H', seq), 1, 18, 5 + seq % 7, 4 + seq % 11, 0 "
        "FROM seq_0_to_19999");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma) "
        "SELECT CONCAT('P', LPAD(seq,4,'0')), '2014-12-31', 5, 'S-100', seq + 1, 18, 1, 20, '120.01' "
        "FROM seq_0_to_99");
    FatGir->Ev_Nosu->SetText("S-100");
    FatGir->CurFtp = 5;
    FatGir->ClearDocument();
    FatGir->LoadDocument();
    FatGir->Tarih->SetText("31.12.2014");
    const auto raw = [&] {
        for (int p = 0; p < 100; ++p) {
            char code[8];
            std::snprintf(code, sizeof code, "P%04d", p);
            double worth = 0;
            f.Fetch(
                std::string("select * from kvrtm where Cins ='") + code +
                    "' and Tarih <='2014-12-31 00:00:00' and (FatNo <>'S-100' or Ftp <>5) order by Tarih,Ftp",
                [&](MYSQL_ROW row) { worth += Number(row[2]) + Number(row[7]) * Number(row[8]) * Number(row[10]); });
            benchmark::DoNotOptimize(worth);
        }
    };
    Sample ratio;
    for (auto _ : state)
        ratio = MedianRatio(raw, [] { FatGir->ComputeAllStockCosts(); });
    state.counters["x_raw_queries"] = ratio.median;
    state.counters["x_raw_queries_low"] = ratio.low;
    state.counters["x_raw_queries_high"] = ratio.high;
    FatGir->MTb->First();
    state.counters["first_line_cost"] = FatGir->MTbMinFiyat->AsFloat();
}

}  // namespace

BENCHMARK(BM_OpenStoredInvoice)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveInvoice)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MaliyetAl)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
