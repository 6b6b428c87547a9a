// The questions on row 1: the line editor, the answer field rules and the single-key question.
#include "core/prompt.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

class PromptTest : public ::testing::Test {
 protected:
  PromptTest() { setPlatform(fake); }
  std::string answer(std::string_view keys) {
    fake.type(keys);
    return promptAnswer("Value: ");
  }
  std::string line(std::string_view keys) {
    fake.type(keys);
    return promptLine("Label: ");
  }
  FakePlatform fake;
};

TEST_F(PromptTest, FieldRules) {
  struct Case {
    std::string typed, field;
  } cases[] = {
      {"12 ,3", "12 "}, {"   ", ""}, {"  \tX", "X"}, {"\"HELLO", "HELLO"}, {"\"A,B\"x", "A,B"},
      {"1,000", "1"},   {"", ""},    {"abc", "abc"}, {" \"\" z", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(answerField(c.typed), c.field) << c.typed;
}

TEST_F(PromptTest, EnterEndsTheLineAndTheEchoFollowsThePrompt) {
  EXPECT_EQ(answer("1,5{Enter}"), "1");
  EXPECT_EQ(trimmedRight(fake.row(1)), "Value: 1,5");
  EXPECT_EQ(fake.screen().cursorRow(), 1);
  EXPECT_EQ(fake.screen().cursorColumn(), 11);
  EXPECT_EQ(line(" a, \"b\"{Enter}"), " a, \"b\"");

  // A prompt that runs past column 70 has the echo start there, over the prompt's end.
  fake.type("xy{Enter}");
  EXPECT_EQ(promptAnswer(std::string(74, 'P')), "xy");
  EXPECT_EQ(trimmedRight(fake.row(1)), std::string(69, 'P') + "xyPPP");
  EXPECT_EQ(fake.screen().cursorColumn(), 72);
}

TEST_F(PromptTest, BackspaceLeftArrowAndEscapeEdit) {
  EXPECT_EQ(line("{Bksp}ab{Bksp}c{Left}d{Enter}"), "ad");
  EXPECT_EQ(trimmedRight(fake.row(1)), "Label: ad");
  EXPECT_EQ(line("ABC{Esc}{Enter}"), "");
  EXPECT_EQ(trimmedRight(fake.row(1)), "Label:");
  EXPECT_EQ(fake.screen().cursorColumn(), 8);  // back after the prompt, not after the blanks
  EXPECT_EQ(line("abc{Bksp}{Enter}"), "ab");
  EXPECT_EQ(fake.screen().cursorColumn(), 10);
  EXPECT_EQ(line("ABC{Esc}x{Enter}"), "x");
}

TEST_F(PromptTest, KeepsTheFirst255CharactersAndIgnoresOtherExtendedKeys) {
  std::string typed(256, 'x');
  typed.back() = 'y';
  EXPECT_EQ(line(typed + "{Up}{F1}{Enter}"), std::string(255, 'x'));
}

TEST_F(PromptTest, LongLinesScrollWithinRowOne) {
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('a' + i % 26);
  EXPECT_EQ(line(typed + "{Enter}"), typed);
  std::string shown = fake.row(1);
  EXPECT_EQ(shown.substr(0, 7), "Label: ");
  // The tail of the line is visible; row 2 is untouched.
  EXPECT_EQ(shown.substr(7, 72), typed.substr(100 - 72));
  EXPECT_EQ(trimmedRight(fake.row(2)), "");
  // Deleting brings the earlier text back into view.
  fake.type(typed + std::string(40, '\b') + "{Enter}");
  EXPECT_EQ(promptLine("Label: "), typed.substr(0, 60));
  EXPECT_EQ(trimmedRight(fake.row(1)), "Label: " + typed.substr(0, 60));
}

TEST_F(PromptTest, ALineThatWouldReachTheLastColumnScrollsByOne) {
  // After "Label: " 73 columns remain: 72 characters fit with the cursor after them, the 73rd
  // scrolls the line so that the cursor stays on the row's last column.
  const std::string typed72(72, 'x');
  EXPECT_THROW(line(typed72), ScriptFinished);  // the keys end before any Enter
  EXPECT_EQ(fake.row(1), "Label: " + typed72 + " ");
  const std::string typed73 = "y" + typed72;
  EXPECT_THROW(line(typed73), ScriptFinished);
  EXPECT_EQ(fake.row(1), "Label: " + typed72 + " ");
  EXPECT_EQ(fake.screen().cursorColumn(), 80);
}

TEST_F(PromptTest, CharactersWithoutACodeAreRefusedWithTheBeep) {
  EXPECT_EQ(line("a{Unmapped}b{Enter}"), "ab");
  EXPECT_EQ(fake.beeps(), 1);
}

TEST_F(PromptTest, LeadInComesBeforeThePromptOnACleanRow) {
  fake.type("{Enter}");
  fake.writeText(std::string(80, '#'));
  EXPECT_EQ(promptAnswer("a99-  :  ", "Enter source range ending cell: "), "");
  // The row is cleared over 79 columns; the 80th keeps what it showed.
  EXPECT_EQ(fake.row(1), "a99-  :  Enter source range ending cell: " + std::string(38, ' ') + "#");
}

TEST_F(PromptTest, SingleKeyQuestionDoesNotEcho) {
  fake.type("{Right}");
  KeyPress key = askKey("Enter (C)olumn, (R)ow, or (space): ");
  EXPECT_TRUE(key.isExtended(scanCodes::RIGHT));
  EXPECT_EQ(key.first(), 0);
  EXPECT_EQ(trimmedRight(fake.row(1)), "Enter (C)olumn, (R)ow, or (space):");
}

}  // namespace
}  // namespace tabulon
