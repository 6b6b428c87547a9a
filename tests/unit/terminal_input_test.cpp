// The key wait on a pipe: what ends a wait (input, a resize, the time, another descriptor), a
// wait without a limit that lasts until bytes come, signals that interrupt it, the end of the run
// noticed before and after the wait, and the bound on the keys kept.
#include "host/terminal_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/terminal_signals.h"

namespace tabulon {
namespace {

using std::chrono::milliseconds;
using Wake = TerminalInput::Wake;

const char* nameOf(Wake wake) {
  switch (wake) {
    case Wake::INPUT:
      return "INPUT";
    case Wake::RESIZE:
      return "RESIZE";
    case Wake::TIME_OUT:
      return "TIME_OUT";
  }
  return "?";
}

std::string keysOf(TerminalInput& input) {
  std::string keys;
  while (auto key = input.takeKey()) keys += key->extended ? '#' : static_cast<char>(key->code);
  return keys;
}

class KeyWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(terminal_), 0);
    ASSERT_EQ(pipe(other_), 0);
  }
  void TearDown() override {
    for (int end : {terminal_[0], terminal_[1], other_[0], other_[1]}) close(end);
  }
  void send(int descriptor, std::string_view bytes) {
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Writes `bytes` to the terminal after a short while, from another thread.
  std::thread sendLater(std::string bytes) {
    return std::thread([this, bytes] {
      std::this_thread::sleep_for(milliseconds(30));
      send(terminal_[1], bytes);
    });
  }

  int terminal_[2] = {-1, -1};
  int other_[2] = {-1, -1};
};

TEST_F(KeyWait, AWaitWithoutALimitLastsUntilBytesCome) {
  TerminalInput input(terminal_[0]);
  std::thread writer = sendLater("x");
  EXPECT_EQ(input.wait(std::nullopt), Wake::INPUT);
  writer.join();
  EXPECT_EQ(keysOf(input), "x");
  EXPECT_EQ(input.readWaiting(), Wake::TIME_OUT);
}

// The other descriptor is watched for its events and reported, never read; the terminal's
// bytes are read beside it.
TEST_F(KeyWait, AnotherDescriptorBesideTheTerminal) {
  TerminalInput input(terminal_[0]);
  bool otherReady = true;
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, milliseconds(0), &otherReady), Wake::TIME_OUT);
  EXPECT_FALSE(otherReady);
  send(terminal_[1], "s");
  otherReady = true;
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, milliseconds(0), &otherReady), Wake::INPUT);
  EXPECT_FALSE(otherReady) << "only the terminal had bytes";
  EXPECT_EQ(keysOf(input), "s");

  send(other_[1], "o");
  otherReady = false;
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, milliseconds(0), &otherReady), Wake::TIME_OUT);
  EXPECT_TRUE(otherReady);
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, milliseconds(0)), Wake::TIME_OUT);

  send(terminal_[1], "t");
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, milliseconds(0), &otherReady), Wake::INPUT);
  EXPECT_TRUE(otherReady) << "the other descriptor's byte is still there";
  EXPECT_EQ(keysOf(input), "t");

  // A write end is ready for POLLOUT; -1 stands for none.
  EXPECT_EQ(input.waitBeside(other_[1], POLLOUT, milliseconds(0), &otherReady), Wake::TIME_OUT);
  EXPECT_TRUE(otherReady);
  EXPECT_EQ(input.waitBeside(-1, POLLIN, milliseconds(0), &otherReady), Wake::TIME_OUT);
  EXPECT_FALSE(otherReady);

  // Without a limit, a wait beside a ready descriptor ends at once.
  EXPECT_EQ(input.waitBeside(other_[0], POLLIN, std::nullopt, &otherReady), Wake::TIME_OUT);
  EXPECT_TRUE(otherReady);
}

// A signal that only interrupts the wait (a handler without restart) ends it without input and
// is no reason to end the run.
TEST_F(KeyWait, AnInterruptedWaitIsNoHangUp) {
  struct sigaction noted {
  }, previous{};
  noted.sa_handler = [](int) {};
  sigemptyset(&noted.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &noted, &previous), 0);
  TerminalInput input(terminal_[0]);
  std::atomic<bool> done{false};
  pthread_t waiter = pthread_self();
  // Sent again and again, as one sent before the wait began would be lost.
  std::thread interrupter([&] {
    while (!done) {
      std::this_thread::sleep_for(milliseconds(20));
      if (!done) pthread_kill(waiter, SIGUSR1);
    }
  });
  Wake wake = Wake::INPUT;
  EXPECT_NO_THROW(wake = input.wait(std::nullopt));
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(wake, Wake::TIME_OUT);
  EXPECT_FALSE(input.hasKey());
}

