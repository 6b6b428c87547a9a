// The signal handlers of the terminal, each test in a child process of its own: the crash handler
// puts the terminal back first, then hands the signal to the handler that was there before (a
// sanitizer's, which reports the crash), or dies of it; the end signals are ignored from the first
// one on; every watched signal wakes the key wait once; and the handlers from before come back.
#include "host/terminal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/child_process.h"

namespace tabulon {
namespace {

using testing::childCheck;
using testing::ChildEnd;
using testing::runInChild;

void say(const char* text) {
  ssize_t ignored = write(STDOUT_FILENO, text, std::char_traits<char>::length(text));
  (void)ignored;
}

// Whether `handler` is the one in place for the signal now.
bool inPlace(int signal, void (*handler)(int)) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == handler;
}

void plainPrevious(int signal) {
  say(inPlace(signal, plainPrevious) ? "plain" : "plain, not put back");
  _exit(42);
}

void detailedPrevious(int signal, siginfo_t* info, void* context) {
  say(info != nullptr && info->si_signo == signal && context != nullptr ? "details"
                                                                        : "details lost");
  _exit(43);
}

enum class Before { PLAIN, DETAILED, DEFAULT, IGNORED };

struct sigaction handlerOf(Before before) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (before == Before::PLAIN) action.sa_handler = plainPrevious;
  if (before == Before::DEFAULT) action.sa_handler = SIG_DFL;
  if (before == Before::IGNORED) action.sa_handler = SIG_IGN;
  if (before == Before::DETAILED) {
    action.sa_sigaction = detailedPrevious;
    action.sa_flags = SA_SIGINFO;
  }
  return action;
}

TEST(CrashGuard, RestoresTheTerminalThenChainsToThePreviousHandlerOrDiesOfTheSignal) {
  struct Case {
    int signal;
    Before before;
    const char* reset;
    int exitCode, killedBy;
    std::string output;
  };
  const Case cases[] = {
      {SIGSEGV, Before::PLAIN, "RESET", 42, 0, "RESETplain"},
      {SIGBUS, Before::DETAILED, "RESET", 43, 0, "RESETdetails"},
      {SIGABRT, Before::PLAIN, "R", 42, 0, "Rplain"},
      {SIGFPE, Before::DEFAULT, "RESET", -1, SIGFPE, "RESET"},
      {SIGILL, Before::IGNORED, "RESET", -1, SIGILL, "RESET"},  // a crash ends it even so
      {SIGSEGV, Before::DEFAULT, "", -1, SIGSEGV, ""},
  };
  for (const Case& c : cases) {
    ChildEnd end = runInChild([&] {
      struct sigaction previous = handlerOf(c.before);
      sigaction(c.signal, &previous, nullptr);
      terminalSignals::guardAgainstCrashes(nullptr, c.reset);
      raise(c.signal);
    });
    EXPECT_EQ(end.output, c.output) << strsignal(c.signal);
    EXPECT_EQ(end.exitCode, c.exitCode) << strsignal(c.signal);
    EXPECT_EQ(end.signal, c.killedBy) << strsignal(c.signal);
  }
}

TEST(CrashGuard, TheLastGuardsBytesAreWrittenOnce) {
  ChildEnd end = runInChild([] {
    struct sigaction previous = handlerOf(Before::PLAIN);
    sigaction(SIGSEGV, &previous, nullptr);
    terminalSignals::guardAgainstCrashes(nullptr, "FIRST");
    terminalSignals::guardAgainstCrashes(nullptr, "SECOND");
    raise(SIGSEGV);
  });
  EXPECT_EQ(end.output, "SECONDplain");
  EXPECT_EQ(end.exitCode, 42);
}

// The terminal's modes when the guard was set, put back on a crash in raw mode; none given,
// none set.
TEST(CrashGuard, PutsBackTheModesItWasGiven) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios cooked{};
  ASSERT_EQ(tcgetattr(slave, &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &cooked), 0);
  for (bool withModes : {true, false}) {
    ChildEnd end = runInChild([&] {
      dup2(slave, STDIN_FILENO);
      signal(SIGFPE, SIG_DFL);  // no sanitizer's handler to chain to
      terminalSignals::guardAgainstCrashes(withModes ? &cooked : nullptr, "X");
      termios raw = cooked;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      raise(SIGFPE);
    });
    EXPECT_EQ(end.signal, SIGFPE);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ((after.c_lflag & (ICANON | ECHO)) != 0, withModes) << withModes;
    tcsetattr(slave, TCSANOW, &cooked);
  }
  close(slave);
  close(master);
}

