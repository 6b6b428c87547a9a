// A relative equation replicated down a column in the real program in a terminal, then computed
// again after a cell it refers to has changed.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

// Answers a line question once it is shown.
void answer(TmuxSession& session, const std::string& question, const std::string& text) {
  expectText(session, 1, 1, question);
  session.type(text);
  session.keys({"Enter"});
}

TEST(TerminalReplicate, ARelativeEquationCopiedDownAColumnFollowsItsRowAndComputes) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  for (const char* number : {"1", "2", "3"}) {
    typeValue(session, number);
    session.keys({"Down"});
  }
  session.keys({"Up", "Up", "Up", "Right"});
  expectText(session, 1, 1, "B01=(blank)");
  session.type("/E");
  answer(session, "Enter equation: ", "a1*2");
  expectText(session, 1, 1, "B01= 2   A01*2");

  session.type("/R");
  answer(session, "Enter source cell: ", "b1");
  expectText(session, 1, 1, "Multiple source cells? (Y/N): ");
  session.type("n");
  expectText(session, 1, 1, "(A)bsolute or (R)elative? ");
  session.type("r");
  answer(session, "Starting target cell: ", "b2");
  answer(session, "Ending target cell: ", "b3");
  Screen screen = expectText(session, 5, 13, "    6.00");
  EXPECT_EQ(screen.text(4, 13, 8), "    4.00") << screen.dump();
  EXPECT_EQ(screen.row(1).rfind("B01= 2   A01*2", 0), 0u) << screen.dump();

  session.keys({"Down", "Down"});
  expectText(session, 1, 1, "B03= 6   A03*2");
  session.keys({"Left"});
  typeValue(session, "10");
  expectText(session, 1, 1, "A03= 10");
  session.type("/C");
  screen = expectText(session, 5, 13, "   20.00");
  EXPECT_EQ(screen.text(4, 13, 8), "    4.00") << screen.dump();
}

}  // namespace
}  // namespace tabulon::testing
