// Writing the sheet as data-file bytes and reading them back item by item.
#include "io/data_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/faults.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

constexpr char QUOTE = '"';
constexpr unsigned char END_OF_TEXT = 26;  // Ctrl+Z

// A text item between quotes, an inner quote doubled.
void appendTextItem(std::string& out, std::string_view text) {
  out.push_back(QUOTE);
  for (size_t quote; (quote = text.find(QUOTE)) != std::string_view::npos;) {
    out.append(text.substr(0, quote + 1));
    out.push_back(QUOTE);
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out.push_back(QUOTE);
}

// The line of a blank cell as the commands make it: no code, no text, the value 0.
constexpr std::string_view BLANK_CELL_LINE = "\"\",\"\",0\r\n";

// A format or mode code as a text item: the empty code is the empty text, any other code the
// text of its one character (NUL included).
void appendCodeItem(std::string& out, Code code) {
  if (code.empty()) {
    appendTextItem(out, {});
    return;
  }
  const char character = code.character();
  appendTextItem(out, std::string_view(&character, 1));
}

// The number text without its leading blank.
void appendNumberItem(std::string& out, float value) {
  char text[NUMBER_TEXT_MAX];
  size_t length = writeNumberText(value, text);
  size_t start = text[0] == ' ' ? 1 : 0;
  out.append(text + start, length - start);
}

// The items of a data file, read as a comma-separated reader reads them.
class ItemReader {
 public:
  explicit ItemReader(InputFile& file) : file_(file) {}

  std::string text() {
    std::string item;
    readText(item);
    return item;
  }

  // The first character of a text item, or the empty code for an empty one.
  Code code() {
    readText(scratch_);
    return scratch_.empty() ? Code() : Code(scratch_[0]);
  }

  // A text item into `item`, which it replaces.
  void readText(std::string& item) {
    startItem();
    item.clear();
    if (peek() == QUOTE && quotedInBuffer(item)) return;
    if (peek() == QUOTE) {
      take();
      readQuoted(item);
      skipBlanksAndTabs();
    } else {
      readUntilSeparator(item, false);
    }
    endItem();
  }

  // The common value item, read straight from the buffer: a number that from_chars reads whole
  // up to the comma or line end after it, finite and within MAX_ITEM. nullopt leaves the item
  // unread, for number() and valueOf.
  std::optional<float> valueInBuffer() {
    startItem();
    const char* start = buffer_ + next_;
    const char* end = buffer_ + filled_;
    float value = 0.0f;
    auto [stop, error] = std::from_chars(start, end, value);
    if (error != std::errc() || stop == start || !std::isfinite(value)) return std::nullopt;
    // Only a separator may follow; the buffer, shorter than MAX_ITEM, holds no longer item.
    const char* after = afterSeparator(stop);
    if (after == nullptr) return std::nullopt;
    next_ = static_cast<size_t>(after - buffer_);
    return value;
  }

  // The text of a number item; valid until the next item is read.
  std::string_view number() {
    startItem();
    if (auto whole = numberInBuffer()) return *whole;
    scratch_.clear();
    readUntilSeparator(scratch_, true);
    skipBlanksAndTabs();
    endItem();
    return scratch_;
  }

 private:
  static constexpr int END = -1;

  // The next bytes of the file into the buffer; false at its end.
  bool refill() {
    if (ended_) return false;
    filled_ = file_.readBytes(buffer_, sizeof buffer_);
    next_ = 0;
    if (const void* mark = std::memchr(buffer_, END_OF_TEXT, filled_)) {
      filled_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_);
      ended_ = true;
    }
    if (filled_ == 0) ended_ = true;
    return filled_ > 0;
  }

  int peek() {
    if (next_ == filled_ && !refill()) return END;
    return static_cast<unsigned char>(buffer_[next_]);
  }
  void take() {
    if (next_ < filled_) ++next_;
  }

  // The position after the comma or line end at `at`, or nullptr when `at` holds neither or the
  // buffer ends before the line end is known.
  const char* afterSeparator(const char* at) const {
    const char* end = buffer_ + filled_;
    if (at >= end) return nullptr;
    if (*at == ',' || *at == '\n') return at + 1;
    if (*at != '\r' || at + 1 >= end) return nullptr;
    return at[1] == '\n' ? at + 2 : at + 1;
  }

  // The common quoted item, wholly in the buffer with its separator right after the closing
  // quote, taken at once. False leaves everything for the byte-by-byte reading.
  bool quotedInBuffer(std::string& item) {
    const char* open = buffer_ + next_;
    const char* end = buffer_ + filled_;
    const char* close =
        static_cast<const char*>(std::memchr(open + 1, QUOTE, static_cast<size_t>(end - open - 1)));
    // A doubled quote or the buffer's end right after the quote is no separator either.
    if (close == nullptr) return false;
    size_t length = static_cast<size_t>(close - open - 1);
    const char* after = afterSeparator(close + 1);
    if (after == nullptr || length > MAX_ITEM) return false;
    item.assign(open + 1, length);
    next_ = static_cast<size_t>(after - buffer_);
    return true;
  }

  // The common number item, wholly in the buffer and ended by its separator, as a view into
  // the buffer.
  std::optional<std::string_view> numberInBuffer() {
    const char* start = buffer_ + next_;
    const char* end = buffer_ + filled_;
    const char* at = start;
    while (at < end && *at != ',' && *at != ' ' && *at != '\r' && *at != '\n') ++at;
    const char* after = afterSeparator(at);
    size_t length = static_cast<size_t>(at - start);
    if (after == nullptr || length > MAX_ITEM) return std::nullopt;
    next_ = static_cast<size_t>(after - buffer_);
    return std::string_view(start, length);
  }

  // Blanks before an item are skipped; an item that would start at the end is a read past it.
  void startItem() {
    while (peek() == ' ') take();
    if (peek() == END) raiseFault(faultCodes::INPUT_PAST_END, faultLines::LOAD_PAST_END);
  }

  // Characters past MAX_ITEM are read and dropped, so that the items after a long one stay in
  // step.
  static void keep(std::string& item, const char* from, size_t count) {
    size_t room = MAX_ITEM > item.size() ? MAX_ITEM - item.size() : 0;
    item.append(from, count < room ? count : room);
  }

  // Moves past the bytes before the first one that `stops`, keeping them in `item`.
  template <typename Stops>
  void readUntil(std::string& item, Stops stops) {
    for (;;) {
      if (next_ == filled_ && !refill()) return;
      // Scanned through locals: the compiler cannot keep members in registers past char reads.
      const char* start = buffer_ + next_;
      const char* end = buffer_ + filled_;
      const char* at = start;
      while (at < end && !stops(*at)) ++at;
      next_ = static_cast<size_t>(at - buffer_);
      keep(item, start, static_cast<size_t>(at - start));
      if (at < end) return;
    }
  }

  // Up to the closing quote; a doubled quote stands for one quote of the text.
  void readQuoted(std::string& item) {
    for (;;) {
      readUntil(item, [](char c) { return c == QUOTE; });
      if (peek() == END) return;
      take();
      if (peek() != QUOTE) return;
      take();
      keep(item, &QUOTE, 1);
    }
  }

  void readUntilSeparator(std::string& item, bool blankEnds) {
    readUntil(item, [blankEnds](char c) {
      return c == ',' || c == '\r' || c == '\n' || (blankEnds && c == ' ');
    });
  }

  void skipBlanksAndTabs() {
    while (peek() == ' ' || peek() == '\t') take();
  }

  // A comma or a line end (CR, LF or CR LF) closes the item; anything else begins the next one.
  void endItem() {
    int byte = peek();
    if (byte == ',' || byte == '\n') {
      take();
    } else if (byte == '\r') {
      take();
      if (peek() == '\n') take();
    }
  }

  InputFile& file_;
  char buffer_[16384];
  static_assert(sizeof(buffer_) < MAX_ITEM, "an item in the buffer is within the limit");
  size_t next_ = 0;
  size_t filled_ = 0;
  bool ended_ = false;
  std::string scratch_;
};

