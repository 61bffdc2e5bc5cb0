// The issued-invoice report and the HTML export, each against its plain peer measured side by
// side in the same run; the counters are the median of three rounds of the ratio.
// - The report built on show over 100,000 stored lines, against the same GROUP BY fetched
//   row by row with Connector/C (goal: within 2x), and against that fetch converting every
//   value it fetches as the report does.
// - The export of 100,000 report rows, against one buffered fwrite of the same bytes (goal:
//   within 3x) and against a plain formatter that writes the identical file from the same
//   values held in a vector (goal: within 1.5x), the share of the export that walking the
//   table and reading its values takes alone, and the growth of the process's peak memory
//   while exporting, as a share of the file's size (goal: at most 2). The export into
//   /dev/null and the walk alone, in milliseconds, tell the file system's share apart.
#include <benchmark/benchmark.h>

#include "bench/invoicing/window_bench.h"

#include <QApplication>

#include <mysql.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dbaccess/connection.h"
#include "invoicing/fatliste.h"
#include "business/html_report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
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

double MedianRatio(const std::function<void()>& baseline, const std::function<void()>& subject) {
    return windowbench::MedianRatio(baseline, subject).median;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The plain peer of the export: the same rows as plain values, written as the identical file
// by a hand-made formatter (escaping, latin5, grouped amounts, dates) handed to the file in
// blocks of 256 KB, as the export hands them, and written as a good C++ programmer would:
// plain runs of text appended whole, numbers and dates made in a small buffer by
// std::to_chars and appended once.
struct PlainRow {
    std::string fatNo;
    double date = 0;
    int ftp = 0;
    std::string firma;
    double topTut = 0;
    double topKdv = 0;
    double topTop = 0;
};

// The latin5 byte of a two-byte UTF-8 letter, '?' for one latin5 lacks.
char Latin5Of(unsigned code) {
    switch (code) {
        case 0x011E: return '\xD0';
        case 0x0130: return '\xDD';
        case 0x015E: return '\xDE';
        case 0x011F: return '\xF0';
        case 0x0131: return '\xFD';
        case 0x015F: return '\xFE';
        default: return code < 0x100 ? static_cast<char>(code) : '?';
    }
}

void PlainText(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes that go out as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool markup = c == '&' || c == '<' || c == '>' || c == '"';
        if (!markup && (c < 0x80 || i + 1 >= text.size())) continue;
        out.append(text.data() + run, i - run);
        switch (c) {
            case '&': out.append("&amp;", 5); break;
            case '<': out.append("&lt;", 4); break;
            case '>': out.append("&gt;", 4); break;
            case '"': out.append("&quot;", 6); break;
            default: {
                const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
                out += Latin5Of(code);
                ++i;
                break;
            }
        }
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// value in at least width digits, zeros in front, written at to; returns the end.
char* DigitsAt(char* to, long long value, int width) {
    char digits[24];
    const auto length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int i = length; i < width; ++i)
        *to++ = '0';
    return std::copy(digits, digits + length, to);
}

void PlainDigits(std::string& out, long long value, int width) {
    char room[32];
    out.append(room, static_cast<std::size_t>(DigitsAt(room, value, width) - room));
}

// "###,###,###,###,##0.00" with "." grouping and "," decimals.
void PlainAmount(std::string& out, double value) {
    const long long cents = std::llround(std::fabs(value) * 100);
    char digits[24];
    const auto length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, cents / 100).ptr - digits);
    char room[48];
    char* to = room;
    if (cents != 0 && value < 0) *to++ = '-';
    int head = length % 3 == 0 ? 3 : length % 3;  // digits before the first point
    to = std::copy(digits, digits + head, to);
    for (int i = head; i < length; i += 3) {
        *to++ = '.';
        to = std::copy(digits + i, digits + i + 3, to);
    }
    *to++ = ',';
    to = DigitsAt(to, cents % 100, 2);
    out.append(room, static_cast<std::size_t>(to - room));
}

// "dd.MM.yyyy" of a day count from 30.12.1899.
void PlainDate(std::string& out, double date) {
    long long z = static_cast<long long>(date) - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
    char room[32];
    char* to = DigitsAt(room, day, 2);
    *to++ = '.';
    to = DigitsAt(to, month, 2);
    *to++ = '.';
    to = DigitsAt(to, year, 4);
    out.append(room, static_cast<std::size_t>(to - room));
}

