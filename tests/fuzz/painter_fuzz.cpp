// Fuzz target for the painter: the first byte picks a terminfo entry, the glyphs (UTF-8 or
// ASCII) and colours or none (NO_COLOR), the rest are page changes. After each paint the model
// terminal that played the bytes must show every cell of the page in its look, and the cursor where
// the page has it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "tests/support/painter_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  static const char* const TYPES[] = {"tmux-256color", "xterm-256color", "screen",
                                      "linux",         "ansi",           "vt100"};
  constexpr std::size_t COUNT = std::size(TYPES);
  if (size == 0) return 0;
  const char* type = TYPES[data[0] % COUNT];
  const bool utf8 = (data[0] / COUNT) % 2 == 0;
  const bool colour = (data[0] / (2 * COUNT)) % 2 == 0;
  PainterOracle oracle(type, utf8, colour);
  ChangeBytes bytes{data + 1, size - 1};
  for (int step = 0; !bytes.done(); ++step) {
    oracle.change(bytes);
    std::string difference = oracle.paintAndCompare();
    if (!difference.empty()) {
      std::fprintf(stderr, "painter on %s %dx%d, step %d: %s\nbytes: %s\n", type,
                   oracle.terminal().rows(), oracle.terminal().columns(), step, difference.c_str(),
                   readableBytes(oracle.lastBytes()).c_str());
      std::abort();
    }
  }
  return 0;
}
