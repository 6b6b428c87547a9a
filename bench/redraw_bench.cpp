// A full redraw of a window of 176 number cells into the fake screen, beside a baseline that
// writes the same characters without any cell logic.
#include <benchmark/benchmark.h>

#include "core/display.h"
#include "core/sheet.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

void fillWindowWithNumbers() {
  resetSheetState();
  for (int column = 1; column <= VIEW_COLS; ++column) {
    for (int row = 1; row <= VIEW_ROWS; ++row) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.value = static_cast<float>(column * 1000 + row) / 7.0f;
    }
  }
}

void BM_RedrawScreenOf176NumberCells(benchmark::State& state) {
  FakePlatform fake;
  setPlatform(fake);
  fillWindowWithNumbers();
  for (auto _ : state) {
    redrawScreen();
    benchmark::DoNotOptimize(fake.screen().at(24, 75));
  }
  state.SetItemsProcessed(state.iterations() * VIEW_COLS * VIEW_ROWS);
}
BENCHMARK(BM_RedrawScreenOf176NumberCells);

// The baseline: the same 176 eight-character texts written at their places, already made.
void BM_BaselineWrite176Texts(benchmark::State& state) {
  FakePlatform fake;
  setPlatform(fake);
  const std::string text = "  142.86";
  for (auto _ : state) {
    fake.clearScreen();
    for (int row = 3; row < 3 + VIEW_ROWS; ++row) {
      for (int column = 4; column < 4 + CELL_WIDTH * VIEW_COLS; column += CELL_WIDTH) {
        fake.placeCursor(row, column);
        fake.writeText(text);
      }
    }
    benchmark::DoNotOptimize(fake.screen().at(24, 75));
  }
  state.SetItemsProcessed(state.iterations() * VIEW_COLS * VIEW_ROWS);
}
BENCHMARK(BM_BaselineWrite176Texts);

}  // namespace
}  // namespace tabulon
