// printCommand with its start-column question, and printCell placing each cell on its line.
#include "io/print_command.h"

#include <algorithm>
#include <string>

#include "cells/formats.h"
#include "core/display.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "io/open_files.h"

namespace tabulon {

namespace {

// One printout under way: where the current line stands.
class Printout {
 public:
  Printout(OutputFile& out, int startColumn, std::string_view lineEnd)
      : out_(out), startColumn_(startColumn), lineEnd_(lineEnd) {}

  // Writes cell (column, row) at its place on the current line.
  void printCell(int column, int row) {
    const Cell& cell = readCell(column, row);
    if (cell.isBlank()) return;
    int place = CELL_WIDTH * (column - startColumn_) + 1;
    if (written_ > place - 1) {
      // An earlier text ran past this place: the cell goes on a new line, at its place there.
      endLine();
    }
    if (written_ < place - 1) write(std::string(static_cast<size_t>(place - 1 - written_), ' '));
    // The label keeps no padding; a bar may write its continuation cells first.
    write(cell.isLabel() ? cell.text : cellNumberText(column, row));
  }

  void endLine() {
    out_.write(lineEnd_);
    written_ = 0;
  }

 private:
  void write(const std::string& text) {
    out_.write(text);
    written_ += static_cast<int>(text.size());
  }

  OutputFile& out_;
  int startColumn_;
  std::string_view lineEnd_;
  int written_ = 0;
};

bool endPressed() {
  auto key = platform().pollKey();
  return key && key->isExtended(scanCodes::END);
}

int chooseStartColumn() {
  for (;;) {
    KeyPress key = askKey(std::string("Starting column (A-") + lastColLetter + "): ");
    char folded = key.capital();
    int column = folded == keyCodes::ENTER ? curCol : folded - 64;
    if (column >= 1 && column <= maxCol) return column;
    platform().beep();
    platform().writeText(std::string(1, folded) + "...OUT OF RANGE");
    platform().pause(Pause::OUT_OF_RANGE);
  }
}

}  // namespace

int printLastColumn(int startColumn, int width) {
  // The division truncates: a width below one cell, a negative one too, leaves no column.
  int last = width / CELL_WIDTH + startColumn - 1;
  return std::min<int>({last, maxCol, GRID_COLS});
}

bool writePrintout(OutputFile& out, int startColumn, int width, std::string_view lineEnd,
                   bool stopOnEnd) {
  Printout printout(out, startColumn, lineEnd);
  printout.endLine();
  int lastColumn = printLastColumn(startColumn, width);
  for (int row = 1; row <= maxRow && row <= GRID_ROWS; ++row) {
    for (int column = startColumn; column <= lastColumn; ++column) {
      printout.printCell(column, row);
      // End may also have stopped a write that waited for a slow reader.
      if (stopOnEnd && (out.stoppedByEnd() || endPressed())) return false;
    }
    printout.endLine();
  }
  return true;
}

void printCommand() {
  int startColumn = chooseStartColumn();
  clearPromptRow();
  platform().writeText("Printing" + numberText(printerWidth) + " " + " columns to " +
                       printerDevice + "...");
  unhighlightCursor();
  platform().showScreenNow();  // opening a FIFO or a device can wait
  OutputFile& out = holdOutput(platform().openPrinter(printerDevice, printerWidth));
  writePrintout(out, startColumn, printerWidth, "\r\n", true);
  closeHeldOutput();
}

}  // namespace tabulon
