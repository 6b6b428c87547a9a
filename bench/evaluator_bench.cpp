// The evaluator on its longest generated equation, and COMPUTE of a sheet in which every cell
// holds that equation, each beside a plain loop that sums the same characters in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet.h"
#include "equations/evaluator.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

using Clock = std::chrono::steady_clock;

// The TOTAL equation over the whole grid, as TOTAL writes it: 1,300 references, 5,199 characters.
std::string wholeGridTotal() {
  std::string text;
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      text += columnLetter(column);
      text += rowText(row);
      text += '+';
    }
  }
  text.pop_back();
  return text;
}

// The baseline: every character read once and added up.
uint64_t sumOfBytes(const std::vector<std::string_view>& texts) {
  uint64_t sum = 0;
  for (std::string_view text : texts) {
    for (unsigned char ch : text) sum += ch;
  }
  return sum;
}

// Seconds per pass of the baseline over `texts`: the best of several timed batches.
double baselineSeconds(const std::vector<std::string_view>& texts) {
  double best = 1e9;
  for (int batch = 0; batch < 7; ++batch) {
    int passes = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
      for (std::string_view text : texts) benchmark::DoNotOptimize(text.data());
      benchmark::DoNotOptimize(sumOfBytes(texts));
      benchmark::ClobberMemory();
      ++passes;
      elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.02);
    best = std::min(best, elapsed.count() / passes);
  }
  return best;
}

// Reports the time of one iteration beside the baseline over the same characters.
void reportRatio(benchmark::State& state, Clock::duration measured, size_t characters,
                 const std::vector<std::string_view>& texts) {
  const double perIteration =
      std::chrono::duration<double>(measured).count() / static_cast<double>(state.iterations());
  const double baseline = baselineSeconds(texts);
  state.counters["baseline_us"] = baseline * 1e6;
  state.counters["ratio_to_byte_sum"] = perIteration / baseline;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * characters));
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
  const std::string text = wholeGridTotal();
  std::vector<std::string_view> texts;
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.text = text;
      cell.value = 0.0f;
      texts.push_back(cell.text);
    }
  }
  return texts;
}

size_t totalSize(const std::vector<std::string_view>& texts) {
  size_t size = 0;
  for (std::string_view text : texts) size += text.size();
  return size;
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
