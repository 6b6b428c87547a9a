// Attribute runs on the text page: a run that reaches past the page's edge sets only the cells on
// it, and the page's own form agrees with the platform's cell-by-cell form.
#include "core/screen_buffer.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// The fake's text page reached only through the one-cell call, so that the plain run form of
// Platform is what sets a run.
class CellByCellFake : public FakePlatform {
 public:
  void setCellAttributes(int row, int column, int count, int attribute) override {
    Platform::setCellAttributes(row, column, count, attribute);
  }
};

struct AttributeRun {
  int row, column, count;
};

std::string attributesOfRow(const ScreenBuffer& page, int row) {
  std::string text;
  for (int column = 1; column <= SCREEN_COLS; ++column) {
    text += page.at(row, column).attribute == attributes::HIGHLIGHT ? '#' : '.';
  }
  return text;
}

TEST(ScreenBufferRuns, RunsStayOnThePageAndAgreeWithCellByCell) {
  const AttributeRun runs[] = {{2, 1, 8},  {3, 77, 8}, {4, -3, 8}, {5, 80, 1},
                               {0, 1, 8},  {26, 1, 8}, {6, 10, 0}, {7, 10, -4},
                               {8, 81, 8}, {1, 5, 2},  {25, 79, 4}};
  FakePlatform fake;
  CellByCellFake cellByCell;
  for (const AttributeRun& run : runs) {
    fake.setCellAttributes(run.row, run.column, run.count, attributes::HIGHLIGHT);
    cellByCell.setCellAttributes(run.row, run.column, run.count, attributes::HIGHLIGHT);
  }
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    EXPECT_EQ(attributesOfRow(fake.screen(), row), attributesOfRow(cellByCell.screen(), row))
        << "row " << row;
  }
  EXPECT_EQ(attributesOfRow(fake.screen(), 2), "########" + std::string(72, '.'));
  EXPECT_EQ(attributesOfRow(fake.screen(), 3), std::string(76, '.') + "####");
  EXPECT_EQ(attributesOfRow(fake.screen(), 4), "####" + std::string(76, '.'));
  EXPECT_EQ(attributesOfRow(fake.screen(), 5), std::string(79, '.') + "#");
  EXPECT_EQ(attributesOfRow(fake.screen(), 1), "....##" + std::string(74, '.'));  // the first
  EXPECT_EQ(attributesOfRow(fake.screen(), 25), std::string(78, '.') + "##");     // and last rows
  for (int row : {6, 7, 8, 24}) {
    EXPECT_EQ(attributesOfRow(fake.screen(), row), std::string(80, '.')) << "row " << row;
  }
}

TEST(ScreenBufferWrites, StartAtTheTopLeftAndStayOnThePage) {
  ScreenBuffer neverCleared;  // the terminal's shadow page is written before any clear
  EXPECT_EQ(neverCleared.cursorRow(), 1);
  EXPECT_EQ(neverCleared.cursorColumn(), 1);
  FakePlatform fake;
  fake.writeText("a");  // a fresh page writes from row 1, column 1
  EXPECT_EQ(fake.row(1).substr(0, 2), "a ");
  fake.placeCursor(2, 0);  // a column before the first is the first
  fake.writeText("b");
  EXPECT_EQ(fake.row(2).substr(0, 2), "b ");
  fake.placeCursor(3, 80);  // a text reaching past the last column is cut there
  fake.writeText("cd");
  EXPECT_EQ(fake.row(3).substr(79), "c");
  EXPECT_EQ(fake.row(4), std::string(80, ' '));
  fake.setCellAttribute(1, 1, attributes::HIGHLIGHT);  // row 1 takes single attributes too
  EXPECT_EQ(fake.attributeAt(1, 1), attributes::HIGHLIGHT);
  EXPECT_EQ(fake.attributeAt(1, 2), attributes::NORMAL);
  fake.setCellAttribute(25, 80, attributes::HIGHLIGHT);  // and the last cell of the page
  EXPECT_EQ(fake.attributeAt(25, 80), attributes::HIGHLIGHT);
  EXPECT_EQ(fake.attributeAt(25, 79), attributes::NORMAL);
}

}  // namespace
}  // namespace tabulon
