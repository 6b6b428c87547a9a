// The painter's oracle: each terminfo entry is loaded once, as a curses screen on /dev/null, and
// gives the painter and the colours their strings; the model takes its margins from it too.
#include "tests/support/painter_oracle.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "host/cp437.h"

namespace tabulon {

namespace {

// One screen per entry for the life of the process, made current for each use.
void useEntry(const char* type) {
  static std::map<std::string, SCREEN*> screens;
  auto [found, added] = screens.try_emplace(type, nullptr);
  if (added) {
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = std::fopen("/dev/null", "r");
    found->second = out && in ? newterm(type, out, in) : nullptr;
  }
  if (found->second == nullptr) throw std::runtime_error(std::string("no terminfo entry ") + type);
  set_term(found->second);
}

bool hasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

// What a cell shows: only the background of a blank (or of an invisible character) is seen.
bool showsAlike(const ModelCell& shown, const ModelCell& wanted) {
  auto blank = [](const ModelCell& cell) { return cell.character == ' ' || cell.look.invisible; };
  if (blank(shown) && blank(wanted)) {
    const ModelLook& a = shown.look;
    const ModelLook& b = wanted.look;
    if (a.reverse != b.reverse) return false;
    return a.reverse ? a.foreground == b.foreground && a.bold == b.bold
                     : a.background == b.background;
  }
  return shown == wanted;
}

std::string describe(const ModelCell& cell) {
  const ModelLook& look = cell.look;
  std::string text = "U+" + std::to_string(static_cast<unsigned long>(cell.character)) + " fg " +
                     std::to_string(look.foreground) + " bg " + std::to_string(look.background);
  if (look.bold) text += " bold";
  if (look.dim) text += " dim";
  if (look.reverse) text += " reverse";
  if (look.invisible) text += " invisible";
  return text;
}

// Characters and attributes that matter to the painter are drawn often; any byte may come.
unsigned char pickCharacter(uint8_t byte) {
  static const unsigned char COMMON[] = {' ', 'A', 0xC4, 0xDB, 0, 0xFF, 0xB3, 'x'};
  return byte < 128 ? COMMON[byte % 8] : byte;
}

int pickAttribute(uint8_t byte) {
  static const int COMMON[] = {
      attributes::NORMAL, attributes::HIGHLIGHT, attributes::STATUS, 0x00, 0x08, 0x17, 0x0F, 0x47};
  return byte < 128 ? COMMON[byte % 8] : byte;
}

// The sizes the terminal may take: the page's own, without the status line, and larger.
struct Size {
  int rows, columns;
};
const Size SIZES[] = {{25, 80}, {24, 80}, {30, 100}, {25, 100}, {30, 80}};

}  // namespace

PainterOracle::PainterOracle(const char* type, bool utf8, bool colour, int rows, int columns)
    : type_(type) {
  useEntry(type);
  colours_.start(colour);
  margins_.automaticMargins = tigetflag("am") > 0;
  margins_.pendingWrap = tigetflag("xenl") > 0;
  margins_.backgroundErase = tigetflag("bce") > 0;
  const bool bold = hasString("bold"), dim = hasString("dim"), reverse = hasString("rev"),
             invisible = hasString("invis");
  for (int byte = 0; byte < 256; ++byte) {
    auto character = static_cast<unsigned char>(byte);
    glyphs_[byte] = utf8 ? static_cast<wchar_t>(cp437ToUnicode(character))
                         : static_cast<wchar_t>(cp437ToAscii(character));
    const TerminalLook look = colours_.terminalLook(byte);
    wantedLooks_[byte] =
        ModelLook{look.bold && bold,           look.dim && dim, look.reverse && reverse,
                  look.invisible && invisible, look.foreground, look.background};
  }
  utf8_ = utf8;
  useGlyphs(glyphs_);
  page_.clear();
  // The painter starts at the page's size: it is told only of another.
  makeTerminal(rows, columns);
  if (rows != SCREEN_ROWS || columns != SCREEN_COLS) painter_.setTerminalSize(rows, columns);
}

void PainterOracle::makeTerminal(int rows, int columns) {
  terminal_ = std::make_unique<ModelTerminal>(rows, columns, margins_);
  terminal_->scramble(static_cast<unsigned>(rows * 1000 + columns));
}

void PainterOracle::useGlyphs(const wchar_t (&glyphs)[256]) {
  useEntry(type_);
  for (int byte = 0; byte < 256; ++byte) {
    glyphs_[byte] = glyphs[byte];
    shownGlyphs_[byte] = static_cast<char32_t>(glyphs[byte]) & (utf8_ ? 0x1FFFFF : 0x7F);
  }
  painter_.start(colours_, glyphs_, utf8_);
}

void PainterOracle::write(int row, int column, int attribute, std::string_view cp437) {
  page_.placeCursor(row, column);
  page_.setAttribute(attribute);
  page_.write(cp437, [this](int r, int c) { painter_.markChanged(r, c, c); });
}

// A new size may leave anything on the terminal, which the program then has repainted whole; the
// same size again changes nothing.
void PainterOracle::resize(int rows, int columns) {
  const bool changed = rows != terminal_->rows() || columns != terminal_->columns();
  if (changed) makeTerminal(rows, columns);
  painter_.setTerminalSize(rows, columns);
  if (changed) painter_.forget();
}

void PainterOracle::scramble(unsigned seed) {
  terminal_->scramble(seed);
  painter_.forget();
}

std::string PainterOracle::paintAndCompare() {
  useEntry(type_);
  bytes_ = painter_.paint(page_);
  ModelTerminal& shown = *terminal_;
  const int scrollsBefore = shown.scrolls();
  shown.play(bytes_);
  if (!shown.fault().empty()) return "the terminal refused " + shown.fault();
  if (shown.scrolls() != scrollsBefore) return "the terminal scrolled";
  const int rows = std::min(shown.rows(), SCREEN_ROWS);
  // A terminal that scrolls when its last cell is written cannot show that cell.
  const bool cornerUnwritable = margins_.automaticMargins && !margins_.pendingWrap;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < SCREEN_COLS; ++column) {
      if (cornerUnwritable && row == shown.rows() - 1 && column == shown.columns() - 1) continue;
      const ScreenCell& cell = page_.at(row + 1, column + 1);
      const ModelCell wanted{shownGlyphs_[cell.character], wantedLooks_[cell.attribute]};
      if (!showsAlike(shown.at(row, column), wanted)) {
        return "cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) + " shows " +
               describe(shown.at(row, column)) + ", the page has " + describe(wanted);
      }
    }
  }
  const int cursorRow = std::min(page_.cursorRow(), rows) - 1;
  const int cursorColumn = std::min(page_.cursorColumn(), SCREEN_COLS) - 1;
  if (shown.cursorRow() != cursorRow || shown.cursorColumn() != cursorColumn) {
    return "the cursor is at " + std::to_string(shown.cursorRow() + 1) + "," +
           std::to_string(shown.cursorColumn() + 1) + ", the page has it at " +
           std::to_string(cursorRow + 1) + "," + std::to_string(cursorColumn + 1);
  }
  return {};
}

