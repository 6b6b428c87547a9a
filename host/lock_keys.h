// The Caps Lock and Num Lock states: the keyboard flags of a Linux virtual console, else the
// keyboard LEDs under /sys. Inside a terminal emulator, tmux or ssh neither is there: both off.
#pragma once

#include <vector>

#include "core/platform.h"

namespace tabulon {

class LockKeyReader {
 public:
  // Finds out once which source answers; reading afterwards costs one or two small reads.
  LockKeyReader();
  ~LockKeyReader();
  LockKeyReader(const LockKeyReader&) = delete;
  LockKeyReader& operator=(const LockKeyReader&) = delete;

  LockStates read() const;
  // False inside a terminal emulator, tmux or ssh, where both states read as off.
  bool canRead() const { return console_ || !capsLeds_.empty() || !numLeds_.empty(); }

 private:
  bool console_ = false;
  std::vector<int> capsLeds_;  // open brightness files
  std::vector<int> numLeds_;
};

}  // namespace tabulon
