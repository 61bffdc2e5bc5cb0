// The production windows against plain peers measured side by side in the same run; each ratio
// is the median of three rounds.
// - Re-costing 200 production documents of 10 lines each (5 consumed, 5 made) over 100,000
//   stored kvrtm rows, against the same history rows fetched by raw Connector/C queries plus the
//   same UPDATEs sent raw (goal: within 3x). Also against a raw peer that adds the window's
//   per-document line query, which scans the table (FatNo has no index), to show what that
//   query shape costs. Statements sent and history rows fetched are reported.
// - "Maliyet Al" on 50 lines whose products have 2,000 stored movements each, against the raw
//   fetch of those rows (goal: within 2x).
#include <benchmark/benchmark.h>

#include "bench/invoicing/firm_bench.h"
#include "bench/invoicing/raw_rows.h"
#include "bench/invoicing/window_bench.h"

#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ado_fat.h"
#include "app/firm_schema.h"
#include "production/imalat_gir.h"
#include "production/imalat_guncelle.h"
#include "tests/support/db/test_database.h"

namespace {

using windowbench::MedianRatio;
using windowbench::MedianSeconds;
using windowbench::Sample;

constexpr int kDocuments = 200;
constexpr int kConsumedPerDocument = 5;
constexpr int kMadePerDocument = 5;

// A firm database with its tables, both windows and DM on it, and a raw link beside them.
class Fixture : public windowbench::FirmBenchDatabase {
public:
    Fixture() : FirmBenchDatabase({"kvrtn", "kvrtm", "kvrtl"}) {
        if (!ImalatGir) {
            ImalatGir = new TImalatGir(Application);
            ImGuncel = new TImGuncel(Application);
        }
    }


    // Rows of one query, every cell read as a number; gives the row count.
    long Fetch(const std::string& sql) {
        ++statements;
        mysql_real_query(raw.get(), sql.data(), sql.size());
        MYSQL_RES* result = mysql_store_result(raw.get());
        return ReadEveryCellAndFree(result);
    }

    void Send(const std::string& sql) {
        ++statements;
        mysql_real_query(raw.get(), sql.data(), sql.size());
    }

    long statements = 0;
};

std::string Code(const char* prefix, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "%s%04d", prefix, n);
    return code;
}

std::string DocumentNo(int n) { return Code("IM-", n); }

// 98,000 movements of 200 products (each begins with a purchase; purchases, purchases, a sale
// and a return in turn) and 200 production documents of 2,000 lines dated after them.
void StoreRecostingHistory(Fixture& f) {
    f.db.Execute(
        "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) SELECT CONCAT('P', LPAD(seq,4,'0')), 'Hammadde', 'KG', 0 "
        "FROM seq_0_to_199");
    f.db.Execute(
        "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) SELECT CONCAT('O', LPAD(seq,4,'0')), 'Mamul', 'AD', 2 "
        "FROM seq_0_to_999");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,isk,DvKur) "
        "SELECT CONCAT('P', LPAD(seq % 200,4,'0')), '2014-01-01' + INTERVAL (seq DIV 400) DAY, "
        "ELT(1 + (seq DIV 200) % 4, 2, 2, 5, 3), CONCAT('H', seq), 1, 18, 'TL', "
        "ELT(1 + (seq DIV 200) % 4, 10, 10, 5, 1), 4 + seq % 11, 0, 1 FROM seq_0_to_97999");
    f.db.Execute(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur) "
        "SELECT CONCAT('IM-', LPAD(seq,4,'0')), 17, '2014-10-01' + INTERVAL (seq DIV 10) DAY, 'Imalat', "
        "'TL', 1 FROM seq_0_to_199");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) "
        "SELECT CONCAT('P', LPAD((seq DIV 5 + seq % 5 * 41) % 200,4,'0')), "
        "'2014-10-01' + INTERVAL (seq DIV 50) DAY, 7, CONCAT('IM-', LPAD(seq DIV 5,4,'0')), "
        "1001 + seq % 5, 0, 'TL', 2, 1, 'Imalat', 0, 1 FROM seq_0_to_999");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) "
        "SELECT CONCAT('O', LPAD(seq,4,'0')), '2014-10-01' + INTERVAL (seq DIV 50) DAY, 1, "
        "CONCAT('IM-', LPAD(seq DIV 5,4,'0')), 1 + seq % 5, 0, 'TL', 1, 1, 'Imalat', 0, 1 "
        "FROM seq_0_to_999");
}

void Recost() {
    ImGuncel->Memo1->Clear();
    ImGuncel->BatchError = 0;
    ImGuncel->TarihA->SetDate(EncodeDate(2014, 1, 1));
    ImGuncel->TarihB->SetDate(EncodeDate(2014, 12, 31));
    ImGuncel->But_YapClick(nullptr);
}

// The window's history queries and updates, raw; with `documentScans`, also its line query per
// document. Gives the history rows fetched.
long RawRecost(Fixture& f, bool documentScans) {
    long rows = 0;
    f.Fetch(
        "select Fatura from kvrtn where Ftp=17 and Tarih >='2014-01-01' and Tarih <='2014-12-31' "
        "order by Tarih, Fatura");
    for (int d = 0; d < kDocuments; ++d) {
        const std::string number = DocumentNo(d);
        if (documentScans)
            f.Fetch(
                "select kvrtm.*, kvrtl.HesTipi, kvrtl.Simge from kvrtm right join kvrtl on "
                "kvrtl.Kodu=kvrtm.Cins where kvrtm.FatNo='" +
                number + "' and (kvrtm.Ftp=1 or kvrtm.Ftp=7) order by kvrtm.Ftp, kvrtm.Sr");
        for (int line = 0; line < kConsumedPerDocument; ++line) {
            const std::string code = Code("P", (d + line * 41) % 200);
            rows += f.Fetch("select * from kvrtm where Cins='" + code +
                            "' and Tarih <='2014-12-31 00:00:00' and (FatNo !='" + number +
                            "' or (Ftp <> 1 and Ftp <> 7)) order by Tarih,Ftp");
        }
        for (int line = 0; line < kConsumedPerDocument; ++line)
            f.Send("UPDATE kvrtm SET Fiyat=Fiyat where Cins='" + Code("P", (d + line * 41) % 200) + "' and FatNo='" +
                   number + "' and Ftp=7 and Sr=" + std::to_string(1001 + line));
        for (int line = 0; line < kMadePerDocument; ++line)
            f.Send("UPDATE kvrtm SET Fiyat=Fiyat where Cins='" + Code("O", d * 5 + line) + "' and FatNo='" + number +
                   "' and Ftp=1 and Sr=" + std::to_string(1 + line));
    }
    return rows;
}

void BM_Recosting(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    StoreRecostingHistory(f);
    ImGuncel->FormShow(nullptr);
    Recost();  // the first run settles the prices; the measured runs rewrite the same ones
    Sample ratio;
    Sample withScans;
    Sample window;
    long historyRows = 0;
    for (auto _ : state) {
        ratio = MedianRatio([&] { historyRows = RawRecost(f, false); }, Recost);
        withScans = MedianRatio([&] { RawRecost(f, true); }, Recost);
        window = MedianSeconds(Recost);
    }
    f.statements = 0;
    RawRecost(f, true);
    state.counters["x_raw_history_and_updates"] = ratio.median;
    state.counters["x_raw_low"] = ratio.low;
    state.counters["x_raw_high"] = ratio.high;
    state.counters["x_raw_with_document_scans"] = withScans.median;
    state.counters["ms_window"] = window.median * 1e3;
    state.counters["statements"] = static_cast<double>(f.statements);
    state.counters["history_rows"] = static_cast<double>(historyRows);
    state.counters["batch_error"] = ImGuncel->BatchError;
    const std::string last = ImGuncel->Memo1->Lines().Count() > 0
                                 ? ImGuncel->Memo1->Lines()[ImGuncel->Memo1->Lines().Count() - 1]
                                 : std::string();
    state.SetLabel(last);
}

void BM_MaliyetAl(benchmark::State& state) {
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    // 50 products with 2,000 movements each before the document's date.
    f.db.Execute(
        "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) SELECT CONCAT('P', LPAD(seq,4,'0')), 'Hammadde', 'KG', 0 "
        "FROM seq_0_to_49");
    f.db.Execute(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,isk,DvKur) "
        "SELECT CONCAT('P', LPAD(seq % 50,4,'0')), '2014-01-01' + INTERVAL (seq DIV 400) DAY, "
        "ELT(1 + (seq DIV 50) % 4, 2, 2, 5, 3), CONCAT('H', seq), 1, 18, 'TL', "
        "ELT(1 + (seq DIV 50) % 4, 10, 10, 5, 1), 4 + seq % 11, 0, 1 FROM seq_0_to_99999");
    TImalatGir& w = *ImalatGir;
    w.FormShow(nullptr);
    w.Ev_Nosu->SetText("M-1");
    w.Tarih->SetText("31.12.2014");
    for (int p = 0; p < 50; ++p) {
        w.MTb->Append();
        w.MTbCins->SetAsString(Code("P", p));
        w.MTbHTip->SetAsInteger(0);
        w.MTbMiktar->SetAsFloat(1);
        w.MTb->Post();
    }
    w.MTb->First();
    long rows = 0;
    const auto raw = [&] {
        rows = 0;
        for (int p = 0; p < 50; ++p)
            rows += f.Fetch("select * from kvrtm where Cins ='" + Code("P", p) +
                            "' and Tarih <='2014-12-31 00:00:00' and (FatNo <>'M-1' or (Ftp <> 1 and Ftp <> 7)) "
                            "order by Tarih,Ftp");
    };
    Sample ratio;
    for (auto _ : state)
        ratio = MedianRatio(raw, [&] { w.ComputeAllStockCosts(); });
    state.counters["x_raw_fetch"] = ratio.median;
    state.counters["x_raw_fetch_low"] = ratio.low;
    state.counters["x_raw_fetch_high"] = ratio.high;
    state.counters["history_rows"] = static_cast<double>(rows);
    w.MTb->First();
    state.counters["first_line_cost"] = w.MTbFiyat->AsFloat();
    w.MTb->Close();
    w.MTb2->Close();
}

}  // namespace

BENCHMARK(BM_Recosting)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MaliyetAl)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
