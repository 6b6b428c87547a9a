// normalizeEquation: upper case by clearing bit 5, and the "0" that pads a one-digit row after a
// column letter of the sheet in use.
#include <gtest/gtest.h>

#include <string>

#include "core/sheet.h"
#include "equations/evaluator.h"

namespace tabulon {
namespace {

struct NormalizeCase {
  std::string typed;
  std::string stored;
};

class NormalizeTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSheetState(); }
  void TearDown() override { resetSheetState(); }
};

TEST_F(NormalizeTest, PadsOneDigitRowsAndKeepsEverythingElseAsTyped) {
  const NormalizeCase cases[] = {
      {"a1+b2", "A01+B02"},
      {"(a1+a2)/2", "(A01+A02)/2"},
      {"A12", "A12"},
      {"a10+b20", "A10+B20"},  // a second digit 0 is a digit too
      {"a19+b29", "A19+B29"},  // and 9
      {"A123", "A123"},
      {"a1 * 2", "A01 * 2"},
      {"ab1", "AB01"},     // no "0" between two column letters
      {"a+b1", "A0+B01"},  // the "0" goes in front of whatever follows the letter
      {"a", "A"},
      {"a1b2", "A01B02"},
      {"z9", "Z09"},
      {"1.5/2", "1.5/2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeEquation(c.typed), c.stored) << c.typed;
}

TEST_F(NormalizeTest, ClearsBitFiveOfEveryCodeFromLowerCaseAUpwards) {
  const NormalizeCase cases[] = {
      {"{a1}", "[A01]"},
      {"~`", "^`"},  // "`" is code 96 and stays
      {"\xE1\xFF", "\xC1\xDF"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeEquation(c.typed), c.stored) << c.typed;
}

TEST_F(NormalizeTest, PadsOnlyAfterColumnLettersOfTheSheetInUse) {
  maxCol = 10;
  applySheetSize();
  ASSERT_EQ(lastColLetter, 'J');
  EXPECT_EQ(normalizeEquation("k1+a1"), "K1+A01");
  EXPECT_EQ(normalizeEquation("j1+k1"), "J01+K1");
}

}  // namespace
}  // namespace tabulon
