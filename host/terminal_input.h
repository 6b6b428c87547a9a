// The keyboard side of the terminal: bytes read from the terminal without curses, decoded into
// keys and kept in order until the program asks for them, so that no key typed ahead is lost.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "core/platform.h"
#include "host/terminal_keys.h"

namespace tabulon {

class TerminalInput {
 public:
  using Clock = KeyDecoder::Clock;

  // What ended a wait.
  enum class Wake { INPUT, RESIZE, TIME_OUT };

  explicit TerminalInput(int descriptor);

  KeyDecoder& decoder() { return decoder_; }

  // Blocks until bytes, a resize or a watched signal arrive, or until `limit` has passed (no
  // limit when nothing is given), then reads and decodes what there is. An end signal or a
  // terminal that went away raises EndRequest.
  Wake wait(std::optional<std::chrono::milliseconds> limit) { return waitBeside(-1, 0, limit); }
  // The same, watching `other` for `events` too (ignored when -1); `otherReady` tells whether it
  // became ready. Nothing is read from `other`.
  Wake waitBeside(int other, short events, std::optional<std::chrono::milliseconds> limit,
                  bool* otherReady = nullptr);
  // The same without blocking.
  Wake readWaiting() { return wait(std::chrono::milliseconds(0)); }

  bool hasKey() const { return !keys_.empty(); }
  std::optional<KeyPress> takeKey();
  // Takes the first key equal to `key` out of the queue, leaving the others in order.
  bool take(KeyPress key);
  // When held bytes (a lone Esc, part of a character) must be decided.
  std::optional<Clock::time_point> decisionTime() const { return decoder_.decisionTime(); }

 private:
  void readBytes();
  void collectKeys(Clock::time_point now);

  int descriptor_;
  KeyDecoder decoder_;
  std::deque<KeyPress> keys_;
};

// Raises EndRequest when an end signal has arrived.
void checkEndSignal();

}  // namespace tabulon
