// The text last drawn per cell, keyed by what that text depends on: the value's bits, the cell's
// format code and the global one. Stamps and bars also depend on the clock and the next cells,
// labels and blanks on other fields, so those are always drawn.
#include "core/drawn_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "core/screen_buffer.h"

namespace tabulon {

namespace {

// Zero until drawn: the inputs are read only when `length` is set, the check's record only when
// `checkedWidth` is.
struct DrawnText {
  uint32_t valueBits{};
  Code format = BLANK_FORMAT;
  Code globalFormat = BLANK_FORMAT;
  uint8_t length{};
  std::array<unsigned char, CELL_WIDTH> characters{};
  // The cells as the last check left them, with the attributes it was asked for.
  std::array<ScreenCell, CELL_WIDTH> checked{};
  uint8_t checkedWidth{};
  int16_t checkedAttribute{}, checkedMarkedWidth{}, checkedMarkedAttribute{};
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
                  int screenColumn, int markedWidth, int markedAttribute) {
  const ScreenBuffer* page = screen.page();
  DrawnText& drawn = drawnTexts[static_cast<size_t>(column)][static_cast<size_t>(row)];
  // Equal inputs mean equal codes, so the text follows from the value now as it did when drawn.
  if (page == nullptr || drawn.length == 0 || !sameInputs(drawn, cell)) return false;
  const int attribute = screen.currentAttribute();
  const ScreenCell* shown = &page->at(screenRow, screenColumn);
  const int width =
      std::min(std::max<int>(drawn.length, markedWidth), SCREEN_COLS + 1 - screenColumn);
  // The usual case: the cell shows what the last check left, asked with the same attributes.
  if (drawn.checkedAttribute == attribute && drawn.checkedMarkedWidth == markedWidth &&
      drawn.checkedMarkedAttribute == markedAttribute && drawn.checkedWidth == width &&
      std::equal(shown, shown + width, drawn.checked.begin())) {
    screen.placeCursor(screenRow, screenColumn + drawn.length);
    return true;
  }
  bool attributesRight = true;
  for (int i = 0; i < width; ++i) {
    if (i < drawn.length && shown[i].character != drawn.characters[static_cast<size_t>(i)]) {
      return false;
    }
    attributesRight =
        attributesRight && shown[i].attribute == (i < markedWidth ? markedAttribute : attribute);
  }
  if (!attributesRight) {
    screen.setCellAttributes(screenRow, screenColumn, drawn.length, attribute);
    if (markedWidth > 0) {
      screen.setCellAttributes(screenRow, screenColumn, markedWidth, markedAttribute);
    }
  }
  // What the cell shows now, for the next check with the same attributes.
  std::copy(shown, shown + width, drawn.checked.begin());
  drawn.checkedWidth = static_cast<uint8_t>(width);
  drawn.checkedAttribute = static_cast<int16_t>(attribute);
  drawn.checkedMarkedWidth = static_cast<int16_t>(markedWidth);
  drawn.checkedMarkedAttribute = static_cast<int16_t>(markedAttribute);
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
  drawn.checkedWidth = 0;
}

}  // namespace tabulon
