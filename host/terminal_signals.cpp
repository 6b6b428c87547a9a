// Signal handlers of the terminal: async-signal-safe, with everything they need prepared ahead.
// A handler only notes its signal and writes one byte to a pipe, so that a key wait blocked in
// poll() wakes at once, whenever the signal comes.
#include "host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

namespace tabulon::terminalSignals {

namespace {

constexpr std::array END_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Ignored while the run ends: the end signals, and a write to a reader that left.
constexpr std::array HELD_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::array CRASH_SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile std::sig_atomic_t endSignalled = 0;
volatile std::sig_atomic_t held = 0;
volatile std::sig_atomic_t lost = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t continued = 0;
int wakeUpPipe[2] = {-1, -1};

// What a crash handler writes; filled before the handlers are installed.
termios crashModes{};
bool haveCrashModes = false;
char crashBytes[256];
std::size_t crashByteCount = 0;

struct sigaction previousEnd[END_SIGNALS.size()];
bool endHandled[END_SIGNALS.size()] = {};
struct sigaction previousResize {};
struct sigaction previousPipe {};
struct sigaction previousStop {};
struct sigaction previousContinue {};
bool stopHandled = false;
struct sigaction previousCrash[CRASH_SIGNALS.size()];
bool endInstalled = false;
bool crashInstalled = false;

void wakeUp() {
  int savedErrno = errno;
  if (wakeUpPipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(wakeUpPipe[1], &byte, 1);  // a full pipe is awake already
    (void)ignored;
  }
  errno = savedErrno;
}

void onEndSignal(int signal) {
  if (endSignalled == 0) endSignalled = signal;
  holdEndSignals();
  wakeUp();
}

void onResize(int) {
  resized = 1;
  wakeUp();
}

void onStopRequest(int) {
  stopRequested = 1;
  wakeUp();
}

void onContinue(int) {
  continued = 1;
  wakeUp();
}

void onCrash(int signal, siginfo_t* info, void* context) {
  if (haveCrashModes) tcsetattr(STDIN_FILENO, TCSANOW, &crashModes);
  if (crashByteCount > 0) {
    ssize_t ignored = write(STDOUT_FILENO, crashBytes, crashByteCount);
    (void)ignored;
  }
  // Hand the signal to whoever handled it before (a sanitizer reports the crash there).
  std::size_t index = 0;
  while (index < CRASH_SIGNALS.size() && CRASH_SIGNALS[index] != signal) ++index;
  struct sigaction previous {};
  if (index < CRASH_SIGNALS.size()) previous = previousCrash[index];
  bool ownHandler = (previous.sa_flags & SA_SIGINFO) != 0
                        ? previous.sa_sigaction != nullptr
                        : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
  if (!ownHandler) {
    // A crash must end the process: the signal, raised again with its default action, is
    // delivered as soon as this handler returns.
    previous.sa_handler = SIG_DFL;
    previous.sa_flags = 0;
    sigaction(signal, &previous, nullptr);
    raise(signal);
    return;
  }
  sigaction(signal, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal, info, context);
  } else {
    previous.sa_handler(signal);
  }
}

void openWakeUpPipe() {
  if (wakeUpPipe[0] >= 0) return;
  if (pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0) wakeUpPipe[0] = wakeUpPipe[1] = -1;
}

}  // namespace

void watchForEndRequests() {
  if (endInstalled) return;
  openWakeUpPipe();
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  // While one end signal is handled the others wait; the handler then ignores them all.
  sigemptyset(&action.sa_mask);
  for (int signal : HELD_SIGNALS) sigaddset(&action.sa_mask, signal);
  action.sa_flags = 0;  // no SA_RESTART: a blocked call returns and the flag is seen at once
  for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    sigaction(END_SIGNALS[i], nullptr, &previousEnd[i]);
    endHandled[i] = previousEnd[i].sa_handler != SIG_IGN;
    if (endHandled[i]) sigaction(END_SIGNALS[i], &action, nullptr);
  }
  // A write to a pipe or FIFO whose reader left fails with EPIPE, a fault like any other.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe);
  // Curses installs its own resize handler only where none is: the key wait follows the size.
  sigemptyset(&action.sa_mask);
  action.sa_handler = onResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previousResize);
  // A stop signal that a shell without job control ignores stays ignored.
  action.sa_handler = onContinue;
  sigaction(SIGCONT, &action, &previousContinue);
  sigaction(SIGTSTP, nullptr, &previousStop);
  stopHandled = previousStop.sa_handler != SIG_IGN;
  action.sa_handler = onStopRequest;
  if (stopHandled) sigaction(SIGTSTP, &action, nullptr);
  endInstalled = true;
}

int endSignal() {
  return endSignalled;
}

void holdEndSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : HELD_SIGNALS) sigaction(signal, &ignore, nullptr);
  held = 1;
}

bool endSignalsHeld() {
  return held != 0;
}

void noteTerminalLost() {
  holdEndSignals();
  lost = 1;
  wakeUp();
}

bool terminalLost() {
  return lost != 0;
}

bool takeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool takeStopRequest() {
  if (stopRequested == 0) return false;
  stopRequested = 0;
  return true;
}

bool takeContinue() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

int wakeUpDescriptor() {
  return wakeUpPipe[0];
}

void drainWakeUps() {
  // Without a pipe (-1) the read fails at once.
  char bytes[64];
  while (read(wakeUpPipe[0], bytes, sizeof bytes) > 0) {
  }
}

void guardAgainstCrashes(const termios* savedModes, std::string_view resetBytes) {
  haveCrashModes = savedModes != nullptr;
  if (savedModes) crashModes = *savedModes;
  crashByteCount = std::min(resetBytes.size(), sizeof crashBytes);
  std::copy_n(resetBytes.data(), crashByteCount, crashBytes);
  if (crashInstalled) return;
  struct sigaction action {};
  action.sa_sigaction = onCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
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
    if (held == 0) {
      for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
        if (endHandled[i]) sigaction(END_SIGNALS[i], &previousEnd[i], nullptr);
      }
      sigaction(SIGPIPE, &previousPipe, nullptr);
    }
    sigaction(SIGWINCH, &previousResize, nullptr);
    sigaction(SIGCONT, &previousContinue, nullptr);
    if (stopHandled) sigaction(SIGTSTP, &previousStop, nullptr);
    endInstalled = false;
  }
}

}  // namespace tabulon::terminalSignals
