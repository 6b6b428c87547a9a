// Fuzz target for the data file: LOAD of arbitrary bytes on the fake platform. A load ends in a
// fault of its own (62 past the end, 6 for a size or value too large, 11 for a value that divides
// by zero) or in a loaded sheet; either way the sheet stays inside the grid, holds no infinite or
// NaN value, can be drawn, and a SAVE of it loads back to exactly the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/display.h"
#include "core/faults.h"
#include "core/sheet.h"
#include "io/data_file.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "data_file: %s (sheet %d x %d)\n", what, maxCol, maxRow);
  std::abort();
}

// Loads the bytes into a fresh sheet; true when the load ran to its end.
bool load(std::string_view bytes) {
  resetSheetState();
  applySheetSize();
  try {
    loadSheetFromBytes(bytes);
    return true;
  } catch (const RunFault& fault) {
    if (fault.faultCode != 62 && fault.faultCode != 6 && fault.faultCode != 11) {
      fail("a fault LOAD cannot raise");
    }
    return false;
  }
}

void checkSheet() {
  if (maxCol < 1 || maxCol > GRID_COLS || maxRow < 1 || maxRow > GRID_ROWS) {
    fail("the sheet size left the grid");
  }
  for (int column = 0; column <= GRID_COLS; ++column) {
    for (int row = 0; row <= GRID_ROWS; ++row) {
      if (!std::isfinite(cellAt(column, row).value)) fail("a value is infinite or NaN");
    }
  }
  // The window is drawn, whatever the codes and texts; a value that its code cannot show ends
  // the drawing with a fault, as it would on screen.
  try {
    redrawScreen();
  } catch (const RunFault&) {
  }
}

}  // namespace
}  // namespace tabulon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  static FakePlatform* fake = [] {
    auto* platform = new FakePlatform;
    setPlatform(*platform);
    return platform;
  }();
  (void)fake;
  load(std::string_view(reinterpret_cast<const char*>(data), size));
  checkSheet();
  // What was loaded, saved and loaded again, saves as the same bytes. A load cut short by a
  // fault keeps an empty WINDOW setting, which a complete load stores as " ": both mean no titles.
  if (titleMode == '\0') titleMode = ' ';
  const std::string saved = dataFileBytes();
  if (!load(saved)) fail("a saved sheet does not load back");
  checkSheet();
  if (const std::string again = dataFileBytes(); again != saved) {
    std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", saved.c_str(), again.c_str());
    fail("the round trip changed the sheet");
  }
  return 0;
}
