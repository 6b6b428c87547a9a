// The terminal over the program's whole life: terminals of 80 x 24 and smaller, resizing, and the
// terminal handed back with an honest exit status after QUIT, the quit key of a terminal too small
// for the sheet, the end signals, a hang-up, and the suspend key with the shell's fg.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

bool screenHas(const Screen& screen, const std::string& text) {
  return screen.dump().find(text) != std::string::npos;
}

TEST(TerminalLifecycle, TooSmallATerminalShowsOnlyARequestAndKeepsTheKeys) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  session.resize(70, 20);
  Screen small = expectText(session, 1, 1, "Tabulon needs a terminal of at least 80x24.");
  EXPECT_TRUE(screenHas(small, "Ctrl+C")) << small.dump();
  EXPECT_FALSE(screenHas(small, "███")) << small.dump();

  session.keys({"Right", "Down"});  // kept until the sheet can be shown again
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.resize(80, 25);
  Screen back = expectText(session, 2, 3, "███ A ███");
  back = expectText(session, 1, 1, "B02=(blank)");
  EXPECT_EQ(back.text(3, 1, 3), "01▌");
  EXPECT_EQ(back.style(4, 13).background, 47) << "the highlight is on B02";
  back = expectText(session, 25, 1, "[/]=Menu");
}

// The request is broken at blanks into lines as wide as the terminal, a longer word cut, and
// shown on as many rows as there are; it goes out once for each size.
TEST(TerminalLifecycle, TheRequestToEnlargeFitsEveryTooSmallSizeAndIsSentOnce) {
  struct Size {
    int columns, rows;
    std::vector<std::string> lines;
  };
  // Each screen differs from the one before, so that a wait never takes the old one.
  const std::string wide =
      "Tabulon needs a terminal of at least 80x24. Please enlarge it, or "
      "press Ctrl+C";
  const Size sizes[] = {
      {80, 23, {wide, "to quit."}},
      {36,
       10,
       {"Tabulon needs a terminal of at least", "80x24. Please enlarge it, or press",
        "Ctrl+C to quit."}},
      {79, 24, {wide, "to quit."}},
      {20, 2, {"Tabulon needs a", "terminal of at least"}},
      {40, 1, {"Tabulon needs a terminal of at least"}},
      {1, 5, {"T", "a", "b", "u", "l"}},
      {5, 22, {"Tabul", "on", "needs", "a",  "termi", "nal", "of at", "least", "80x24", ".",
               "Pleas", "e",  "enlar", "ge", "it,",   "or",  "press", "Ctrl+", "C to",  "quit."}},
  };
  char folder[] = "/tmp/tabulon-request-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/output";
  TmuxSession session(tabulonCommand("xterm-256color"));
  enterGrid(session);
  session.recordOutput(output);
  for (const Size& size : sizes) {
    session.resize(size.columns, size.rows);
    bool satisfied = false;
    Screen shown = session.waitFor(
        [&](const Screen& now) {
          for (std::size_t row = 0; row < size.lines.size(); ++row) {
            const std::string line = now.row(static_cast<int>(row) + 1);
            if (line.rfind(
                    size.lines[row] + std::string(size.columns - size.lines[row].size(), ' '), 0) !=
                0) {
              return false;
            }
          }
          return size.lines.size() == static_cast<std::size_t>(size.rows) ||
                 now.row(static_cast<int>(size.lines.size()) + 1).find_first_not_of(' ') ==
                     std::string::npos;
        },
        satisfied);
    EXPECT_TRUE(satisfied) << size.columns << "x" << size.rows << ":\n" << shown.dump();
  }
  session.resize(80, 24);
  expectText(session, 1, 1, "A01=(blank)");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the recording catches up
  std::ifstream file(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The request's start as sent on the five sizes wide enough to hold it unbroken.
  std::size_t requests = 0;
  for (std::size_t at = bytes.find("Tabulon needs"); at != std::string::npos;
       at = bytes.find("Tabulon needs", at + 1)) {
    ++requests;
  }
  EXPECT_EQ(requests, 5u) << "one request for each size";
  std::remove(output.c_str());
  rmdir(folder);
}

// What the program sends while `keys` are typed on the empty sheet, until B02 is current.
std::string bytesSentFor(const std::string& command, const std::vector<std::string>& keys) {
  char folder[] = "/tmp/tabulon-key-bytes-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  const std::string output = std::string(folder) + "/output";
  TmuxSession session(command);
  enterGrid(session);
  session.recordOutput(output);
  session.keys(keys);
  expectText(session, 1, 1, "B02=(blank)");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the recording catches up
  std::ifstream file(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(output.c_str());
  rmdir(folder);
  return bytes;
}

// A key that moves the highlight sends only the few cells it changes, not the whole page again
// (about a thousand bytes); so does the suspend key where the shell keeps no jobs: nothing.
TEST(TerminalLifecycle, AKeySendsOnlyWhatItChanges) {
  const std::string moves = bytesSentFor(tabulonCommand("xterm-256color"), {"Right", "Down"});
  EXPECT_GT(moves.size(), 0u);
  EXPECT_LT(moves.size(), 400u);
  const std::string suspendIgnored =
      bytesSentFor("trap '' TSTP; " + tabulonCommand("xterm-256color"), {"C-z", "Right", "Down"});
  EXPECT_GT(suspendIgnored.size(), 0u);
  EXPECT_LT(suspendIgnored.size(), 400u);
}

// A terminal that reports no size (a serial line says 0 x 0) is taken at terminfo's size, or at
// the page's own where the entry gives none.
TEST(TerminalLifecycle, ATerminalWithoutASizeIsTakenAtTheSizeOfItsEntry) {
  {
    TmuxSession session("stty rows 0 cols 0; " + tabulonCommand("xterm-256color"));
    expectText(session, 20, 25, "Press SPACE to continue...");
    session.keys({"Space"});
    expectText(session, 1, 1, "A01=(blank)");
    // lines#24 cols#80: the sheet without its status line
    Screen grid = expectText(session, 24, 1, "22▌");
    EXPECT_EQ(grid.row(25), std::string(80, ' ')) << grid.dump();
  }
  TmuxSession session("stty rows 0 cols 0; " + tabulonCommand("linux"));
  enterGrid(session);  // the entry has no size
}

TEST(TerminalLifecycle, StaleSizeVariablesDoNotOverrideTheRealSize) {
  TmuxSession session(tabulonCommand("xterm-256color", "COLUMNS=60 LINES=20"));
  enterGrid(session);  // the status line is on row 25 of the real terminal
}

TEST(TerminalLifecycle, ATerminalThatCannotPlaceItsCursorIsRefused) {
  TmuxSession session("env -u LC_ALL TERM=dumb LANG=C.UTF-8 " + quoted(TABULON_EXECUTABLE) +
                      "; echo \"EXITED $?\"; exec sleep 600");
  Screen screen = expectText(session, 2, 1, "EXITED 1");
  EXPECT_EQ(screen.row(1).rfind("tabulon: the terminal type dumb cannot place the cursor", 0), 0u)
      << screen.dump();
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

// Waits for the shell's report of the exit status; fails the test when it never comes.
Screen expectExit(const TmuxSession& session, int status) {
  std::string report = "EXITED " + std::to_string(status);
  bool satisfied = false;
  Screen after =
      session.waitFor([&](const Screen& now) { return screenHas(now, report); }, satisfied);
  EXPECT_TRUE(satisfied) << after.dump();
  EXPECT_TRUE(screenHas(after, "MODES-RESTORED")) << "raw mode left on:\n" << after.dump();
  EXPECT_EQ(session.format("#{alternate_on}"), "0");
  EXPECT_EQ(session.format("#{cursor_flag}"), "1") << "the cursor is visible again";
  EXPECT_EQ(session.format("#{keypad_cursor_flag}"), "0") << "the keypad is back in its mode";
  return after;
}

int rowWith(const Screen& screen, const std::string& text, int height = 25) {
  for (int row = 1; row <= height; ++row) {
    if (screen.row(row).rfind(text, 0) == 0) return row;
  }
  return 0;
}

class EndSignal : public HandBack, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignal, RestoresTheTerminalAndExitsWith128PlusItsNumber) {
  TmuxSession session(command());
  enterGrid(session);
  pid_t pid = programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, GetParam()), 0);
  Screen after = expectExit(session, 128 + GetParam());
  // The shell goes on from a fresh line below the sheet: the status line stays whole.
  int shellRow = rowWith(after, "MODES-RESTORED");
  ASSERT_GT(shellRow, 1) << after.dump();
  EXPECT_EQ(after.text(shellRow - 1, 1, 8), "[/]=Menu") << after.dump();
  EXPECT_EQ(after.text(shellRow - 1, 27, 22), "Tabulon - Spread sheet");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A crash still puts the terminal back before the process dies of its signal.
TEST_F(HandBack, ACrashRestoresTheTerminalAndDiesOfItsSignal) {
  TmuxSession session(command());
  enterGrid(session);
  pid_t pid = programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  expectExit(session, 128 + SIGSEGV);
}

TEST_F(HandBack, QuitLeavesTheSheetOnScreenAndTheShellGoesOnFromRow22) {
  TmuxSession session(command());
  enterGrid(session);
  session.type("/");
  expectText(session, 1, 1, "Command set:");
  session.type("Q");
  Screen after = expectExit(session, 0);
  EXPECT_EQ(after.text(22, 1, 14), "MODES-RESTORED") << after.dump();
  EXPECT_EQ(after.text(23, 1, 8), "EXITED 0");
  EXPECT_EQ(after.text(2, 3, 9), "███ A ███");
  EXPECT_EQ(after.text(21, 1, 3), "19▌");
  EXPECT_EQ(after.text(24, 1, 3), "22▌");
  EXPECT_EQ(after.text(25, 1, 8), "[/]=Menu");
}

TEST_F(HandBack, AQuitTypedInOneBurstLeavesTheTerminalClean) {
  TmuxSession session(command());
  enterGrid(session);
  session.type("/Q");  // one write: the menu reads its letter from the same burst
  Screen after = expectExit(session, 0);
  EXPECT_EQ(after.text(22, 1, 14), "MODES-RESTORED") << after.dump();
  EXPECT_EQ(after.text(23, 1, 8), "EXITED 0");
  EXPECT_EQ(after.text(25, 1, 8), "[/]=Menu");
}

TEST_F(HandBack, At80x24TheSheetWorksWithoutItsStatusLine) {
  TmuxSession session(command(), 80, 24);
  expectText(session, 20, 25, "Press SPACE to continue...");
  session.keys({"Space"});
  Screen grid = expectText(session, 1, 1, "A01=(blank)");
  EXPECT_EQ(grid.text(2, 3, 9), "███ A ███");
  EXPECT_EQ(grid.text(24, 1, 3), "22▌") << "rows 1 to 24 as on the 25-row screen";
  EXPECT_EQ(grid.style(3, 4).background, 47);

  session.type("+5");
  session.keys({"Enter", "Down"});
  grid = expectText(session, 1, 1, "A02=(blank)");
  EXPECT_EQ(grid.text(3, 4, 9), "    5.00 ");

  // The status line comes back with the 25th row, and goes again without it.
  session.resize(80, 25);
  expectText(session, 25, 1, "[/]=Menu");
  session.resize(80, 24);
  expectText(session, 24, 1, "22▌");

  session.type("/");
  expectText(session, 1, 1, "Command set:");
  session.type("Q");
  Screen after = expectExit(session, 0);
  EXPECT_EQ(after.text(22, 1, 14), "MODES-RESTORED") << after.dump();
}

TEST_F(HandBack, ATerminalTooSmallQuitsWithCtrlCAsSigintWould) {
  TmuxSession session(command(), 60, 20);
  Screen small = expectText(session, 1, 1, "Tabulon needs a terminal of at");
  EXPECT_TRUE(screenHas(small, "Ctrl+C")) << small.dump();
  session.keys({"Space", "x"});  // kept for a larger terminal: nothing happens
  session.keys({"C-c"});
  expectExit(session, 128 + SIGINT);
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

// The modes of a terminal as `stty -a` reports them.
std::string terminalModes(const std::string& tty) {
  std::string command = "stty -a -F " + quoted(tty);
  std::string modes;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) modes += buffer;
    pclose(pipe);
  }
  return " " + modes;
}

