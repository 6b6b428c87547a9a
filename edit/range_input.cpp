// The range dialogue: the starting and ending cell questions, the warning for a cell outside the
// sheet, and the refusals of a range.
#include <string>

#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {

namespace {

constexpr std::string_view START_QUESTION = "Enter source range starting cell: ";
constexpr std::string_view END_QUESTION = "Enter source range ending cell: ";
constexpr std::string_view END_LEAD_IN = "-  :  ";

// Beeps and shows the warning right after the answer just typed, then lets it be read.
void warnOutOfRange() {
  Platform& screen = platform();
  screen.beep();
  screen.writeText("...OUT OF RANGE");
  screen.newLine();
  screen.pause(Pause::OUT_OF_RANGE);
}

// Takes cellAnswer as the starting cell; false when it was refused and must be asked again.
bool takeStartCell() {
  if (cellAnswer.empty()) {
    startCol = curCol;
    startRow = curRow;
    return true;
  }
  const CellRef cell = parseCellRef(cellAnswer);
  startCol = cell.column;
  startRow = cell.row;
  if (isValidCell(cell)) return true;
  warnOutOfRange();
  return false;
}

// Takes cellAnswer as the ending cell and sets rangeRefused; false when the cell must be asked
// for again.
bool takeEndCell() {
  if (cellAnswer == std::string_view(&CANCEL_CHAR, 1)) {
    rangeRefused = true;
    return true;
  }
  if (cellAnswer.empty()) {
    endCol = curCol;
    endRow = curRow;
  } else {
    const CellRef cell = parseCellRef(cellAnswer);
    endCol = cell.column;
    endRow = cell.row;
    if (!isValidCell(cell)) {
      warnOutOfRange();
      return false;
    }
  }
  if (endRow < startRow || endCol < startCol) {
    promptAnswer("Incorrect range!  Press return");  // whatever is typed is ignored
    rangeRefused = true;
    return true;
  }
  rangeRefused = false;
  return true;
}

void readStartAnswer() {
  cellAnswer = promptAnswer(START_QUESTION);
}

void readEndAnswer() {
  // The lead-in is the previous answer, so a refused ending cell is shown in front of the retry.
  std::string leadIn = cellAnswer + std::string(END_LEAD_IN);
  cellAnswer = promptAnswer(leadIn, END_QUESTION);
}

}  // namespace

void readRange() {
  askStartCell();
  askEndCell();
}

void askStartCell() {
  readStartAnswer();
  parseStartCell();
}

void parseStartCell() {
  // Asked again in the starting wording whoever read the first answer.
  while (!takeStartCell()) readStartAnswer();
}

void askEndCell() {
  readEndAnswer();
  parseEndCell();
}

void parseEndCell() {
  while (!takeEndCell()) readEndAnswer();
}

}  // namespace tabulon