// Whether a byte waits on the descriptor now.
bool readable(int descriptor) {
  pollfd ready{descriptor, POLLIN, 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

TEST(SignalWatch, NothingIsNotedBeforeAnySignal) {
  ChildEnd end = runInChild([] {
    childCheck(terminalSignals::wakeUpDescriptor() == -1, "no wake-up pipe before watching");
    terminalSignals::watchForEndRequests();
    childCheck(terminalSignals::endSignal() == 0, "no end signal");
    childCheck(!terminalSignals::endSignalsHeld(), "end signals not held");
    childCheck(!terminalSignals::terminalLost(), "terminal not lost");
    childCheck(!terminalSignals::takeResize(), "no resize");
    childCheck(!terminalSignals::takeStopRequest(), "no stop request");
    childCheck(!terminalSignals::takeContinue(), "no continue");
    childCheck(terminalSignals::wakeUpDescriptor() >= 0, "a wake-up pipe");
    childCheck(!readable(terminalSignals::wakeUpDescriptor()), "nothing to wake up for");
  });
  EXPECT_EQ(end.exitCode, 0);
}

// Each watched signal is noted once and wakes the key wait until the wake-ups are drained.
TEST(SignalWatch, EachSignalIsTakenOnceAndWakesTheWait) {
  ChildEnd end = runInChild([] {
    terminalSignals::watchForEndRequests();
    const int wake = terminalSignals::wakeUpDescriptor();
    struct Watched {
      int signal;
      bool (*take)();
    };
    const Watched watched[] = {{SIGWINCH, terminalSignals::takeResize},
                               {SIGTSTP, terminalSignals::takeStopRequest},
                               {SIGCONT, terminalSignals::takeContinue}};
    for (const Watched& w : watched) {
      raise(w.signal);
      raise(w.signal);
      childCheck(readable(wake), strsignal(w.signal));
      for (const Watched& other : watched) {
        if (other.signal != w.signal) childCheck(!other.take(), "only the signal that came");
      }
      childCheck(w.take(), "taken");
      childCheck(!w.take(), "taken once");
      childCheck(readable(wake), "awake until drained");
      terminalSignals::drainWakeUps();
      childCheck(!readable(wake), "drained");
    }
    childCheck(terminalSignals::endSignal() == 0, "no end signal from the others");
    raise(SIGTERM);
    childCheck(terminalSignals::endSignal() == SIGTERM, "the end signal is noted");
    childCheck(terminalSignals::endSignalsHeld(), "and the end signals held");
    childCheck(readable(wake), "an end signal wakes the wait");
    terminalSignals::drainWakeUps();
    terminalSignals::noteTerminalLost();
    childCheck(terminalSignals::terminalLost(), "the lost terminal is noted");
    childCheck(readable(wake), "a lost terminal wakes the wait");
    terminalSignals::stopWatching();
    terminalSignals::watchForEndRequests();
    childCheck(terminalSignals::wakeUpDescriptor() == wake, "watching again keeps the one pipe");
  });
  EXPECT_EQ(end.exitCode, 0);
}

TEST(SignalWatch, EachEndSignalIsNotedHoldsTheOthersAndWakesTheWait) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    ChildEnd end = runInChild([signal] {
      terminalSignals::watchForEndRequests();
      raise(signal);
      childCheck(terminalSignals::endSignal() == signal, "noted");
      childCheck(terminalSignals::endSignalsHeld(), "held");
      childCheck(readable(terminalSignals::wakeUpDescriptor()), "awake");
    });
    EXPECT_EQ(end.exitCode, 0) << strsignal(signal);
  }
}

// The first end signal is noted and every later one, SIGPIPE too, is ignored, even once the
// handlers are put back: nothing may end the process before the emergency copy is in place.
TEST(SignalWatch, AfterTheFirstEndSignalEveryOneIsIgnoredUntilTheProcessExits) {
  ChildEnd end = runInChild([] {
    terminalSignals::watchForEndRequests();
    raise(SIGHUP);
    raise(SIGHUP);
    raise(SIGTERM);
    terminalSignals::stopWatching();
    raise(SIGINT);
    raise(SIGQUIT);
    raise(SIGPIPE);
    raise(SIGHUP);
    childCheck(terminalSignals::endSignal() == SIGHUP, "the first end signal");
    childCheck(terminalSignals::endSignalsHeld(), "held");
  });
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.signal, 0);
}

