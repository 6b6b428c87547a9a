// The real terminal platform and main loop over a prepared sheet, for the pseudo-terminal
// benchmarks: "blank" starts on an empty sheet, "equations" on a full sheet of short equations
// that each refer to the cell above, "averages" on the sheet of the benchmarks against sc. Runs
// until the terminal hangs up or a signal ends it.
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "bench/average_sheet.h"
#include "commands/session.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "host/terminal.h"

namespace tabulon {
namespace {

// Row 1 holds numbers; every cell below holds "<the cell above>+1", already evaluated.
void fillWithEquations() {
  for (int column = 1; column <= GRID_COLS; ++column) {
    for (int row = 1; row <= GRID_ROWS; ++row) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.value = static_cast<float>(column + row - 1);
      if (row > 1) cell.text = std::string(1, columnLetter(column)) + rowText(row - 1) + "+1";
    }
  }
}

}  // namespace
}  // namespace tabulon

int main(int argc, char** argv) {
  using namespace tabulon;
  const char* sheetName = argc > 1 ? argv[1] : "blank";
  try {
    TerminalPlatform terminal;
    setPlatform(terminal);
    resetSheetState();
    applySheetSize();
    if (std::strcmp(sheetName, "equations") == 0) fillWithEquations();
    if (std::strcmp(sheetName, "averages") == 0) bench::fillSheetWithAverages();
    redrawScreen();
    try {
      mainLoop();
    } catch (const EndRequest&) {
    } catch (const QuitRequested&) {
    } catch (const RestartRequested&) {
    }
    terminal.close(true);
  } catch (const TerminalUnavailable& problem) {
    std::fprintf(stderr, "pty workload: %s\n", problem.what());
    return 1;
  }
  return 0;
}
