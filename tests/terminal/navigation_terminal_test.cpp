// GOTO and the paging keys on a real terminal, and labels typed with characters outside ASCII.
#include <gtest/gtest.h>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

bool highlighted(const Screen& screen, int row, int column) {
  const CellStyle& style = screen.style(row, column);
  return style.foreground == 30 && style.background == 47;
}

TEST(TerminalNavigation, GotoScrollsTheWindowAndPagingComesBack) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);

  session.type(".z50");
  expectText(session, 1, 1, "Goto: z50");
  session.keys({"Enter"});
  Screen screen = expectText(session, 1, 1, "Z50=(blank)");
  EXPECT_EQ(screen.text(2, 3, 9), "███ S ███");
  EXPECT_EQ(screen.text(3, 1, 3), "29▌");
  EXPECT_EQ(screen.text(24, 1, 3), "50▌");
  EXPECT_TRUE(highlighted(screen, 24, 67)) << screen.dump();
  EXPECT_TRUE(highlighted(screen, 24, 74));
  EXPECT_FALSE(highlighted(screen, 24, 75));

  session.keys({"PPage"});
  screen = expectText(session, 1, 1, "S07=(blank)");
  EXPECT_EQ(screen.text(3, 1, 3), "07▌");
  EXPECT_TRUE(highlighted(screen, 3, 4));

  session.type("/g");
  expectText(session, 1, 1, "Goto:");
  session.type("c5");
  session.keys({"Enter"});
  screen = expectText(session, 1, 1, "C05=(blank)");
  EXPECT_EQ(screen.text(2, 3, 9), "███ C ███");
  EXPECT_EQ(screen.text(3, 1, 3), "05▌");
}

TEST(TerminalNavigation, LabelsOutsideAsciiShowAsTypedAndSplitByCharacters) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);

  // Eleven characters: each counts one toward the nine of a cell.
  session.type("'£½é═abcdeXY");
  expectText(session, 1, 1, "Label: £½é═abcdeXY");
  session.keys({"Enter"});
  Screen screen = expectText(session, 1, 1, "B01=XY");
  EXPECT_EQ(screen.text(3, 4, 18), "£½é═abcdeXY       ");
  session.keys({"Left"});
  expectText(session, 1, 1, "A01=£½é═abcde");

  // The first and the last characters of the upper half: Ç is 128, the no-break space 255.
  session.keys({"Down"});
  session.type("'\xC2\xA0\xC3\x87x\xC2\xA0");
  session.keys({"Enter"});
  screen = expectText(session, 1, 1, "A02=\xC2\xA0\xC3\x87x\xC2\xA0");
  EXPECT_EQ(screen.text(4, 4, 4), "\xC2\xA0\xC3\x87x\xC2\xA0");
}

}  // namespace
}  // namespace tabulon::testing
