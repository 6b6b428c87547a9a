// An equation typed into the real program in a terminal, then recomputed by COMPUTE after the
// cell it refers to has changed.
#include <gtest/gtest.h>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

TEST(TerminalEquation, TypedEquationIsShownAndComputeRecomputesItInBright) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  typeValue(session, "3");
  session.keys({"Down"});
  expectText(session, 1, 1, "A02=(blank)");
  typeValue(session, "4");
  session.keys({"Up", "Right"});
  expectText(session, 1, 1, "B01=(blank)");

  session.type("/");
  expectText(session, 1, 1, "Command set:");
  session.type("E");
  expectText(session, 1, 1, "Enter equation: ");
  session.type("a1+a2");
  session.keys({"Enter"});
  Screen screen = expectText(session, 1, 1, "B01= 7   A01+A02");
  EXPECT_EQ(screen.text(3, 13, 8), "    7.00");

  session.keys({"Left"});
  expectText(session, 1, 1, "A01= 3");
  typeValue(session, "10");
  expectText(session, 1, 1, "A01= 10");
  EXPECT_EQ(session.screen().text(3, 13, 8), "    7.00") << "no recalculation before COMPUTE";

  session.type("/C");
  screen = expectText(session, 3, 13, "   14.00");
  // The digits show the colour; a blank looks alike in any foreground.
  const CellStyle& bright = screen.style(3, 16);
  EXPECT_EQ(bright.foreground, 97) << screen.dump();  // 15 on 0
  EXPECT_EQ(bright.background, 40);
  EXPECT_EQ(screen.row(1).rfind("A01= 10", 0), 0u) << screen.dump();
}

}  // namespace
}  // namespace tabulon::testing
