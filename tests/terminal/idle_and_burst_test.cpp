// What the running program costs while it waits, and what it does with keys that come at once: no
// processor time while idle (also after a resize), and a long burst of typed text kept whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

struct ProcessorUse {
  long ticks = 0;    // user and system time, in clock ticks
  long wakeUps = 0;  // the times the process went to sleep or was taken off the processor
};

ProcessorUse processorUseOf(pid_t pid) {
  ProcessorUse use;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14 || number == 15) use.ticks += std::atol(field.c_str());
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      use.wakeUps += std::atol(line.substr(line.find(':') + 1).c_str());
    }
  }
  return use;
}

// Lets the screen settle, then checks what the program used over two idle seconds.
void expectIdle(pid_t pid, const char* when) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ProcessorUse before = processorUseOf(pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ProcessorUse after = processorUseOf(pid);
  EXPECT_EQ(after.ticks - before.ticks, 0) << when << ": processor time while waiting for a key";
  // A wait for the next key sleeps until it comes: no polling loop wakes the program.
  EXPECT_LE(after.wakeUps - before.wakeUps, 2) << when;
}

TEST(TerminalIdle, UsesNoProcessorTimeWhileWaitingAlsoAfterAResize) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  pid_t pid = std::atoi(session.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  expectIdle(pid, "on the grid");

  session.resize(100, 30);
  session.type("+7");
  session.keys({"Enter"});
  Screen grid = expectText(session, 1, 1, "A01= 7");
  EXPECT_EQ(grid.text(25, 1, 8), "[/]=Menu");
  expectIdle(pid, "after a resize");
}

TEST(TerminalTyping, ALongBurstOfTypedTextArrivesWhole) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  // One write to the terminal: the label's lead key and 56 characters behind it.
  const std::string text = "The quick brown fox jumps over the lazy dog, 0123456789";
  session.type("'" + text);
  expectText(session, 1, 1, "Label: " + text);
  session.keys({"Enter"});
  Screen grid = expectText(session, 3, 4, text);
  EXPECT_EQ(grid.text(3, 4, static_cast<int>(text.size())), text);
}

}  // namespace
}  // namespace tabulon::testing
