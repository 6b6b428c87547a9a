// Fuzz target for the data file on the fake platform, with two properties a wrong reader or
// writer breaks:
// - LOAD of the bytes as a file ends in a fault of its own (62 past the end, 6 for a size or value
//   too large, 11 for a value that divides by zero) or in a loaded sheet; either way the sheet
//   stays inside the grid, holds no infinite or NaN value and can be drawn. And LOAD, SAVE, LOAD
//   is a fixed point: the second LOAD gives the same sheet and settings, its SAVE the same bytes.
// - A sheet made from the bytes, with any codes (empty and NUL among them) and texts up to the
//   longest item LOAD keeps, goes through SAVE and LOAD exactly.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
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

// Loads the bytes into a fresh sheet; true when the load ran to its end. `mustEnd`: a fault is
// a failure of the target, reported with its numbers.
bool load(std::string_view bytes, bool mustEnd = false) {
  resetSheetState();
  applySheetSize();
  try {
    loadSheetFromBytes(bytes);
    return true;
  } catch (const RunFault& fault) {
    if (mustEnd) {
      std::fprintf(stderr, "data_file: fault %d in line %d loading what SAVE wrote\n",
                   fault.faultCode, fault.faultLine);
      fail("a saved sheet does not load back");
    }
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

// What the data file stores: the size, the three settings and every cell of the grid (those
// outside the size are blank after a load into a fresh sheet).
struct Stored {
  int16_t rows = 0;
  int16_t columns = 0;
  Code global;
  Code window;
  std::string bold;
  Sheet cells;

  static Stored now() { return {maxRow, maxCol, globalFormat, titleMode, boldMode, sheet}; }

  // The first difference from `other`, or an empty text. A value compares as a number: -0 is
  // written as 0.
  std::string differenceFrom(const Stored& other) const {
    if (rows != other.rows || columns != other.columns) return "the size";
    if (global != other.global) return "the global format";
    if (window != other.window) return "the WINDOW setting";
    if (bold != other.bold) return "the bold setting";
    for (int column = 0; column <= GRID_COLS; ++column) {
      for (int row = 0; row <= GRID_ROWS; ++row) {
        const Cell& mine = cells[column][row];
        const Cell& theirs = other.cells[column][row];
        const std::string where = " of cell " + std::to_string(column) + "," + std::to_string(row);
        if (mine.format != theirs.format) return "the format" + where;
        if (mine.text != theirs.text) {
          return "the text" + where + " (" + std::to_string(mine.text.size()) + " characters, " +
                 std::to_string(theirs.text.size()) + " after)";
        }
        if (mine.value != theirs.value) return "the value" + where;
      }
    }
    return {};
  }
};

void expectSame(const Stored& before, const Stored& after, const char* what) {
  if (const std::string difference = before.differenceFrom(after); !difference.empty()) {
    std::fprintf(stderr, "data_file: %s changed %s\n", what, difference.c_str());
    fail(what);
  }
}

// LOAD of the bytes, then SAVE, LOAD and SAVE again.
void loadSaveLoad(std::string_view bytes) {
  load(bytes);
  checkSheet();
  // A load cut short by a fault keeps an empty WINDOW setting, which a complete load stores as
  // " ": both mean no titles.
  if (titleMode.empty()) titleMode = ' ';
  const Stored loaded = Stored::now();
  const std::string saved = dataFileBytes();
  load(saved, true);
  checkSheet();
  expectSame(loaded, Stored::now(), "LOAD, SAVE, LOAD");
  if (const std::string again = dataFileBytes(); again != saved) {
    std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", saved.c_str(), again.c_str());
    fail("the second SAVE differs from the first");
  }
}

// The most text characters one made sheet holds, so that each input stays quick.
constexpr size_t TEXT_BUDGET = 2 * MAX_ITEM;

// Ctrl+Z ends a data file, so no text or code the file can hold has it.
constexpr char END_OF_FILE = '\x1a';

Code madeCode(FuzzedDataProvider& made, bool mayBeEmpty) {
  const uint8_t kind = made.ConsumeIntegral<uint8_t>();
  if (mayBeEmpty && kind % 4 == 0) return Code();
  if (kind % 4 == 1) return Code('\0');
  const char character = made.ConsumeIntegral<char>();
  return Code(character == END_OF_FILE ? 'Z' : character);
}

// A text of any bytes but Ctrl+Z: mostly short; now and then a few bytes repeated to the length
// of a long TOTAL, or to within a few hundred characters of MAX_ITEM, while the budget lasts.
std::string madeText(FuzzedDataProvider& made, size_t& budget) {
  const uint8_t kind = made.ConsumeIntegral<uint8_t>();
  std::string text;
  if (kind < 248) {
    text = made.ConsumeRandomLengthString(16);
  } else {
    std::string pattern = made.ConsumeRandomLengthString(8);
    if (pattern.empty()) pattern = "A01+";
    const size_t length = kind < 252
                              ? made.ConsumeIntegralInRange<size_t>(256, 6000)
                              : made.ConsumeIntegralInRange<size_t>(MAX_ITEM - 300, MAX_ITEM);
    for (text = pattern; text.size() < length;) text += text;
    text.resize(length);
  }
  text.resize(std::min(text.size(), budget));
  budget -= text.size();
  std::replace(text.begin(), text.end(), END_OF_FILE, 'Z');
  return text;
}

float madeValue(FuzzedDataProvider& made) {
  const float value = std::bit_cast<float>(made.ConsumeIntegral<uint32_t>());
  return std::isfinite(value) ? value : 0.0f;
}

// A sheet made from the bytes goes through SAVE and LOAD exactly.
void madeSheetRoundTrip(const uint8_t* data, size_t size) {
  FuzzedDataProvider made(data, size);
  resetSheetState();
  size_t budget = TEXT_BUDGET;
  maxRow = made.ConsumeIntegralInRange<int16_t>(1, GRID_ROWS);
  maxCol = made.ConsumeIntegralInRange<int16_t>(1, GRID_COLS);
  applySheetSize();
  globalFormat = madeCode(made, true);
  titleMode = madeCode(made, false);  // a complete load stores an empty setting as " "
  boldMode = madeText(made, budget);
  for (int row = 1; row <= maxRow && made.remaining_bytes() > 0; ++row) {
    for (int column = 1; column <= maxCol && made.remaining_bytes() > 0; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = madeCode(made, true);
      cell.text = madeText(made, budget);
      cell.value = madeValue(made);
    }
  }
  const Stored madeSheet = Stored::now();
  const std::string saved = dataFileBytes();
  load(saved, true);
  expectSame(madeSheet, Stored::now(), "SAVE, LOAD of a made sheet");
  if (dataFileBytes() != saved) fail("a made sheet saves differently once loaded");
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
  loadSaveLoad(std::string_view(reinterpret_cast<const char*>(data), size));
  madeSheetRoundTrip(data, size);
  return 0;
}
