// parseCellRef: the typed form of a cell address, and which addresses lie inside the sheet.
#include <gtest/gtest.h>

#include <string>

#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {
namespace {

struct CellRefCase {
  std::string typed;
  CellRef cell;
};

TEST(ParseCellRef, ReadsTheColumnFromTheFirstCharacterAndTheRowFromTheRest) {
  const CellRefCase cases[] = {
      {"a1", {1, 1}},
      {"A1", {1, 1}},
      {"A01", {1, 1}},
      {"a 1", {1, 1}},
      {"A5x", {1, 5}},
      {"A1.5", {1, 2}},
      {"A2.5", {1, 2}},
      {"z50", {26, 50}},
      {"AB5", {1, 0}},
      {"A", {1, 0}},
      {"A-3", {1, -3}},
      {"A99999", {1, 0}},
      {"A1e2", {1, 100}},
      {"1A", {-47, 0}},
      {"", {0, 0}},
      // The row is rounded to a single before it is made whole.
      {"A2.5000001", {1, 2}},
      {"A50.5000001", {1, 50}},
      {"A3.4999999", {1, 4}},  // its single is 3.5
  };
  for (const auto& c : cases) {
    const CellRef cell = parseCellRef(c.typed);
    EXPECT_EQ(cell.column, c.cell.column) << c.typed;
    EXPECT_EQ(cell.row, c.cell.row) << c.typed;
  }
}

TEST(ParseCellRef, ValidCellsLieInsideTheSheetInUse) {
  resetSheetState();
  maxCol = 10;
  maxRow = 20;
  EXPECT_TRUE(isValidCell(parseCellRef("j20")));
  EXPECT_TRUE(isValidCell(parseCellRef("a1")));
  EXPECT_FALSE(isValidCell(parseCellRef("k1")));
  EXPECT_FALSE(isValidCell(parseCellRef("a21")));
  EXPECT_FALSE(isValidCell(parseCellRef("a0")));
  EXPECT_FALSE(isValidCell(parseCellRef("@1")));  // column 0
  resetSheetState();
}

}  // namespace
}  // namespace tabulon