// A paste larger than the queue keeps its head, in order, up to the bound.
TEST_F(KeyWait, APasteBeyondTheQueueLosesOnlyItsTail) {
  TerminalInput input(terminal_[0]);
  const std::size_t kept = 1 << 16;
  const std::size_t sent = kept + 1000;
  std::string paste;
  for (std::size_t i = 0; i < sent; ++i) paste += static_cast<char>('a' + i % 26);
  std::size_t written = 0;
  while (written < sent) {
    std::size_t piece = std::min<std::size_t>(4096, sent - written);
    send(terminal_[1], std::string_view(paste).substr(written, piece));
    written += piece;
    EXPECT_EQ(input.readWaiting(), Wake::INPUT);
  }
  EXPECT_EQ(keysOf(input), paste.substr(0, kept));
}

// The signal side runs in a child process, so that its handlers and flags stay there: the child
// prints what each wait gave and the parent compares.
class KeyWaitDeathTest : public KeyWait {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KeyWait::SetUp();
  }
  // A child whose wait blocks for good dies of an alarm rather than holding up the run.
  static void limitTheChild() { alarm(5); }
  [[noreturn]] static void report(const std::string& outcome) {
    std::fprintf(stderr, "[%s]\n", outcome.c_str());
    std::fflush(stderr);
    _exit(0);
  }
  static std::string endOf(TerminalInput& input, std::optional<milliseconds> limit) {
    try {
      input.wait(limit);
      return "no end";
    } catch (const EndRequest& end) {
      return (end.cause == EndRequest::Cause::SIGNAL ? "signal " : "hang-up ") +
             std::to_string(end.signalNumber);
    }
  }
};

TEST_F(KeyWaitDeathTest, AResizeEndsTheWaitOnce) {
  auto child = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    std::string seen;
    raise(SIGWINCH);
    seen += nameOf(input.wait(milliseconds(0)));
    seen += std::string(" ") + nameOf(input.wait(milliseconds(0)));
    send(terminal_[1], "a");
    raise(SIGWINCH);
    seen += std::string(" ") + nameOf(input.wait(milliseconds(0)));
    seen += " " + keysOf(input);
    // The resize's wake-up was used up: a wait without a limit lasts until bytes come.
    std::thread writer = sendLater("x");
    seen += std::string(" ") + nameOf(input.wait(std::nullopt));
    writer.join();
    report(seen + " " + keysOf(input));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[RESIZE TIME_OUT RESIZE a INPUT x\\]");
}

TEST_F(KeyWaitDeathTest, AnEndSignalBeforeOrDuringTheWait) {
  auto before = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    raise(SIGTERM);
    report(endOf(input, milliseconds(0)));
  };
  EXPECT_EXIT(before(), ::testing::ExitedWithCode(0), "\\[signal 15\\]");

  auto during = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    std::thread sender([] {
      std::this_thread::sleep_for(milliseconds(30));
      kill(getpid(), SIGINT);
    });
    std::string end = endOf(input, std::nullopt);
    sender.join();
    report(end);
  };
  EXPECT_EXIT(during(), ::testing::ExitedWithCode(0), "\\[signal 2\\]");
}

// A resize that arrives on another thread ends a wait without a limit through the wake-up pipe,
// before the bytes that follow it.
TEST_F(KeyWaitDeathTest, AResizeOnAnotherThreadEndsTheWait) {
  auto child = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &resize, nullptr);  // the handler runs on the other thread
    TerminalInput input(terminal_[0]);
    std::thread other([this] {
      sigset_t none;
      sigemptyset(&none);
      pthread_sigmask(SIG_SETMASK, &none, nullptr);
      std::this_thread::sleep_for(milliseconds(30));
      kill(getpid(), SIGWINCH);
      std::this_thread::sleep_for(milliseconds(300));
      send(terminal_[1], "x");
    });
    std::string seen = nameOf(input.wait(std::nullopt));
    seen += " [" + keysOf(input) + "] ";
    seen += nameOf(input.wait(std::chrono::seconds(5)));
    other.join();
    report(seen + " " + keysOf(input));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[RESIZE \\[\\] INPUT x\\]");
}