bool hasMode(const std::string& modes, const std::string& mode) {
  std::istringstream words(modes);
  for (std::string word; words >> word;) {
    if (word == mode) return true;
  }
  return false;
}

// Every cell's character and what a person sees of its look (only the background of a blank).
std::string cellsOf(const Screen& screen) {
  std::string cells;
  for (int row = 1; row <= 25; ++row) {
    cells += screen.row(row) + "\n";
    for (int column = 1; column <= 80; ++column) {
      const CellStyle& style = screen.style(row, column);
      if (screen.text(row, column, 1) != " ") {
        cells += std::to_string(style.foreground) + (style.bold ? "b" : "");
      }
      cells += "/" + std::to_string(style.background) + (style.reverse ? "r " : " ");
    }
    cells += "\n";
  }
  return cells;
}

// The first child of a process, 0 when it has none.
pid_t childOf(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// How the job is stopped: the suspend key, or a signal from elsewhere.
enum class StopBy { SUSPEND_KEY, TSTP_SIGNAL, STOP_SIGNAL };

class TerminalSuspend : public ::testing::TestWithParam<StopBy> {};

// Stopped once the shell has reported the job and prompts again. The report names the program
// by its path, which takes more than one row when the build folder lies deep.
bool promptAfterReport(const Screen& now) {
  int report = 1;
  while (report < 25 && now.row(report).find("Stopped") == std::string::npos) ++report;
  for (int row = report + 1; row <= 25; ++row) {
    if (now.row(row).rfind("$", 0) == 0) return true;
  }
  return false;
}

// The program started from an interactive shell, on its empty sheet; its process id.
pid_t startAsJob(TmuxSession& session) {
  expectText(session, 1, 1, "$");
  session.type(quoted(TABULON_EXECUTABLE));
  session.keys({"Enter"});
  enterGrid(session);
  return childOf(std::atoi(session.format("#{pane_pid}").c_str()));
}

void stopJob(TmuxSession& session, pid_t program, StopBy how) {
  if (how == StopBy::SUSPEND_KEY) {
    session.keys({"C-z"});
  } else {
    kill(program, how == StopBy::TSTP_SIGNAL ? SIGTSTP : SIGSTOP);
  }
}

// Ctrl+Z in an interactive shell: the terminal goes back to the shell in its own modes, the job
// stops, and fg brings the program back in raw mode with the screen exactly as it was. A stop
// signal from elsewhere ends the same way.
TEST_P(TerminalSuspend, TheJobStopsAndFgBringsTheScreenBack) {
  TmuxSession session(
      "exec env -u LC_ALL LANG=C.UTF-8 TERM=tmux-256color PS1='$ ' "
      "bash --norc --noprofile -i");
  expectText(session, 1, 1, "$");
  session.type("m=$(stty -g)");
  session.keys({"Enter"});
  session.type(quoted(TABULON_EXECUTABLE));
  session.keys({"Enter"});
  enterGrid(session);
  typeValue(session, "42");
  session.keys({"Down", "Right"});
  Screen before = expectText(session, 1, 1, "B02=(blank)");
  const std::string tty = session.format("#{pane_tty}");
  ASSERT_TRUE(hasMode(terminalModes(tty), "-icanon")) << terminalModes(tty);

  const pid_t program = childOf(std::atoi(session.format("#{pane_pid}").c_str()));
  ASSERT_GT(program, 0);
  if (GetParam() == StopBy::SUSPEND_KEY) {
    session.keys({"C-z"});
  } else {
    ASSERT_EQ(kill(program, GetParam() == StopBy::TSTP_SIGNAL ? SIGTSTP : SIGSTOP), 0);
  }
  bool satisfied = false;
  Screen stopped = session.waitFor(promptAfterReport, satisfied);
  ASSERT_TRUE(satisfied) << stopped.dump();
  if (GetParam() != StopBy::STOP_SIGNAL) {  // a stop that cannot be caught hands nothing back
    EXPECT_EQ(stopped.row(25).rfind("$", 0), 0u) << "the shell goes on below the sheet\n"
                                                 << stopped.dump();
    EXPECT_EQ(session.format("#{keypad_cursor_flag}"), "0") << "the keypad is back in its mode";
  }

  session.type("fg");
  session.keys({"Enter"});
  Screen back = session.waitFor([&](const Screen& now) { return cellsOf(now) == cellsOf(before); },
                                satisfied);
  EXPECT_TRUE(satisfied) << "before:\n" << cellsOf(before) << "after fg:\n" << cellsOf(back);
  const std::string modes = terminalModes(tty);
  for (const char* mode : {"-icanon", "-echo", "-isig", "-ixon", "-icrnl"}) {
    EXPECT_TRUE(hasMode(modes, mode)) << mode << " in" << modes;
  }
  EXPECT_EQ(session.format("#{keypad_cursor_flag}"), "1");

  session.keys({"Up"});
  expectText(session, 1, 1, "B01=(blank)");
  session.type("/Q");
  expectText(session, 22, 1, "$");
  session.type("[ \"$m\" = \"$(stty -g)\" ] && echo MODES-RESTORED");
  session.keys({"Enter"});
  expectText(session, 23, 1, "MODES-RESTORED");
}

// The terminal resized while the job was stopped: the program takes the new size when continued,
// however it was stopped.
TEST_P(TerminalSuspend, AResizeWhileStoppedIsFollowedOnceContinued) {
  TmuxSession session(
      "exec env -u LC_ALL LANG=C.UTF-8 TERM=tmux-256color PS1='$ ' "
      "bash --norc --noprofile -i");
  const pid_t program = startAsJob(session);
  ASSERT_GT(program, 0);
  stopJob(session, program, GetParam());
  bool satisfied = false;
  Screen stopped = session.waitFor(promptAfterReport, satisfied);
  ASSERT_TRUE(satisfied) << stopped.dump();
  session.resize(70, 20);
  session.type("fg");
  session.keys({"Enter"});
  expectText(session, 1, 1, "Tabulon needs a terminal of at");
  session.resize(80, 25);
  expectText(session, 1, 1, "A01=(blank)");
  expectText(session, 25, 1, "[/]=Menu");
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalSuspend,
                         ::testing::Values(StopBy::SUSPEND_KEY, StopBy::TSTP_SIGNAL,
                                           StopBy::STOP_SIGNAL),
                         [](const auto& info) {
                           return info.param == StopBy::SUSPEND_KEY   ? "SuspendKey"
                                  : info.param == StopBy::TSTP_SIGNAL ? "TstpSignal"
                                                                      : "StopSignal";
                         });

}  // namespace
}  // namespace tabulon::testing