int16_t sizeOf(std::string_view item) {
  auto size = roundToInt16(numericValue(item));
  if (!size) raiseFault(faultCodes::OVERFLOW, faultLines::LOAD_SIZE_OVERFLOW);
  return *size;
}

float valueOf(std::string_view item) {
  // The decimals SAVE writes are read whole by from_chars, rounded once to the nearest single.
  // Anything else it reads differently from the numeric value of a text (an infinity, a NaN, a
  // value out of range, a part only) goes the general way.
  float value = 0.0f;
  auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (error == std::errc() && end == item.data() + item.size() && std::isfinite(value)) {
    return value;
  }
  // Otherwise read as the numeric value of a text: a "/" ends the number.
  try {
    return parseNumber(item.substr(0, item.find('/')));
  } catch (const RunFault& fault) {
    raiseFault(fault.faultCode, faultLines::LOAD_VALUE_OVERFLOW);
  }
}

}  // namespace

std::string textItem(std::string_view text) {
  std::string item;
  appendTextItem(item, text);
  return item;
}

std::string numberItem(float value) {
  std::string item;
  appendNumberItem(item, value);
  return item;
}

std::string dataFileBytes() {
  std::string out;
  out.reserve(64 + static_cast<size_t>(maxRow > 0 ? maxRow : 0) * (maxCol > 0 ? maxCol : 0) * 24);
  appendNumberItem(out, maxRow);
  out.push_back(',');
  appendNumberItem(out, maxCol);
  out.push_back(',');
  appendCodeItem(out, globalFormat);
  out.push_back(',');
  appendCodeItem(out, titleMode);
  out.push_back(',');
  appendTextItem(out, boldMode);
  out.append("\r\n");
  for (int row = 1; row <= maxRow && row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= maxCol && column <= GRID_COLS; ++column) {
      const Cell& cell = readCell(column, row);
      if (cell.isBlank() && cell.text.empty() && std::bit_cast<uint32_t>(cell.value) == 0) {
        out.append(BLANK_CELL_LINE);  // most cells of most sheets
        continue;
      }
      appendCodeItem(out, cell.format);
      out.push_back(',');
      appendTextItem(out, cell.text);
      out.push_back(',');
      appendNumberItem(out, cell.value);
      out.append("\r\n");
    }
  }
  return out;
}