std::string PainterOracle::paintLinesAndCompare(const std::vector<std::string>& lines) {
  useEntry(type_);
  bytes_ = painter_.paintLines(lines);
  ModelTerminal& shown = *terminal_;
  shown.play(bytes_);
  if (!shown.fault().empty()) return "the terminal refused " + shown.fault();
  for (int row = 0; row < shown.rows(); ++row) {
    const std::string line = row < static_cast<int>(lines.size()) ? lines[row] : "";
    for (int column = 0; column < shown.columns(); ++column) {
      const ModelCell& cell = shown.at(row, column);
      const char32_t wanted =
          column < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[column]) : ' ';
      const bool visible = cell.character != ' ' && !cell.look.invisible;
      // The lines are written in the normal look.
      if ((wanted == ' ' && visible) ||
          (wanted != ' ' && !(cell == ModelCell{wanted, wantedLooks_[attributes::NORMAL]}))) {
        return "cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) + " shows " +
               describe(cell);
      }
    }
  }
  return {};
}

void PainterOracle::change(ChangeBytes& bytes) {
  for (int count = 1 + bytes.next() % 3; count > 0; --count) changeOnce(bytes);
}

void PainterOracle::changeOnce(ChangeBytes& bytes) {
  const int lastRow = std::min(terminal_->rows(), SCREEN_ROWS);
  // Each kind of change by its share of 32; the ones that make the next paint a full one are
  // rarer, so that most steps paint a few cells over a known screen.
  enum Kind { TEXT, RUN, CURSOR, CLEAR, SCRAMBLE, RESIZE, CORNER, STATUS, ALL };
  static const Kind KINDS[32] = {TEXT,   TEXT,   TEXT,   TEXT,   TEXT,   TEXT,   TEXT,     TEXT,
                                 TEXT,   TEXT,   TEXT,   TEXT,   RUN,    RUN,    RUN,      RUN,
                                 RUN,    CURSOR, CURSOR, CURSOR, CURSOR, CLEAR,  SCRAMBLE, RESIZE,
                                 CORNER, CORNER, CORNER, STATUS, STATUS, STATUS, ALL,      ALL};
  switch (KINDS[bytes.next() % 32]) {
    case TEXT: {
      int row = 1 + bytes.next() % SCREEN_ROWS;
      int column = 1 + bytes.next() % SCREEN_COLS;
      int attribute = pickAttribute(bytes.next());
      int length = 1 + bytes.next() % SCREEN_COLS;
      std::string text;
      if (bytes.next() & 1) {
        text.assign(static_cast<std::size_t>(length),
                    static_cast<char>(pickCharacter(bytes.next())));
      } else {
        for (int i = 0; i < length && !bytes.done(); ++i) {
          text.push_back(static_cast<char>(pickCharacter(bytes.next())));
        }
      }
      write(row, column, attribute, text);
      break;
    }
    case RUN: {
      int row = 1 + bytes.next() % SCREEN_ROWS;
      int column = 1 + bytes.next() % SCREEN_COLS;
      int count = 1 + bytes.next() % SCREEN_COLS;
      int attribute = pickAttribute(bytes.next());
      if (page_.setCellAttributes(row, column, count, attribute)) {
        painter_.markChanged(row, column, column + count - 1);
      }
      break;
    }
    case CURSOR: {
      int row = 1 + bytes.next() % SCREEN_ROWS;
      page_.placeCursor(row, 1 + bytes.next() % (SCREEN_COLS + 1));
      break;
    }
    case CLEAR:
      page_.setAttribute(pickAttribute(bytes.next()));
      page_.clear();
      painter_.markAllChanged();
      break;
    case SCRAMBLE:
      scramble(bytes.next());
      break;
    case RESIZE: {
      const Size& size = SIZES[bytes.next() % std::size(SIZES)];
      resize(size.rows, size.columns);
      break;
    }
    case CORNER: {
      // The page's bottom-right cell, which may or may not be the terminal's.
      int attribute = pickAttribute(bytes.next());
      write(lastRow, SCREEN_COLS, attribute,
            std::string(1, static_cast<char>(pickCharacter(bytes.next()))));
      break;
    }
    case STATUS: {
      // A piece of the status line.
      int column = 1 + bytes.next() % SCREEN_COLS;
      int length = 1 + bytes.next() % 8;
      write(SCREEN_ROWS, column, attributes::STATUS,
            std::string(static_cast<std::size_t>(length),
                        static_cast<char>(pickCharacter(bytes.next()))));
      break;
    }
    case ALL:
      painter_.markAllChanged();
  }
}

}  // namespace tabulon
