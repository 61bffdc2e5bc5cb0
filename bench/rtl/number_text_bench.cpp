// Number text speed: our exact-decimal formatting and parsing beside snprintf/strtod, which
// round differently but do the same amount of work; the ratio is what to watch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Built once on first call from a generator seeded with 1, so every benchmark and every run sees
// the same 4,096 amounts, uniform in [0, 1e7).
const std::vector<double>& Amounts() {
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(1);
        std::uniform_real_distribution<double> amount(0, 1e7);
        std::vector<double> v(4096);
        for (double& x : v)
            x = amount(rng);
        return v;
    }();
    return values;
}

void BM_FormatFloatMoney(benchmark::State& state) {
    // Kept alive across the whole loop, so every call formats under the Turkish settings rather
    // than the process default.
    ScopedFormatSettings tr(TurkishFormatSettings());
    size_t i = 0;
    for (auto _ : state) {
        // Masking with 4095 cycles through the 4,096 amounts because the count is a power of two,
        // e.g. i = 4096 reads index 0 again.
        benchmark::DoNotOptimize(FormatFloat("###,###,###,###,##0.00", Amounts()[i++ & 4095]));
    }
}
BENCHMARK(BM_FormatFloatMoney);

void BM_SnprintfMoneyBaseline(benchmark::State& state) {
    size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        // %.2f gives the same two decimals as the money format above, without its digit grouping.
        std::snprintf(buffer, sizeof buffer, "%.2f", Amounts()[i++ & 4095]);
        benchmark::DoNotOptimize(std::string(buffer));
    }
}
BENCHMARK(BM_SnprintfMoneyBaseline);

void BM_FloatToStr(benchmark::State& state) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FloatToStr(Amounts()[i++ & 4095] / 7));
}
BENCHMARK(BM_FloatToStr);

void BM_SnprintfGeneralBaseline(benchmark::State& state) {
    size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%.15g", Amounts()[i++ & 4095] / 7);
        benchmark::DoNotOptimize(std::string(buffer));
    }
}
BENCHMARK(BM_SnprintfGeneralBaseline);

void BM_RoundFixed(benchmark::State& state) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RoundFixed(Amounts()[i++ & 4095] * 1.18, 2));
}
BENCHMARK(BM_RoundFixed);

void BM_StrToFloat(benchmark::State& state) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // The strings differ only in the decimal mark, so each parser reads the form its own settings
    // expect.
    const std::string text = "1234567,89";
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToFloat(text));
}
BENCHMARK(BM_StrToFloat);

void BM_StrtodBaseline(benchmark::State& state) {
    const std::string text = "1234567.89";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
}
BENCHMARK(BM_StrtodBaseline);

void BM_AnsiCompareStrTurkish(benchmark::State& state) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // The byte comparison peer ranks the two names by the encoded bytes of their first letters,
    // with no locale rules.
    const std::string a = "Çelik Boru Sanayi", b = "Cam Şişe Ticaret";
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiCompareStr(a, b));
}
BENCHMARK(BM_AnsiCompareStrTurkish);

void BM_ByteCompareBaseline(benchmark::State& state) {
    const std::string a = "Çelik Boru Sanayi", b = "Cam Şişe Ticaret";
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
}
BENCHMARK(BM_ByteCompareBaseline);

}  // namespace

BENCHMARK_MAIN();
