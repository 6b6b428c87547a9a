// INSERT of a column and a Relative REPLICATE over a full sheet in which every cell holds the
// whole-grid TOTAL, each beside a plain loop that sums the same characters in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/baseline.h"
#include "core/sheet.h"
#include "edit/edit_commands.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

using bench::Clock;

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

// Reports the time of one command beside the baseline over the characters it worked on.
void reportRatio(benchmark::State& state, Clock::duration measured,
                 const std::vector<std::string_view>& texts) {
  const size_t characters = bench::totalSize(texts);
  state.counters["characters"] = static_cast<double>(characters);
  state.counters["baseline_ms"] =
      bench::reportRatioToBaseline(state, measured, characters, texts) * 1e3;
}

// Fills the sheet with TOTALs before each run, types `answers` for the command's questions and
// times `command` alone: the refill between runs is not timed. The baseline reads the equation
// texts left in the sheet afterwards, which for INSERT are the ones the shift read.
template <typename Command>
void timeOverSheetOfTotals(benchmark::State& state, const char* answers, Command command) {
  FakePlatform fake;
  setPlatform(fake);
  resetSheetState();
  const std::string total = bench::wholeGridTotal();
  Clock::duration measured{};
  for (auto _ : state) {
    bench::fillSheetWithTotals(total);
    curCol = 1;
    fake.type(answers);
    const auto start = Clock::now();
    command();
    const auto elapsed = Clock::now() - start;
    measured += elapsed;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    benchmark::ClobberMemory();
  }
  reportRatio(state, measured, sheetTexts());
  resetSheetState();
}

// INSERT of column A: 25 columns move right, column A is blanked, and shiftReferences moves every
// letter of the 1,250 equations left in the sheet.
void BM_InsertColumnIntoSheetOf1300Totals(benchmark::State& state) {
  timeOverSheetOfTotals(state, "C", insertCommand);
}
BENCHMARK(BM_InsertColumnIntoSheetOf1300Totals)->UseManualTime()->Unit(benchmark::kMillisecond);

// REPLICATE of A01, Relative, over A01 to Z50: every other cell receives the TOTAL, shifted by its
// distance from A01, and is evaluated.
void BM_ReplicateTotalRelativeOver1300Cells(benchmark::State& state) {
  timeOverSheetOfTotals(state, "a1{Enter}nra1{Enter}z50{Enter}", replicateCommand);
}
BENCHMARK(BM_ReplicateTotalRelativeOver1300Cells)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon
