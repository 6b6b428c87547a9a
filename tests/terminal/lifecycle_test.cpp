// The terminal over the program's whole life: resizing below 80 x 25 and back, and the terminal
// handed back after QUIT, after a termination signal and after a hang-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

TEST(TerminalLifecycle, TooSmallATerminalShowsOnlyARequestAndTheSheetComesBack) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  session.resize(70, 20);
  Screen small = expectText(session, 1, 1, "Tabulon needs at least 80x25");
  EXPECT_EQ(small.text(2, 1, 10), std::string(10, ' '));

  session.keys({"Right", "Down"});  // ignored while the sheet cannot be shown
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.resize(80, 25);
  Screen back = expectText(session, 2, 3, "███ A ███");
  back = expectText(session, 1, 1, "A01=(blank)");
  EXPECT_EQ(back.text(3, 1, 3), "01▌");
  EXPECT_EQ(back.style(3, 4).background, 47) << "the highlight is back on A01";
  back = expectText(session, 25, 1, "[/]=Menu");
}

// Runs the program from a shell that reports, once it ends, whether the terminal modes are those
// from before and the exit status. The program's pid goes to a file.
class HandBack : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tabulon-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    pidFile_ = folder_ + "/pid";
  }
  void TearDown() override {
    std::remove(pidFile_.c_str());
    rmdir(folder_.c_str());
  }

  std::string command() const {
    return "echo BEFORE-TABULON; modes=$(stty -g); sh -c 'echo $$ > \"$0\"; exec env -u LC_ALL "
           "TERM=xterm-256color LANG=C.UTF-8 \"$1\"' " +
           quoted(pidFile_) + " " + quoted(TABULON_EXECUTABLE) +
           "; status=$?; [ \"$modes\" = \"$(stty -g)\" ] && echo MODES-RESTORED; "
           "echo \"EXITED $status\"; exec sleep 600";
  }

  pid_t programPid() const {
    std::ifstream file(pidFile_);
    pid_t pid = 0;
    file >> pid;
    return pid;
  }

  std::string folder_;
  std::string pidFile_;
};

bool screenHas(const Screen& screen, const std::string& text) {
  return screen.dump().find(text) != std::string::npos;
}

TEST_F(HandBack, TerminationSignalRestoresTheTerminal) {
  TmuxSession session(command());
  enterGrid(session);
  pid_t pid = programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  bool satisfied = false;
  Screen after =
      session.waitFor([](const Screen& now) { return screenHas(now, "EXITED 0"); }, satisfied);
  ASSERT_TRUE(satisfied) << after.dump();
  EXPECT_TRUE(screenHas(after, "MODES-RESTORED")) << "raw mode left on:\n" << after.dump();
  EXPECT_EQ(session.format("#{alternate_on}"), "0");
  EXPECT_EQ(session.format("#{cursor_flag}"), "1") << "the cursor is visible again";
  EXPECT_EQ(session.format("#{keypad_cursor_flag}"), "0") << "the keypad is back in its mode";
}

TEST_F(HandBack, QuitLeavesTheSheetOnScreenAndTheShellGoesOnFromRow22) {
  TmuxSession session(command());
  enterGrid(session);
  session.type("/");
  expectText(session, 1, 1, "Command set:");
  session.type("Q");
  bool satisfied = false;
  Screen after =
      session.waitFor([](const Screen& now) { return screenHas(now, "EXITED 0"); }, satisfied);
  ASSERT_TRUE(satisfied) << after.dump();
  EXPECT_EQ(after.text(22, 1, 14), "MODES-RESTORED") << after.dump();
  EXPECT_EQ(after.text(23, 1, 8), "EXITED 0");
  EXPECT_EQ(after.text(2, 3, 9), "███ A ███");
  EXPECT_EQ(after.text(21, 1, 3), "19▌");
  EXPECT_EQ(after.text(24, 1, 3), "22▌");
  EXPECT_EQ(after.text(25, 1, 8), "[/]=Menu");
  EXPECT_EQ(session.format("#{alternate_on}"), "0");
}

bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string field, name, state;
  stat >> field >> name >> state;
  return state == "Z" || state == "X";
}

TEST(TerminalHangUp, ProgramEndsWhenItsTerminalGoesAway) {
  // With SIGHUP ignored, only the failing reads tell the program that its terminal is gone.
  TmuxSession session("trap '' HUP; " + tabulonCommand("xterm-256color"));
  enterGrid(session);
  pid_t pid = std::atoi(session.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  session.killPane();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!processEnded(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(processEnded(pid)) << "the program went on after its terminal hung up";
}

}  // namespace
}  // namespace tabulon::testing
