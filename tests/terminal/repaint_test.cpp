// Home repaints the real terminal: what another process wrote over the sheet goes away.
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

}  // namespace
}  // namespace tabulon::testing
