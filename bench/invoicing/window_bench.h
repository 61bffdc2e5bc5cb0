// What the window benchmarks share: timing a piece of work, the median of three rounds of a
// subject against its baseline (with the spread), and a main that runs them on Qt's offscreen
// platform with the windowing layer started and Turkish number settings.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"

namespace windowbench {

inline double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Sample {
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Sample MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[1], values.front(), values.back()};
}

// Baseline and subject one after the other, three rounds; the median ratio and its spread.
inline Sample MedianRatio(const std::function<void()>& baseline, const std::function<void()>& subject) {
    std::vector<double> ratios;
    for (int round = 0; round < 3; ++round) {
        const double base = Seconds(baseline);
        ratios.push_back(Seconds(subject) / base);
    }
    return MedianOf(ratios);
}

inline Sample MedianSeconds(const std::function<void()>& work) {
    return MedianOf({Seconds(work), Seconds(work), Seconds(work)});
}

inline int RunWindowBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    Application->Initialize();
    FormatSettings = TurkishFormatSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application->DestroyComponents();
    return 0;
}

}  // namespace windowbench
