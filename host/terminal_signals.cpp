// Signal handlers of the terminal: async-signal-safe, with everything they need prepared ahead.
#include "host/terminal_signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace tabulon::terminalSignals {

namespace {

constexpr std::array END_SIGNALS = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array CRASH_SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile std::sig_atomic_t endSignalled = 0;

// What a crash handler writes; filled before the handlers are installed.
termios crashModes{};
bool haveCrashModes = false;
char crashBytes[256];
std::size_t crashByteCount = 0;

struct sigaction previousEnd[END_SIGNALS.size()];
bool endHandled[END_SIGNALS.size()] = {};
struct sigaction previousCrash[CRASH_SIGNALS.size()];
bool endInstalled = false;
bool crashInstalled = false;

void onEndSignal(int) {
  endSignalled = 1;
}

void onCrash(int signal) {
  if (haveCrashModes) tcsetattr(STDIN_FILENO, TCSANOW, &crashModes);
  if (crashByteCount > 0) {
    ssize_t ignored = write(STDOUT_FILENO, crashBytes, crashByteCount);
    (void)ignored;
  }
  // The handler was reset to the default on entry: the signal raised here kills the process as
  // soon as this handler returns.
  raise(signal);
}

}  // namespace

void watchForEndRequests() {
  if (endInstalled) return;
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the flag is seen at once
  for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    sigaction(END_SIGNALS[i], nullptr, &previousEnd[i]);
    endHandled[i] = previousEnd[i].sa_handler != SIG_IGN;
    if (endHandled[i]) sigaction(END_SIGNALS[i], &action, nullptr);
  }
  endInstalled = true;
}

bool endRequested() {
  return endSignalled != 0;
}

void guardAgainstCrashes(const termios* savedModes, std::string_view resetBytes) {
  haveCrashModes = savedModes != nullptr;
  if (savedModes) crashModes = *savedModes;
  crashByteCount = std::min(resetBytes.size(), sizeof crashBytes);
  std::copy_n(resetBytes.data(), crashByteCount, crashBytes);
  if (crashInstalled) return;
  struct sigaction action {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < CRASH_SIGNALS.size(); ++i) {
    sigaction(CRASH_SIGNALS[i], &action, &previousCrash[i]);
  }
  crashInstalled = true;
}

void stopWatching() {
  if (crashInstalled) {
    for (std::size_t i = 0; i < CRASH_SIGNALS.size(); ++i) {
      sigaction(CRASH_SIGNALS[i], &previousCrash[i], nullptr);
    }
    crashInstalled = false;
  }
  if (endInstalled) {
    for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
      if (endHandled[i]) sigaction(END_SIGNALS[i], &previousEnd[i], nullptr);
    }
    endInstalled = false;
  }
}

}  // namespace tabulon::terminalSignals
