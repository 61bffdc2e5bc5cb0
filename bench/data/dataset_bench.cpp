// Cost of the dataset framework itself (buffer window, field access, calculated fields, events)
// on a vector-backed dataset, against the same work on a plain vector of structs; the ratios
// are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/datasource.h"
#include "platform/data/vectordataset.h"

namespace {

// Both sides of each pair build or walk this many rows, so a printed ratio compares the same
// amount of work.
constexpr int kRows = 20000;

struct Line {
    std::string kod;
    double miktar;
    int adet;
    double tutar;
};

// A line table with a calculated amount and a 20-row grid attached, as a window has it.
struct Table {
    TComponent form{nullptr};
    // Each field and the dataset are created with form as their owner and are not deleted in this
    // struct.
    TVectorDataSet* ds = new TVectorDataSet(&form);
    TStringField* kod = new TStringField(&form);
    TFloatField* miktar = new TFloatField(&form);
    TIntegerField* adet = new TIntegerField(&form);
    TFloatField* tutar = new TFloatField(&form);
    TDataSource source{&form};
    TDataLink grid;

    Table() {
        kod->SetFieldName("Kod");
        kod->SetSize(25);
        kod->SetDataSet(ds);
        miktar->SetFieldName("Miktar");
        miktar->SetDataSet(ds);
        adet->SetFieldName("Adet");
        adet->SetDataSet(ds);
        tutar->SetFieldName("Tutar");
        // Tutar has no stored value. OnCalcFields below computes it from the row, e.g. row 20
        // gives Miktar 4 and Adet 6, so Tutar is 24.
        tutar->SetFieldKind(fkCalculated);
        tutar->SetDataSet(ds);
        ds->OnCalcFields = [this](TDataSet*) { tutar->SetAsFloat(miktar->AsFloat() * adet->AsInteger()); };
        source.SetDataSet(ds);
        // A grid buffer of 20 rows makes the dataset keep a row window, as a window's grid would.
        grid.SetBufferCount(20);
        grid.SetDataSource(&source);
        ds->Open();
    }
    // The grid is detached from source before the members are destroyed.
    ~Table() { grid.SetDataSource(nullptr); }

    void Fill() {
        // One scope covers all kRows appends, so the disabled state holds through the whole fill.
        ScopedDisableControls quiet(ds);
        for (int i = 0; i < kRows; ++i) {
            ds->Append();
            kod->SetAsString("Ürün-" + std::to_string(i));
            // Miktar cycles 1..17 and Adet 0..6, the same values the vector rows get below.
            miktar->SetAsFloat(1 + i % 17);
            adet->SetAsInteger(i % 7);
            ds->Post();
        }
    }
};

void BaselineAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Line> lines;
        for (int i = 0; i < kRows; ++i) {
            // Tutar starts at 0 and is set on the next line, which mirrors the calculated field.
            Line l{"Ürün-" + std::to_string(i), 1.0 + i % 17, i % 7, 0};
            l.tutar = l.miktar * l.adet;
            lines.push_back(std::move(l));
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

void DataSetAppend(benchmark::State& state) {
    for (auto _ : state) {
        // Table is built inside the loop, so its set-up and Open count toward DataSetAppend, just
        // as the vector's allocation counts toward the baseline.
        Table t;
        t.Fill();
        benchmark::DoNotOptimize(t.ds->RecordCount());
    }
}

void BaselineWalk(benchmark::State& state) {
    // The rows are filled before the timed loop, so only the walk is measured.
    std::vector<Line> lines;
    for (int i = 0; i < kRows; ++i)
        lines.push_back({"Ürün-" + std::to_string(i), 1.0 + i % 17, i % 7, 0});
    for (auto _ : state) {
        double sum = 0;
        for (Line& l : lines) {
            // Tutar is recomputed on each pass, as the dataset computes its calculated field for
            // each row.
            l.tutar = l.miktar * l.adet;
            sum += l.tutar;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void DataSetWalk(benchmark::State& state) {
    Table t;
    t.Fill();
    for (auto _ : state) {
        ScopedDisableControls quiet(t.ds);
        double sum = 0;
        // First rewinds on each iteration, and the walk ends when Eof reports the row after the
        // last one.
        t.ds->First();
        while (!t.ds->Eof()) {
            sum += t.tutar->AsFloat();
            t.ds->Next();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Names must read Baseline or DataSet followed by the work, because main looks the times up by
// these names.
BENCHMARK(BaselineAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetWalk)->Unit(benchmark::kMillisecond);

// Collects the time of each benchmark so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (dataset time / vector time, lower is better):\n");
    for (const char* work : {"Append", "Walk"}) {
        auto base = reporter.times.find(std::string("Baseline") + work);
        auto mine = reporter.times.find(std::string("DataSet") + work);
        // A ratio line appears only if both times exist and the baseline is positive. For example,
        // 12 ms over 3 ms prints 4.0.
        if (base != reporter.times.end() && mine != reporter.times.end() && base->second > 0)
            std::printf("  %-8s %8.1f\n", work, mine->second / base->second);
    }
    benchmark::Shutdown();
    return 0;
}
