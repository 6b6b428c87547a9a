// FORMAT: the scope and code questions, the code's effects on each cell of a range, and the
// redraw that shows them.
#include "cells/format_command.h"

#include <string>

#include "cells/formats.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {

namespace {

constexpr char BAR_FORMAT = 'B';

bool isStampCode(Code code) {
  return code == '@' || code == 'D';
}

// The code question, asked until a format code is typed; lower-case letters count as capitals.
char askFormatCode() {
  for (;;) {
    const KeyPress key =
        askKey("Enter (I)nteger, (0-7) decimals, (H,F,E,S,T) for fractions, or G,B,@,D, or !: ");
    if (key.extended) continue;  // never a code
    unsigned char code = key.code;
    if (code >= 'a') code &= ~0x20;
    if (code != 0 && FORMAT_CODES.find(static_cast<char>(code)) != std::string_view::npos) {
      return static_cast<char>(code);
    }
  }
}

// The number text of a value in exactly 8 characters: padded on the left, or cut on the right.
std::string labelTextOf(float value) {
  constexpr size_t width = FIELD_WIDTH;
  std::string text = numberText(value);
  if (text.size() < width) return std::string(width - text.size(), ' ') + text;
  return text.substr(0, width);
}

}  // namespace

void applyFormat(Cell& cell, char code) {
  if (cell.isLabel()) cell.text.clear();
  const Code previous = cell.format;
  cell.format = code;
  if (code == LABEL_FORMAT) cell.text = labelTextOf(cell.value);
  if (code == LABEL_FORMAT || isStampCode(code)) cell.value = 0.0f;
  if (isStampCode(previous)) cell.text = stampText(previous.character());
}

void formatCommand() {
  // "G" at the global scope and a refused range both start again at the scope question.
  for (;;) {
    const bool local = askKey("(G)lobal or (L)ocal? ").capital() == 'L';
    const char code = askFormatCode();
    if (!local) {
      if (code == GENERAL_FORMAT) continue;
      globalFormat = code;
      unhighlightCursor();
      redrawCells();
      return;
    }
    readRange();
    if (rangeRefused) continue;
    unhighlightCursor();
    for (int row = startRow; row <= endRow; ++row) {
      for (int column = startCol; column <= endCol; ++column) {
        applyFormat(cellAt(column, row), code);
        // A fault while drawing ends the command here, with the cells before it changed.
        if (code != BAR_FORMAT) drawCell(column, row);
      }
    }
    // Bars run on into the cells to their right, so the window is drawn once, left to right.
    if (code == BAR_FORMAT) redrawCells();
    return;
  }
}

}  // namespace tabulon
