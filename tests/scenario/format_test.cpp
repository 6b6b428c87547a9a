// FORMAT through the menu: the scope and code questions with their restarts, the global code, a
// range with its redraws, and a drawing fault that ends the command at its cell.
#include <gtest/gtest.h>

#include <string>

#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "io/error_trap.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

constexpr std::string_view SCOPE_QUESTION = "(G)lobal or (L)ocal? ";
constexpr std::string_view CODE_QUESTION =
    "Enter (I)nteger, (0-7) decimals, (H,F,E,S,T) for fractions, or G,B,@,D, or !: ";

// Writes made at the first column of a window cell since the write numbered `from`.
int writesAt(const RecordingFake& fake, size_t from, int column, int row) {
  int count = 0;
  // Callers pass the list size noted before a command, which keeps earlier draws out. A write that
  // begins further left and merely runs across the cell is not counted.
  for (size_t i = from; i < fake.writes.size(); ++i) {
    const RecordingFake::Write& write = fake.writes[i];
    count += write.row == screenRowOf(row) && write.column == screenColumnOf(column) ? 1 : 0;
  }
  return count;
}

TEST(FormatCommand, GlobalSetsTheSheetWideCodeAndRedrawsTheWindow) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 2.5f);
  // A cell's own code wins over the global one: with I, 2.5 shows as 3, while A01 keeps the
  // general format and follows the global 3 to 2.500.
  putNumber(2, 1, 2.5f, 'I');
  s.continueWith("/Fg3");
  EXPECT_EQ(globalFormat, '3');
  EXPECT_EQ(s.contentsLine(), "A01= 2.5");  // back in the sheet: no range is asked for
  EXPECT_EQ(cellAt(1, 1).format, GENERAL_FORMAT);
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(1), 8), "   2.500");
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(2), 8), "       3");
  // By now row 1 shows the contents line again, so the question can only be found among the
  // recorded writes.
  const RecordingFake::Write* question = s.fake().find(SCOPE_QUESTION);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->row, 1);
  EXPECT_EQ(question->column, 1);
}

TEST(FormatCommand, EveryScopeKeyButLIsGlobalAndQIsAcceptedForQuarters) {
  for (const char* scope : {"G", "x", "{Enter}", "{F1}"}) {
    Scenario s;
    s.runOnSheet("");
    putNumber(1, 1, 2.25f);
    s.continueWith(std::string("/F") + scope + "q");
    EXPECT_EQ(globalFormat, 'Q') << scope;
    EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(1), 8), "   2 1/4") << scope;
  }
}

TEST(FormatCommand, GAtTheGlobalScopeStartsAgainAtTheScopeQuestion) {
  Scenario s;
  s.runOnSheet("");
  // The keys after F read: g for global, g as a code to start again, g for global once more, i for
  // integer.
  s.continueWith("/Fgggi");
  EXPECT_EQ(s.fake().timesWritten(SCOPE_QUESTION), 2);
  EXPECT_EQ(globalFormat, 'I');
}

TEST(FormatCommand, TheCodeQuestionIsAskedAgainUntilACodeIsTyped) {
  Scenario s;
  s.runOnSheet("");
  // Only the first g answers the scope question. The five keys after it each answer one code
  // question, and just the last is accepted.
  s.continueWith("/Fgx{Enter}{Up}{#225}e");  // code 225 loses bit 5 but names no code
  EXPECT_EQ(s.fake().timesWritten(CODE_QUESTION), 5);
  EXPECT_EQ(s.fake().timesWritten(SCOPE_QUESTION), 1);
  EXPECT_EQ(globalFormat, 'E');
  EXPECT_EQ(s.beeps(), 0);
}

