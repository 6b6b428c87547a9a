// Starting the tabulon executable inside tmux for the terminal tests, and the waits they share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/tmux_session.h"

namespace tabulon::testing {

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result.push_back(c);
    }
  }
  return result + "'";
}

// The shell command that runs the program with a terminal type in a UTF-8 locale, with more
// variables when given ("NAME=value ...").
inline std::string tabulonCommand(const std::string& term, const std::string& variables = "") {
  return "exec env -u LC_ALL TERM=" + term + " LANG=C.UTF-8 " + variables + " " +
         quoted(TABULON_EXECUTABLE);
}

// Waits until `row` holds `text` from `column`; reports the screen when it never does.
inline Screen expectText(const TmuxSession& session, int row, int column, const std::string& text) {
  bool satisfied = false;
  int count = static_cast<int>(text.size());  // enough cells: a character has at least one byte
  Screen screen = session.waitFor(
      [&](const Screen& now) { return now.text(row, column, count).rfind(text, 0) == 0; },
      satisfied);
  EXPECT_TRUE(satisfied) << "row " << row << " column " << column << " never read \"" << text
                         << "\":\n"
                         << screen.dump();
  return screen;
}

// A terminal type as a test name: "xterm-256color" becomes "xterm_256color".
inline std::string testNameOf(std::string term) {
  for (char& c : term) {
    if (c == '-') c = '_';
  }
  return term;
}

// The terminal types the key and highlight tests run under.
inline const char* const TERMINAL_TYPES[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

// A number typed into the current cell: "+", the answer, Enter.
inline void typeValue(TmuxSession& session, const std::string& number) {
  session.type("+");
  expectText(session, 1, 1, "Value: ");
  session.type(number);
  session.keys({"Enter"});
}

// From the title box to the empty grid with A01 current.
inline Screen enterGrid(TmuxSession& session) {
  expectText(session, 20, 25, "Press SPACE to continue...");
  session.keys({"Space"});
  expectText(session, 25, 1, "[/]=Menu");
  return expectText(session, 1, 1, "A01=(blank)");
}

}  // namespace tabulon::testing
