// The text last drawn per cell, keyed by what that text depends on: the value's bits, the cell's
// format code and the global one. Stamps and bars also depend on the clock and the next cells,
// labels and blanks on other fields, so those are always drawn.
#include "core/drawn_cells.h"

#include <array>
#include <bit>
#include <cstdint>

#include "core/screen_buffer.h"

namespace tabulon {

namespace {

struct DrawnText {
  uint32_t valueBits = 0;
  Code format = BLANK_FORMAT;
  Code globalFormat = BLANK_FORMAT;
  uint8_t length = 0;
  std::array<unsigned char, CELL_WIDTH> characters{};
};

std::array<std::array<DrawnText, GRID_ROWS + 1>, GRID_COLS + 1> drawnTexts;

// True when the text of the cell follows from its value and the two format codes alone.
bool textFollowsFromValue(const Cell& cell) {
  if (cell.isBlank() || cell.isLabel()) return false;
  const Code code = cell.format == GENERAL_FORMAT ? globalFormat : cell.format;
  return code != 'D' && code != '@' && code != 'B';
}

bool sameInputs(const DrawnText& drawn, const Cell& cell) {
  return drawn.format == cell.format && drawn.globalFormat == globalFormat &&
         drawn.valueBits == std::bit_cast<uint32_t>(cell.value);
}

}  // namespace

bool showsAlready(Platform& screen, const Cell& cell, int column, int row, int screenRow,
                  int screenColumn) {
  const ScreenBuffer* page = screen.page();
  const DrawnText& drawn = drawnTexts[static_cast<size_t>(column)][static_cast<size_t>(row)];
  if (page == nullptr || drawn.length == 0 || !sameInputs(drawn, cell) ||
      !textFollowsFromValue(cell)) {
    return false;
  }
  const auto attribute = static_cast<unsigned char>(screen.currentAttribute());
  bool attributesRight = true;
  for (int i = 0; i < drawn.length; ++i) {
    const ScreenCell& shown = page->at(screenRow, screenColumn + i);
    if (shown.character != drawn.characters[static_cast<size_t>(i)]) return false;
    attributesRight = attributesRight && shown.attribute == attribute;
  }
  if (!attributesRight) screen.setCellAttributes(screenRow, screenColumn, drawn.length, attribute);
  screen.placeCursor(screenRow, screenColumn + drawn.length);
  return true;
}

void rememberDrawn(const Platform& screen, const Cell& cell, int column, int row, int screenRow,
                   int screenColumn) {
  DrawnText& drawn = drawnTexts[static_cast<size_t>(column)][static_cast<size_t>(row)];
  drawn.length = 0;
  const ScreenBuffer* page = screen.page();
  if (page == nullptr || !textFollowsFromValue(cell) || page->cursorRow() != screenRow) return;
  const int length = page->cursorColumn() - screenColumn;
  if (length <= 0 || length > CELL_WIDTH) return;
  for (int i = 0; i < length; ++i) {
    drawn.characters[static_cast<size_t>(i)] = page->at(screenRow, screenColumn + i).character;
  }
  drawn.valueBits = std::bit_cast<uint32_t>(cell.value);
  drawn.format = cell.format;
  drawn.globalFormat = globalFormat;
  drawn.length = static_cast<uint8_t>(length);
}

}  // namespace tabulon
