// The model terminal: UTF-8 characters, CR, LF, cursor moves, erases, repeats and SGR, with the
// right margin as am and xenl say. Cursor moves from the pending wrap and LF there are refused:
// real terminals disagree on where they leave the cursor.
#include "tests/support/model_terminal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tabulon {

namespace {

// Interprets terminal output against a grid of cells, so that the resulting screen can be examined
// cell by cell. play walks the bytes, gives characters to print and control sequences to
// controlSequence, which hands SGR on to selectGraphicRendition. These steps share the cursor, the
// current look, a flag for a wrap still pending at the right margin, and the last printed
// character, which a repeat needs. Input outside the supported set goes to refuse, which stores
// the first fault as text and throws nothing, so the screen is meaningful only while that text is
// empty.
constexpr char ESC = '\033';

// The numbers of a parameter string "n;n;..."; empty fields are -1 (the default). False when it
// holds anything but digits and semicolons.
bool parametersOf(std::string_view text, std::vector<int>& numbers) {
  // An empty string leaves the list empty, while "1;;3" gives 1, -1, 3 and a trailing semicolon,
  // as in "5;", gives 5, -1.
  numbers.clear();
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string_view field =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (field.empty()) {
      numbers.push_back(-1);
    } else {
      int value = 0;
      auto [at, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      // The end check rejects a field with a tail, such as "5?"; the error check also covers a
      // number too large for an int.
      if (error != std::errc() || at != field.data() + field.size()) return false;
      numbers.push_back(value);
    }
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::string readableBytes(std::string_view bytes) {
  std::string text;
  // The unsigned type matters: a signed byte from 0x80 up would be negative and give a wrong index
  // into HEX. Byte 0x9B becomes \x9B, from 9 and 11.
  for (unsigned char byte : bytes) {
    if (byte == 27) {
      text += "\\E";
    } else if (byte < 32 || byte >= 127) {
      static const char HEX[] = "0123456789ABCDEF";
      text += "\\x";
      text += HEX[byte >> 4];
      text += HEX[byte & 15];
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

ModelTerminal::ModelTerminal(int rows, int columns, ModelMargins margins)
    : rows_(rows),
      columns_(columns),
      margins_(margins),
      cells_(static_cast<std::size_t>(rows * columns)) {}

// Keeps the first fault only, since later ones may just follow from it. The position is the
// 0-based cursor at the time of the refusal.
void ModelTerminal::refuse(std::string_view what, std::string_view bytes) {
  if (!fault_.empty()) return;
  fault_ = std::string(what) + " '" + readableBytes(bytes) + "' at row " + std::to_string(row_) +
           " column " + std::to_string(column_) + (waiting_ ? " (waiting at the margin)" : "");
}

// Puts the cells, look and cursor into an arbitrary state that depends only on the seed and the
// size, so a failing run can be repeated. The draws share one sequence, so a change in their order
// changes each later value. Dim and invisible stay at their defaults.
void ModelTerminal::scramble(unsigned seed) {
  // A plain linear congruential sequence: cheap enough to fill every cell after each scramble.
  std::uint32_t state = seed * 2654435761u + 1;
  auto random = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a sequence repeat after a few steps, and the callers use small
    // remainders, so the lowest eight are dropped.
    return state >> 8;
  };
  auto anyLook = [&] {
    ModelLook look;
    look.bold = random() & 1;
    look.reverse = random() & 1;
    // Gives -1 to 15: the default colour or one of the first sixteen.
    look.foreground = static_cast<int>(random() % 17) - 1;
    look.background = static_cast<int>(random() % 17) - 1;
    return look;
  };
  for (ModelCell& each : cells_) {
    each.character = U"x #\u2500A\u00e9"[random() % 6];
    each.look = anyLook();
  }
  look_ = anyLook();
  row_ = static_cast<int>(random() % static_cast<unsigned>(rows_));
  column_ = static_cast<int>(random() % static_cast<unsigned>(columns_));
  waiting_ = false;
  last_ = 0;
}

// Blanks the columns from first to last, both included, without moving the cursor. Columns are
// clipped to the screen but the row is not, so it must be a valid one.
void ModelTerminal::erase(int row, int first, int last) {
  ModelCell blank;
  if (margins_.backgroundErase) blank.look.background = look_.background;
  for (int column = std::max(first, 0); column <= std::min(last, columns_ - 1); ++column) {
    cell(row, column) = blank;
  }
}

void ModelTerminal::lineFeed() {
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  // On the bottom row the cells move up by one row instead of the cursor moving down. The last row
  // still holds its old cells after the move, hence the erase, which may take the current
  // background.
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  erase(rows_ - 1, 0, columns_ - 1);
  ++scrolls_;
}

void ModelTerminal::print(char32_t character) {
  // The wrap put off by the previous character happens now, before this one is stored, and may
  // scroll the screen.
  if (waiting_) {
    waiting_ = false;
    column_ = 0;
    lineFeed();
  }
  cell(row_, column_) = ModelCell{character, look_};
  last_ = character;
  if (column_ < columns_ - 1) {
    // Without automatic margins the cursor stays in the last column and the next character
    // overwrites this one. With 80 columns and pendingWrap, a character in column 79 leaves the
    // cursor there and sets the flag; without pendingWrap the cursor wraps at once, which scrolls
    // when this is the bottom row.
    ++column_;
  } else if (margins_.automaticMargins) {
    if (margins_.pendingWrap) {
      waiting_ = true;
    } else {
      column_ = 0;
      lineFeed();
    }
  }
}

void ModelTerminal::play(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == ESC) {
      // No partial input is kept between calls, so a sequence or character split over two calls is
      // refused.
      if (at + 1 >= bytes.size()) return refuse("an Esc cut short", bytes.substr(at));
      char kind = bytes[at + 1];
      if (kind == '(') {
        // A character set for G0: only ASCII is shown as it is.
        if (at + 2 >= bytes.size() || bytes[at + 2] != 'B') {
          return refuse("a character set", bytes.substr(at, 3));
        }
        last_ = 0;
        at += 3;
        continue;
      }
      if (kind != '[') return refuse("an escape sequence", bytes.substr(at, 2));
      std::size_t end = at + 2;
      // Gathers everything before the final byte. Signs such as '?' fall in this range too and are
      // refused later by parametersOf.
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
             static_cast<unsigned char>(bytes[end]) <= 0x3F) {
        ++end;
      }
      if (end >= bytes.size()) return refuse("a control sequence cut short", bytes.substr(at));
      std::string_view whole = bytes.substr(at, end + 1 - at);
      controlSequence(bytes.substr(at + 2, end - at - 2), bytes[end], whole);
      at = end + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      last_ = 0;
      std::string_view control = bytes.substr(at, 1);
      ++at;
      if (byte == '\r') {
        column_ = 0;
        waiting_ = false;
      } else if (byte == '\n') {
        if (waiting_) return refuse("a line feed", control);
        lineFeed();
      } else if (byte == '\b') {
        if (waiting_) return refuse("a backspace", control);
        column_ = std::max(column_ - 1, 0);
      } else if (byte != 0x0F) {  // SI selects G0, which is already in use
        return refuse("a control character", control);
      }
      continue;
    }
    // A UTF-8 character.
    int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size()) {
      return refuse("a broken character", bytes.substr(at, 4));
    }
    // The mask keeps the payload bits of the first byte, and each further byte adds six. For E2 94
    // 80 the code goes from 0x2 to 0x94 to 0x2500.
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
      if ((next & 0xC0) != 0x80) return refuse("a broken character", bytes.substr(at, 4));
      code = (code << 6) | (next & 0x3F);
    }
    // The least code of each length: a longer form of a smaller code is not a character.
    static const char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[length]) return refuse("an overlong character", bytes.substr(at, 4));
    if (code >= 0x80 && code < 0xA0) return refuse("a C1 control", bytes.substr(at, 2));
    at += static_cast<std::size_t>(length);
    print(code);
  }
}

