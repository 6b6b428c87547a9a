// The terminal's modes on a pseudo-terminal: raw mode and back, the suspend character raw mode
// delivers as a key, and the stop for job control, run in children of their own process group.
#include "host/terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/child_process.h"

namespace tabulon {
namespace {

using testing::childCheck;
using testing::runInChild;

// A pseudo-terminal's two ends, closed at the end of the test.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal. The
    // slave can be opened only after grantpt and unlockpt have succeeded; if a step fails, slave_
    // stays -1, which the tests assert against before using it.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  int slave() const { return slave_; }
  termios modes() const {
    // Zeroed first, so a failed tcgetattr gives empty modes rather than indeterminate ones.
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  // TCSANOW applies the change at once, so a following modes() reads it back.
  void setModes(const termios& modes) const { tcsetattr(slave_, TCSANOW, &modes); }

 private:
  int master_ = -1, slave_ = -1;
};

// The modes of an ordinary shell's terminal, with every flag raw mode turns off turned on.
termios cookedModes(termios modes) {
  // ECHOE here, IXANY and ONLCR below are flags raw mode must leave alone; they are set so that
  // the test can see them survive.
  modes.c_lflag |= ICANON | ISIG | IEXTEN | ECHO | ECHONL | ECHOE;
  modes.c_iflag |= IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP | IXANY;
  modes.c_oflag |= OPOST | ONLCR;
  // Both values differ from raw mode's 1 and 0, so the change and its undoing both show.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 5;
  modes.c_cc[VSUSP] = 26;
  return modes;
}

TEST(TerminalMode, RawModeTurnsOffLineEditingSignalsAndFlowControlAndRestoreBringsAllBack) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  const termios cooked = cookedModes(pty.modes());
  pty.setModes(cooked);

  // Built after setModes, because the modes are saved before enterRaw is called and restore has to
  // bring back the cooked ones.
  TerminalMode mode(pty.slave());
  ASSERT_NE(mode.saved(), nullptr);
  mode.enterRaw();
  const termios raw = pty.modes();
  EXPECT_EQ(raw.c_lflag & (ICANON | ISIG | IEXTEN | ECHO | ECHONL), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // What raw mode has no business with stays.
  EXPECT_NE(raw.c_lflag & ECHOE, 0u);
  EXPECT_NE(raw.c_iflag & IXANY, 0u);
  EXPECT_NE(raw.c_oflag & ONLCR, 0u);
  EXPECT_EQ(raw.c_cflag, cooked.c_cflag);

  mode.restore();
  const termios back = pty.modes();
  EXPECT_EQ(back.c_lflag, cooked.c_lflag);
  EXPECT_EQ(back.c_iflag, cooked.c_iflag);
  EXPECT_EQ(back.c_oflag, cooked.c_oflag);
  EXPECT_EQ(back.c_cc[VMIN], 0);
  EXPECT_EQ(back.c_cc[VTIME], 5);
}

TEST(TerminalMode, WithoutATerminalNothingIsSavedOrSet) {
  // A pipe has valid descriptors but no terminal modes, so tcgetattr fails on it. The later calls
  // must cope with nothing having been saved.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  TerminalMode mode(ends[0]);
  EXPECT_EQ(mode.saved(), nullptr);
  mode.enterRaw();
  mode.restore();
  EXPECT_EQ(mode.suspendCharacter(), std::nullopt);
  close(ends[0]);
  close(ends[1]);
}

TEST(TerminalMode, TheSuspendCharacterIsAKeyOnlyWhereItIsNoneOfTheSheetsKeys) {
  struct Case {
    int character;
    bool isKey;
  };
  const Case cases[] = {
      {26, true},    {1, true},    {2, true},     {4, true},    {7, true},     {10, true},
      {12, true},    {14, true},   {0x11, true},  {0x1C, true}, {0x1F, true},  {0, false},
      {3, false},    {8, false},   {9, false},    {13, false},  {0x1B, false}, {0x20, false},
      {0x21, false}, {'z', false}, {0x7F, false},
  };
  PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  for (const Case& c : cases) {
    termios modes = pty.modes();
    modes.c_cc[VSUSP] = static_cast<cc_t>(c.character);
    pty.setModes(modes);
    // A new object each round, built once the character is set. Raw mode is never entered here:
    // the answer comes from the modes as found.
    TerminalMode mode(pty.slave());
    // Stays empty for a character that is no key. Comparing optionals tells no character from
    // character 0, so the case {0, false} fails if 0 is returned as a key.
    std::optional<unsigned char> expected;
    if (c.isKey) expected = static_cast<unsigned char>(c.character);
    EXPECT_EQ(mode.suspendCharacter(), expected) << "suspend character " << c.character;
  }
}

// The type a signal handler may write while the interrupted code reads it.
volatile std::sig_atomic_t ownStopHandlerRan = 0;
void ownStopHandler(int) {
  ownStopHandlerRan = 1;
}

// The stop signal as the caller left it: its own handler, and blocked.
void installOwnStopHandler() {
  struct sigaction own {};
  own.sa_handler = ownStopHandler;
  sigemptyset(&own.sa_mask);
  sigaction(SIGTSTP, &own, nullptr);
  // With the signal blocked, a stop sent as things stand would stay pending, and unblocked it
  // would run the handler. To stop the child, stopAsJob has to set both aside for a while, and the
  // checks after it show that both return.
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTSTP);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

TEST(StopAsJob, StopsTheGroupAndOnceContinuedLeavesTheStopSignalAsItWas) {
  auto stopAndCheck = [] {
    installOwnStopHandler();
    childCheck(!stopIgnored(), "a handled stop is not ignored");
    childCheck(stopAsJob(), "the stop was sent");
    struct sigaction now {};
    // A null new action only reads the current one, as the null set does for the mask below.
    sigaction(SIGTSTP, nullptr, &now);
    childCheck(now.sa_handler == ownStopHandler, "the caller's handler is back");
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    childCheck(sigismember(&mask, SIGTSTP) == 1, "the stop signal is blocked again");
    // A stop left pending, or delivered after the handler was back, would have set this to 1.
    childCheck(ownStopHandlerRan == 0, "the caller's handler saw no stop");
  };
  testing::ChildEnd end = runInChild(stopAndCheck, true);
  // Stopped and exit code 0 together mean that the child really stopped, was continued and then
  // ran its remaining checks.
  EXPECT_TRUE(end.stopped);
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_FALSE(end.hung);
}

TEST(StopAsJob, AStopSignalThatIsIgnoredStopsNothing) {
  auto ignoredStop = [] {
    signal(SIGTSTP, SIG_IGN);
    childCheck(stopIgnored(), "the stop signal is ignored");
    // The refusal must leave SIG_IGN in place: switching to the default action first would stop
    // the child, which the parent checks through end.stopped.
    childCheck(!stopAsJob(), "no stop without job control");
    struct sigaction now {};
    sigaction(SIGTSTP, nullptr, &now);
    childCheck(now.sa_handler == SIG_IGN, "the stop signal stays ignored");
  };
  testing::ChildEnd end = runInChild(ignoredStop, true);
  EXPECT_FALSE(end.stopped);
  EXPECT_EQ(end.exitCode, 0);

  auto byDefault = [] {
    signal(SIGTSTP, SIG_DFL);
    childCheck(!stopIgnored(), "the default action is no ignore");
  };
  EXPECT_EQ(runInChild(byDefault, true).exitCode, 0);
}

}  // namespace
}  // namespace tabulon
