// The signal handlers of the terminal: the crash handler puts the terminal back first, then
// hands the signal to the handler that was there before (a sanitizer's, which reports the
// crash), or dies of it; the end signals are ignored from the first one on.
#include "host/terminal_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace tabulon {
namespace {

void say(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::char_traits<char>::length(text));
  (void)ignored;
}

void plainPrevious(int) {
  say("plain handler ran\n");
  _exit(42);
}

void detailedPrevious(int signal, siginfo_t* info, void* context) {
  say(info != nullptr && info->si_signo == signal && context != nullptr ? "details passed\n"
                                                                        : "details lost\n");
  _exit(43);
}

// Installs `previous` for the signal, the crash guard over it with "RESET" as the bytes that put
// the terminal back (on standard output, sent to standard error here), and crashes.
void crashWith(int signal, struct sigaction previous) {
  sigaction(signal, &previous, nullptr);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  terminalSignals::guardAgainstCrashes(nullptr, "RESET\n");
  raise(signal);
}

TEST(CrashGuardDeathTest, RestoresTheTerminalThenChainsToThePreviousHandler) {
  struct sigaction plain {};
  plain.sa_handler = plainPrevious;
  EXPECT_EXIT(crashWith(SIGSEGV, plain), ::testing::ExitedWithCode(42), "RESET\nplain handler ran");

  struct sigaction detailed {};
  detailed.sa_sigaction = detailedPrevious;
  detailed.sa_flags = SA_SIGINFO;
  EXPECT_EXIT(crashWith(SIGBUS, detailed), ::testing::ExitedWithCode(43), "RESET\ndetails passed");
}

TEST(CrashGuardDeathTest, WithoutAPreviousHandlerTheProcessDiesOfItsSignal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  EXPECT_EXIT(crashWith(SIGFPE, byDefault), ::testing::KilledBySignal(SIGFPE), "RESET");

  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;  // a crash ends the process even so
  EXPECT_EXIT(crashWith(SIGSEGV, ignored), ::testing::KilledBySignal(SIGSEGV), "RESET");
}

// The first end signal is noted and every later one, SIGPIPE too, is ignored, even once the
// handlers are put back: nothing may end the process before the emergency copy is in place.
void endSignalStorm() {
  terminalSignals::watchForEndRequests();
  raise(SIGHUP);
  raise(SIGHUP);
  raise(SIGTERM);
  terminalSignals::stopWatching();
  raise(SIGINT);
  raise(SIGQUIT);
  raise(SIGPIPE);
  _exit(terminalSignals::endSignal() == SIGHUP && terminalSignals::endSignalsHeld() ? 7 : 8);
}

TEST(EndSignalsDeathTest, AfterTheFirstEveryEndSignalIsIgnoredUntilTheProcessExits) {
  EXPECT_EXIT(endSignalStorm(), ::testing::ExitedWithCode(7), "");
}

// Before any end signal, SIGPIPE is ignored while the handlers are installed and comes back
// with them.
void pipeWhileWatched() {
  terminalSignals::watchForEndRequests();
  raise(SIGPIPE);
  terminalSignals::stopWatching();
  raise(SIGPIPE);
  _exit(9);  // not reached: the default action of SIGPIPE ends the process
}

TEST(EndSignalsDeathTest, SigpipeIsIgnoredOnlyWhileWatched) {
  EXPECT_EXIT(pipeWhileWatched(), ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace tabulon