void ModelTerminal::controlSequence(std::string_view parameters, char final,
                                    std::string_view whole) {
  std::vector<int> numbers;
  if (!parametersOf(parameters, numbers)) return refuse("a control sequence", whole);
  // SGR is handled before the margin check below, so a change of look leaves a pending wrap in
  // place.
  if (final == 'm') {
    last_ = 0;
    return selectGraphicRendition(parameters, whole);
  }
  auto number = [&](std::size_t index, int fallback) {
    int value = index < numbers.size() ? numbers[index] : -1;
    // A missing, empty or zero parameter takes the default, so "\E[0C" moves by one column.
    return value <= 0 ? fallback : value;
  };
  auto plain = [&](std::size_t most) {
    // This only records the fault; the sequence is still carried out.
    if (numbers.size() > most) refuse("too many parameters in", whole);
  };
  if (final == 'b') {
    plain(1);
    if (last_ == 0) return refuse("a repeat without a character before it", whole);
    char32_t repeated = last_;
    // Goes through print, so a repeat wraps and scrolls like typed characters, and also works from
    // the pending wrap.
    for (int count = number(0, 1); count > 0; --count) print(repeated);
    return;
  }
  last_ = 0;
  // Where the cursor goes from the margin differs between terminals; only the absolute moves
  // and CR are sure.
  const bool absolute = final == 'H' || final == 'G';
  if (waiting_ && !absolute) return refuse("a sequence from the pending wrap", whole);
  switch (final) {
    case 'H':
      plain(2);
      // Parameters count from 1 and the cells from 0. On 24 rows and 80 columns, "\E[30;100H" is
      // clipped to row 23, column 79.
      row_ = std::min(number(0, 1), rows_) - 1;
      column_ = std::min(number(1, 1), columns_) - 1;
      break;
    case 'G':
      plain(1);
      column_ = std::min(number(0, 1), columns_) - 1;
      break;
    case 'd':
      plain(1);
      row_ = std::min(number(0, 1), rows_) - 1;
      break;
    case 'A':
      plain(1);
      row_ = std::max(row_ - number(0, 1), 0);
      break;
    case 'B':
      plain(1);
      row_ = std::min(row_ + number(0, 1), rows_ - 1);
      break;
    case 'C':
      plain(1);
      column_ = std::min(column_ + number(0, 1), columns_ - 1);
      break;
    case 'D':
      plain(1);
      column_ = std::max(column_ - number(0, 1), 0);
      break;
    case 'K': {
      plain(1);
      // Erase modes use 0 as a real value, so they bypass number; the maximum turns an empty
      // field, -1, into 0.
      int mode = std::max(numbers.empty() ? 0 : numbers[0], 0);
      if (mode == 0) {
        erase(row_, column_, columns_ - 1);
      } else if (mode == 1) {
        erase(row_, 0, column_);
      } else if (mode == 2) {
        erase(row_, 0, columns_ - 1);
      } else {
        refuse("an erase", whole);
      }
      break;
    }
    case 'J': {
      plain(1);
      int mode = std::max(numbers.empty() ? 0 : numbers[0], 0);
      if (mode == 0) {
        erase(row_, column_, columns_ - 1);
        for (int row = row_ + 1; row < rows_; ++row) erase(row, 0, columns_ - 1);
      } else if (mode == 1) {
        for (int row = 0; row < row_; ++row) erase(row, 0, columns_ - 1);
        erase(row_, 0, column_);
      } else if (mode == 2) {
        for (int row = 0; row < rows_; ++row) erase(row, 0, columns_ - 1);
      } else {
        refuse("an erase", whole);
      }
      break;
    }
    case 'X':
      plain(1);
      // The last column is included: from column 5 a count of 3 blanks columns 5 to 7.
      erase(row_, column_, column_ + number(0, 1) - 1);
      break;
    default:
      refuse("a control sequence", whole);
  }
  // Only H and G can arrive here with the flag set, and both place the cursor outright, so the
  // wrap is dropped.
  waiting_ = false;
}

