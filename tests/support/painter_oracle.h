// The painter's oracle: a page, the painter on a real terminfo entry, and the model terminal that
// plays the painter's bytes. After each paint every cell the terminal shows of the page, and the
// cursor, must be what the page holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/screen_buffer.h"
#include "host/terminal_colours.h"
#include "host/terminal_painter.h"
#include "tests/support/model_terminal.h"

namespace tabulon {

// Page changes read from bytes, so that a fuzz input and a seeded random stream drive the same
// steps; past the end every byte reads as 0.
struct ChangeBytes {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool done() const { return at >= size; }
};

class PainterOracle {
 public:
  // The terminfo entry `type` (it must exist), with glyphs as UTF-8 or as ASCII stand-ins, in
  // colours or without them (NO_COLOR), on a terminal of `rows` x `columns` that shows anything
  // at first.
  PainterOracle(const char* type, bool utf8, bool colour = true, int rows = SCREEN_ROWS,
                int columns = SCREEN_COLS);

  ScreenBuffer& page() { return page_; }
  TerminalPainter& painter() { return painter_; }
  const ModelTerminal& terminal() const { return *terminal_; }

  // Starts the painter again with other glyphs for the CP437 bytes, UTF-8 as before.
  void useGlyphs(const wchar_t (&glyphs)[256]);
  // Writes CP437 text at a place of the page in an attribute, as the program does.
  void write(int row, int column, int attribute, std::string_view cp437);
  // A new terminal size: the terminal shows anything afterwards. The same size changes nothing.
  void resize(int rows, int columns);
  // Someone else wrote on the terminal.
  void scramble(unsigned seed);

  // Paints the page, plays the bytes on the model and compares; returns what differs, empty
  // when the terminal shows the page.
  std::string paintAndCompare();
  // Paints `lines` from the top left, as for a terminal too small for the page; returns what
  // differs from them on a blank screen, empty when nothing does.
  std::string paintLinesAndCompare(const std::vector<std::string>& lines);
  // One to three page changes (text, attribute runs, the cursor, a clear, a scrambled or resized
  // terminal, the status line, the bottom-right cell) read from `bytes`.
  void change(ChangeBytes& bytes);

  const std::string& lastBytes() const { return bytes_; }

 private:
  void changeOnce(ChangeBytes& bytes);
  void makeTerminal(int rows, int columns);

  const char* type_;
  bool utf8_ = true;
  ModelMargins margins_;
  // What each page cell should show: its glyph, and the look of each attribute without the
  // video attributes the entry lacks.
  char32_t shownGlyphs_[256];
  ModelLook wantedLooks_[256];
  TerminalColours colours_;
  wchar_t glyphs_[256];
  TerminalPainter painter_;
  ScreenBuffer page_;
  std::unique_ptr<ModelTerminal> terminal_;
  std::string bytes_;
};

}  // namespace tabulon