TEST(FormatCommand, LocalFormatsTheRangeAndDrawsOnlyItsCells) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 12.5f);
  putLabel(2, 1, "Total");
  // H22 is the last cell of the window and holds a number, so a redraw of the whole window would
  // write it and show up in the count below.
  putNumber(8, 22, 1.0f);
  s.continueWith("{Home}");
  const size_t before = s.fake().writes.size();
  s.continueWith("/Fl!a1{Enter}b1{Enter}");
  // The ! code turns what the cell shows into its text and clears the value: 12.5 becomes eight
  // characters of text.
  EXPECT_EQ(cellAt(1, 1).text, "    12.5");
  EXPECT_EQ(cellAt(1, 1).value, 0.0f);
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(1), 9), "    12.5 ");
  EXPECT_EQ(cellAt(2, 1).text, "       0");  // the label's text is lost
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(2), 9), "       0 ");
  EXPECT_EQ(writesAt(s.fake(), before, 8, 22), 0);
  EXPECT_EQ(s.contentsLine(), "A01=    12.5");
}

TEST(FormatCommand, TheBarCodeIsSetEverywhereFirstAndDrawnInOneRedraw) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 5, 19.0f);
  putNumber(2, 5, 1.0f);
  putNumber(1, 6, 2.0f);
  putNumber(2, 6, 4.0f);
  s.continueWith("{Home}");
  const size_t before = s.fake().writes.size();
  // After L, the first b is the code and b5 to b6 the range. Drawing only the range would leave
  // H22 unwritten, and a redraw for each cell would write it twice.
  s.continueWith("/FLbb5{Enter}b6{Enter}");
  EXPECT_EQ(cellAt(2, 5).format, 'B');
  EXPECT_EQ(writesAt(s.fake(), before, 8, 22), 1);  // the whole window, once
  EXPECT_EQ(writesAt(s.fake(), before, 2, 6), 1);
  EXPECT_EQ(s.text(screenRowOf(6), screenColumnOf(2), 4), std::string(4, static_cast<char>(177)));
}

TEST(FormatCommand, ARefusedRangeStartsAgainAtTheScopeQuestion) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  // B02 to A01 runs backwards and is refused. The {Enter} after it only dismisses the refusal:
  // taken as a scope key it would choose global, and the 3 would then land in globalFormat, which
  // has to stay 2.
  s.continueWith("/Flib2{Enter}a1{Enter}{Enter}l3a1{Enter}{Enter}");
  EXPECT_EQ(s.fake().timesWritten(SCOPE_QUESTION), 2);
  EXPECT_EQ(cellAt(1, 1).format, '3');
  EXPECT_EQ(globalFormat, '2');
}

TEST(FormatCommand, TakingAStampCodeAwayFreezesTheTimeIntoTheText) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  // Two bare {Enter}s take the current cell as both ends of the range.
  s.continueWith("/FL@{Enter}{Enter}");
  EXPECT_EQ(cellAt(1, 1).format, '@');
  EXPECT_EQ(cellAt(1, 1).value, 0.0f);
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(1), 8), "14:05:09");
  s.continueWith("/FL2{Enter}{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "14:05:09");
  EXPECT_TRUE(cellAt(1, 1).isEquation());  // a number code with a text
  EXPECT_EQ(s.contentsLine(), "A01= 0   14:05:09");
}

TEST(FormatCommand, ADrawingFaultEndsTheCommandAtThatCell) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.5f);
  putNumber(1, 2, 40000.0f);
  putNumber(1, 3, 2.5f);
  // The range runs down column A, and the 40000 in A02 is too large for the whole part of a
  // fraction. Each cell gets its code just before it is drawn, unlike the bar code, which is set
  // on the whole range first.
  s.continueWith("{Right}/Flha1{Enter}a3{Enter}");
  EXPECT_EQ(s.attributeAt(screenRowOf(1), screenColumnOf(2)), 7);  // no highlight while it shows
  EXPECT_EQ(cellAt(1, 1).format, 'H');
  EXPECT_EQ(cellAt(1, 2).format, 'H');             // set, then its drawing faults
  EXPECT_EQ(cellAt(1, 3).format, GENERAL_FORMAT);  // not reached
  EXPECT_EQ(s.contentsLine(), trimmedRight(faultMessage(RunFault(
                                  faultCodes::OVERFLOW, faultLines::FRACTION_WHOLE_TOO_LARGE))));
}

}  // namespace
}  // namespace tabulon
