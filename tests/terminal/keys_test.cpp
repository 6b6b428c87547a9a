// Keys through a real terminal: the paging keys as extended keys on every terminal type, the
// bell for a key the sheet does not know, typed text arriving as CP437, and keys that arrive in a
// burst, split or in a flood.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, PagingKeysArriveAsExtendedKeys) {
  TmuxSession session(tabulonCommand(GetParam()));
  enterGrid(session);

  session.keys({"C-Right"});
  Screen screen = expectText(session, 1, 1, "I01=(blank)");
  EXPECT_EQ(screen.text(2, 3, 9), "███ I ███");
  session.keys({"C-Left"});
  screen = expectText(session, 1, 1, "A01=(blank)");
  EXPECT_EQ(screen.text(2, 3, 9), "███ A ███");
  session.keys({"NPage"});
  screen = expectText(session, 1, 1, "A23=(blank)");
  EXPECT_EQ(screen.text(3, 1, 3), "23▌");
  session.keys({"PPage"});
  screen = expectText(session, 1, 1, "A01=(blank)");
  EXPECT_EQ(screen.text(3, 1, 3), "01▌");

  // Home redraws in place and End means nothing here: neither may reach the sheet as the
  // characters of its escape sequence, which would beep. Down then proves the keys were read.
  session.keys({"Home", "End", "IC", "DC", "F1", "Down"});
  expectText(session, 1, 1, "A02=(blank)");
  EXPECT_FALSE(session.bellRang());

  session.keys({"x"});
  EXPECT_TRUE(session.waitForFormat("#{window_bell_flag}", "1")) << "a letter beeps";
  EXPECT_EQ(session.screen().text(1, 1, 11), "A02=(blank)");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeys, ::testing::ValuesIn(TERMINAL_TYPES),
                         [](const auto& info) { return testNameOf(info.param); });

TEST(TerminalTyping, TypedTextArrivesAsCp437) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);

  // Esc clears the line at once: far sooner than curses' default delay of a second.
  session.type("'");
  expectText(session, 1, 1, "Label: ");
  session.type("abc");
  expectText(session, 1, 1, "Label: abc");
  auto pressed = std::chrono::steady_clock::now();
  session.keys({"Escape"});
  Screen screen = expectText(session, 1, 1, "Label:    ");
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(700));

  // A character with no CP437 code is refused with the beep and not echoed.
  EXPECT_FALSE(session.bellRang());
  session.type("中");
  EXPECT_TRUE(session.waitForFormat("#{window_bell_flag}", "1"));

  // U+2510 is CP437 191 and comes back on screen as itself; Backspace removes the last one.
  session.type("x┐yz");
  expectText(session, 1, 1, "Label: x┐yz");
  session.keys({"BSpace"});
  expectText(session, 1, 1, "Label: x┐y ");
  session.keys({"Enter"});
  screen = expectText(session, 1, 1, "A01=x┐y ");
  EXPECT_EQ(screen.text(3, 4, 9), "x┐y      ");

  // Keypad digits in application mode are digits, and keypad Enter is Enter.
  session.keys({"Down"});
  expectText(session, 1, 1, "A02=(blank)");
  session.type("'");
  expectText(session, 1, 1, "Label: ");
  session.keys({"KP1", "KP2", "KP0", "KPEnter"});
  screen = expectText(session, 1, 1, "A02=120 ");
  EXPECT_EQ(screen.text(4, 4, 9), "120      ");
}

TEST(TerminalTyping, ABurstTypedDuringARedrawIsKept) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  // One write to the terminal: the redraw after PgDn reads the rest of the burst.
  session.keys({"NPage", "+", "5", "Enter"});
  Screen screen = expectText(session, 1, 1, "A23= 5 ");
  EXPECT_EQ(screen.text(3, 1, 11), "23▌    5.00");
}

TEST(TerminalTyping, AnArrowKeySplitOverASlowLinkStaysOneKey) {
  // ESCDELAY lengthens the wait after a bare Esc, so that this test does not hang on timing.
  TmuxSession session(tabulonCommand("xterm-256color", "ESCDELAY=2000"));
  enterGrid(session);
  session.type("'");
  expectText(session, 1, 1, "Label: ");
  session.type("abc");
  expectText(session, 1, 1, "Label: abc");
  session.keys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.type("[D");
  expectText(session, 1, 1, "Label: ab ");
}

TEST(TerminalTyping, AFloodOfRefusedKeysRingsTheBellOncePerUpdate) {
  char folder[] = "/tmp/tabulon-bell-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string output = std::string(folder) + "/output";
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  session.recordOutput(output);
  session.type(std::string(200, 'x'));
  session.keys({"Down"});
  expectText(session, 1, 1, "A02=(blank)");
  EXPECT_TRUE(session.bellRang());

  std::ifstream file(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto bells = std::count(bytes.begin(), bytes.end(), '\a');
  EXPECT_GE(bells, 1);
  EXPECT_LE(bells, 10) << "one bell for each of 200 refused keys";
  std::remove(output.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace tabulon::testing
