// The range dialogue: both questions, the lead-in on the ending question, the warning and retry
// after a cell outside the sheet, and the two refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sheet.h"
#include "edit/ranges.h"
#include "tests/support/recording_fake.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

constexpr std::string_view START_QUESTION = "Enter source range starting cell:";
constexpr std::string_view END_QUESTION = "Enter source range ending cell:";
constexpr std::string_view INCORRECT = "Incorrect range!  Press return";

class RangeDialogue : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  // A fresh fake and sheet, for each case of a table.
  void restart() {
    fake = std::make_unique<RecordingFake>();
    setPlatform(*fake);
    resetSheetState();
  }
  void TearDown() override { resetSheetState(); }

  // Types the keys and runs readRange; false when they ran out while a question was waiting.
  bool dialogue(std::string_view keys) {
    fake->type(keys);
    try {
      readRange();
      return true;
    } catch (const ScriptFinished&) {
      return false;
    }
  }
  std::string row1() const { return trimmedRight(fake->row(1)); }

  std::unique_ptr<RecordingFake> fake;
};

TEST_F(RangeDialogue, ReadsBothCellsAndShowsTheStartingAnswerBeforeTheEndingQuestion) {
  rangeRefused = true;
  ASSERT_TRUE(dialogue("b2{Enter}d5{Enter}"));
  EXPECT_EQ(startCol, 2);
  EXPECT_EQ(startRow, 2);
  EXPECT_EQ(endCol, 4);
  EXPECT_EQ(endRow, 5);
  EXPECT_FALSE(rangeRefused);
  EXPECT_EQ(cellAnswer, "d5");
  EXPECT_EQ(row1(), "b2-  :  " + std::string(END_QUESTION) + " d5");
  EXPECT_EQ(fake->beeps(), 0);
}

TEST_F(RangeDialogue, EmptyAnswersTakeTheCurrentCell) {
  curCol = 3;
  curRow = 4;
  ASSERT_TRUE(dialogue("{Enter}{Enter}"));
  EXPECT_EQ(startCol, 3);
  EXPECT_EQ(startRow, 4);
  EXPECT_EQ(endCol, 3);
  EXPECT_EQ(endRow, 4);
  EXPECT_FALSE(rangeRefused);
  EXPECT_EQ(row1(), "-  :  " + std::string(END_QUESTION));
}

TEST_F(RangeDialogue, ARangeEndingAboveOrLeftOfItsStartIsRefusedWithAMessage) {
  for (const char* keys : {"b2{Enter}a5{Enter}", "b2{Enter}c1{Enter}", "c3{Enter}{Enter}"}) {
    restart();
    EXPECT_FALSE(dialogue(keys)) << keys;  // waiting at the message
    EXPECT_EQ(row1(), INCORRECT) << keys;
    EXPECT_TRUE(dialogue(std::string(keys) + "xyz{Enter}")) << keys;  // any answer ends it
    EXPECT_TRUE(rangeRefused) << keys;
    EXPECT_EQ(fake->beeps(), 0) << keys;
  }
}

TEST_F(RangeDialogue, TheCancelCharacterAloneRefusesWithoutAMessage) {
  ASSERT_TRUE(dialogue("a1{Enter}{#191}{Enter}"));
  EXPECT_TRUE(rangeRefused);
  EXPECT_EQ(fake->beeps(), 0);
  EXPECT_EQ(fake->find(INCORRECT), nullptr);

  // With anything else typed it is a cell outside the sheet.
  EXPECT_FALSE(dialogue("a1{Enter}{#191}1{Enter}"));
  EXPECT_EQ(fake->beeps(), 1);
}

TEST_F(RangeDialogue, ACellOutsideTheSheetIsWarnedAboutAndAskedForAgain) {
  maxCol = 10;
  applySheetSize();
  ASSERT_TRUE(dialogue("k1{Enter}a1{Enter}a2{Enter}"));
  EXPECT_EQ(startCol, 1);
  EXPECT_EQ(startRow, 1);
  EXPECT_EQ(endRow, 2);
  EXPECT_EQ(fake->beeps(), 1);
  // The warning follows the typed answer on row 1; the pause comes with the cursor on row 2.
  const RecordingFake::Write* warning = fake->find("...OUT OF RANGE");
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->row, 1);
  EXPECT_EQ(warning->column, static_cast<int>(START_QUESTION.size()) + 2 + 2);
  ASSERT_EQ(fake->pausedAt.size(), 1u);
  EXPECT_EQ(fake->pausedAt[0].row, 2);
  EXPECT_EQ(fake->pausedAt[0].column, 1);
  EXPECT_EQ(fake->timesWritten(std::string(START_QUESTION) + " "), 2);
}

TEST_F(RangeDialogue, EveryInvalidStartingAnswerIsWarnedAbout) {
  for (const char* typed : {"a", "a0", "1a", "ab5", "a99999", "a-1", "a51", "{#191}", "@1"}) {
    restart();
    EXPECT_FALSE(dialogue(std::string(typed) + "{Enter}")) << typed;
    EXPECT_EQ(fake->beeps(), 1) << typed;
    EXPECT_EQ(row1(), START_QUESTION) << typed;  // asked again, in the same wording
  }
}

TEST_F(RangeDialogue, ARefusedEndingAnswerIsShownBeforeTheQuestionAskedAgain) {
  EXPECT_FALSE(dialogue("a1{Enter}a99{Enter}"));
  EXPECT_EQ(row1(), "a99-  :  " + std::string(END_QUESTION));
  const RecordingFake::Write* warning = fake->find("...OUT OF RANGE");
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->column,
            static_cast<int>(("a1-  :  " + std::string(END_QUESTION)).size()) + 2 + 3);

  restart();
  ASSERT_TRUE(dialogue("a1{Enter}a99{Enter}a3{Enter}"));
  EXPECT_EQ(endCol, 1);
  EXPECT_EQ(endRow, 3);
  EXPECT_FALSE(rangeRefused);
  EXPECT_EQ(fake->beeps(), 1);
}

TEST_F(RangeDialogue, AStartingAnswerReadByTheCallerIsAskedForAgainInTheStartingWording) {
  rangeRefused = true;
  cellAnswer = "z99";
  fake->type("b2{Enter}");
  parseStartCell();
  EXPECT_EQ(startCol, 2);
  EXPECT_EQ(startRow, 2);
  EXPECT_TRUE(rangeRefused);  // only the ending cell sets it
  EXPECT_EQ(fake->timesWritten(std::string(START_QUESTION) + " "), 1);
  EXPECT_EQ(fake->beeps(), 1);
}

}  // namespace
}  // namespace tabulon