void readDataFile(InputFile& file) {
  ItemReader items(file);
  // Each header item is stored as it is read, so a fault after the rows keeps them too.
  maxRow = sizeOf(items.number());
  try {
    maxCol = sizeOf(items.number());
    globalFormat = items.code();
    titleMode = items.code();
    boldMode = items.text();
  } catch (const RunFault&) {
    applySheetSize();  // the size read stays, within the grid
    throw;
  }
  applySheetSize();
  for (int row = 1; row <= maxRow; ++row) {
    for (int column = 1; column <= maxCol; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = items.code();
      items.readText(cell.text);
      if (auto value = items.valueInBuffer()) {
        cell.value = *value;
      } else {
        cell.value = valueOf(items.number());
      }
    }
  }
}

void settleLoadedSheet() {
  curRow = 1;
  curCol = 1;
  winTop = 0;
  winLeft = 0;
  if (titleMode.empty()) titleMode = ' ';
}

std::optional<unsigned char> BytesInput::readByte() {
  if (next_ >= bytes_.size()) return std::nullopt;
  unsigned char byte = static_cast<unsigned char>(bytes_[next_]);
  if (byte == END_OF_TEXT) {
    next_ = bytes_.size();
    return std::nullopt;
  }
  ++next_;
  return byte;
}

size_t BytesInput::readBytes(char* buffer, size_t size) {
  size_t count = std::min(size, bytes_.size() - next_);
  const char* from = bytes_.data() + next_;
  if (const void* mark = std::memchr(from, END_OF_TEXT, count)) {
    count = static_cast<size_t>(static_cast<const char*>(mark) - from);
    next_ = bytes_.size();
  } else {
    next_ += count;
  }
  std::memcpy(buffer, from, count);
  return count;
}

void loadSheetFromBytes(std::string_view bytes) {
  BytesInput input(bytes);
  readDataFile(input);
  settleLoadedSheet();
}

}  // namespace tabulon
