// The PC text page painted straight onto the terminal: only the cells whose look changed, with
// few attribute changes and short cursor moves, as one piece of bytes per update. Every cell is
// written in explicit colours; blanks are left to the terminal's erases only where it promises
// to fill them with the colour in force (bce), or where no colours are drawn at all.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/screen_buffer.h"
#include "host/terminal_caps.h"
#include "host/terminal_colours.h"

namespace tabulon {

class TerminalPainter {
 public:
  // Learns the terminal's strings from its terminfo entry, once the colours are started.
  // `glyphs` is what each CP437 byte shows as, every one a single column wide.
  void start(const TerminalColours& colours, const wchar_t (&glyphs)[256], bool utf8);

  // Rows and columns from 1, as on the page.
  void markChanged(int row, int firstColumn, int lastColumn);
  void markAllChanged();
  // The terminal may show anything now: the next paint clears it and paints every cell.
  void forget();
  // The terminal's size: it shows that many rows of the page (24 leaves out the status line),
  // and the page's last shown cell may be its bottom-right corner. A change repaints everything.
  void setTerminalSize(int rows, int columns);

  // The bytes that bring the terminal from what it shows to `page`, cursor included.
  const std::string& paint(const ScreenBuffer& page);
  // The bytes that clear the terminal in the normal attribute and write `lines` from its top
  // left, one a row; the painter forgets what the terminal shows.
  const std::string& paintLines(const std::vector<std::string>& lines);

 private:
  struct Look {
    TerminalLook drawn;
    bool made = false;
  };
  const Look& lookFor(int attribute);
  void setAttribute(int attribute);
  // `toWrite`: a character is written next, so the wrap at the right margin may do the move.
  void moveTo(int row, int column, bool toWrite);
  void put(int row, int column, ScreenCell cell);
  void stepForward(int cells);
  int repeatLast(const ScreenBuffer& page, int row, int column, int last, bool unknown);
  int eraseBlanks(const ScreenBuffer& page, int row, int column, int last, bool unknown);
  void clearTerminal();
  bool blankOnBlack(ScreenCell cell) const {
    return blankGlyph_[cell.character] && (cell.attribute & 0x70) == 0;
  }
  bool looksAlike(ScreenCell a, ScreenCell b) const;
  bool needsPaint(const ScreenBuffer& page, int row, int column, bool unknown) const;
  // The terminal's bottom-right corner, which cannot be written where that scrolls the screen.
  bool unwritable(int row, int column) const {
    return cornerOnPage_ && strings_.autoMargins && !strings_.newlineGlitch && row == lastRow_ &&
           column == SCREEN_COLS - 1;
  }

  const TerminalColours* colours_ = nullptr;
  PainterStrings strings_;
  // The reset of attributes is the ANSI SGR one, which joins the pieces of a look after it in
  // one sequence (ESC [ 0 ; parameters m).
  bool sgrReset_ = false;
  // Blank cells on black may be left to a clear or an erase in a look with a black background.
  bool erasesToBlack_ = false;
  std::array<std::string, 256> glyphBytes_;
  std::array<bool, 256> blankGlyph_{};
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 8> backgrounds_;
  std::array<Look, 256> looks_;

  std::array<std::array<ScreenCell, SCREEN_COLS>, SCREEN_ROWS> shown_{};
  std::array<int, SCREEN_ROWS> changedFirst_{};  // columns from 0; first > last when none
  std::array<int, SCREEN_ROWS> changedLast_{};
  std::array<bool, SCREEN_ROWS> unknownRows_{};
  int lastRow_ = SCREEN_ROWS - 1;  // the last row the terminal shows, from 0
  int terminalColumns_ = SCREEN_COLS;
  bool cornerOnPage_ = true;  // the terminal ends with the page's last shown row and column
  bool clearFirst_ = true;
  int row_ = -1, column_ = -1;  // the terminal's cursor from 0, -1 when unknown
  // The cursor waits at the right margin of row_ after the last column was written: the next
  // character goes to the start of the next row (terminals with the newline glitch).
  bool atMargin_ = false;
  int attribute_ = -1;  // the attribute in force on the terminal, below 0 when none or unknown
  std::string out_;
};

}  // namespace tabulon
