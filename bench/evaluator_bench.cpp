// The evaluator on its longest generated equation, and COMPUTE of a sheet in which every cell
// holds that equation, each beside a plain loop that sums the same characters in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/baseline.h"
#include "core/sheet.h"
#include "equations/evaluator.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

using bench::Clock;
using bench::sumOfBytes;
using bench::totalSize;
using bench::wholeGridTotal;

// Reports the time of one iteration beside the baseline over the same characters.
void reportRatio(benchmark::State& state, Clock::duration measured, size_t characters,
                 const std::vector<std::string_view>& texts) {
  state.counters["baseline_us"] =
      bench::reportRatioToBaseline(state, measured, characters, texts) * 1e6;
}

void fillValues() {
  for (int column = 1; column <= GRID_COLS; ++column) {
    for (int row = 1; row <= GRID_ROWS; ++row) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.value = static_cast<float>((column * 31 + row) % 17) * 0.25f;
    }
  }
}

void BM_EvaluateWholeGridTotal(benchmark::State& state) {
  resetSheetState();
  fillValues();
  const std::string text = wholeGridTotal();
  const auto start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(evaluateText(text, 0.0f));
  const auto measured = Clock::now() - start;
  reportRatio(state, measured, text.size(), {text});
  resetSheetState();
}
BENCHMARK(BM_EvaluateWholeGridTotal);

void BM_BaselineSumOfWholeGridTotal(benchmark::State& state) {
  const std::string text = wholeGridTotal();
  const std::vector<std::string_view> texts = {text};
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(sumOfBytes(texts));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BaselineSumOfWholeGridTotal);

// Every cell of the 26 x 50 sheet holds the whole-grid TOTAL. The values are 0, so that pass
// after pass gives the same sheet: every cell adds all 1,300 cells, and any other values would
// grow past single precision within one pass.
std::vector<std::string_view> fillSheetWithTotals() {
  resetSheetState();
  return bench::fillSheetWithTotals(wholeGridTotal());
}

void BM_ComputeSheetOf1300Totals(benchmark::State& state) {
  FakePlatform fake;
  setPlatform(fake);
  const std::vector<std::string_view> texts = fillSheetWithTotals();
  const auto start = Clock::now();
  for (auto _ : state) {
    computeCommand();
    benchmark::DoNotOptimize(fake.screen().at(3, 4));
  }
  const auto measured = Clock::now() - start;
  reportRatio(state, measured, totalSize(texts), texts);
  resetSheetState();
}
BENCHMARK(BM_ComputeSheetOf1300Totals)->Unit(benchmark::kMillisecond);

void BM_BaselineSumOf1300Totals(benchmark::State& state) {
  const std::vector<std::string_view> texts = fillSheetWithTotals();
  for (auto _ : state) {
    for (std::string_view text : texts) benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(sumOfBytes(texts));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalSize(texts)));
  resetSheetState();
}
BENCHMARK(BM_BaselineSumOf1300Totals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon
