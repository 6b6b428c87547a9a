// The last row and column of the sheet in use, and the window's last row and column: INSERT and
// DELETE there, PRINT starting at the last columns, and the step after entry at the window's edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sheet.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

std::string cellName(int column, int row) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%02d", columnLetter(column), row);
  return name;
}

// Every cell of the grid holds a label naming its own place, so that after a move each cell
// tells where its contents came from.
void nameEveryCell() {
  for (int column = 1; column <= GRID_COLS; ++column) {
    for (int row = 1; row <= GRID_ROWS; ++row) putLabel(column, row, cellName(column, row));
  }
}

// Starts a sheet of the given size with every cell named.
void startSheet(Scenario& s, int lastColumn, int lastRow) {
  s.runOnSheet("");
  maxCol = static_cast<int16_t>(lastColumn);
  maxRow = static_cast<int16_t>(lastRow);
  applySheetSize();
  nameEveryCell();
}

struct EdgeEdit {
  const char* command;
  int column, row;          // the current cell
  int lastColumn, lastRow;  // the sheet in use
  const char* equation;     // the equation of E05 once rewritten
};

void PrintTo(const EdgeEdit& edit, std::ostream* out) {
  *out << edit.command << " at " << cellName(edit.column, edit.row) << " of "
       << cellName(edit.lastColumn, edit.lastRow);
}

// Where the contents of a cell came from after the edit: nothing for a blanked cell.
std::optional<std::pair<int, int>> origin(const EdgeEdit& e, int column, int row) {
  const bool rows = e.command[2] == 'R';
  const bool insert = e.command[1] == 'I';
  const int place = rows ? row : column;
  const int at = rows ? e.row : e.column;
  const int last = rows ? e.lastRow : e.lastColumn;
  if (column > e.lastColumn || row > e.lastRow || place < at) return std::pair{column, row};
  int from = place;
  if (insert) {
    if (place == at) return std::nullopt;
    from = place - 1;
  } else {
    if (place == last) return std::nullopt;
    from = place + 1;
  }
  return rows ? std::pair{column, from} : std::pair{from, row};
}

class EdgeEditTest : public ::testing::TestWithParam<EdgeEdit> {};

TEST_P(EdgeEditTest, MovesTheCellsBlanksOneLineAndRewritesTheReferences) {
  const EdgeEdit& e = GetParam();
  Scenario s;
  startSheet(s, e.lastColumn, e.lastRow);
  putEquation(5, 5, "A01+J10+K11+Y22+Z23+Y49+Z50", 0.0f);
  s.continueWith("." + cellName(e.column, e.row) + "{Enter}" + e.command);
  ASSERT_EQ(curCol, e.column);
  ASSERT_EQ(curRow, e.row);

  for (int column = 1; column <= GRID_COLS; ++column) {
    for (int row = 1; row <= GRID_ROWS; ++row) {
      const Cell& cell = cellAt(column, row);
      const auto from = origin(e, column, row);
      if (!from) {
        EXPECT_TRUE(cell.isBlank()) << cellName(column, row);
      } else if (*from == std::pair{5, 5}) {
        EXPECT_EQ(cell.text, e.equation) << cellName(column, row);
      } else {
        EXPECT_EQ(cell.text, cellName(from->first, from->second)) << cellName(column, row);
      }
    }
  }
  // The cell under the cursor is drawn again, at the window's edge too.
  const auto here = origin(e, e.column, e.row);
  const std::string shown = here ? cellName(here->first, here->second) + "      " : "         ";
  EXPECT_EQ(s.text(e.row - winTop + 2, 9 * (e.column - winLeft) - 5, 9), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EdgeEditTest,
    ::testing::Values(EdgeEdit{"/IR", 1, 50, 26, 50, "A01+J10+K11+Y22+Z23+Y49+Z51"},
                      EdgeEdit{"/IR", 1, 49, 26, 50, "A01+J10+K11+Y22+Z23+Y50+Z51"},
                      EdgeEdit{"/IR", 1, 22, 26, 50, "A01+J10+K11+Y23+Z24+Y50+Z51"},
                      EdgeEdit{"/IR", 1, 1, 26, 50, "A02+J11+K12+Y23+Z24+Y50+Z51"},
                      EdgeEdit{"/DR", 1, 50, 26, 50, "A01+J10+K11+Y22+Z23+Y49+Z49"},
                      EdgeEdit{"/DR", 1, 49, 26, 50, "A01+J10+K11+Y22+Z23+Y48+Z49"},
                      EdgeEdit{"/DR", 1, 23, 26, 50, "A01+J10+K11+Y22+Z22+Y48+Z49"},
                      // A smaller sheet: row 11 and below are never moved nor rewritten.
                      EdgeEdit{"/IR", 3, 10, 10, 10, "A01+J11+K11+Y22+Z23+Y49+Z50"},
                      EdgeEdit{"/DR", 3, 10, 10, 10, "A01+J09+K11+Y22+Z23+Y49+Z50"},
                      EdgeEdit{"/DR", 3, 9, 10, 10, "A01+J09+K11+Y22+Z23+Y49+Z50"}));

INSTANTIATE_TEST_SUITE_P(
    Columns, EdgeEditTest,
    ::testing::Values(EdgeEdit{"/IC", 26, 1, 26, 50, "A01+J10+K11+Y22+[23+Y49+[50"},
                      EdgeEdit{"/IC", 25, 1, 26, 50, "A01+J10+K11+Z22+[23+Z49+[50"},
                      EdgeEdit{"/DC", 26, 1, 26, 50, "A01+J10+K11+Y22+Y23+Y49+Y50"},
                      EdgeEdit{"/DC", 25, 1, 26, 50, "A01+J10+K11+X22+Y23+X49+Y50"},
                      EdgeEdit{"/DC", 1, 1, 26, 50, "@01+I10+J11+X22+Y23+X49+Y50"},
                      EdgeEdit{"/IC", 1, 1, 26, 50, "B01+K10+L11+Z22+[23+Z49+[50"},
                      // Columns K to Z lie past the sheet in use: untouched.
                      EdgeEdit{"/IC", 10, 4, 10, 10, "A01+K10+K11+Y22+Z23+Y49+Z50"},
                      EdgeEdit{"/DC", 10, 4, 10, 10, "A01+I10+K11+Y22+Z23+Y49+Z50"},
                      EdgeEdit{"/DC", 9, 4, 10, 10, "A01+I10+K11+Y22+Z23+Y49+Z50"}));

struct EdgePrint {
  int lastColumn, lastRow;
  const char* before;  // keys before PRINT
  const char* answer;
  const char* firstRow;  // the printed line of row 1
  int beeps;
};

void PrintTo(const EdgePrint& p, std::ostream* out) {
  *out << p.before << "/P" << p.answer << " on " << cellName(p.lastColumn, p.lastRow);
}

class EdgePrintTest : public ::testing::TestWithParam<EdgePrint> {};

// The printed lines of the columns in the first row's line, for the last row.
std::string lastRowLine(const std::string& firstRow, int lastRow) {
  std::string line = firstRow;
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", lastRow);
  for (size_t at = 1; at < line.size(); at += 9) line.replace(at, 2, digits);
  return line;
}

TEST_P(EdgePrintTest, PrintsTheColumnsFromTheStartToTheLastOneThatFits) {
  const EdgePrint& p = GetParam();
  Scenario s;
  startSheet(s, p.lastColumn, p.lastRow);
  s.continueWith(std::string(p.before) + "/P" + p.answer);
  const std::string printed = s.fake().printed();
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = printed.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(printed.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(p.lastRow) + 1);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], p.firstRow);
  EXPECT_EQ(lines[static_cast<size_t>(p.lastRow)], lastRowLine(p.firstRow, p.lastRow));
  EXPECT_EQ(s.beeps(), p.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    StartColumns, EdgePrintTest,
    ::testing::Values(
        EdgePrint{26, 50, "", "Z", "Z01", 0}, EdgePrint{26, 50, ".Z50{Enter}", "{Enter}", "Z01", 0},
        EdgePrint{26, 50, "", "y", "Y01      Z01", 0},
        EdgePrint{26, 50, "", "S",
                  "S01      T01      U01      V01      W01      X01      Y01      Z01", 0},
        EdgePrint{26, 50, "", "[Z", "Z01", 1},
        // A smaller sheet: its last column ends the line, and the next letter is refused.
        EdgePrint{10, 10, "", "J", "J01", 0}, EdgePrint{10, 10, "", "KJ", "J01", 1},
        EdgePrint{10, 10, ".J10{Enter}", "{Enter}", "J01", 0},
        EdgePrint{10, 10, "", "C",
                  "C01      D01      E01      F01      G01      H01      I01      J01", 0},
        EdgePrint{10, 10, "", "B",
                  "B01      C01      D01      E01      F01      G01      H01      I01", 0}));

struct EdgeStep {
  int lastColumn, lastRow;
  const char* keys;  // JUMP, a move, then an entry or Enter
  const char* landsOn;
  int top, left;  // the window, which never scrolls for the step
};

void PrintTo(const EdgeStep& step, std::ostream* out) {
  *out << step.keys;
}

class EdgeStepTest : public ::testing::TestWithParam<EdgeStep> {};

TEST_P(EdgeStepTest, StepsUpToTheWindowsLastRowOrColumnAndStays) {
  const EdgeStep& p = GetParam();
  Scenario s;
  s.runOnSheet("");
  maxCol = static_cast<int16_t>(p.lastColumn);
  maxRow = static_cast<int16_t>(p.lastRow);
  applySheetSize();
  s.continueWith(p.keys);
  EXPECT_EQ(cellName(curCol, curRow), p.landsOn);
  EXPECT_EQ(winTop, p.top);
  EXPECT_EQ(winLeft, p.left);
  EXPECT_EQ(s.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Jump, EdgeStepTest,
    ::testing::Values(EdgeStep{26, 50, "/JC.A21{Enter}+1{Enter}", "A22", 0, 0},
                      EdgeStep{26, 50, "/JC.A22{Enter}+1{Enter}", "A22", 0, 0},
                      EdgeStep{26, 50, "/JC.A50{Enter}.A49{Enter}+1{Enter}", "A50", 28, 0},
                      EdgeStep{26, 50, "/JC.A50{Enter}+1{Enter}{Enter}", "A50", 28, 0},
                      EdgeStep{26, 50, "/JR.Z1{Enter}.Y1{Enter}'x{Enter}", "Z01", 0, 18},
                      EdgeStep{26, 50, "/JR.Z50{Enter}+1{Enter}{Enter}", "Z50", 28, 18},
                      // A sheet smaller than the window: its last row and column end the steps.
                      EdgeStep{5, 10, "/JC.A9{Enter}{Enter}{Enter}", "A10", 0, 0},
                      EdgeStep{5, 10, "/JR.D1{Enter}+1{Enter}+2{Enter}", "E01", 0, 0}));

}  // namespace
}  // namespace tabulon
