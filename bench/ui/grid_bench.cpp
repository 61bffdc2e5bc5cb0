// How much the data grid adds on top of the dataset: one screenful of cell texts read
// through the grid's record window after each scroll step, against the same fields read by
// walking the dataset directly (the baseline). The ratio is in the "vs_dataset" counter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"

namespace {

constexpr int kRows = 10000;

struct Lines {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TVectorDataSet* table = new TVectorDataSet(form.get());
    TStringField* kod = new TStringField(form.get());
    TFloatField* fiyat = new TFloatField(form.get());
    TDataSource* source = new TDataSource(form.get());
    TDBGrid* grid = new TDBGrid(form.get());

    Lines() {
        kod->SetFieldName("Kod");
        kod->SetSize(12);
        kod->SetDataSet(table);
        fiyat->SetFieldName("Fiyat");
        fiyat->DisplayFormat = "#,##0.00";
        fiyat->SetDataSet(table);
        source->SetDataSet(table);
        table->Open();
        for (int i = 0; i < kRows; ++i) {
            table->Append();
            kod->SetAsString("K" + std::to_string(i));
            fiyat->SetAsFloat(i * 1.25);
            table->Post();
        }
        table->First();
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 400, 400);
        grid->SetDataSource(source);
    }
};

// One screenful read through the grid after a step down.
double GridPass(Lines& lines, int steps) {
    auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    int rows = lines.grid->VisibleRowCount();
    for (int s = 0; s < steps; ++s) {
        lines.table->Next();
        if (lines.table->Eof()) lines.table->First();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 2; ++c)
                bytes += lines.grid->CellText(r, c).size();
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same number of cells read by walking the dataset.
double DatasetPass(Lines& lines, int steps, int rows) {
    auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (int s = 0; s < steps; ++s) {
        auto mark = lines.table->GetBookmark();
        for (int r = 0; r < rows && !lines.table->Eof(); ++r) {
            bytes += lines.kod->DisplayText().size() + lines.fiyat->DisplayText().size();
            lines.table->Next();
        }
        lines.table->GotoBookmark(mark);
        lines.table->Next();
        if (lines.table->Eof()) lines.table->First();
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GridScreenfulPerStep(benchmark::State& state) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    Lines lines;
    const int steps = 200;
    double grid = 0, plain = 0;
    for (auto _ : state) {
        grid += GridPass(lines, steps);
        state.PauseTiming();
        plain += DatasetPass(lines, steps, lines.grid->VisibleRowCount());
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = lines.grid->VisibleRowCount();
    state.counters["vs_dataset"] = plain > 0 ? grid / plain : 0;
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_GridScreenfulPerStep)->Unit(benchmark::kMillisecond);

// A scroll step and the grid painted into a picture (what a repaint draws).
void BM_GridScrollAndPaint(benchmark::State& state) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    Lines lines;
    lines.form->Show();
    for (auto _ : state) {
        lines.table->Next();
        benchmark::DoNotOptimize(lines.grid->Widget()->grab());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridScrollAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application->DestroyComponents();
    return 0;
}
