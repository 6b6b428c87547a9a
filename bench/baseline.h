// What the benchmarks over whole-grid TOTALs share: the longest generated equation, a sheet full
// of it, and the plain loop that sums the same characters as their baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/average_sheet.h"

namespace tabulon::bench {

using Clock = std::chrono::steady_clock;

// Every cell of the 26 x 50 sheet holds `total`, with the value 0; returns the cells' texts.
std::vector<std::string_view> fillSheetWithTotals(const std::string& total);

size_t totalSize(const std::vector<std::string_view>& texts);
// The baseline: every character read once and added up.
uint64_t sumOfBytes(const std::vector<std::string_view>& texts);
// Seconds per pass of the baseline over `texts`: the best of several timed batches.
double baselineSeconds(const std::vector<std::string_view>& texts);
// Reports `measured`, the time of all iterations, as a ratio to the baseline over `texts`, and
// `characters` bytes processed per iteration; returns the baseline's seconds per pass.
double reportRatioToBaseline(benchmark::State& state, Clock::duration measured, size_t characters,
                             const std::vector<std::string_view>& texts);

}  // namespace tabulon::bench
