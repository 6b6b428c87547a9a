// Reading the terminal: one poll over the terminal and the signal wake-up pipe, reads of what is
// there, and a queue of decoded keys with a bound, so a paste of any size costs bounded memory.
#include "host/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal_signals.h"

namespace tabulon {

namespace {

// Far more than anyone types ahead; a larger paste loses its tail rather than growing forever.
constexpr std::size_t MOST_KEYS_KEPT = 1 << 16;

[[noreturn]] void hungUp() {
  terminalSignals::noteTerminalLost();
  throw EndRequest{EndRequest::Cause::HANG_UP, 0};
}

}  // namespace

void checkEndSignal() {
  // One flag covers every way the run ends, so that the common case costs one load.
  if (!terminalSignals::endSignalsHeld()) return;
  if (int signal = terminalSignals::endSignal()) {
    throw EndRequest{EndRequest::Cause::SIGNAL, signal};
  }
  if (terminalSignals::terminalLost()) hungUp();
}

TerminalInput::TerminalInput(int descriptor) : descriptor_(descriptor) {}

TerminalInput::Wake TerminalInput::waitBeside(int other, short events,
                                              std::optional<std::chrono::milliseconds> limit,
                                              bool* otherReady) {
  checkEndSignal();
  // A descriptor of -1 is passed over by poll.
  pollfd watched[3] = {{descriptor_, POLLIN, 0},
                       {other, events, 0},
                       {terminalSignals::wakeUpDescriptor(), POLLIN, 0}};
  int timeout = limit ? static_cast<int>(limit->count()) : -1;
  int ready = poll(watched, 3, timeout);
  if (ready < 0 && errno != EINTR && errno != EAGAIN) hungUp();
  // A signal that interrupted the poll has written the wake-up pipe too: it is drained then as
  // well, so that the next wait does not end at once for a signal already seen.
  if (ready != 0) terminalSignals::drainWakeUps();
  if (otherReady != nullptr) *otherReady = ready > 0 && watched[1].revents != 0;
  checkEndSignal();
  Wake wake = Wake::TIME_OUT;
  if (ready > 0 && watched[0].revents != 0) {
    // A hang-up shows as readable: the read finds out.
    readBytes();
    wake = Wake::INPUT;
  }
  collectKeys(Clock::now());
  if (terminalSignals::takeResize()) return Wake::RESIZE;
  return wake;
}

void TerminalInput::readBytes() {
  char bytes[4096];
  ssize_t length = read(descriptor_, bytes, sizeof bytes);
  if (length > 0) {
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(length)), Clock::now());
    return;
  }
  if (length < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file or EIO: the terminal is gone.
  hungUp();
}

void TerminalInput::collectKeys(Clock::time_point now) {
  while (auto key = decoder_.next(now)) {
    if (keys_.size() < MOST_KEYS_KEPT) keys_.push_back(*key);
  }
}

std::optional<KeyPress> TerminalInput::takeKey() {
  if (keys_.empty()) return std::nullopt;
  KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalInput::take(KeyPress key) {
  for (auto at = keys_.begin(); at != keys_.end(); ++at) {
    if (*at == key) {
      keys_.erase(at);
      return true;
    }
  }
  return false;
}

}  // namespace tabulon