void PlainExport(std::FILE* file, const std::vector<PlainRow>& rows, const HtmlReportDescription& description,
                 const std::string& firm) {
    std::string out;
    constexpr std::size_t kBlock = 256 * 1024;
    out.reserve(kBlock + 4096);
    out +=
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>"
        "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head><title>";
    PlainText(out, description.title);
    out += "</title><body>";
    for (const std::string* heading : {&firm, &description.secondHeading, &description.thirdHeading}) {
        out += "<h3>";
        PlainText(out, *heading);
        out += "</h3>";
    }
    out += "<table border=1>";
    for (const HtmlReportColumn& column : description.columns) {
        out += column.align == HtmlCellAlign::Right    ? "<th align=right>"
               : column.align == HtmlCellAlign::Center ? "<th align=center>"
                                                       : "<th>";
        PlainText(out, column.heading);
        out += "</th>";
    }
    for (const PlainRow& row : rows) {
        out += "<tr><td>";
        PlainText(out, row.fatNo);
        out += "</td><td align=center>";
        PlainDate(out, row.date);
        out += "</td><td align=center>";
        PlainDigits(out, row.ftp, 1);
        out += "</td><td>";
        PlainText(out, row.firma);
        out += "</td><td align=right>";
        PlainAmount(out, row.topTut);
        out += "</td><td align=right>";
        PlainAmount(out, row.topKdv);
        out += "</td><td align=right>";
        PlainAmount(out, row.topTop);
        out += "</td></tr>";
        if (out.size() >= kBlock) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    out += "</table></body>";
    std::fwrite(out.data(), 1, out.size(), file);
}

// The report's own query for the year, as the raw peers send it.
constexpr std::string_view kIssuedReportSql =
    "select FatNo,Tarih, Ftp, Firma, K, Kdv, tvk_a, tvk_b, SUM(Miktar * Fiyat * (100 - isk) * 0.01) as TopTut "
    "from kvrtm where Ftp > 3 and Ftp < 6 and Tarih >='2014-01-01' and Tarih <='2014-12-31' "
    "group by FatNo, Tarih, Ftp, K, Firma, Kdv, tvk_a, tvk_b order by FatNo,Kdv";

void BM_IssuedInvoiceReport(benchmark::State& state) {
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
        mysql_real_query(raw.get(), kIssuedReportSql.data(), kIssuedReportSql.size());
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
    // The same fetch with every value converted as the report reads it: texts from latin5 to
    // UTF-8, the date to a day number, whole numbers and decimals parsed.
    const auto convertingLoop = [&] {
        mysql_real_query(raw.get(), kIssuedReportSql.data(), kIssuedReportSql.size());
        MYSQL_RES* result = mysql_store_result(raw.get());
        double sum = 0;
        std::size_t chars = 0;
        std::string text;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (const int column : {0, 3, 4}) {
                text.clear();
                if (row[column] != nullptr) AppendLatin5AsUtf8(text, std::string_view(row[column], lengths[column]));
                chars += text.size();
            }
            if (row[1] != nullptr) {
                int year = 0, month = 0, day = 0;
                std::from_chars(row[1], row[1] + 4, year);
                std::from_chars(row[1] + 5, row[1] + 7, month);
                std::from_chars(row[1] + 8, row[1] + 10, day);
                sum += EncodeDate(year, month, day);
            }
            for (const int column : {2, 6, 7}) {
                int whole = 0;
                if (row[column] != nullptr) std::from_chars(row[column], row[column] + lengths[column], whole);
                sum += whole;
            }
            for (const int column : {5, 8})
                if (row[column] != nullptr) sum += std::strtod(row[column], nullptr);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        mysql_free_result(result);
    };
    const auto build = [&] {
        report->FormShow(report);
        TCloseAction action = caHide;
        report->FormClose(report, action);
    };
    double ratio = 0;
    double convertingRatio = 0;
    for (auto _ : state) {
        ratio = MedianRatio(rawLoop, build);
        convertingRatio = MedianRatio(convertingLoop, build);
    }
    state.counters["x_raw_fetch"] = ratio;
    state.counters["x_converting_fetch"] = convertingRatio;
    state.counters["report_rows"] = rawRows;
}

void BM_HtmlExport(benchmark::State& state) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* report = new TFatList(owner.get());
    report->MRap->Open();
    std::vector<PlainRow> plainRows;
    for (int i = 0; i < ReportRows; ++i) {
        const PlainRow row{"FŞ-" + std::to_string(i / 3),
                           EncodeDate(2014, 1 + i % 12, 1 + i % 28),
                           4 + i % 2,
                           "320.ĞÜ" + std::to_string(i % 50),
                           1234.56 + i,
                           222.22 + i,
                           1456.78 + 2 * i};
        report->MRap->Append();
        report->MRapRow.FatNo->SetAsString(row.fatNo);
        report->MRapRow.Tarih->SetAsDateTime(row.date);
        report->MRapRow.Ftp->SetAsInteger(row.ftp);
        report->MRapRow.Firma->SetAsString(row.firma);
        report->MRapRow.Kdv->SetAsFloat(18);
        report->MRapRow.TopTut->SetAsFloat(row.topTut);
        report->MRapRow.TopKdv->SetAsFloat(row.topKdv);
        report->MRapRow.TopTop->SetAsFloat(row.topTop);
        report->MRap->Post();
        plainRows.push_back(row);
    }
    HtmlReportDescription description = TFatList::ExportDescription();
    description.thirdHeading = "01.01.2014 - 31.12.2014";
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string exported = (folder / "velmo-bench-export.xls").string();
    const std::string copied = (folder / "velmo-bench-fwrite.xls").string();

    // Every side writes a new file in the same folder, as the button does (it writes a new
    // temporary file and renames it over the old one): a file truncated in place would have
    // the file system start writing the old bytes out on close, at whichever side closes it.
    const auto exportFile = [&] {
        std::filesystem::remove(exported);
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
        std::filesystem::remove(copied);
        std::FILE* out = std::fopen(copied.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    const std::string formatted = (folder / "velmo-bench-plain.xls").string();
    const auto plainFormatter = [&] {
        std::filesystem::remove(formatted);
        std::FILE* out = std::fopen(formatted.c_str(), "wb");
        PlainExport(out, plainRows, description, "Deneme Ltd. Şti.");
        std::fclose(out);
    };
    plainFormatter();
    {
        std::ifstream in(formatted, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) != bytes) {
            state.SkipWithError("the plain formatter's file differs from the export's");
            return;
        }
    }
    // What walking the report table and reading its cells' values costs alone, as a share of
    // the export: the part of it that no formatting can take away.
    TDataSet& table = *report->MRap;
    std::vector<TField*> cells;
    for (const HtmlReportColumn& column : description.columns)
        cells.push_back(table.FieldByName(column.field));
    const auto walkOnly = [&] {
        char room[256];
        std::size_t read = 0;
        table.DisableControls();
        for (table.First(); !table.Eof(); table.Next())
            for (TField* field : cells)
                read += field->GetData(room) ? 1 : 0;
        table.First();
        table.EnableControls();
        benchmark::DoNotOptimize(read);
    };
    double ratio = 0;
    double formatterRatio = 0;
    double walkShare = 0;
    for (auto _ : state) {
        ratio = MedianRatio(plainWrite, exportFile);
        formatterRatio = MedianRatio(plainFormatter, exportFile);
        walkShare = MedianRatio(exportFile, walkOnly);
    }
    // The three sides' own times, to tell which of them a ratio moves with.
    state.counters["export_ms"] = windowbench::MedianSeconds(exportFile).median * 1e3;
    // Where the export's time goes: the same export into /dev/null (no file system at all),
    // and the walk with its reads alone.
    if (std::FILE* null = std::fopen("/dev/null", "wb")) {
        state.counters["export_to_null_ms"] = windowbench::MedianSeconds([&] {
                                                  WriteHtmlReport(null, table, description, "Deneme Ltd. Şti.");
                                              }).median *
                                              1e3;
        std::fclose(null);
    }
    state.counters["walk_ms"] = windowbench::MedianSeconds(walkOnly).median * 1e3;
    state.counters["plain_formatter_ms"] = windowbench::MedianSeconds(plainFormatter).median * 1e3;
    state.counters["one_fwrite_ms"] = windowbench::MedianSeconds(plainWrite).median * 1e3;
    state.counters["x_one_fwrite"] = ratio;
    state.counters["x_plain_formatter"] = formatterRatio;
    state.counters["walk_share_of_export"] = walkShare;
    state.counters["peak_growth_per_file_size"] = peakGrowth / fileSize;
    state.counters["file_mb"] = fileSize / 1e6;
    std::filesystem::remove(exported);
    std::filesystem::remove(copied);
    std::filesystem::remove(formatted);
}

}  // namespace

BENCHMARK(BM_IssuedInvoiceReport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HtmlExport)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return windowbench::RunWindowBenchmarks(argc, argv); }