// A resize that interrupts the wait on its own thread ends it, and only it: the next wait lasts
// until bytes come.
TEST_F(KeyWaitDeathTest, AResizeDuringTheWaitEndsOnlyThatWait) {
  auto child = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    pthread_t waiter = pthread_self();
    std::thread other([this, waiter] {
      std::this_thread::sleep_for(milliseconds(30));
      pthread_kill(waiter, SIGWINCH);
      std::this_thread::sleep_for(milliseconds(300));
      send(terminal_[1], "x");
    });
    std::string seen = nameOf(input.wait(std::nullopt));
    seen += std::string(" ") + nameOf(input.wait(std::nullopt));
    other.join();
    report(seen + " " + keysOf(input));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[RESIZE INPUT x\\]");
}

// An end already raised is raised again by every later wait, at once, even without a limit (a
// wait that blocks instead dies of the alarm).
TEST_F(KeyWaitDeathTest, AnEndIsRaisedAgainByTheNextWait) {
  auto child = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    raise(SIGTERM);
    std::string first = endOf(input, milliseconds(0));
    report(first + ", " + endOf(input, std::nullopt));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[signal 15, signal 15\\]");
}

// A poll that fails (here for more descriptors than the process may have) ends the run as a
// hang-up rather than spinning.
TEST_F(KeyWaitDeathTest, AFailedPollEndsTheRun) {
  auto child = [this] {
    limitTheChild();
    TerminalInput input(terminal_[0]);
    rlimit few{2, 2};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) report("no limit");
    report(endOf(input, milliseconds(0)));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[hang-up 0\\]");
}

// A wait watches its own terminal only: standard input hung up elsewhere does not end it.
TEST_F(KeyWaitDeathTest, AWaitWatchesNoOtherDescriptor) {
  auto child = [this] {
    limitTheChild();
    int hungUp[2];
    if (pipe(hungUp) != 0 || dup2(hungUp[0], STDIN_FILENO) < 0) report("no pipe");
    close(hungUp[1]);
    TerminalInput input(terminal_[0]);
    std::thread writer = sendLater("x");
    std::string wake = nameOf(input.wait(std::nullopt));
    writer.join();
    report(wake + " " + keysOf(input));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "\\[INPUT x\\]");
}

// A terminal noted as lost ends the next wait as a hang-up; signals merely held do not; the end
// of the input is a hang-up and is noted as one.
TEST_F(KeyWaitDeathTest, ALostTerminalEndsTheNextWait) {
  auto held = [this] {
    limitTheChild();
    TerminalInput input(terminal_[0]);
    terminalSignals::holdEndSignals();
    send(terminal_[1], "k");
    std::string end = endOf(input, milliseconds(0));
    report(end + " " + keysOf(input));
  };
  EXPECT_EXIT(held(), ::testing::ExitedWithCode(0), "\\[no end k\\]");

  auto lost = [this] {
    limitTheChild();
    TerminalInput input(terminal_[0]);
    terminalSignals::noteTerminalLost();
    report(endOf(input, milliseconds(0)));
  };
  EXPECT_EXIT(lost(), ::testing::ExitedWithCode(0), "\\[hang-up 0\\]");

  // The end of the input is noted as a lost terminal, for whatever runs next; signals watched
  // (whose wake-up pipe is drained, leaving EAGAIN behind) change nothing.
  auto ended = [this] {
    limitTheChild();
    terminalSignals::watchForEndRequests();
    TerminalInput input(terminal_[0]);
    close(terminal_[1]);
    std::string end = endOf(input, milliseconds(0));
    report(end + (terminalSignals::terminalLost() ? " noted" : " not noted"));
  };
  EXPECT_EXIT(ended(), ::testing::ExitedWithCode(0), "\\[hang-up 0 noted\\]");

  // A read that fails (here with EIO, on a pseudo-terminal's master once its other side has
  // closed) is a hang-up too.
  auto failedRead = [] {
    limitTheChild();
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) report("no pty");
    int other = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (other < 0) report("no pty");
    close(other);
    TerminalInput input(master);
    report(endOf(input, milliseconds(1000)));
  };
  EXPECT_EXIT(failedRead(), ::testing::ExitedWithCode(0), "\\[hang-up 0\\]");
}

}  // namespace
}  // namespace tabulon
