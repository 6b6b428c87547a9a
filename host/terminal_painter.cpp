// Painting the page on the terminal: a comparison of each changed cell with what the terminal
// shows, then attribute changes, cursor moves, repeats and glyphs appended to one buffer.
#include "host/terminal_painter.h"

#include <algorithm>
#include <cstring>

namespace tabulon {

namespace {

constexpr int LAST_COLUMN = SCREEN_COLS - 1;
// A repeat (ESC [ n b, at least 4 bytes) is shorter than this many characters written again.
constexpr int MIN_REPEAT = 5;
// The attribute in force when the terminal's attributes were just reset: none of the PC's.
constexpr int PLAIN = -2;

// The glyphs of CP437 all lie below U+10000, so three bytes at most.
std::string utf8Of(wchar_t glyph) {
  auto code = static_cast<unsigned long>(glyph);
  std::string bytes;
  if (code < 0x80) {
    bytes.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return bytes;
}

}  // namespace

void TerminalPainter::start(const TerminalColours& colours, const wchar_t (&glyphs)[256],
                            bool utf8) {
  colours_ = &colours;
  strings_ = painterStrings();
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t glyph = glyphs[byte];
    glyphBytes_[byte] = utf8 ? utf8Of(glyph) : std::string(1, static_cast<char>(glyph & 0x7F));
    blankGlyph_[byte] = glyphBytes_[byte] == " ";
  }
  for (int colour = 0; colour < 16; ++colour) foregrounds_[colour] = foregroundBytes(colour);
  for (int colour = 0; colour < 8; ++colour) backgrounds_[colour] = backgroundBytes(colour);
  for (Look& look : looks_) look.made = false;
  forget();
}

void TerminalPainter::markChanged(int row, int firstColumn, int lastColumn) {
  if (row < 1 || row > SCREEN_ROWS || firstColumn > lastColumn) return;
  changedFirst_[row - 1] = std::min(changedFirst_[row - 1], std::max(firstColumn, 1) - 1);
  changedLast_[row - 1] = std::max(changedLast_[row - 1], std::min(lastColumn, SCREEN_COLS) - 1);
}

void TerminalPainter::markAllChanged() {
  changedFirst_.fill(0);
  changedLast_.fill(LAST_COLUMN);
}

void TerminalPainter::forget() {
  clearFirst_ = true;
  row_ = column_ = -1;
  attribute_ = -1;
  markAllChanged();
}

void TerminalPainter::setTerminalSize(int rows, int columns) {
  const int lastRow = std::clamp(rows, 1, SCREEN_ROWS) - 1;
  const bool cornerOnPage = rows <= SCREEN_ROWS && columns <= SCREEN_COLS;
  if (lastRow == lastRow_ && cornerOnPage == cornerOnPage_) return;
  lastRow_ = lastRow;
  cornerOnPage_ = cornerOnPage;
  forget();
}

std::string TerminalPainter::handOver() {
  forget();
  return strings_.normal;
}

const TerminalPainter::Look& TerminalPainter::lookFor(int attribute) {
  Look& look = looks_[attribute];
  if (!look.made) {
    look.drawn = colours_->terminalLook(attribute);
    look.fromNormal.clear();
    if (look.drawn.bold) look.fromNormal += strings_.bold;
    if (look.drawn.dim) look.fromNormal += strings_.dim;
    if (look.drawn.reverse) look.fromNormal += strings_.reverse;
    if (look.drawn.invisible) look.fromNormal += strings_.invisible;
    if (look.drawn.foreground >= 0) look.fromNormal += foregrounds_[look.drawn.foreground & 15];
    if (look.drawn.background >= 0) look.fromNormal += backgrounds_[look.drawn.background & 7];
    look.made = true;
  }
  return look;
}

void TerminalPainter::setAttribute(int attribute) {
  if (attribute == attribute_) return;
  const Look& wanted = lookFor(attribute);
  if (attribute_ >= 0) {
    const TerminalLook& now = lookFor(attribute_).drawn;
    const TerminalLook& next = wanted.drawn;
    bool sameVideo = now.bold == next.bold && now.dim == next.dim && now.reverse == next.reverse &&
                     now.invisible == next.invisible;
    if (sameVideo && now.foreground >= 0 && next.foreground >= 0 && now.background >= 0 &&
        next.background >= 0) {
      // Only the colours change: no reset needed.
      if (now.foreground != next.foreground) out_ += foregrounds_[next.foreground & 15];
      if (now.background != next.background) out_ += backgrounds_[next.background & 7];
      attribute_ = attribute;
      return;
    }
  }
  if (attribute_ != PLAIN) out_ += strings_.normal;
  out_ += wanted.fromNormal;
  attribute_ = attribute;
}

// Only the background of a blank shows, so every blank on black looks alike.
bool TerminalPainter::looksAlike(ScreenCell a, ScreenCell b) const {
  if (a == b) return true;
  return blankOnBlack(a) && blankOnBlack(b);
}

namespace {

// A control sequence of a few bytes, built without the heap; numbers are below 100.
struct Sequence {
  char bytes[24];
  std::size_t size = 0;

