// Writing the sheet as data-file bytes and reading them back item by item.
#include "io/data_file.h"

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/faults.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

constexpr char QUOTE = '"';
constexpr unsigned char END_OF_TEXT = 26;  // Ctrl+Z

std::string codeText(char code) {
  return code == '\0' ? std::string() : std::string(1, code);
}

char codeOf(const std::string& text) {
  return text.empty() ? '\0' : text[0];
}

void appendLine(std::string& out, std::initializer_list<std::string_view> items) {
  bool first = true;
  for (std::string_view item : items) {
    if (!first) out.push_back(',');
    out.append(item);
    first = false;
  }
  out.append("\r\n");
}

// The items of a data file, read as a comma-separated reader reads them.
class ItemReader {
 public:
  explicit ItemReader(InputFile& file) : file_(file) {}

  std::string text() {
    startItem();
    std::string item;
    if (peek() == QUOTE) {
      take();
      readQuoted(item);
      skipBlanksAndTabs();
      endItem();
    } else {
      readUntilSeparator(item, false);
      endItem();
    }
    return item;
  }

  std::string number() {
    startItem();
    std::string item;
    readUntilSeparator(item, true);
    skipBlanksAndTabs();
    endItem();
    return item;
  }

 private:
  static constexpr int END = -1;

  int peek() {
    if (!peeked_) {
      auto byte = file_.readByte();
      peeked_ = byte && *byte != END_OF_TEXT ? *byte : END;
      if (*peeked_ == END) ended_ = true;
    }
    return *peeked_;
  }
  void take() {
    if (!ended_) peeked_.reset();
  }

  // Blanks before an item are skipped; an item that would start at the end is a read past it.
  void startItem() {
    while (peek() == ' ') take();
    if (peek() == END) raiseFault(faultCodes::INPUT_PAST_END, faultLines::LOAD_PAST_END);
  }

  // Characters past MAX_ITEM are read and dropped, so that the items after a long one stay in
  // step.
  static void keep(std::string& item, int byte) {
    if (item.size() < MAX_ITEM) item.push_back(static_cast<char>(byte));
  }

  // Up to the closing quote; a doubled quote stands for one quote of the text.
  void readQuoted(std::string& item) {
    for (int byte = peek(); byte != END; byte = peek()) {
      take();
      if (byte == QUOTE) {
        if (peek() != QUOTE) return;
        take();
      }
      keep(item, byte);
    }
  }

  void readUntilSeparator(std::string& item, bool blankEnds) {
    for (int byte = peek();
         byte != END && byte != ',' && byte != '\r' && byte != '\n' && !(blankEnds && byte == ' ');
         byte = peek()) {
      take();
      keep(item, byte);
    }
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
  std::optional<int> peeked_;
  bool ended_ = false;
};

int16_t sizeOf(const std::string& item) {
  auto size = roundToInt16(numericValue(item));
  if (!size) raiseFault(faultCodes::OVERFLOW, faultLines::LOAD_SIZE_OVERFLOW);
  return *size;
}

float valueOf(const std::string& item) {
  // Read as the numeric value of a text: a "/" ends the number.
  try {
    return parseNumber(std::string_view(item).substr(0, item.find('/')));
  } catch (const RunFault& fault) {
    raiseFault(fault.faultCode, faultLines::LOAD_VALUE_OVERFLOW);
  }
}

}  // namespace

std::string textItem(std::string_view text) {
  std::string item(1, QUOTE);
  for (char c : text) {
    if (c == QUOTE) item.push_back(QUOTE);
    item.push_back(c);
  }
  item.push_back(QUOTE);
  return item;
}

std::string numberItem(float value) {
  std::string text = numberText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

std::string dataFileBytes() {
  std::string out;
  out.reserve(64 + static_cast<size_t>(maxRow > 0 ? maxRow : 0) * (maxCol > 0 ? maxCol : 0) * 24);
  appendLine(out, {numberItem(maxRow), numberItem(maxCol), textItem(codeText(globalFormat)),
                   textItem(codeText(titleMode)), textItem(boldMode)});
  for (int row = 1; row <= maxRow && row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= maxCol && column <= GRID_COLS; ++column) {
      const Cell& cell = cellAt(column, row);
      appendLine(out,
                 {textItem(codeText(cell.format)), textItem(cell.text), numberItem(cell.value)});
    }
  }
  return out;
}

void readDataFile(InputFile& file) {
  ItemReader items(file);
  int16_t rows = sizeOf(items.number());
  int16_t columns = sizeOf(items.number());
  maxRow = rows;
  maxCol = columns;
  try {
    globalFormat = codeOf(items.text());
    titleMode = codeOf(items.text());
    boldMode = items.text();
  } catch (const RunFault&) {
    applySheetSize();  // the size read stays, within the grid
    throw;
  }
  applySheetSize();
  for (int row = 1; row <= maxRow; ++row) {
    for (int column = 1; column <= maxCol; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = codeOf(items.text());
      cell.text = items.text();
      cell.value = valueOf(items.number());
    }
  }
}

void settleLoadedSheet() {
  curRow = 1;
  curCol = 1;
  winTop = 0;
  winLeft = 0;
  if (titleMode == '\0') titleMode = ' ';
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

void loadSheetFromBytes(std::string_view bytes) {
  BytesInput input(bytes);
  readDataFile(input);
  settleLoadedSheet();
}

}  // namespace tabulon
