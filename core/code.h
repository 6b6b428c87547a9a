// A code of at most one character: a cell's format, the global format and the WINDOW setting.
// The empty code and the one-character code NUL are two different codes, as a data file holds.
#pragma once

#include <cassert>
#include <cstdint>

namespace tabulon {

class Code {
 public:
  constexpr Code() = default;  // the empty code
  // Any character, NUL included; implicit, so that a code reads and compares as its character.
  constexpr Code(char character) : held_(static_cast<unsigned char>(character)) {}

  constexpr bool empty() const { return held_ == EMPTY; }
  // The character of a code that is not empty.
  constexpr char character() const {
    assert(!empty());
    return static_cast<char>(held_);
  }

  friend constexpr bool operator==(Code, Code) = default;

 private:
  static constexpr int16_t EMPTY = -1;
  int16_t held_ = EMPTY;  // the character as 0 to 255, or EMPTY
};

}  // namespace tabulon