  void add(char byte) { bytes[size++] = byte; }
  void number(int value) {
    if (value >= 10) add(static_cast<char>('0' + value / 10));
    add(static_cast<char>('0' + value % 10));
  }
  // ESC [ n final, with n left out where it is 1 and the sequence allows that.
  void csi(int value, char final, bool oneIsDefault = true) {
    add('\033');
    add('[');
    if (!(oneIsDefault && value == 1)) number(value);
    add(final);
  }
  void append(const Sequence& other) {
    for (std::size_t at = 0; at < other.size; ++at) add(other.bytes[at]);
  }
};

// The shorter of the absolute move to `to` (from 0) and the relative move from `from`.
Sequence shorterMove(int from, int to, char absolute, char forward, char backward) {
  Sequence best;
  best.csi(to + 1, absolute);
  Sequence other;
  other.csi(to > from ? to - from : from - to, to > from ? forward : backward);
  return other.size < best.size ? other : best;
}

// The shortest ANSI move along a row from column `from` to `to` (from 0).
Sequence columnMove(int from, int to) {
  if (from == to) return {};
  Sequence best = shorterMove(from, to, 'G', 'C', 'D');
  Sequence fromStart;
  fromStart.add('\r');
  if (to > 0) fromStart.csi(to, 'C');
  return fromStart.size < best.size ? fromStart : best;
}

Sequence rowMove(int from, int to) {
  if (from == to) return {};
  return shorterMove(from, to, 'd', 'B', 'A');
}

}  // namespace

void TerminalPainter::moveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  Sequence move;
  std::string other;  // a move from terminfo where the ANSI ones are not known
  std::size_t moveSize = 0;
  if (strings_.ansiCursorMoves) {
    move.add('\033');
    move.add('[');
    if (row > 0 || column > 0) move.number(row + 1);
    if (column > 0) {
      move.add(';');
      move.number(column + 1);
    }
    move.add('H');
    if (row_ >= 0) {
      Sequence relative = rowMove(row_, row);
      relative.append(columnMove(column_, column));
      if (relative.size < move.size) move = relative;
    }
    moveSize = move.size;
  } else {
    other = cursorMoveBytes(row, column);
    moveSize = other.size();
  }
  if (row == row_ && column > column_ && attribute_ >= 0) {
    // Cross a short gap by writing what it shows, when that is shorter than the move and looks
    // the same in the attribute now in force.
    bool same = true;
    std::size_t bytes = 0;
    for (int at = column_; at < column && same; ++at) {
      ScreenCell cell = shown_[row][at];
      bytes += glyphBytes_[cell.character].size();
      same = bytes <= moveSize &&
             (cell.attribute == attribute_ || (blankOnBlack(cell) && (attribute_ & 0x70) == 0));
    }
    if (same) {
      for (int at = column_; at < column; ++at) {
        out_ += glyphBytes_[shown_[row][at].character];
        shown_[row][at].attribute = static_cast<unsigned char>(attribute_);
      }
      column_ = column;
      return;
    }
  }
  if (strings_.ansiCursorMoves) {
    out_.append(move.bytes, move.size);
  } else {
    out_ += other;
  }
  row_ = row;
  column_ = column;
}

