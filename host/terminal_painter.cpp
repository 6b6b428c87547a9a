// Painting the page on the terminal: a comparison of each changed cell with what the terminal
// shows, then attribute changes, cursor moves, repeats, erases and glyphs appended to one buffer.
#include "host/terminal_painter.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tabulon {

namespace {

constexpr int LAST_COLUMN = SCREEN_COLS - 1;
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

// The parameters of an ANSI SGR sequence ESC [ parameters m, or nothing when `bytes` is another
// kind of sequence.
std::optional<std::string> sgrParameters(const std::string& bytes) {
  if (bytes.size() < 4 || bytes.compare(0, 2, "\033[") != 0 || bytes.back() != 'm') return {};
  std::string parameters = bytes.substr(2, bytes.size() - 3);
  for (char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return {};
  }
  return parameters;
}

// Whether the terminal's reset of attributes is the SGR reset, perhaps with a character set
// choice that the painter never changes.
bool resetIsSgr(const std::string& normal) {
  return normal.find("\033[m") != std::string::npos || normal.find("\033[0m") != std::string::npos;
}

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

Sequence shorter(const Sequence& a, const Sequence& b) {
  return b.size < a.size ? b : a;
}

// The shorter of the absolute move to `to` (from 0) and the relative move from `from`.
Sequence shorterMove(int from, int to, char absolute, char forward, char backward) {
  Sequence best;
  best.csi(to + 1, absolute);
  Sequence other;
  other.csi(to > from ? to - from : from - to, to > from ? forward : backward);
  return shorter(best, other);
}

// The shortest ANSI move along a row from column `from` to `to` (from 0).
Sequence columnMove(int from, int to) {
  if (from == to) return {};
  Sequence best = shorterMove(from, to, 'G', 'C', 'D');
  Sequence fromStart;
  fromStart.add('\r');
  if (to > 0) fromStart.csi(to, 'C');
  return shorter(best, fromStart);
}

Sequence rowMove(int from, int to) {
  if (from == to) return {};
  return shorterMove(from, to, 'd', 'B', 'A');
}

// From the start of a row `rows` rows above (1 to 3) to `column` of the target row: CR, LFs and
// a move along the row.
Sequence newLines(int rows, int column) {
  Sequence move;
  move.add('\r');
  for (int i = 0; i < rows; ++i) move.add('\n');
  if (column > 0) move.append(shorterMove(0, column, 'G', 'C', 'D'));
  return move;
}

// The bytes of ESC [ n final with n written out (the repeat and the erase of n characters).
std::size_t csiSize(int value) {
  return value >= 10 ? 5 : 4;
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
  for (int colour = 0; std::string & bytes : foregrounds_) bytes = foregroundBytes(colour++);
  for (int colour = 0; std::string & bytes : backgrounds_) bytes = backgroundBytes(colour++);
  for (Look& look : looks_) look.made = false;
  sgrReset_ = resetIsSgr(strings_.normal);
  // Without colours an erase leaves the terminal's normal blanks, which is what a blank on black
  // is drawn as; with colours only bce promises the background in force.
  erasesToBlack_ = !strings_.clearScreen.empty() &&
                   (colours.hasColours() ? strings_.backgroundColourErase : true);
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

// The clear that comes first sets the cursor and the attributes anew.
void TerminalPainter::forget() {
  clearFirst_ = true;
  markAllChanged();
}

void TerminalPainter::setTerminalSize(int rows, int columns) {
  const int lastRow = std::clamp(rows, 1, SCREEN_ROWS) - 1;
  const bool cornerOnPage = rows <= SCREEN_ROWS && columns <= SCREEN_COLS;
  if (lastRow == lastRow_ && cornerOnPage == cornerOnPage_ && columns == terminalColumns_) return;
  lastRow_ = lastRow;
  cornerOnPage_ = cornerOnPage;
  terminalColumns_ = columns;
  forget();
}

const std::string& TerminalPainter::paintLines(const std::vector<std::string>& lines) {
  out_.clear();
  out_ += strings_.normal;
  attribute_ = PLAIN;
  setAttribute(attributes::NORMAL);
  out_ += strings_.clearScreen;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    out_ += cursorMoveBytes(static_cast<int>(row), 0);
    out_ += lines[row];
  }
  forget();
  return out_;
}

const TerminalPainter::Look& TerminalPainter::lookFor(int attribute) {
  Look& look = looks_[attribute];
  if (!look.made) {
    look.drawn = colours_->terminalLook(attribute);
    look.made = true;
  }
  return look;
}

void TerminalPainter::setAttribute(int attribute) {
  if (attribute == attribute_) return;
  const TerminalLook next = lookFor(attribute).drawn;
  TerminalLook now;  // normal attributes, no colour
  bool known = attribute_ == PLAIN;
  if (attribute_ >= 0) {
    now = lookFor(attribute_).drawn;
    // Attributes can only be added; taking one away, or a colour, needs a reset.
    known = !(now.bold && !next.bold) && !(now.dim && !next.dim) &&
            !(now.reverse && !next.reverse) && !(now.invisible && !next.invisible) &&
            !(now.foreground >= 0 && next.foreground < 0) &&
            !(now.background >= 0 && next.background < 0);
  }
  if (!known) now = TerminalLook{};
  attribute_ = attribute;
  // The pieces that are SGRs go out as one sequence, any other piece after it as it is.
  std::string parameters;
  std::string others;
  auto add = [&](bool wanted, const std::string& piece) {
    if (!wanted || piece.empty()) return;
    const std::optional<std::string> own = sgrParameters(piece);
    if (own) {
      if (!parameters.empty()) parameters += ';';
      parameters += *own;
    } else {
      others += piece;
    }
  };
  if (!known && sgrReset_) parameters = "0";
  if (!known && !sgrReset_) out_ += strings_.normal;
  add(next.bold && !now.bold, strings_.bold);
  add(next.dim && !now.dim, strings_.dim);
  add(next.reverse && !now.reverse, strings_.reverse);
  add(next.invisible && !now.invisible, strings_.invisible);
  add(next.foreground >= 0 && next.foreground != now.foreground,
      foregrounds_[next.foreground & 15]);
  add(next.background >= 0 && next.background != now.background, backgrounds_[next.background & 7]);
  if (!parameters.empty()) {
    out_ += "\033[";
    out_ += parameters;
    out_ += 'm';
  }
  out_ += others;
}

// Only the background of a blank shows, so every blank on black looks alike.
bool TerminalPainter::looksAlike(ScreenCell a, ScreenCell b) const {
  if (a == b) return true;
  return blankOnBlack(a) && blankOnBlack(b);
}

bool TerminalPainter::needsPaint(const ScreenBuffer& page, int row, int column,
                                 bool unknown) const {
  return unknown || !looksAlike(page.at(row + 1, column + 1), shown_[row][column]);
}

void TerminalPainter::moveTo(int row, int column, bool toWrite) {
  if (!atMargin_ && row == row_ && column == column_) return;
  const bool known = row_ >= 0;
  if (known && atMargin_ && toWrite && row == row_ + 1 && column == 0) {
    // The character written next wraps to the start of this row by itself.
    atMargin_ = false;
    row_ = row;
    column_ = 0;
    return;
  }
  // From the margin, a carriage return first: relative moves from there differ by terminal.
  const int fromColumn = atMargin_ ? 0 : column_;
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
    if (known) {
      Sequence relative;
      if (atMargin_) relative.add('\r');
      relative.append(rowMove(row_, row));
      relative.append(columnMove(fromColumn, column));
      move = shorter(move, relative);
      if (strings_.plainNewLine && row > row_ && row - row_ <= 3) {
        move = shorter(move, newLines(row - row_, column));
      }
    }
    moveSize = move.size;
  } else if (known && strings_.plainNewLine && row == row_ + 1 && column == 0) {
    other = "\r\n";
    moveSize = other.size();
  } else {
    other = cursorMoveBytes(row, column);
    moveSize = other.size();
  }
  if (!atMargin_ && row == row_ && column > column_ && attribute_ >= 0) {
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
  atMargin_ = false;
}

// The cursor after `cells` characters written from it on its row.
void TerminalPainter::stepForward(int cells) {
  column_ += cells;
  if (column_ <= LAST_COLUMN || terminalColumns_ > SCREEN_COLS) return;
  if (!strings_.autoMargins) {
    row_ = column_ = -1;  // where it stays differs by terminal
  } else if (strings_.newlineGlitch) {
    atMargin_ = true;
  } else {
    // The corner that would scroll is never written, so the terminal has the next row.
    ++row_;
    column_ = 0;
  }
}

void TerminalPainter::put(int row, int column, ScreenCell cell) {
  // A blank on black goes out in the attribute in force when that has a black background too.
  if (!(blankOnBlack(cell) && attribute_ >= 0 && (attribute_ & 0x70) == 0)) {
    setAttribute(cell.attribute);
  }
  out_ += glyphBytes_[cell.character];
  shown_[row][column] = ScreenCell{cell.character, static_cast<unsigned char>(attribute_)};
  stepForward(1);
}

// After a character was put at `column`: the cells after it up to `last` that need the same
// character, looking the same in the attribute in force, go out as one repeat when that is
// shorter. Returns the last column done.
int TerminalPainter::repeatLast(const ScreenBuffer& page, int row, int column, int last,
                                bool unknown) {
  ScreenCell written = shown_[row][column];
  // Only an ASCII character: some terminals that take the sequence (tmux) repeat no other. Before
  // the last column the cursor stands just after it; at the last column no cell follows.
  if (glyphBytes_[written.character].size() != 1) return column;
  // The run goes on over cells that already show the character, so that one repeat covers the
  // gaps between cells that need it; it ends at the last cell that needs painting.
  int end = column;
  for (int next = column + 1; next <= last; ++next) {
    ScreenCell cell = page.at(row + 1, next + 1);
    bool same = cell.character == written.character &&
                (cell.attribute == written.attribute ||
                 (blankOnBlack(cell) && (written.attribute & 0x70) == 0));
    if (!same || unwritable(row, next)) break;
    if (needsPaint(page, row, next, unknown)) end = next;
  }
  const int count = end - column;
  if (count == 0 || csiSize(count) >= static_cast<std::size_t>(count)) return column;
  Sequence repeat;
  repeat.csi(count, 'b', false);
  out_.append(repeat.bytes, repeat.size);
  for (int at = column + 1; at <= end; ++at) shown_[row][at] = written;
  stepForward(count);
  return end;
}

// At a cell that must become a blank on black: the run of such cells from it goes out as an
// erase of the line's end or of n characters, when that is shorter than writing them. Returns
// the last column done, or column - 1 when blanks are to be written.
int TerminalPainter::eraseBlanks(const ScreenBuffer& page, int row, int column, int last,
                                 bool unknown) {
  int runEnd = column;
  while (runEnd < LAST_COLUMN && blankOnBlack(page.at(row + 1, runEnd + 2))) ++runEnd;
  int needed = column;  // the last cell of the run that needs painting
  for (int at = column + 1; at <= std::min(runEnd, last); ++at) {
    if (needsPaint(page, row, at, unknown)) needed = at;
  }
  const bool toLineEnd = runEnd == LAST_COLUMN && !strings_.clearToLineEnd.empty();
  if (!toLineEnd && !strings_.ansiErase) return column - 1;
  const int count = needed - column + 1;
  std::size_t writing = static_cast<std::size_t>(count);
  if (strings_.ansiRepeat) writing = std::min(writing, 1 + csiSize(count - 1));
  // An erase leaves the cursor where it was: a move past the run usually follows.
  std::size_t erasing = toLineEnd ? strings_.clearToLineEnd.size() : csiSize(count) + 4;
  if (erasing >= writing) return column - 1;
  moveTo(row, column, false);
  if (attribute_ < 0 || (attribute_ & 0x70) != 0)
    setAttribute(page.at(row + 1, column + 1).attribute);
  int end = needed;
  if (toLineEnd) {
    out_ += strings_.clearToLineEnd;
    end = LAST_COLUMN;
  } else {
    Sequence erase;
    erase.csi(count, 'X', false);
    out_.append(erase.bytes, erase.size);
  }
  for (int at = column; at <= end; ++at) {
    shown_[row][at] =
        ScreenCell{page.at(row + 1, at + 1).character, static_cast<unsigned char>(attribute_)};
  }
  return end;
}

// The clear removes what others wrote. Where it fills with the sheet's black, the painter knows
// every cell as a blank on black; elsewhere it leaves blanks in the terminal's own colours, which
// are not relied on: every cell is painted after it (forget, which asks for the clear, marked
// them all changed).
void TerminalPainter::clearTerminal() {
  out_ += strings_.normal;
  attribute_ = PLAIN;
  if (erasesToBlack_) setAttribute(attributes::NORMAL);
  out_ += strings_.clearScreen;
  row_ = column_ = 0;
  atMargin_ = false;
  if (erasesToBlack_) {
    const ScreenCell blank{' ', static_cast<unsigned char>(attribute_)};
    for (auto& row : shown_) row.fill(blank);
  }
  unknownRows_.fill(!erasesToBlack_);
  clearFirst_ = false;
}

const std::string& TerminalPainter::paint(const ScreenBuffer& page) {
  out_.clear();
  if (clearFirst_) clearTerminal();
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
      if (!needsPaint(page, row, column, unknown)) continue;
      if (erasesToBlack_ && blankOnBlack(cell)) {
        const int erased = eraseBlanks(page, row, column, last, unknown);
        if (erased >= column) {
          column = erased;
          continue;
        }
      }
      if (unwritable(row, column)) continue;
      moveTo(row, column, true);
      put(row, column, cell);
      if (strings_.ansiRepeat) column = repeatLast(page, row, column, last, unknown);
    }
  }
  // The cell under the cursor in its exact attribute: a terminal may draw the cursor in it.
  const int cursorRow = std::min(page.cursorRow() - 1, lastRow_);
  const int cursorColumn = std::min(page.cursorColumn(), SCREEN_COLS) - 1;
  ScreenCell underCursor = page.at(cursorRow + 1, cursorColumn + 1);
  if (!(shown_[cursorRow][cursorColumn] == underCursor) && !unwritable(cursorRow, cursorColumn)) {
    moveTo(cursorRow, cursorColumn, true);
    setAttribute(underCursor.attribute);
    put(cursorRow, cursorColumn, underCursor);
  }
  moveTo(cursorRow, cursorColumn, false);
  return out_;
}

}  // namespace tabulon
