// Drawing the sheet screen through the platform: every position and attribute of the layout.
#include "core/display.h"

#include <string>

#include "cells/formats.h"
#include "core/drawn_cells.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

constexpr int HIGHLIGHT_WIDTH = 8;         // the ninth column of a cell keeps its attribute
constexpr unsigned char HALF_BLOCK = 221;  // ▌ after the row number
constexpr unsigned char FULL_BLOCK = 219;  // █ around the column letter

void paintCell(int screenRow, int screenColumn, int attribute) {
  platform().setCellAttributes(screenRow, screenColumn, HIGHLIGHT_WIDTH, attribute);
}

// True when the key just polled asks to stop a long redraw.
bool endRequested() {
  auto key = platform().pollKey();
  return key && key->isExtended(scanCodes::END);
}

}  // namespace

int cellScreenRow(int row) {
  return row - winTop + 2;
}
int cellScreenColumn(int column) {
  return CELL_WIDTH * (column - winLeft) - 5;
}

void showCellContents() {
  Platform& screen = platform();
  clearPromptRow();
  std::string line;
  line += columnLetter(curCol);
  line += rowText(curRow);
  line += '=';
  const Cell& cell = readCell(curCol, curRow);
  if (cell.isBlank()) {
    line += "(blank)";
  } else if (cell.isLabel()) {
    line += cell.text;
  } else {
    line += numberText(cell.value);
    line += "   ";
    line += cell.text;
  }
  screen.writeText(line);
}

void highlightCursor() {
  cursorScreenRow = static_cast<int16_t>(cellScreenRow(curRow));
  cursorScreenCol = static_cast<int16_t>(cellScreenColumn(curCol));
  paintCell(cursorScreenRow, cursorScreenCol, attributes::HIGHLIGHT);
}

void unhighlightCursor() {
  if (cursorScreenRow == 0) return;  // nothing painted yet
  paintCell(cursorScreenRow, cursorScreenCol, attributes::NORMAL);
}

void markComputed(int column, int row) {
  // The position first: it is the cheaper test, and most cells of a pass are off screen.
  if (!isVisible(column, row)) return;
  if (boldMode != "ON") return;
  paintCell(cellScreenRow(row), cellScreenColumn(column), attributes::COMPUTED);
}

void drawStatusLine() {
  Platform& screen = platform();
  LockStates locks = screen.lockStates();
  screen.setAttribute(attributes::STATUS);
  screen.placeCursor(25, 64);
  screen.writeText(locks.capsLock ? "Caps On " : "Caps Off");
  screen.placeCursor(25, 73);
  screen.writeText(locks.numLock ? "Numbers" : "Cursor ");
  screen.placeCursor(25, 27);
  screen.writeText("Tabulon - Spread sheet");
  screen.placeCursor(25, 1);
  screen.writeText("[/]=Menu");
  screen.setAttribute(attributes::NORMAL);
}

KeyPress waitKeyShowingStatus() {
  // The status line goes out with the screen update of the wait, and again whenever the wait
  // returns without a key because what it shows may have changed.
  for (;;) {
    drawStatusLine();
    if (auto key = platform().waitKey()) return *key;
  }
}

void drawHeaders() {
  Platform& screen = platform();
  for (int row = winTop + 1; row <= winTop + visRows; ++row) {
    screen.placeCursor(cellScreenRow(row), 1);
    screen.writeText(rowText(row) + static_cast<char>(HALF_BLOCK));
  }
  std::string letters;
  const std::string blocks(3, static_cast<char>(FULL_BLOCK));
  for (int column = winLeft + 1; column <= winLeft + visCols; ++column) {
    letters += blocks + ' ' + columnLetter(column) + ' ' + blocks;
  }
  screen.placeCursor(2, 3);
  screen.writeText(letters);
}

void drawCell(int column, int row) {
  if (!isVisible(column, row)) return;
  Platform& screen = platform();
  const int screenRow = cellScreenRow(row);
  const int screenColumn = cellScreenColumn(column);
  const Cell& cell = readCell(column, row);
  // COMPUTE draws every visible equation; most show what they showed before.
  if (showsAlready(screen, cell, column, row, screenRow, screenColumn)) return;
  screen.placeCursor(screenRow, screenColumn);
  renderCellText(column, row);
  rememberDrawn(screen, cell, column, row, screenRow, screenColumn);
}

void drawComputedCell(int column, int row) {
  if (!isVisible(column, row)) return;
  const bool marked = boldMode == "ON";
  const int screenRow = cellScreenRow(row);
  const int screenColumn = cellScreenColumn(column);
  if (showsAlready(platform(), readCell(column, row), column, row, screenRow, screenColumn,
                   marked ? HIGHLIGHT_WIDTH : 0, attributes::COMPUTED)) {
    return;
  }
  drawCell(column, row);
  markComputed(column, row);
}

void redrawCells() {
  if (titleMode != ' ') titlesPending = true;
  for (int row = winTop + 1; row <= winTop + visRows; ++row) {
    for (int column = winLeft + 1; column <= winLeft + visCols; ++column) {
      platform().placeCursor(cellScreenRow(row), cellScreenColumn(column));
      renderCellText(column, row);
      if (endRequested()) return;
    }
  }
}

void redrawScreen() {
  platform().setAttribute(attributes::NORMAL);
  platform().clearScreen();
  drawHeaders();
  redrawCells();
}

}  // namespace tabulon