void TerminalPainter::put(int row, int column, ScreenCell cell) {
  // A blank on black goes out in the attribute in force when that has a black background too.
  if (!(blankOnBlack(cell) && attribute_ >= 0 && (attribute_ & 0x70) == 0)) {
    setAttribute(cell.attribute);
  }
  out_ += glyphBytes_[cell.character];
  shown_[row][column] = ScreenCell{cell.character, static_cast<unsigned char>(attribute_)};
  if (++column_ > LAST_COLUMN) row_ = column_ = -1;  // the cursor waits at the margin
}

// After a character was put at `column`: the cells after it up to `last` that need the same
// character, looking the same in the attribute in force, go out as one repeat when that is
// shorter. Returns the last column done.
int TerminalPainter::repeatLast(const ScreenBuffer& page, int row, int column, int last,
                                bool unknown) {
  ScreenCell written = shown_[row][column];
  if (row_ != row || glyphBytes_[written.character].size() != 1) return column;
  if (column + MIN_REPEAT > last || page.at(row + 1, column + 2).character != written.character) {
    return column;
  }
  int end = column;
  while (end < last) {
    int next = end + 1;
    ScreenCell cell = page.at(row + 1, next + 1);
    bool needed = unknown || !looksAlike(cell, shown_[row][next]);
    bool same = cell.character == written.character &&
                (cell.attribute == written.attribute ||
                 (blankOnBlack(cell) && (written.attribute & 0x70) == 0));
    bool scrolls = unwritable(row, next);
    if (!needed || !same || scrolls) break;
    end = next;
  }
  const int count = end - column;
  if (count < MIN_REPEAT) return column;
  Sequence repeat;
  repeat.csi(count, 'b', false);
  out_.append(repeat.bytes, repeat.size);
  for (int at = column + 1; at <= end; ++at) shown_[row][at] = written;
  column_ += count;
  if (column_ > LAST_COLUMN) row_ = column_ = -1;
  return end;
}

const std::string& TerminalPainter::paint(const ScreenBuffer& page) {
  out_.clear();
  if (clearFirst_) {
    // The clear removes what others wrote; it leaves blanks in the terminal's own colours (or,
    // on some terminals, in the background in force), which are not relied on: every cell is
    // painted after it, so the colours are exact whatever the terminal's defaults.
    out_ += strings_.normal;
    out_ += strings_.clearScreen;
    attribute_ = PLAIN;
    row_ = column_ = 0;
    unknownRows_.fill(true);
    markAllChanged();
    clearFirst_ = false;
  }
  for (int row = 0; row <= lastRow_; ++row) {
    const int first = changedFirst_[row];
    const int last = changedLast_[row];
    const bool unknown = unknownRows_[row];
    changedFirst_[row] = SCREEN_COLS;
    changedLast_[row] = -1;
    unknownRows_[row] = false;
    if (first > last) continue;
    // A range that holds what the terminal shows, cell for cell, needs nothing: one compare.
    if (!unknown &&
        std::memcmp(&page.at(row + 1, first + 1), &shown_[row][first],
                    static_cast<std::size_t>(last - first + 1) * sizeof(ScreenCell)) == 0) {
      continue;
    }
    for (int column = first; column <= last; ++column) {
      ScreenCell cell = page.at(row + 1, column + 1);
      if (!unknown && looksAlike(cell, shown_[row][column])) continue;
      if (unwritable(row, column)) continue;
      moveTo(row, column);
      put(row, column, cell);
      if (strings_.ansiRepeat) column = repeatLast(page, row, column, last, unknown);
    }
  }
  // The cell under the cursor in its exact attribute: a terminal may draw the cursor in it.
  const int cursorRow = std::min(page.cursorRow() - 1, lastRow_);
  const int cursorColumn = std::min(page.cursorColumn(), SCREEN_COLS) - 1;
  ScreenCell underCursor = page.at(cursorRow + 1, cursorColumn + 1);
  if (!(shown_[cursorRow][cursorColumn] == underCursor) && !unwritable(cursorRow, cursorColumn)) {
    moveTo(cursorRow, cursorColumn);
    setAttribute(underCursor.attribute);
    put(cursorRow, cursorColumn, underCursor);
  }
  moveTo(cursorRow, cursorColumn);
  return out_;
}

}  // namespace tabulon
