// Cost of the typed edit's rules per keystroke and per program write, each measured in the
// same run as the plain string work it wraps; "ratio" is rules time over plain time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "editctl/typed_edit_filters.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::u32string kTyped = U"1234567,89";

// Typing a price into an empty money box (live separators, two decimals) against appending the
// same characters to a string.
void BM_TypePriceIntoMoneyBox(benchmark::State& state) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    double rules = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        editctl::TypedEditModel edit(etMoney, 2);
        for (char32_t c : kTyped)
            editctl::FilterKeystroke(edit, {c});
        benchmark::DoNotOptimize(edit.WindowText().data());
        auto t1 = Clock::now();
        std::u32string text;
        for (char32_t c : kTyped) {
            text.push_back(c);
            benchmark::DoNotOptimize(text.data());
        }
        auto t2 = Clock::now();
        rules += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0 ? rules / plain : 0;
    state.counters["keys/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kTyped.size()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypePriceIntoMoneyBox);

// SetFloat on a money box against the runtime's formatting of the same value.
void BM_SetFloatOnMoneyBox(benchmark::State& state) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    editctl::TypedEditModel edit(etMoney, 2);
    double rules = 0, plain = 0;
    double value = 1234567.891;
    for (auto _ : state) {
        auto t0 = Clock::now();
        edit.SetFloat(value);
        benchmark::DoNotOptimize(edit.WindowText().data());
        auto t1 = Clock::now();
        std::string text = FloatToStrF(value, ffNumber, 18, 2);
        benchmark::DoNotOptimize(text.data());
        auto t2 = Clock::now();
        rules += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        value += 0.01;
    }
    state.counters["ratio"] = plain > 0 ? rules / plain : 0;
}
BENCHMARK(BM_SetFloatOnMoneyBox);

}  // namespace

BENCHMARK_MAIN();
