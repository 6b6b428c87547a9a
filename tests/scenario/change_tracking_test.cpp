// Whether the sheet changed since it was kept: every command that changes a cell or a setting the
// data file holds marks it, the commands that only look leave it, and SAVE, LOAD and NEW clear it.
#include <gtest/gtest.h>

#include <string>

#include "core/sheet.h"
#include "io/kept_sheet.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

struct ChangeCase {
  std::string keys;
  bool changes;
};

// A01 holds 2, A02 the equation A01*2 already computed, B01 a label; kept as they are.
void arrangeKeptSheet(Scenario& s) {
  s.runOnSheet("");
  putNumber(1, 1, 2.0f);
  putEquation(1, 2, "A01*2", 4.0f);
  putLabel(2, 1, "Name");
  keepSheetAsIs();
}

TEST(ChangeTracking, CommandsThatChangeCellsOrStoredSettingsMarkTheSheet) {
  const ChangeCase cases[] = {
      {"+5{Enter}", true},
      {"'Hi{Enter}", true},
      {"/Ea1*3{Enter}", true},
      {"{Right}{Right}/Ta1{Enter}a2{Enter}", true},
      {"{Right}{Right}/Aa1{Enter}a2{Enter}", true},
      {"/M*2{Enter}a1{Enter}a1{Enter}", true},
      {"/Ra1{Enter}yrb2{Enter}b2{Enter}", true},
      {"/Ir", true},
      {"/Dr", true},
      {"/Ba1{Enter}a1{Enter}", true},
      {"/Fl!a1{Enter}a1{Enter}", true},
      {"/Fg3", true},
      {"/Wr", true},
      {"/Z20{Enter}{Enter}{Enter}{Enter}{Enter}", true},
      {"/Z{Enter}{Enter}{Enter}{Enter}OFF{Enter}", true},
      {"+3{Enter}{Up}/C", true},  // A02 computes a new value
      // Looking, moving and computing what is already computed change nothing.
      {"{Right}{Down}{PgDn}{PgUp}", false},
      {"/GJ1{Enter}", false},
      {"/Jr", false},
      {"/C", false},
      {"/Ea1*3", false},  // no answer yet
  };
  for (const ChangeCase& c : cases) {
    Scenario s;
    arrangeKeptSheet(s);
    ASSERT_FALSE(sheetChangedSinceKept());
    s.continueWith(c.keys);
    EXPECT_EQ(sheetChangedSinceKept(), c.changes) << c.keys;
  }
}

TEST(ChangeTracking, DrawingABarAgainLeavesItsContinuationCellsUnchanged) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 2.0f);
  putNumber(2, 1, 30.0f, 'B');  // 60 units: the bar goes on into C01 to D01
  s.continueWith("{Home}");
  ASSERT_TRUE(readCell(3, 1).isLabel());
  keepSheetAsIs();
  s.continueWith("{Home}");
  EXPECT_FALSE(sheetChangedSinceKept());
}

TEST(ChangeTracking, SaveLoadAndNewClearTheMark) {
  Scenario s;
  arrangeKeptSheet(s);
  s.continueWith("+7{Enter}/Skept{Enter}{Enter}");
  EXPECT_FALSE(sheetChangedSinceKept());
  s.continueWith("/Wr/Z{Enter}{Enter}{Enter}{Enter}OFF{Enter}+1{Enter}");
  ASSERT_TRUE(sheetChangedSinceKept());
  s.continueWith("/Lkept{Enter}{Enter}");
  EXPECT_FALSE(sheetChangedSinceKept());
  EXPECT_EQ(readCell(1, 1).value, 7.0f);
  s.continueWith("+1{Enter}");
  ASSERT_TRUE(sheetChangedSinceKept());
  s.continueWith("/N ");
  EXPECT_FALSE(sheetChangedSinceKept());
}

}  // namespace
}  // namespace tabulon
