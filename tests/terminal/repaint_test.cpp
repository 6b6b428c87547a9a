// Home repaints the real terminal: what another process wrote over the sheet goes away, and the
// screen that updates of only the changed cells built is the one a full repaint draws.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

TEST(TerminalRepaint, HomeClearsWhatAnotherProcessWroteOverTheSheet) {
  TmuxSession session(tabulonCommand("tmux-256color"));
  enterGrid(session);
  std::string tty = session.format("#{pane_tty}");
  ASSERT_FALSE(tty.empty());
  {
    std::ofstream terminal(tty);
    ASSERT_TRUE(terminal.is_open()) << tty;
    // Red junk inside cell A03 and over the status line.
    terminal << "\033[5;10H\033[41mJUNKJUNK\033[25;30HXXXX\033[0m" << std::flush;
  }
  expectText(session, 5, 10, "JUNKJUNK");

  session.keys({"Home"});
  bool satisfied = false;
  Screen screen = session.waitFor(
      [](const Screen& now) {
        return now.text(5, 10, 8) == std::string(8, ' ') &&
               now.text(25, 27, 22) == "Tabulon - Spread sheet";
      },
      satisfied);
  ASSERT_TRUE(satisfied) << screen.dump();
  EXPECT_EQ(screen.style(5, 10).background, 40) << "the junk's red is gone";
  EXPECT_EQ(screen.text(5, 1, 3), "03▌");
  EXPECT_EQ(screen.text(1, 1, 11), "A01=(blank)");
  EXPECT_EQ(screen.style(3, 4).background, 47) << "the highlight is on A01";
  EXPECT_EQ(screen.style(25, 30).background, 44) << "the status line is back";
}

// Where the terminal erases in the background in force (bce), the program clears in black, and
// tmux keeps an erased cell's background without reporting the cell: an unreported blank there is
// black.
int backgroundOf(const CellStyle& style, bool erases) {
  return erases && !style.reported ? 40 : style.background;
}

// The differences a person could see: characters, backgrounds, and the colour of non-blanks.
std::string visibleDifferences(const Screen& built, const Screen& repainted, bool erases) {
  std::string differences;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const CellStyle& a = built.style(row, column);
      const CellStyle& b = repainted.style(row, column);
      bool blank = built.text(row, column, 1) == " ";
      if (built.text(row, column, 1) != repainted.text(row, column, 1) ||
          backgroundOf(a, erases) != backgroundOf(b, erases) ||
          (!blank && (a.foreground != b.foreground || a.bold != b.bold))) {
        differences += " " + std::to_string(row) + "," + std::to_string(column) + "'" +
                       built.text(row, column, 1) + "'" + std::to_string(a.foreground) + "/" +
                       std::to_string(a.background) + (a.bold ? "b" : "") + "'" +
                       repainted.text(row, column, 1) + "'" + std::to_string(b.foreground) + "/" +
                       std::to_string(b.background) + (b.bold ? "b" : "");
      }
    }
  }
  return differences;
}

struct UpdatedTerminal {
  const char* term;
  bool erases;  // declares bce
};

class TerminalUpdates : public ::testing::TestWithParam<UpdatedTerminal> {};

TEST_P(TerminalUpdates, ShowWhatAFullRepaintShows) {
  const bool erases = GetParam().erases;
  TmuxSession session(tabulonCommand(GetParam().term));
  enterGrid(session);
  session.type("+12.5");
  session.keys({"Enter", "Right"});
  session.type("'A long label");
  session.keys({"Enter", "Down"});
  session.type("/Ea1*3");
  session.keys({"Enter"});
  expectText(session, 1, 5, " 37.5   A01*3");
  session.keys({"NPage", "C-Right", "PPage", "C-Left", "Up", "Left"});
  session.type(".a1");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01= 12.5");
  session.type(".d3");
  session.keys({"Enter"});
  Screen built = expectText(session, 1, 1, "D03=(blank)");

  std::ofstream(session.format("#{pane_tty}")) << "\033[10;10HJUNK" << std::flush;
  expectText(session, 10, 10, "JUNK");
  session.keys({"Home"});
  bool satisfied = false;
  Screen repainted = session.waitFor(
      [&](const Screen& now) { return visibleDifferences(built, now, erases).empty(); }, satisfied);
  EXPECT_TRUE(satisfied) << "cells that differ:" << visibleDifferences(built, repainted, erases)
                         << "\nbuilt by updates:\n"
                         << built.dump() << "repainted:\n"
                         << repainted.dump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalUpdates,
                         ::testing::Values(UpdatedTerminal{"tmux-256color", false},
                                           UpdatedTerminal{"xterm-256color", true},
                                           UpdatedTerminal{"linux", true}),
                         [](const auto& info) { return testNameOf(info.param.term); });

}  // namespace
}  // namespace tabulon::testing