// A lost terminal holds the end signals at once, also before any watch, and wakes nothing then.
TEST(SignalWatch, ALostTerminalHoldsTheEndSignals) {
  ChildEnd end = runInChild([] {
    int ends[2];
    childCheck(pipe2(ends, O_NONBLOCK) == 0, "a pipe");
    dup2(ends[1], STDIN_FILENO);  // a byte written to descriptor 0 would show there
    terminalSignals::noteTerminalLost();
    childCheck(terminalSignals::terminalLost(), "lost");
    childCheck(terminalSignals::endSignalsHeld(), "held");
    childCheck(!readable(ends[0]), "no wake-up byte anywhere");
    raise(SIGTERM);
    raise(SIGPIPE);
    childCheck(terminalSignals::endSignal() == 0, "ignored, not noted");
  });
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.signal, 0);
}

// A signal ignored before (nohup, a shell without job control) stays ignored; one that was not
// is handled.
TEST(SignalWatch, SignalsIgnoredBeforeStayIgnored) {
  ChildEnd end = runInChild([] {
    signal(SIGHUP, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    terminalSignals::watchForEndRequests();
    raise(SIGHUP);
    raise(SIGTSTP);  // would stop this child if it were not ignored
    childCheck(terminalSignals::endSignal() == 0, "the ignored hang-up is not noted");
    childCheck(!terminalSignals::takeStopRequest(), "the ignored stop is not noted");
    terminalSignals::stopWatching();
    childCheck(inPlace(SIGHUP, SIG_IGN), "the hang-up is still ignored");
    childCheck(inPlace(SIGTSTP, SIG_IGN), "the stop is still ignored");
  });
  EXPECT_FALSE(end.stopped);
  EXPECT_EQ(end.exitCode, 0);
}

volatile std::sig_atomic_t arrivals[NSIG];
void countArrival(int signal) {
  arrivals[signal] = arrivals[signal] + 1;
}

// Once watching stops, before any end signal, each signal goes to the handler it had before,
// also after the watch and the guard were installed twice.
TEST(SignalWatch, StoppingPutsBackEveryHandlerFromBefore) {
  ChildEnd end = runInChild([] {
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGWINCH,
                           SIGCONT, SIGTSTP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
    for (int s : signals) signal(s, countArrival);
    terminalSignals::watchForEndRequests();
    terminalSignals::watchForEndRequests();
    terminalSignals::guardAgainstCrashes(nullptr, "RESET");
    terminalSignals::guardAgainstCrashes(nullptr, "RESET");
    terminalSignals::stopWatching();
    for (int s : signals) {
      raise(s);
      childCheck(arrivals[s] == 1, strsignal(s));
    }
    childCheck(terminalSignals::endSignal() == 0, "no end signal noted");
    childCheck(!terminalSignals::takeResize(), "no resize noted");
    childCheck(!terminalSignals::takeContinue(), "no continue noted");
    childCheck(!terminalSignals::takeStopRequest(), "no stop noted");
  });
  EXPECT_EQ(end.output, "");
  EXPECT_EQ(end.exitCode, 0);
}

// Before any end signal, SIGPIPE is ignored while the handlers are installed and comes back
// with them.
TEST(SignalWatch, SigpipeIsIgnoredOnlyWhileWatched) {
  ChildEnd end = runInChild([] {
    terminalSignals::watchForEndRequests();
    raise(SIGPIPE);
    say("survived");
    terminalSignals::stopWatching();
    raise(SIGPIPE);
  });
  EXPECT_EQ(end.output, "survived");
  EXPECT_EQ(end.signal, SIGPIPE);
}

// With no descriptor left for the wake-up pipe the signals are still noted.
TEST(SignalWatch, WithoutAWakeUpPipeSignalsAreStillNoted) {
  ChildEnd end = runInChild([] {
    const int lowest = dup(STDIN_FILENO);
    close(lowest);
    rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    setrlimit(RLIMIT_NOFILE, &limit);  // the lowest free descriptor is now beyond the limit
    terminalSignals::watchForEndRequests();
    childCheck(terminalSignals::wakeUpDescriptor() == -1, "no wake-up pipe");
    raise(SIGWINCH);
    terminalSignals::drainWakeUps();
    childCheck(terminalSignals::takeResize(), "the resize is noted");
  });
  EXPECT_EQ(end.exitCode, 0);
}

}  // namespace
}  // namespace tabulon