void ModelTerminal::selectGraphicRendition(std::string_view parameters, std::string_view whole) {
  std::vector<int> numbers;
  // The result can be ignored because controlSequence has already parsed the same string
  // successfully.
  parametersOf(parameters, numbers);
  if (numbers.empty()) numbers.push_back(0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // An empty field counts as 0, so "\E[;1m" first resets the look and then sets bold.
    int value = std::max(numbers[i], 0);
    if (value == 0) {
      look_ = ModelLook{};
    } else if (value == 1) {
      look_.bold = true;
    } else if (value == 2) {
      look_.dim = true;
    } else if (value == 7) {
      look_.reverse = true;
    } else if (value == 8) {
      look_.invisible = true;
    } else if (value == 10) {
      // The primary font: the one in use.
    } else if (value == 22) {
      // One code ends both bold and dim; there is no separate way to end either.
      look_.bold = look_.dim = false;
    } else if (value == 27) {
      look_.reverse = false;
    } else if (value == 28) {
      look_.invisible = false;
    } else if (value >= 30 && value <= 37) {
      look_.foreground = value - 30;
    } else if (value == 39) {
      look_.foreground = -1;
    } else if (value >= 40 && value <= 47) {
      look_.background = value - 40;
    } else if (value == 49) {
      look_.background = -1;
    } else if (value >= 90 && value <= 97) {
      look_.foreground = value - 90 + 8;
    } else if (value >= 100 && value <= 107) {
      look_.background = value - 100 + 8;
    } else if ((value == 38 || value == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5 &&
               numbers[i + 2] >= 0 && numbers[i + 2] <= 255) {
      (value == 38 ? look_.foreground : look_.background) = numbers[i + 2];
      // Skips the two fields just used. In "38;5;196" the 5 and the 196 would otherwise be read as
      // renditions of their own.
      i += 2;
    } else {
      // Renditions earlier in the same sequence stay applied; those after the refused one are
      // dropped.
      return refuse("a graphic rendition", whole);
    }
  }
}

}  // namespace tabulon
