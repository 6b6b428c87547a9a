// The PC text page painted straight onto the terminal: only the cells whose look changed, with
// few attribute changes and short cursor moves, as one piece of bytes per update. Every cell is
// written in explicit colours: the terminal's default colours and erases are never relied on.
#pragma once

#include <array>
#include <string>

#include "core/screen_buffer.h"
#include "host/terminal_caps.h"
#include "host/terminal_colours.h"

namespace tabulon {

class TerminalPainter {
 public:
  // Learns the terminal's strings; call once curses has set the terminal up and the colours are
  // started. `glyphs` is what each CP437 byte shows as, every one a single column wide.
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
  // The bytes that leave the terminal in normal attributes for another writer (curses, the
  // shell); the painter forgets what the terminal shows.
  std::string handOver();

 private:
  struct Look {
    TerminalLook drawn;
    std::string fromNormal;  // the bytes from normal attributes to this look
    bool made = false;
  };
  const Look& lookFor(int attribute);
  void setAttribute(int attribute);
  void moveTo(int row, int column);
  void put(int row, int column, ScreenCell cell);
  int repeatLast(const ScreenBuffer& page, int row, int column, int last, bool unknown);
  bool blankOnBlack(ScreenCell cell) const {
    return blankGlyph_[cell.character] && (cell.attribute & 0x70) == 0;
  }
  bool looksAlike(ScreenCell a, ScreenCell b) const;
  // The terminal's bottom-right corner, which cannot be written where that scrolls the screen.
  bool unwritable(int row, int column) const {
    return cornerOnPage_ && strings_.bottomRightScrolls && row == lastRow_ &&
           column == SCREEN_COLS - 1;
  }

  const TerminalColours* colours_ = nullptr;
  PainterStrings strings_;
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
  bool cornerOnPage_ = true;       // the terminal ends with the page's last shown row and column
  bool clearFirst_ = true;
  int row_ = -1, column_ = -1;  // the terminal's cursor from 0, -1 when unknown
  int attribute_ = -1;  // the attribute in force on the terminal, below 0 when none or unknown
  std::string out_;
};

}  // namespace tabulon
