// The sheet as CSV: fields quoted only when they must be, blanks as empty fields, trailing empty
// fields and records left out, and only the sheet in use written.
#include "io/csv_export.h"

#include <gtest/gtest.h>

#include "core/sheet.h"
#include "tests/support/cell_setup.h"

namespace tabulon {
namespace {

std::string asIs(std::string_view text) {
  return std::string(text);
}

class SheetAsCsv : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSheetState();
    applySheetSize();
  }
};

TEST_F(SheetAsCsv, FieldsAndRecords) {
  putLabel(1, 1, "Q1, net");
  putLabel(2, 1, "say \"hi\"");
  putLabel(4, 1, " plain ");
  putNumber(1, 2, -3.0f);
  putEquation(3, 2, "A02*2", -6.0f);
  putNumber(2, 4, 0.1f);
  putLabel(1, 5, "");  // an empty label is an empty field, and ends the output like a blank
  EXPECT_EQ(sheetAsCsv(asIs),
            "\"Q1, net\",\"say \"\"hi\"\"\",, plain \r\n"
            "-3,,-6\r\n"
            "\r\n"
            ",.1000000014901161\r\n");
}

TEST_F(SheetAsCsv, LabelsPassThroughTheConversionAndLineBreaksAreQuoted) {
  putLabel(1, 1, "a\rb");
  putLabel(2, 1, "\x82");
  auto marked = [](std::string_view text) { return "<" + std::string(text) + ">"; };
  EXPECT_EQ(sheetAsCsv(marked), "\"<a\rb>\",<\x82>\r\n");
}

TEST_F(SheetAsCsv, OnlyTheSheetInUse) {
  EXPECT_EQ(sheetAsCsv(asIs), "");
  putNumber(3, 3, 1.0f);
  putNumber(26, 50, 2.0f);
  maxCol = 2;
  maxRow = 40;
  EXPECT_EQ(sheetAsCsv(asIs), "");
  maxCol = 3;
  EXPECT_EQ(sheetAsCsv(asIs), "\r\n\r\n,,1\r\n");
  // The whole grid: the last row and column are written too.
  maxCol = 26;
  maxRow = 50;
  std::string whole = "\r\n\r\n,,1\r\n";
  for (int row = 4; row < 50; ++row) whole += "\r\n";
  EXPECT_EQ(sheetAsCsv(asIs), whole + std::string(25, ',') + "2\r\n");
}

}  // namespace
}  // namespace tabulon
