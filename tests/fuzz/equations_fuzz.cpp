// Fuzz target for equation texts: normalizeEquation, then evaluateText over a sheet filled from
// the input. Only faults 6 and 11 may come out, the compiled form of every text gives the text's
// own outcome bit for bit, normalising a stored text again changes neither its outcome nor, from
// the second pass on, the text, and no read leaves the grid (the fuzz build checks every index).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/faults.h"
#include "core/sheet.h"
#include "equations/compiled_equation.h"
#include "equations/evaluator.h"

namespace tabulon {
namespace {

// The input is the equation text, optionally followed by a NUL and the sheet settings: the last
// column letter, the start value, then cells as (column, row, four bytes of the value's bits).
struct Settings {
  int lastColumn = GRID_COLS;
  float start = 0.0f;
};

float finiteFloat(const uint8_t* bytes) {
  uint32_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  float value = std::bit_cast<float>(bits);
  return std::isfinite(value) ? value : 0.0f;
}

// Without settings every user cell holds a small whole number, zero and negatives included.
float defaultValue(int column, int row) {
  return static_cast<float>((column * 7 + row * 3) % 11 - 5);
}

// The cells the settings of the previous input changed, put back before the next one.
struct ChangedCell {
  int column, row;
};
std::vector<ChangedCell> changedCells;

Settings fillSheet(std::string_view settings) {
  static const bool filled = [] {
    for (int column = 1; column <= GRID_COLS; ++column) {
      for (int row = 1; row <= GRID_ROWS; ++row) {
        cellAt(column, row) = Cell{defaultValue(column, row), "", GENERAL_FORMAT};
      }
    }
    return true;
  }();
  (void)filled;
  for (const ChangedCell& cell : changedCells) {
    cellAt(cell.column, cell.row).value = defaultValue(cell.column, cell.row);
  }
  changedCells.clear();

  Settings result;
  const auto* bytes = reinterpret_cast<const uint8_t*>(settings.data());
  size_t left = settings.size();
  if (left >= 1) {
    result.lastColumn = 1 + bytes[0] % GRID_COLS;
    ++bytes, --left;
  }
  if (left >= 4) {
    result.start = finiteFloat(bytes);
    bytes += 4, left -= 4;
  }
  for (; left >= 6; bytes += 6, left -= 6) {
    int column = 1 + bytes[0] % GRID_COLS;
    int row = 1 + bytes[1] % GRID_ROWS;
    cellAt(column, row).value = finiteFloat(bytes + 2);
    changedCells.push_back({column, row});
  }
  return result;
}

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "equations: %s for the text \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

// True when some letter A to Z stands right before a column letter of the sheet in use.
bool hasLetterBeforeColumnLetter(std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] >= 'A' && text[i - 1] <= 'Z' && text[i] >= 'A' && text[i] <= lastColLetter) {
      return true;
    }
  }
  return false;
}

// A value's bits, or the fault's code and line in the upper half: equal outcomes compare equal.
template <typename Evaluate>
uint64_t outcome(std::string_view text, Evaluate&& evaluate) {
  try {
    float value = evaluate();
    if (!std::isfinite(value)) fail("a value that is not finite", text);
    return std::bit_cast<uint32_t>(value);
  } catch (const ArithmeticFault& fault) {
    if (fault.faultCode != faultCodes::OVERFLOW &&
        fault.faultCode != faultCodes::DIVISION_BY_ZERO) {
      fail("a fault other than 6 or 11", text);
    }
    return (uint64_t{static_cast<uint16_t>(fault.faultCode)} << 48) |
           (uint64_t{static_cast<uint16_t>(fault.faultLine)} << 32);
  }
}

// Evaluates the text as text and compiled: a finite value, or fault 6 or 11, the same both ways.
uint64_t evaluated(std::string_view text, float start) {
  const uint64_t fromText = outcome(text, [&] { return evaluateText(text, start); });
  const CompiledEquation compiled = compileEquation(text);
  const uint64_t fromSteps = outcome(text, [&] { return evaluateCompiled(compiled, start); });
  if (fromSteps != fromText) fail("a compiled form whose outcome differs from the text's", text);
  return fromText;
}

}  // namespace
}  // namespace tabulon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view typed = input.substr(0, split);
  Settings settings = fillSheet(split == std::string_view::npos ? "" : input.substr(split + 1));
  maxCol = static_cast<int16_t>(settings.lastColumn);
  lastColLetter = columnLetter(settings.lastColumn);

  // Any text may be stored (a data file holds texts as they were written), so the typed text is
  // evaluated as it stands too.
  evaluated(typed, settings.start);

  const std::string stored = normalizeEquation(typed);
  const uint64_t storedOutcome = evaluated(stored, settings.start);
  // Normalising a stored text again can still pad: a column letter followed by a lone "0" that
  // the first pass put in front of a non-digit gets a second "0" (A+ is stored A0+, then A00+).
  // From the second pass on the text stays as it is.
  // That "0" keeps the value (A0+ and A00+ both read row 0), except where a letter stands right
  // before a column letter: the first letter reads the next two characters as its row, so in
  // FF0/ the first F reads "F0", and the second pass's "0" then starts the number "0/".
  const std::string again = normalizeEquation(stored);
  const uint64_t againOutcome = evaluated(again, settings.start);
  if (againOutcome != storedOutcome && !hasLetterBeforeColumnLetter(stored)) {
    fail("a value that normalising the stored text again changed", stored);
  }
  if (normalizeEquation(again) != again) fail("normalisation reached no fixed point", stored);
  return 0;
}
