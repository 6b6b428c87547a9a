// The crash handler of the terminal: it puts the terminal back first, then hands the signal to
// the handler that was there before (a sanitizer's, which reports the crash), or dies of it.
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

}  // namespace
}  // namespace tabulon
