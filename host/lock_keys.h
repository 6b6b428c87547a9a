// The Caps Lock and Num Lock states: the keyboard flags of a Linux virtual console, else the
// keyboard LEDs under /sys. Inside a terminal emulator, tmux or ssh neither is there: both off.
#pragma once

#include <string>
#include <vector>

#include "core/platform.h"

namespace tabulon {

class LockKeyReader {
 public:
  // Finds out once which source answers, the console on standard input or the LEDs under
  // /sys/class/leds; reading afterwards costs one or two small reads.
  LockKeyReader();
  // The same with another console descriptor and LED folder.
  LockKeyReader(int console, const std::string& ledFolder);
  ~LockKeyReader();
  LockKeyReader(const LockKeyReader&) = delete;
  LockKeyReader& operator=(const LockKeyReader&) = delete;

  LockStates read() const;
  // False inside a terminal emulator, tmux or ssh, where both states read as off.
  bool canRead() const { return console_ >= 0 || !capsLeds_.empty() || !numLeds_.empty(); }

 private:
  int console_ = -1;           // the descriptor whose keyboard flags answer, if any
  std::vector<int> capsLeds_;  // open brightness files
  std::vector<int> numLeds_;
};

}  // namespace tabulon
