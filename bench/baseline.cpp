// The whole-grid TOTAL, the sheet full of it, and the byte-sum baseline the benchmarks share.
#include "bench/baseline.h"

#include <algorithm>

#include "core/sheet.h"

namespace tabulon::bench {

std::vector<std::string_view> fillSheetWithTotals(const std::string& total) {
  std::vector<std::string_view> texts;
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.text = total;
      cell.value = 0.0f;
      // The view points into the cell's own text, so the returned list is good only while the
      // cells keep their texts; use it before resetting the sheet.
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

uint64_t sumOfBytes(const std::vector<std::string_view>& texts) {
  uint64_t sum = 0;
  for (std::string_view text : texts) {
    for (unsigned char ch : text) sum += ch;
  }
  return sum;
}

double baselineSeconds(const std::vector<std::string_view>& texts) {
  double best = 1e9;
  for (int batch = 0; batch < 7; ++batch) {
    int passes = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    // The body runs at least once, so `passes` is never 0 in the division below. Repeating for
    // 0.02 seconds keeps the clock's own step small beside the time measured.
    do {
      for (std::string_view text : texts) benchmark::DoNotOptimize(text.data());
      benchmark::DoNotOptimize(sumOfBytes(texts));
      // Makes the compiler assume that the characters may have changed, so the sum is really done
      // again in the next pass.
      benchmark::ClobberMemory();
      ++passes;
      elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.02);
    // The fastest batch is the one least disturbed by other work on the machine.
    best = std::min(best, elapsed.count() / passes);
  }
  return best;
}

double reportRatioToBaseline(benchmark::State& state, Clock::duration measured, size_t characters,
                             const std::vector<std::string_view>& texts) {
  const double perIteration =
      std::chrono::duration<double>(measured).count() / static_cast<double>(state.iterations());
  const double baseline = baselineSeconds(texts);
  // With 6 ms per iteration and a baseline of 2 ms the ratio is 3.
  state.counters["ratio_to_byte_sum"] = perIteration / baseline;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * characters));
  return baseline;
}

}  // namespace tabulon::bench
