// The issued-invoice report and the HTML export, each against its plain peer measured side by
// side in the same run; the counters are the median of three rounds of the ratio.
// - The report built on show over 100,000 stored lines, against the same GROUP BY fetched
//   row by row with Connector/C (goal: within 2x).
// - The export of 100,000 report rows, against one buffered fwrite of the same bytes (goal:
//   within 3x), and the growth of the process's peak memory while exporting, as a share of
//   the file's size (goal: at most 2).
#include <benchmark/benchmark.h>

#include "bench/invoicing/window_bench.h"

#include <QApplication>

#include <mysql.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "invoicing/fatliste.h"
#include "business/html_report.h"
#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"
#include "tests/support/db/test_database.h"

namespace {

constexpr int Lines = 100000;
constexpr int ReportRows = 100000;

const char* const KvrtmTable =
    "CREATE TABLE kvrtm(Cins char(25) NOT NULL, Tarih datetime NOT NULL, Ftp int NOT NULL, FatNo char(14) NOT NULL, "
    "Sr int NOT NULL, Kdv decimal(4,2) NULL, Dvz char(3) NULL, Miktar decimal(18,4) NULL, Fiyat decimal(14,6) NULL, "
    "Firma char(12) NULL, isk decimal(10,4) NULL, Blg char(10) NULL, Rf decimal(18, 0) NULL, Irsaliye char(10) NULL, "
    "EkBilgi char(40) NULL, Y char(1) NULL, K char(1) NULL, DvKur decimal(12,4) NULL, "
    "tvk_a smallint(4) NULL DEFAULT '0', tvk_b smallint(4) NULL DEFAULT '0', "
    "PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr))ENGINE=MyISAM DEFAULT CHARSET=latin5";

// Four lines per invoice at rates 1, 8 and 18, invoices of 2014 over the whole year.
const char* const FillLines =
    "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma,isk,K,Y,Dvz,DvKur) "
    "SELECT CONCAT('URUN', seq), '2014-01-01' + INTERVAL ((seq DIV 4) % 365) DAY, 4 + (seq DIV 4) % 2, "
    "CONCAT('F', seq DIV 4), seq % 4 + 1, ELT(1 + seq % 3, 1, 8, 18), 1 + seq % 7, 12.5 + seq % 100, "
    "CONCAT('320.', seq % 50), seq % 3, ELT(1 + (seq DIV 4) % 3, '0', '1', '2'), '0', 'TL', 1 "
    "FROM seq_1_to_100000";

double MedianRatio(const std::function<void()>& baseline, const std::function<void()>& subject)
{
    return windowbench::MedianRatio(baseline, subject).median;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_IssuedInvoiceReport(benchmark::State& state)
{
    velmo::testdb::TestDatabase db;
    db.Execute(KvrtmTable);
    db.Execute(FillLines);
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* conn = new TDbConnection(owner.get());
    const auto& s = db.Settings();
    conn->HostName = s.host;
    conn->Port = s.port;
    conn->User = s.user;
    conn->Password = s.password;
    conn->Database = db.Name();
    conn->Properties = {"codepage=latin5"};
    auto* report = new TFatList(owner.get());
    report->QRap->SetConnection(conn);
    report->Tar1->SetCaption("01.01.2014");
    report->Tar2->SetCaption("31.12.2014");

    std::unique_ptr<MYSQL, void (*)(MYSQL*)> raw(mysql_init(nullptr), mysql_close);
    mysql_options(raw.get(), MYSQL_SET_CHARSET_NAME, "latin5");
    if (!mysql_real_connect(raw.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), db.Name().c_str(), s.port,
                            nullptr, 0)) {
        state.SkipWithError(mysql_error(raw.get()));
        return;
    }
    int rawRows = 0;
    const auto rawLoop = [&] {
        const std::string sql =
            "select FatNo,Tarih, Ftp, Firma, K, Kdv, tvk_a, tvk_b, SUM(Miktar * Fiyat * (100 - isk) * 0.01) as TopTut "
            "from kvrtm where Ftp > 3 and Ftp < 6 and Tarih >='2014-01-01' and Tarih <='2014-12-31' "
            "group by FatNo, Tarih, Ftp, K, Firma, Kdv, tvk_a, tvk_b order by FatNo,Kdv";
        mysql_real_query(raw.get(), sql.data(), sql.size());
        MYSQL_RES* result = mysql_store_result(raw.get());
        double sum = 0;
        rawRows = 0;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            sum += std::strtod(row[8], nullptr);
            ++rawRows;
        }
        benchmark::DoNotOptimize(sum);
        mysql_free_result(result);
    };
    const auto build = [&] {
        report->FormShow(report);
        TCloseAction action = caHide;
        report->FormClose(report, action);
    };
    double ratio = 0;
    for (auto _ : state)
        ratio = MedianRatio(rawLoop, build);
    state.counters["x_raw_fetch"] = ratio;
    state.counters["report_rows"] = rawRows;
}

void BM_HtmlExport(benchmark::State& state)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* report = new TFatList(owner.get());
    report->MRap->Open();
    for (int i = 0; i < ReportRows; ++i) {
        report->MRap->Append();
        report->MRapRow.FatNo->SetAsString("FŞ-" + std::to_string(i / 3));
        report->MRapRow.Tarih->SetAsDateTime(EncodeDate(2014, 1 + i % 12, 1 + i % 28));
        report->MRapRow.Ftp->SetAsInteger(4 + i % 2);
        report->MRapRow.Firma->SetAsString("320.ĞÜ" + std::to_string(i % 50));
        report->MRapRow.Kdv->SetAsFloat(18);
        report->MRapRow.TopTut->SetAsFloat(1234.56 + i);
        report->MRapRow.TopKdv->SetAsFloat(222.22 + i);
        report->MRapRow.TopTop->SetAsFloat(1456.78 + 2 * i);
        report->MRap->Post();
    }
    HtmlReportDescription description = TFatList::ExportDescription();
    description.thirdHeading = "01.01.2014 - 31.12.2014";
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string exported = (folder / "velmo-bench-export.xls").string();
    const std::string copied = (folder / "velmo-bench-fwrite.xls").string();

    const auto exportFile = [&] {
        std::FILE* out = std::fopen(exported.c_str(), "wb");
        WriteHtmlReport(out, *report->MRap, description, "Deneme Ltd. Şti.");
        std::fclose(out);
    };
    // The first export alone tells what writing costs in memory.
    const long before = PeakKilobytes();
    exportFile();
    const double peakGrowth = static_cast<double>(PeakKilobytes() - before) * 1024.0;
    const auto fileSize = static_cast<double>(std::filesystem::file_size(exported));

    std::string bytes;
    {
        std::ifstream in(exported, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto plainWrite = [&] {
        std::FILE* out = std::fopen(copied.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    double ratio = 0;
    for (auto _ : state)
        ratio = MedianRatio(plainWrite, exportFile);
    state.counters["x_one_fwrite"] = ratio;
    state.counters["peak_growth_per_file_size"] = peakGrowth / fileSize;
    state.counters["file_mb"] = fileSize / 1e6;
    std::filesystem::remove(exported);
    std::filesystem::remove(copied);
}

}  // namespace

BENCHMARK(BM_IssuedInvoiceReport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HtmlExport)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return windowbench::RunWindowBenchmarks(argc, argv);
}
