// The PC's own numbers that cross the platform boundary: the text attributes the terminal maps to
// its colours, the scan codes and control codes the key decoder delivers, and the page size.
#include <gtest/gtest.h>

#include <utility>

#include "core/platform.h"

namespace tabulon {
namespace {

TEST(PcInterface, AttributesAreThoseOfThePcTextPalette) {
  const std::pair<int, int> palette[] = {
      {attributes::NORMAL, 7},          // light grey on black
      {attributes::TITLE_BOX, 9},       // light blue on black
      {attributes::MENU, 9},            //
      {attributes::HELP_TEXT, 11},      // light cyan on black
      {attributes::PROMPT_YELLOW, 14},  // yellow on black
      {attributes::COMPUTED, 15},       // bright white on black
      {attributes::STATUS, 30},         // yellow on blue
      {attributes::HIGHLIGHT, 112},     // black on light grey
  };
  for (const auto& [attribute, number] : palette) EXPECT_EQ(attribute, number);
}

TEST(PcInterface, KeysCarryThePcCodes) {
  const std::pair<unsigned char, int> codes[] = {
      {scanCodes::UP, 72},          {scanCodes::DOWN, 80},      {scanCodes::LEFT, 75},
      {scanCodes::RIGHT, 77},       {scanCodes::HOME, 71},      {scanCodes::END, 79},
      {scanCodes::PAGE_UP, 73},     {scanCodes::PAGE_DOWN, 81}, {scanCodes::CTRL_LEFT, 115},
      {scanCodes::CTRL_RIGHT, 116}, {scanCodes::INSERT, 82},    {scanCodes::DELETE, 83},
      {scanCodes::F1, 59},          {scanCodes::UNKNOWN, 255},  {scanCodes::UNMAPPED, 254},
      {keyCodes::BACKSPACE, 8},     {keyCodes::TAB, 9},         {keyCodes::ENTER, 13},
      {keyCodes::ESCAPE, 27},
  };
  for (const auto& [code, number] : codes) EXPECT_EQ(code, number);
}

TEST(PcInterface, TheTextPageHas25RowsOf80Columns) {
  EXPECT_EQ(SCREEN_ROWS, 25);
  EXPECT_EQ(SCREEN_COLS, 80);
}

}  // namespace
}  // namespace tabulon
