// INSERT of a column and a Relative REPLICATE over a full sheet in which every cell holds the
// whole-grid TOTAL, each beside a plain loop that sums the same characters in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet.h"
#include "edit/edit_commands.h"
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

// Every cell of the 26 x 50 sheet holds the whole-grid TOTAL, with the value 0.
void fillSheetWithTotals(const std::string& total) {
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.text = total;
      cell.value = 0.0f;
    }
  }
}

// The equation texts of the sheet in use, for the baseline to read.
std::vector<std::string_view> sheetTexts() {
  std::vector<std::string_view> texts;
  for (int row = 1; row <= maxRow; ++row) {
    for (int column = 1; column <= maxCol; ++column) {
      const Cell& cell = cellAt(column, row);
      if (cell.isEquation()) texts.push_back(cell.text);
    }
  }
  return texts;
}

size_t totalSize(const std::vector<std::string_view>& texts) {
  size_t size = 0;
  for (std::string_view text : texts) size += text.size();
  return size;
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

// Reports the time of one command beside the baseline over the characters it worked on.
void reportRatio(benchmark::State& state, Clock::duration measured,
                 const std::vector<std::string_view>& texts) {
  const double perIteration =
      std::chrono::duration<double>(measured).count() / static_cast<double>(state.iterations());
  const double baseline = baselineSeconds(texts);
  state.counters["characters"] = static_cast<double>(totalSize(texts));
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio_to_byte_sum"] = perIteration / baseline;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalSize(texts)));
}

// The time column shows the command alone: the refill between runs is not timed.

// INSERT of column A: 25 columns move right, column A is blanked, and shiftReferences moves every
// letter of the 1,250 equations left in the sheet.
void BM_InsertColumnIntoSheetOf1300Totals(benchmark::State& state) {
  FakePlatform fake;
  setPlatform(fake);
  resetSheetState();
  const std::string total = wholeGridTotal();
  Clock::duration measured{};
  for (auto _ : state) {
    fillSheetWithTotals(total);
    curCol = 1;
    fake.type("C");
    const auto start = Clock::now();
    insertCommand();
    const auto elapsed = Clock::now() - start;
    measured += elapsed;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    benchmark::DoNotOptimize(cellAt(2, 1).text.data());
  }
  // The baseline reads the texts that the shift read: those left in the sheet after the move.
  reportRatio(state, measured, sheetTexts());
  resetSheetState();
}
BENCHMARK(BM_InsertColumnIntoSheetOf1300Totals)->UseManualTime()->Unit(benchmark::kMillisecond);

// REPLICATE of A01, Relative, over A01 to Z50: every other cell receives the TOTAL, shifted by its
// distance from A01, and is evaluated.
void BM_ReplicateTotalRelativeOver1300Cells(benchmark::State& state) {
  FakePlatform fake;
  setPlatform(fake);
  resetSheetState();
  const std::string total = wholeGridTotal();
  Clock::duration measured{};
  for (auto _ : state) {
    fillSheetWithTotals(total);
    fake.type("a1{Enter}nra1{Enter}z50{Enter}");
    const auto start = Clock::now();
    replicateCommand();
    const auto elapsed = Clock::now() - start;
    measured += elapsed;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    benchmark::DoNotOptimize(cellAt(26, 50).value);
  }
  reportRatio(state, measured, sheetTexts());
  resetSheetState();
}
BENCHMARK(BM_ReplicateTotalRelativeOver1300Cells)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon
