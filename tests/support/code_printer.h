// How a test shows a format or mode code in its failure messages: the character, NUL as \0,
// the empty code as "empty".
#pragma once

#include <ostream>

#include "core/code.h"

namespace tabulon {

inline std::ostream& operator<<(std::ostream& out, Code code) {
  if (code.empty()) return out << "empty";
  if (code.character() == '\0') return out << "'\\0'";
  return out << '\'' << code.character() << '\'';
}

}  // namespace tabulon
